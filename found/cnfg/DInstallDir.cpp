// Installation folders, worked out once per process.
#include "found/cnfg/DInstallDir.h"

#include "found/file/DFile.h"
#include "found/file/DPath.h"
#include "found/os/DOs.h"

#include <mutex>

namespace {

DString BinDirOfFoundation() {
  DString path = GetModulePath("libVyrFound.so");
  // The long-path prefix of Windows names.
  if (path.GetLength() >= 3 && path.GetAt(0) == '\\' && path.GetAt(1) == '\\' && path.GetAt(2) == '?') {
    int i = 0;
    while (path.GetAt(i) == '\\' || path.GetAt(i) == '?') ++i;
    path = path.Mid(i);
  }
  if (path.IsEmpty()) path = GetModulePath(nullptr);
  return StripFile(path);
}

struct InstallCache {
  std::once_flag once;
  DString sBinDir;
  DString sInstallDir;
};

InstallCache& Cache() {
  static InstallCache cache;
  std::call_once(cache.once, [] {
    cache.sBinDir = BinDirOfFoundation();
    DString parent = StripLastDir(cache.sBinDir);
    bool useParent = !PathExist(cache.sBinDir + "config") && !parent.IsEmpty() && PathExist(parent + "config");
    cache.sInstallDir = useParent ? parent : cache.sBinDir;
  });
  return cache;
}

} // namespace

DString GetInstallBinDir(const char* moduleFileName) {
  if (moduleFileName) return StripFile(GetModulePath(moduleFileName));
  return Cache().sBinDir;
}

DString GetInstallDir() { return Cache().sInstallDir; }

DString GetAppDir() {
  DString dir = GetInstallDir();
  dir.TrimRight("\\/ ");
  if (DFile(dir + "/applications").Exist()) return dir + "/applications";
  return dir + "/../applications";
}

DString GetExeName() { return StripPath(GetModulePath(nullptr)); }
