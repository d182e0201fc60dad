// Error texts and network names of paths.
#include "found/sys/DOsHelpers.h"

#include "found/file/DFile.h"
#include "found/file/DPath.h"
#include "found/os/DNetPath.h"
#include "found/os/DOs.h"

#include <cctype>

DString GetLastErrorAsMsg(unsigned long code, bool withCode) {
  DString text = GetSysErrorText(code);
  if (text.IsEmpty()) return text;
  if (withCode) return DString::Printf("%s (error code=%lu)", text.GetStr(), code);
  return text;
}

bool IsNetworkName(const DString& path) {
  return IsUNCName(path) || (path.GetAt(0) == '/' && path.GetAt(1) == '/' && path.GetAt(2) && path.GetAt(2) != '/');
}

bool GetUNCName(DString& path) {
  if (IsNetworkName(path)) return true;
  DString remote;
  if (!GetNetworkPathName(path.GetStr(), remote)) return false;
  bool changed = remote != path;
  path = remote;
  return changed;
}

void ForceUNCPath(DString& path) {
  if (GetUNCName(path)) return;
  if (path.GetLength() >= 2 && std::isalpha(static_cast<unsigned char>(path.GetAt(0))) && path.GetAt(1) == ':') {
    DString rest = path.Mid(2);
    rest.Replace('\\', '/');
    path = DString::Printf("//%s/%c$%s", GetHostName().Trim().GetStr(), path.GetAt(0), rest.GetStr());
  }
}

bool DFile::ConvUNC() {
  DString moniker = GetMoniker();
  bool result = GetUNCName(moniker);
  SetMoniker(moniker);
  return result;
}
