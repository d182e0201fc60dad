// PXLDriver: creating raster files (with their no-cache marker), writing blocks and
// building overviews.
#include "dataif/pxl/PXLDriver.h"
#include "found/file/DFile.h"
#include "found/file/DPath.h"
#include "found/os/DOs.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <thread>

namespace {


// An empty file "<folder>/info/<name>.no_cache" keeps the image server from caching the file.
void MarkNoCache(const char* path) {
  DFile file(path);
  DString folder = file.GetPhysFilePath();
  AppendPath(folder, "info");
  if (!PathExist(folder.GetStr()) && !MkPath(folder, nullptr, false)) return;
  file.ChngDir(folder.GetStr());
  DString marker = file.GetPhysFile() + ".no_cache";
  if (FILE* f = std::fopen(marker.GetStr(), "ab")) std::fclose(f);
}

template <typename F> void* CreateWithRetry(const char* path, F attempt) {
  for (int tries = 0;; ++tries) {
    errno = 0;
    void* handle = attempt();
    if (handle) {
      MarkNoCache(path);
      return handle;
    }
    if (tries >= 2 || !IsNetworkErrno(errno)) return nullptr;
    std::this_thread::sleep_for(std::chrono::milliseconds(PXLDriver::iCreateRetryWaitMs));
  }
}

} // namespace

void* PXLDriver::CreateFileA(const char* path, int channels, int width, int height, VMITypes::PXLDataType type,
                             const char* format, double llx, double lly, double res, const char* csName, int csUnit,
                             const char* prj, bool flag) {
  if (!path || !pfnCreate) return nullptr;
  return CreateWithRetry(path, [&] {
    return pfnCreate(path, channels, width, height, type, format, llx, lly, res, csName, csUnit, prj, flag);
  });
}

void* PXLDriver::CreateFile2(const char* path, int channels, int width, int height, VMITypes::PXLDataType type,
                             const char* format, double llx, double lly, double res, const char* csName, int csUnit,
                             const char* prj, bool flag, const char* text, void* data) {
  if (!path || !pfnCreate2) return nullptr;
  return CreateWithRetry(path, [&] {
    return pfnCreate2(path, channels, width, height, type, format, llx, lly, res, csName, csUnit, prj, flag, text,
                      data);
  });
}

bool PXLDriver::WriteBlock(void* handle, int channel, int x, int y, int width, int height, void* buffer) {
  return pfnWriteBlock && pfnWriteBlock(handle, channel, x, y, width, height, buffer) == 0;
}

bool PXLDriver::BuildOverview(void* handle, int channel, bool statistics) {
  return pfnBuildOverview && pfnBuildOverview(handle, channel, statistics) == 0;
}
