// PathContext: folder switching around an action and relative-path computation.
#include "found/cnfg/PathContext.h"

#include "found/file/DFile.h"
#include "found/file/DPath.h"
#include "found/os/DOs.h"

#include <cctype>

PathContext::PathContext(bool changeFolders) : bChangeFolders(changeFolders) {
  if (bChangeFolders) GetCurrentWorkingDir();
}

PathContext::PathContext(const PathContext& other)
    : sStoredDir(other.sStoredDir), bStored(other.bStored), bChangeFolders(other.bChangeFolders) {}

PathContext& PathContext::operator=(const PathContext& other) {
  sStoredDir = other.sStoredDir;
  bStored = other.bStored;
  bChangeFolders = other.bChangeFolders;
  return *this;
}

PathContext::~PathContext() { Cleanup(); }

void PathContext::GetCurrentWorkingDir() {
  if (!bChangeFolders) return;
  Cleanup();
  sStoredDir = GetCwd();
  bStored = !sStoredDir.IsEmpty();
}

bool PathContext::SetCurrentWorkingDirTo(const char* folder) { return bChangeFolders && DFile::ChDir(folder); }

void PathContext::Cleanup() {
  if (!bStored) return;
  DFile::ChDir(sStoredDir);
  sStoredDir = DString();
  bStored = false;
}

bool PathContext::IsAbsolute(const DString& path) {
  if (path.IsEmpty()) return false;
  return WindowsDriveFormat(path) != 0 || IsPathSep(path.GetAt(0));
}

char PathContext::WindowsDriveFormat(const DString& path) {
  if (path.GetLength() > 2 && std::isalpha(static_cast<unsigned char>(path.GetAt(0))) && path.GetAt(1) == ':')
    return path.GetAt(0);
  return 0;
}

DString PathContext::Resolve(const DString& path, const DString& base) {
  DString p(path), b(base);
  p.Replace('\\', '/');
  b.Replace('\\', '/');
  // Native paths compare with their letter case: "/Data" and "/data" are different folders.
  int diff = p.FindFirstDifference(b);
  if (diff < 0) return DString("./");
  // The common folder ends at a separator that both paths share: "/data/ws/" and
  // "/data/wsx/a.tif" have "/data/" in common, not "/data/ws/".
  int common = 0;
  for (int i = (diff < b.GetLength() ? diff : b.GetLength()) - 1; i >= 0; --i) {
    if (b.GetAt(i) == '/') {
      common = i + 1;
      break;
    }
  }
  DString result;
  for (int i = common; i < b.GetLength(); ++i)
    if (b.GetAt(i) == '/') result += "../";
  result += p.Mid(common);
  return result;
}

bool PathContext::CheckDir(DString& path) {
  DString stripped(path);
  while (!stripped.IsEmpty() && IsPathSep(stripped.GetAt(stripped.GetLength() - 1)))
    stripped.Delete(stripped.GetLength() - 1);
  if (stripped.GetLength() != path.GetLength()) return true;
  if (!path.IsEmpty() && DFile(path).Exist() && IsDir(path)) {
    path += '/';
    return true;
  }
  return false;
}

DString PathContext::GetPathDir(const DString& path) {
  DString dir = !path.IsEmpty() && IsDir(path) ? path : DFile(path).GetPhysFilePath();
  CheckDir(dir);
  return dir;
}

void PathContext::CheckAbsOrRelative(DString& path, DString& reference) {
  if (!bStored) GetCurrentWorkingDir();
  if (!bStored) return;
  DString prefix(sStoredDir);
  while (!prefix.IsEmpty() && IsPathSep(prefix.GetAt(prefix.GetLength() - 1))) prefix.Delete(prefix.GetLength() - 1);
  prefix += '/';
  bool refAbs = IsAbsolute(reference);
  bool pathAbs = IsAbsolute(path);
  if (refAbs && !pathAbs) path = prefix + path;
  else if (!refAbs && pathAbs) reference = prefix + reference;
}

void PathContext::ConformPaths(DString& path, DString& reference) {
  CheckDir(path);
  CheckDir(reference);
}

int PathContext::RunInContext(const char* path, const char* reference) {
  DString p(path), ref(reference);
  if (!bStored) GetCurrentWorkingDir();
  ConformPaths(p, ref);
  CheckAbsOrRelative(p, ref);
  DString work = GetPathDir(ref);

  char driveRef = static_cast<char>(std::toupper(static_cast<unsigned char>(WindowsDriveFormat(ref))));
  char drivePath = static_cast<char>(std::toupper(static_cast<unsigned char>(WindowsDriveFormat(p))));
  bool inside = driveRef == drivePath && p.Left(work.GetLength()) == work;
  DString given = inside ? Resolve(p, work) : p;
  // A relative path is handed over only when the action really runs in the folder.
  if (SetCurrentWorkingDirTo(work) == false && bChangeFolders) given = p;
  int result = ExecInContext(work, given, path, reference);
  Cleanup();
  return result;
}

bool PathContext::FileExistsInContext(const DFile& reference, const DFile& file) {
  DString before = GetCwd();
  DFile::ChDir(reference.GetPhysFilePath());
  bool exists = file.Exist();
  if (!before.IsEmpty()) DFile::ChDir(before);
  return exists;
}
