// DASCIIFile: loading, change detection and writing of whole text files.
#include "found/file/DASCIIFile.h"

#include <cstdlib>
#include <cstring>
#include <new>

DASCIIFile::DASCIIFile(const DASCIIFile& other) : DFile(other) { other.Unload(); }

DASCIIFile& DASCIIFile::operator=(const DASCIIFile& other) {
  if (this == &other) return *this;
  Cleanup();
  DFile::operator=(other);
  stStatus = DFileStat();
  other.Unload();
  return *this;
}

DASCIIFile::~DASCIIFile() { Cleanup(); }

const char* DASCIIFile::GetStr() {
  if (!pContent || HasChanged()) Load();
  return pContent;
}

bool DASCIIFile::Load() {
  if (!Open()) return false;
  std::free(pContent);
  pContent = nullptr;
  std::fseek(pStream, 0, SEEK_END);
  int64_t size = GetStreamPos(pStream);
  if (size < 0) size = 0;
  char* block = static_cast<char*>(std::malloc(static_cast<size_t>(size) + 1));
  if (!block) return false;
  SetStreamPos(pStream, 0);
  size_t got = std::fread(block, 1, static_cast<size_t>(size), pStream);
  block[got] = 0;
  pContent = block;
  SetFileInfo();
  return true;
}

bool DASCIIFile::HasChanged() {
  DFileStat now;
  if (GetFileInfo(now) != 0) return false;
  // Time stamps may be coarser than two quick writes; size and identity tell those apart.
  bool changed = now.iMTime != stStatus.iMTime || now.iSize != stStatus.iSize || now.iIno != stStatus.iIno ||
                 now.iDev != stStatus.iDev || now.iCTime != stStatus.iCTime;
  stStatus = now;
  return changed;
}

void DASCIIFile::SetContent(const char* text) {
  std::free(pContent);
  pContent = nullptr;
  if (!text || !*text) return;
  size_t n = std::strlen(text) + 1;
  pContent = static_cast<char*>(std::malloc(n));
  if (pContent) std::memcpy(pContent, text, n);
}

bool DASCIIFile::Write() {
  if (!pContent) return true;
  Unload();
  if (!WriteFileReplace(GetPhysFile(), pContent, std::strlen(pContent))) return false;
  SetFileInfo();
  return true;
}

bool DASCIIFile::Write(const DFile& file) const {
  if (!pContent) return true;
  return WriteFileReplace(file.GetPhysFile(), pContent, std::strlen(pContent));
}

bool DASCIIFile::Write(const DString& path) const { return Write(DFile(path.GetStr())); }

void DASCIIFile::Refresh() {
  std::free(pContent);
  pContent = nullptr;
}

void DASCIIFile::Unload() const {
  if (pStream) std::fclose(pStream);
  pStream = nullptr;
}

void DASCIIFile::Cleanup() {
  Refresh();
  Unload();
}

bool DASCIIFile::Open(tdASCII_OPEN_FLAGS mode) {
  Unload();
  pStream = Open(*this, mode);
  return pStream != nullptr;
}

FILE* DASCIIFile::Open(const DFile& file, tdASCII_OPEN_FLAGS mode) {
  const char* flags = "r";
  if (mode == eCreate || (mode == eOpenOrCreate && !file.Exist())) flags = "w+";
  return std::fopen(file.GetPhysFile(), flags);
}

int DASCIIFile::GetFileInfo(DFileStat& status) {
  if (!pStream && !Open()) return -1;
  // The path, not the stream: a file replaced by renaming is a change too.
  return GetPathStat(GetPhysFile(), status) ? 0 : -1;
}

void DASCIIFile::SetFileInfo() {
  DFileStat now;
  if (GetPathStat(GetPhysFile(), now)) stStatus = now;
}
