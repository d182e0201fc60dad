// Checks made on a module file before it is loaded.
#include "modules/addin/DModuleFile.h"

#include "found/file/DPath.h"
#include "found/os/DOs.h"

bool IsModuleFileSafe(const char* path, DString& why) {
  DString real = GetRealPath(path);
  if (real.IsEmpty()) return true;
  const DString places[] = {real, StripFile(real), StripFile(GetFullPath(path))};
  for (const DString& place : places) {
    if (IsWorldWritable(place)) {
      why = DString::Printf("Module '%s' not loaded: '%s' may be written by any user", path, place.GetStr());
      return false;
    }
  }
  return true;
}

bool IsInFolder(const char* path, const char* folder) {
  DString root = GetRealPath(folder);
  if (root.IsEmpty() || root == "/") return false;
  root += '/';
  DString real = GetRealPath(path);
  return real.GetLength() > root.GetLength() && real.Left(root.GetLength()) == root;
}
