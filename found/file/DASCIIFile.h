// DASCIIFile: a text file held in memory as one block, reloaded when the file
// changes on disk; DExistingASCIIFile never creates the file when loading.
#pragma once

#include "found/file/DFile.h"
#include "found/os/DOs.h"

#include <cstdio>

class DASCIIFile : public DFile {
public:
  DASCIIFile() = default;
  DASCIIFile(const char* path) : DFile(path) {}
  DASCIIFile(const char* folder, const char* name, const char* extn) : DFile(folder, name, extn) {}
  DASCIIFile(const DFile& file) : DFile(file) {}
  // Copies take the path only; the source's stream is closed.
  DASCIIFile(const DASCIIFile& other);
  virtual DASCIIFile& operator=(const DASCIIFile& other);
  ~DASCIIFile() override;

  // The content, loaded first when there is none or the file has changed; null
  // when nothing can be loaded.
  const char* GetStr();
  operator const char*() { return GetStr(); }
  bool Load();
  bool Read() { return Load(); }
  bool HasChanged();
  void SetContent(const char* text);
  // Writes the content (nothing without content); the file is replaced, never
  // left half written.
  bool Write();
  bool Write(const DFile& file) const;
  bool Write(const DString& path) const;
  void Refresh();
  void Unload() const;
  void Cleanup();

protected:
  enum tdASCII_OPEN_FLAGS { eOpenOrCreate = 0, eCreate = 1, eRead = 2 };

  virtual bool Open() { return Open(eOpenOrCreate); }
  bool Open(tdASCII_OPEN_FLAGS mode);
  static FILE* Open(const DFile& file, tdASCII_OPEN_FLAGS mode);
  int GetFileInfo(DFileStat& status);
  void SetFileInfo();

private:
  char* pContent = nullptr;
  mutable FILE* pStream = nullptr;
  DFileStat stStatus;
};

class DExistingASCIIFile : public DASCIIFile {
public:
  using DASCIIFile::DASCIIFile;
  DExistingASCIIFile() = default;
  DExistingASCIIFile(const DExistingASCIIFile& other) = default;
  DExistingASCIIFile& operator=(const DExistingASCIIFile& other) {
    DASCIIFile::operator=(other);
    return *this;
  }
  ~DExistingASCIIFile() override = default;

protected:
  bool Open() override { return DASCIIFile::Open(eRead); }
};
