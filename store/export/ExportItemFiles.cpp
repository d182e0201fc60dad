// ExportItem: deleting the files that an item wrote, confined to the
// workspace's output root.
#include "store/export/ExportItem.h"

#include "found/file/DFile.h"
#include "found/file/DPath.h"
#include "found/os/DOs.h"
#include "store/workspace/Wksp.h"

#include <cstring>

namespace {

// Deletes only below the output root as it really is (".." and symbolic links
// followed); the root itself and everything outside it stay.
class RootGuard {
public:
  RootGuard() {
    DString root = Wksp::Instance()->GetRoot(Wksp::ROOT_OUTPUT);
    if (!root.IsEmpty()) sRoot = GetRealPath(root);
    if (!sRoot.IsEmpty() && sRoot.GetAt(sRoot.GetLength() - 1) != '/') sRoot += "/";
  }
  // True when the path exists and lies strictly below the root.
  bool Inside(const char* path) const {
    if (sRoot.IsEmpty() || !path || !*path) return false;
    DString real = GetRealPath(path);
    return real.GetLength() > sRoot.GetLength() && std::strncmp(real, sRoot, sRoot.GetLength()) == 0;
  }
  void RmvFile(const char* path) const {
    if (Inside(path) && IsDir(path) == 0) DFile(path).Delete();
  }
  void RmvEmptyDir(const char* path) const {
    if (Inside(path) && IsDir(path) == 1) RemoveDir(path);
  }
  // Every file in the folder and its sub-folders; links are not entered.
  void RmvFilesBelow(const DString& folder) const {
    if (!Inside(folder)) return;
    for (const DDirEntry& entry : ListDirEntries(folder)) {
      DString path = folder + "/" + entry.sName;
      if (entry.bLink) continue;
      if (entry.bDir) RmvFilesBelow(path);
      else RmvFile(path);
    }
  }

private:
  DString sRoot;
};

DString TrimSeps(DString path) {
  while (!path.IsEmpty() && path.GetAt(path.GetLength() - 1) == '/') path.Delete(path.GetLength() - 1, 1);
  while (!path.IsEmpty() && path.GetAt(path.GetLength() - 1) == '\\') path.Delete(path.GetLength() - 1, 1);
  return path;
}

} // namespace

void ExportItem::DeleteInOutRoot(const char* path) { RootGuard().RmvFile(path); }

void ExportItem::DeleteFileA() const {
  DString path = GetPath();
  path.Replace('\\', '/');
  RootGuard guard;
  if (eType == eScene) {
    guard.RmvFile(path);
    // Side files share the name without extension followed by "."; "P.v2.xml"
    // belongs to "P.v2.vpr", "P.v21.vpr" does not.
    DString folder = StripFile(path);
    DString prefix = StripPath(StripExtn(path)) + ".";
    for (const DDirEntry& entry : ListDirEntries(folder.IsEmpty() ? "." : folder.GetStr())) {
      if (entry.bDir || std::strncmp(entry.sName, prefix, prefix.GetLength()) != 0) continue;
      guard.RmvFile(folder + entry.sName);
    }
    return;
  }
  path = TrimSeps(path);
  if (IsDir(path) == 1) {
    guard.RmvFilesBelow(path);
    guard.RmvEmptyDir(path);
    return;
  }
  if (eType == eRaster || eType == eVector) {
    DString base = StripExtn(path);
    for (const char* extn : {"dbf", "shx", "aux", "csv", "prj", "rrd"}) guard.RmvFile(base + "." + extn);
    DString info = StripFile(path) + "info";
    guard.RmvFile(info + "/" + StripPath(path) + ".no_cache");
    guard.RmvEmptyDir(info);
  }
  if (eType == eTable && sDriver == "ODBCS") return;
  guard.RmvFile(path);
}
