// Folder operations over the OS layer's listing; links are never followed.
#include "found/file/DFolderOps.h"

#include "found/base/DNumFunc.h"
#include "found/cnfg/DInstallDir.h"
#include "found/exec/DPrgrsCntr.h"
#include "found/file/DFile.h"
#include "found/file/DPath.h"
#include "found/os/DLinkOs.h"
#include "found/os/DNetPath.h"
#include "found/os/DOs.h"
#include "found/report/Report.h"
#include "found/sys/DOsHelpers.h"

#include <vector>

namespace {

std::vector<DDirEntry> List(const char* folder) { return ListDirEntries(folder); }

DString Child(const char* folder, const DString& name) {
  DString path(folder);
  AppendPath(path, name);
  return path;
}

// Copies the entries of from into the existing folder to; top is the copy's own target.
bool CopyEntries(const char* from, const char* to, bool recursive, bool copyFiles, const DFileIdentity& top) {
  bool result = true;
  for (const DDirEntry& entry : List(from)) {
    DString source = Child(from, entry.sName);
    DString target = Child(to, entry.sName);
    DFileIdentity id;
    // A target inside the source is not copied into itself.
    if (GetFileIdentity(source, id) && id == top) continue;
    if (entry.bDir && !entry.bLink) {
      if (recursive && result) {
        result = MakeDir(target) == 0;
        if (result) result = CopyEntries(source, target, true, copyFiles, top);
      }
      continue;
    }
    DPrgrsCntr::SetInfo(DString::Printf("Copying '%s'...", target.GetStr()));
    if (copyFiles && result) result = entry.bLink ? CopySymLink(source, target) : FileCopy(source, target);
  }
  return result;
}

DString StripTrailingSeps(DString path) {
  while (path.GetLength() > 1 && IsPathSep(path.GetAt(path.GetLength() - 1))) path.Delete(path.GetLength() - 1);
  return path;
}

} // namespace

void RmDirRcrsv(const char* path) {
  if (!path || !*path) return;
  // "link/" or "link/." would make the system follow a link: name the entry itself.
  DString named = StripTrailingSeps(GetFullPath(path));
  if (named.IsEmpty() || named == "/") return;
  if (IsSymLink(named)) {
    RemoveSymLink(named);
    return;
  }
  for (const DDirEntry& entry : List(named)) {
    DString child = Child(named, entry.sName);
    if (entry.bDir && !entry.bLink) RmDirRcrsv(child);
    else DFile(child).Delete();
  }
  RemoveDir(named);
}

bool CopyDir(const char* from, const char* to, bool recursive, bool copyFiles) {
  if (!from || !*from || !to || !*to) return false;
  if (MakeDir(to) != 0) return false;
  DFileIdentity top;
  GetFileIdentity(to, top);
  return CopyEntries(from, to, recursive, copyFiles, top);
}

DString GetAbsoluteDirPath(const DString& path) {
  DString candidate = IsAbsolutePath(path) ? path : GetInstallBinDir(nullptr) + path;
  if (IsUNCName(path)) {
    if (!PathExist(path)) MkPath(path, nullptr, true);
    return path;
  }
  DString result(path);
  if (PathExist(candidate) || MkPath(candidate, nullptr, true)) result = candidate;
  if (!PathExist(result)) MkPath(result, nullptr, true);
  DString full = GetFullPath(result);
  if (full.IsEmpty()) Report::TraceMessage(1, "Error getting status for %s", result.GetStr());
  else result = full;
  return StripTrailingSeps(result);
}

DString GetAbsoluteFilePath(const DString& path) {
  DString dir = GetAbsoluteDirPath(StripFile(path));
  if (dir.IsEmpty() || !IsPathSep(dir.GetAt(dir.GetLength() - 1))) dir += '/';
  return dir + StripPath(path);
}

DString MappedDrivePathToUNC(const char* path) {
  DString given(path);
  if (IsNetworkName(given)) return given;
  DString remote;
  if (!GetNetworkPathName(StripFile(given), remote)) return given;
  DFile file(given);
  file.ConvUNC();
  DString converted = file.GetMoniker();
  if (!given.IsEmpty() && IsPathSep(given.GetAt(given.GetLength() - 1)) &&
      !IsPathSep(converted.GetAt(converted.GetLength() - 1)))
    converted += '/';
  return converted;
}

DString CreateUnqFileName(const DString& folder, const DString& name) {
  DFile candidate(folder, name);
  while (candidate.Exist()) {
    DString bare = candidate.GetPhysFileNoExtn();
    IncrmntName(bare);
    candidate.ChngFileName(bare);
  }
  return candidate.GetPhysFileName();
}
