// DFile: parts of the moniker, file-system tests and actions, search in folders.
#include "found/file/DFile.h"

#include "found/file/DPath.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

DFile::DFile(const char* folder, const char* name, const char* extn) : sMoniker(MakePhysPath(folder, name, extn)) {}

DFile::DFile(const char* folder, const char* file) {
  DFile source(file);
  sMoniker = MakePhysPath(folder, source.GetPhysFileNoExtn(), source.GetPhysFileExtn());
}

DString DFile::GetPhysFileName() const { return StripPath(sMoniker); }

DString DFile::GetPhysFilePath() const { return StripFile(sMoniker); }

DString DFile::GetPhysFileNoExtn() const { return StripExtn(GetPhysFileName()); }

DString DFile::GetPhysFileExtn() const { return GetExtn(GetPhysFileName()); }

DString DFile::GetDebugText() const {
  return DString::Printf("%s (%s)", GetDisplayName().GetStr(), sMoniker.GetStr());
}

DString DFile::GetAbsolutePath() const {
  DString full = GetFullPath(sMoniker);
  return full.IsEmpty() ? sMoniker : full;
}

bool DFile::IsUNC() const { return IsUNCName(sMoniker); }

void DFile::ChngFileExt(const char* extn) {
  DString moniker = GetPhysFilePath() + GetPhysFileNoExtn();
  if (extn && *extn) {
    moniker += '.';
    moniker += extn;
  }
  sMoniker = moniker;
}

void DFile::ChngFileName(const char* name) {
  DString extn = GetPhysFileExtn();
  DString moniker = GetPhysFilePath() + (name ? name : "");
  if (!extn.IsEmpty()) {
    moniker += '.';
    moniker += extn;
  }
  sMoniker = moniker;
}

void DFile::ChngDir(const char* dir) {
  DString folder(dir);
  while (!folder.IsEmpty() && IsPathSep(folder.GetAt(folder.GetLength() - 1)))
    folder.Delete(folder.GetLength() - 1, 1);
  if (!folder.IsEmpty()) folder += '/';
  sMoniker = folder + GetPhysFileName();
}

bool DFile::Exist() const { return !GetPhysFileName().IsEmpty() && PathAccess(sMoniker, eAccessExist); }

bool DFile::CanRead() const {
  if (GetPhysFileName().IsEmpty()) return PathAccess(sMoniker, eAccessRead);
  // A folder named without its trailing separator is no readable file.
  if (IsDir(sMoniker)) {
    errno = EISDIR;
    return false;
  }
  FILE* f = std::fopen(sMoniker, "rb");
  if (!f) return false;
  std::fclose(f);
  return true;
}

bool DFile::CanReadRetry(DString* err) const {
  bool ok = CanRead();
  if (!ok && err) {
    int errnum = errno;
    err->Format("File not found or not accessible. (errorcode:%d,%d, reschedule)", errnum,
                static_cast<int>(GetDosErrno()));
  }
  return ok;
}

bool DFile::CanWrite() const {
  if (GetPhysFileName().IsEmpty()) return PathAccess(sMoniker, eAccessWrite);
  if (PathAccess(sMoniker, eAccessExist)) return !IsDir(sMoniker) && PathAccess(sMoniker, eAccessWrite);
  // A new file: its folder must take it.
  DString folder = GetPhysFilePath();
  if (folder.IsEmpty()) folder = ".";
  return IsDir(folder) && PathAccess(folder, eAccessWrite | eAccessSearch);
}

bool DFile::IsEqual(const DFile* other) const { return other && sMoniker == other->sMoniker; }

bool DFile::IsEqualByContents(const DFile* other) const {
  if (!other) return false;
  FILE* a = std::fopen(sMoniker, "rb");
  FILE* b = std::fopen(other->sMoniker, "rb");
  bool same = a && b && GetFileSize64(sMoniker) == GetFileSize64(other->sMoniker);
  if (same) {
    char bufA[1 << 14], bufB[1 << 14];
    for (;;) {
      size_t n = std::fread(bufA, 1, sizeof bufA, a);
      size_t m = std::fread(bufB, 1, sizeof bufB, b);
      if (n != m || std::memcmp(bufA, bufB, n) != 0) {
        same = false;
        break;
      }
      if (n < sizeof bufA) {
        same = !std::ferror(a) && !std::ferror(b);
        break;
      }
    }
  }
  if (a) std::fclose(a);
  if (b) std::fclose(b);
  return same;
}

bool DFile::IsBeginWith(const char* text, size_t len) const {
  if (!text) return false;
  if (len == 0) len = std::strlen(text);
  FILE* f = std::fopen(sMoniker, "rb");
  if (!f) return false;
  std::vector<char> head(len + 1, 0);
  bool ok = std::fread(head.data(), 1, len, f) == len;
  std::fclose(f);
  return ok && std::strncmp(head.data(), text, len) == 0;
}

bool DFile::GetAttr(DFileAttrData& data) const { return GetFileAttrData(sMoniker, data); }

bool DFile::SetAttr(unsigned long attributes) const {
  return SetFileAttrBits(sMoniker, static_cast<uint32_t>(attributes));
}

int64_t DFile::GetFileSize() const {
  int64_t size = GetFileSize64(sMoniker);
  return size < 0 ? 0 : size;
}

bool DFile::Delete() const { return !sMoniker.IsEmpty() && std::remove(sMoniker) == 0; }

void DFile::RemoveReadOnly() const {
  if (PathAccess(sMoniker, eAccessWrite)) return;
  MakeFileWritable(sMoniker, PathAccess(sMoniker, eAccessRead));
}

bool DFile::CopyFrom(const DFile& source) const { return FileCopy(source.sMoniker, sMoniker); }

bool DFile::MkPhysPath(DString* err, bool report) const { return MkPath(GetPhysFilePath(), err, report); }

bool DFile::ChDir(const char* path) { return SetCwd(path); }

namespace {

// Next entry of a folder list: up to the next ';', else ',', else ' ', else the end.
DString NextEntry(const DString& list, int& pos) {
  int end = -1;
  for (char sep : {';', ',', ' '}) {
    end = list.Find(sep, pos);
    if (end >= 0) break;
  }
  DString entry;
  if (end < 0) {
    entry = list.Mid(pos);
    pos = list.GetLength();
  } else {
    entry = list.Mid(pos, end - pos);
    pos = end + 1;
  }
  return entry;
}

} // namespace

bool DFile::Search(DFile* found, const char* folders) const {
  if (!found) return false;
  if (CanRead()) {
    *found = *this;
    return true;
  }
  DString list(folders && *folders ? folders : ".");
  DString name = GetPhysFileName();
  int pos = 0;
  while (pos < list.GetLength()) {
    DString entry = NextEntry(list, pos);
    if (entry == ".") {
      DString cwd = GetCwd();
      if (!cwd.IsEmpty()) entry = cwd;
    }
    if (entry.IsEmpty() || !IsPathSep(entry.GetAt(entry.GetLength() - 1))) entry += '/';
    found->SetMoniker(entry + name);
    if (found->Exist()) return true;
  }
  return false;
}
