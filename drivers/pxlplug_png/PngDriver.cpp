// 16-bit PNG writer: takes 32-bit unsigned images, clips every value to 16 bits and
// writes through the GDAL driver module, which it loads by name.
#include "dataif/pxl/PXLAttrKeys.h"
#include "found/cnfg/DInstallDir.h"
#include "found/os/DOs.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

#define PNG_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using InitFn = bool (*)(const char*);
using CreateFn = void* (*)(const char*, int, int, int, int, const char*, double, double, double, const char*, int,
                           const char*, bool);
using CloseFn = void (*)(void*);
using WriteFn = int (*)(void*, int, int, int, int, int, const void*);

constexpr char kFormatId[] = "16BIT_PNG";

std::mutex mtxModule;
void* gdalModule = nullptr;
std::atomic<InitFn> pfnInit{nullptr};
std::atomic<CreateFn> pfnCreate{nullptr};
std::atomic<CloseFn> pfnClose{nullptr};
std::atomic<WriteFn> pfnWrite{nullptr};

} // namespace

PNG_EXPORT bool PXL_DRIVER_Init(const char* args) {
  std::lock_guard<std::mutex> lock(mtxModule);
  if (!gdalModule) {
    DString path = GetInstallBinDir("pxlplug_png.so") + "pxlplug_gdal.so";
    gdalModule = LoadDynLib(path.GetStr());
    if (!gdalModule) return false;
  }
  pfnInit = reinterpret_cast<InitFn>(GetDynLibProc(gdalModule, "PXL_DRIVER_Init"));
  pfnCreate = reinterpret_cast<CreateFn>(GetDynLibProc(gdalModule, "PXL_DRIVER_Create"));
  pfnClose = reinterpret_cast<CloseFn>(GetDynLibProc(gdalModule, "PXL_DRIVER_Close"));
  pfnWrite = reinterpret_cast<WriteFn>(GetDynLibProc(gdalModule, "PXL_DRIVER_WriteBlock"));
  if (!pfnInit || !pfnCreate || !pfnClose || !pfnWrite) return false;
  return pfnInit.load()(args);
}

PNG_EXPORT bool PXL_DRIVER_CleanUp() {
  std::lock_guard<std::mutex> lock(mtxModule);
  if (!gdalModule) return false;
  bool freed = FreeDynLib(gdalModule);
  gdalModule = nullptr;
  pfnInit = nullptr;
  pfnCreate = nullptr;
  pfnClose = nullptr;
  pfnWrite = nullptr;
  return freed;
}

PNG_EXPORT int PXL_DRIVER_Register(int) { return 0; }

PNG_EXPORT int PXL_DRIVER_SetGeoCode(void*, double, double, double) { return 0; }

PNG_EXPORT const char* PXL_DRIVER_GetCmptTBXFormat(const char*) { return nullptr; }

PNG_EXPORT const char* PXL_DRIVER_GetFormatID(int index) { return index == 0 ? kFormatId : nullptr; }

PNG_EXPORT const char* PXL_DRIVER_GetFormatName(int index) { return index == 0 ? "16 bit png" : nullptr; }

PNG_EXPORT const char* PXL_DRIVER_GetFormatExtn(int index) { return index == 0 ? "*.png" : nullptr; }

PNG_EXPORT unsigned PXL_DRIVER_GetFormatCaps(int index, int word) {
  if (index == 0 && word == 0) return 0;
  if (index == 0 && word == 1) return 8;
  return 0xFFFFFFFFu;
}

PNG_EXPORT bool PXL_DRIVER_GetTBXFormatCaps(int, int) { return false; }

PNG_EXPORT int PXL_DRIVER_GetDataType(void* handle, int) { return handle ? 1 : -1; }

PNG_EXPORT void* PXL_DRIVER_Create(const char* path, int channels, int width, int height, int type, const char*,
                                   double llx, double lly, double res, const char* csName, int csUnit,
                                   const char* prj, bool flag) {
  CreateFn create = pfnCreate;
  if (type != 8 || !create) return nullptr;
  return create(path, channels, width, height, 2, "PNG", llx, lly, res, csName, csUnit, prj, flag);
}

PNG_EXPORT int PXL_DRIVER_WriteBlock(void* handle, int channel, int x, int y, int width, int height,
                                     const void* data) {
  WriteFn write = pfnWrite;
  if (!write || !data || width <= 0 || height <= 0) return 1;
  size_t count = static_cast<size_t>(width) * height;
  std::vector<uint16_t> block(count);
  const auto* src = static_cast<const uint32_t*>(data);
  for (size_t i = 0; i < count; ++i) block[i] = static_cast<uint16_t>(src[i] > 65535u ? 65535u : src[i]);
  return write(handle, channel, x, y, width, height, block.data());
}

PNG_EXPORT void PXL_DRIVER_Close(void* handle) {
  CloseFn close = pfnClose;
  if (close) close(handle);
}

PNG_EXPORT const char* PXL_DRIVER_GetAttrString(const char* key, void*, int) {
  if (!key) return nullptr;
  if (std::strcmp(key, PXL_Drvr_Info) == 0) return "VYR 16-bit png v0.1";
  if (std::strcmp(key, PXL_Drvr_Id) == 0) return kFormatId;
  return nullptr;
}

PNG_EXPORT double PXL_DRIVER_GetAttrDouble(const char* key, void*, int) {
  return key && std::strcmp(key, PXL_Drvr_Info) == 0 ? 0.1 : PXL_DBL_NA;
}

PNG_EXPORT int PXL_DRIVER_GetAttrInt(const char* key, void*, int) {
  return key && std::strcmp(key, PXL_File_CS_Unit) == 0 ? 0 : PXL_INT_NA;
}
