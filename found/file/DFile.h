// DFile: the reference to one file or folder by its path (the moniker).
#pragma once

#include "found/base/DString.h"
#include "found/os/DOs.h"

#include <cstddef>
#include <cstdint>

class XMLNode;

class DFile {
public:
  DFile() = default;
  DFile(const char* moniker) { SetMoniker(moniker); }
  DFile(const char* folder, const char* name, const char* extn);
  // The bare name and extension of file, in folder.
  DFile(const char* folder, const char* file);
  DFile(const DFile& other) = default;
  DFile& operator=(const DFile& other) = default;
  virtual ~DFile() = default;

  // Text of the reference
  void SetMoniker(const char* text) { sMoniker = text ? text : ""; }
  DString GetMoniker() const { return sMoniker; }
  DString GetPhysFile() const { return sMoniker; }
  DString GetPhysFileAsUNC() const { return sMoniker; }
  DString GetPhysFileName() const;
  DString GetDisplayName() const { return GetPhysFileName(); }
  DString GetPhysFilePath() const;
  DString GetFolderMoniker() const { return GetPhysFilePath(); }
  DString GetPhysFileNoExtn() const;
  DString GetPhysFileExtn() const;
  DString GetDebugText() const;
  DString GetAbsolutePath() const;
  bool IsUNC() const;

  // Changing one part
  void ChngFileExt(const char* extn);
  void ChngFileName(const char* name);
  void ChngDir(const char* dir);

  // Tests
  bool IsFile() const { return !sMoniker.IsEmpty(); }
  bool Exist() const;
  bool CanRead() const;
  bool CanReadRetry(DString* err) const;
  bool CanWrite() const;
  bool IsEqual(const DFile* other) const;
  bool IsEqualByContents(const DFile* other) const;
  bool IsBeginWith(const char* text, size_t len) const;

  // File-system actions
  bool GetAttr(DFileAttrData& data) const;
  bool SetAttr(unsigned long attributes) const;
  int64_t GetFileSize() const;
  bool Delete() const;
  void RemoveReadOnly() const;
  bool CopyFrom(const DFile& source) const;
  bool MkPhysPath(DString* err, bool report) const;
  static bool ChDir(const char* path);
  bool Search(DFile* found, const char* folders) const;
  // Replaces a path on a network mount by its network name.
  bool ConvUNC();

  // XML form: an element "DFile" with the attribute "Moniker" (and "id").
  XMLNode* ToXMLNode() const;
  XMLNode* ToXMLNode(const char* id) const;
  void FromXMLNode(XMLNode* node);
  void FromXMLNode(XMLNode* node, const char* id);

private:
  DString sMoniker;
};
