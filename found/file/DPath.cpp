// Path functions.
#include "found/file/DPath.h"

#include "found/os/DOs.h"
#include "found/report/Report.h"

#include <cctype>
#include <cerrno>
#include <cstring>

namespace {

// The characters not allowed in file names.
const char kIllegal[] = "/\\:><|?*\"";

// Folder part up to and including separator p; without a separator, the text
// itself when it names a drive, else nothing.
DString FolderUpTo(const DString& text, int p) {
  if (p >= 0) return text.Left(p + 1);
  return text.Find(':') >= 0 ? text : DString();
}

} // namespace

int FindLastSep(const DString& path) {
  int slash = path.ReverseFind('/');
  int back = path.ReverseFind('\\');
  return slash > back ? slash : back;
}

DString StripPath(const DString& path) {
  int p = FindLastSep(path);
  return p < 0 ? path : path.Mid(p + 1);
}

DString StripFile(const DString& path) {
  DString text = path;
  int query = text.Find('?');
  if (query >= 0) text = text.Left(query);
  return FolderUpTo(text, FindLastSep(text));
}

DString StripExtn(const DString& path) {
  int point = path.ReverseFind('.');
  if (point < 0 || point < FindLastSep(path)) return path;
  return path.Left(point);
}

DString GetExtn(const DString& path) {
  int point = path.ReverseFind('.');
  if (point < 0 || point < FindLastSep(path)) return DString();
  return path.Mid(point + 1);
}

DString StripLastDir(const DString& path) {
  int p = FindLastSep(path);
  int length = path.GetLength();
  if (length > 0 && p == length - 1) p = FindLastSep(path.Left(length - 1));
  return FolderUpTo(path, p);
}

bool IsAbsolutePath(const char* path) {
  if (!path || !*path) return false;
  if (IsPathSep(path[0])) return true;
  return std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
}

bool IsUNCName(const DString& path) { return path.GetAt(0) == '\\' && path.GetAt(1) == '\\'; }

DString MakePhysPath(const char* folder, const char* name, const char* extn) {
  DString result(folder);
  if (!result.IsEmpty() && !IsPathSep(result.GetAt(result.GetLength() - 1))) result += '/';
  if (name) result += name;
  if (!result.IsEmpty() && extn && *extn) {
    DString e(extn);
    e.Remove('.');
    result += '.';
    result += e;
  }
  return result;
}

bool AppendPath(DString& path, const char* part) {
  while (!path.IsEmpty() && IsPathSep(path.GetAt(path.GetLength() - 1))) path.Delete(path.GetLength() - 1, 1);
  path += '/';
  if (part && *part) path += part;
  return true;
}

bool StripRoot(DString& path, const char* root) {
  if (!root) return false;
  int n = static_cast<int>(std::strlen(root));
  if (n > path.GetLength() || std::strncmp(path.GetStr(), root, static_cast<size_t>(n)) != 0) return false;
  char next = path.GetAt(n);
  bool rootEndsWithSep = n > 0 && IsPathSep(root[n - 1]);
  if (next && !IsPathSep(next) && !rootEndsWithSep) return false;
  int cut = n;
  if (next && IsPathSep(next)) ++cut;
  path.Delete(0, cut);
  return true;
}

void UpdateLinuxPath(DString&) {}

bool PathExist(const char* path) { return PathAccess(path, eAccessExist); }

bool CanReadPath(const char* path) { return PathAccess(path, eAccessRead); }

bool CanWritePath(const char* path) {
  if (!PathAccess(path, eAccessWrite)) return false;
  // Files are created in a folder only when it can also be searched.
  if (IsDir(path)) return PathAccess(path, eAccessWrite | eAccessSearch);
  return true;
}

DString RplcIllgFileChar(const char* text, char by) {
  DString result(text);
  for (int i = 0; i < result.GetLength(); ++i) {
    char c = result.GetAt(i);
    if (c != by && std::strchr(kIllegal, c)) result.SetAt(i, by);
  }
  return result;
}

DString RmvIllgFileChar(const char* text) {
  DString result;
  if (!text) return result;
  for (const char* c = text; *c; ++c)
    if (!std::strchr(kIllegal, *c)) result += *c;
  return result;
}

DString AccessErrorText(int errnum, unsigned osCode) {
  if (errnum == EINVAL || IsNetworkErrno(errnum) || IsNetworkErrno(static_cast<int>(osCode)))
    return DString::Printf("Access error (errorcode:%d,%d, reschedule)", errnum, static_cast<int>(osCode));
  return DString::Printf("Access error (errorcode:%d,%d)", errnum, static_cast<int>(osCode));
}

namespace {
// Creates one folder; true when it is there afterwards. errnum receives the failure.
bool CreateOne(const DString& path, int& errnum) {
  if (MakeDir(path) == 0) return true;
  errnum = errno;
  // A file of that name is no folder.
  return errnum == EEXIST && IsDir(path);
}
} // namespace

bool MkPath(const DString& path, DString* err, bool report) {
  if (path.IsEmpty()) return true;
  if (IsDir(path)) return true;
  int errnum = 0;
  if (CreateOne(path, errnum)) return true;
  DString parent = StripLastDir(path);
  if (parent.IsEmpty() || parent == path) return false;
  MkPath(parent, err, report);
  if (CreateOne(path, errnum)) return true;
  errno = errnum;
  unsigned osCode = GetDosErrno();
  if (err) *err = AccessErrorText(errnum, osCode);
  if (report) Report::UserWarning("Cannot create path '%s' (errorcode:%d,%d).", path.GetStr(), errnum, static_cast<int>(osCode));
  return false;
}
