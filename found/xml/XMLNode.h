// XMLNode: the system's XML document tree with typed attributes, path lookup,
// file and string input/output and element encryption. VersionIO: a version stamp.
#pragma once

#include "found/base/DString.h"

#include <cstdint>
#include <iosfwd>
#include <string>

class DFile;
class DKeyInfo;
struct XMLAttr;

class XMLNode {
public:
  class ChldItr {
  public:
    explicit ChldItr(XMLNode* parent) : pPrnt(parent) {}
    void Frst();
    void Next();
    bool Cont() const { return pCrnt != nullptr; }
    XMLNode* Crnt() const { return pCrnt; }
    operator XMLNode*() const { return pCrnt; }
    XMLNode* operator->() const { return pCrnt; }
    XMLNode& operator*() const { return *pCrnt; }
    // Unlinks the current child without deleting it (the caller owns it);
    // Next then moves to the child that followed it.
    void Rmv();

  private:
    XMLNode* pPrnt;
    XMLNode* pCrnt = nullptr;
    XMLNode* pPrev = nullptr;
    bool bBefore = true; // before the first child
  };

  class AttrItr {
  public:
    explicit AttrItr(XMLNode* node);
    void Frst() { pCrnt = pFrst; }
    void Next();
    bool Cont() const { return pCrnt != nullptr; }
    DString GetAttrName() const;

  private:
    XMLNode* pNode;
    XMLAttr* pFrst;
    XMLAttr* pCrnt;
  };

  explicit XMLNode(const char* name = nullptr);
  XMLNode(const XMLNode& other);
  XMLNode& operator=(const XMLNode& other);
  ~XMLNode();

  // Releases name, text, namespace, attributes and children; the links stay.
  void Reset();
  // Deep copy of the source's name, text, namespace, children and attributes.
  void Copy(const XMLNode* source);

  // Names, text and links
  const char* GetName() const { return pName; }
  const char* GetNamespace() const { return pNs; }
  const char* GetText() const { return pText; }
  void SetText(const char* text);
  DString GetSafeText() const;
  void SetSafeText(const char* text);
  XMLNode* GetPrnt() const { return pPrnt; }

  // Children
  XMLNode* AddChld(XMLNode* child);
  XMLNode* AddChld(const char* name);
  XMLNode* PrependChld(XMLNode* child);
  void DelChld(XMLNode* child);
  void RmvAllChld();
  int GetChldCount() const;
  int GetNumChld() const { return GetChldCount(); }
  XMLNode* GetChldAt(int i) const;
  XMLNode* GetChldNode(const char* name, bool deep) const;
  static XMLNode* GetPath(const char* path, XMLNode* node) { return GetPath(path, node, true); }
  static XMLNode* GetPath(const char* path, XMLNode* node, bool rooted);

  // Attributes
  bool HasAttr(const char* name) const;
  // The value as stored, without entity replacement; null when missing or without value.
  const char* GetAttrVal(const char* name) const;
  void AddAttr(const char* name, const char* value);
  void AddAttr(const char* name, int value);
  void AddAttr(const char* name, long value);
  void AddAttr(const char* name, long long value);
  void AddAttr(const char* name, unsigned value);
  void AddAttr(const char* name, double value);
  void AddAttr(const char* name, bool value);
  DString GetAttrStr(const char* name) const;
  DString GetAttrStr(const char* name, const char* dflt) const;
  int GetAttrInt(const char* name) const;
  long GetAttrLong(const char* name) const;
  int64_t GetAttrI64(const char* name) const;
  unsigned GetAttrUnt(const char* name) const;
  double GetAttrDbl(const char* name) const;
  bool GetAttrBool(const char* name) const;
  int GetAttrInt(const char* name, int dflt) const;
  unsigned GetAttrUnt(const char* name, unsigned dflt) const;
  int64_t GetAttrI64(const char* name, int64_t dflt) const;
  double GetAttrDbl(const char* name, double dflt) const;
  bool GetAttrBool(const char* name, bool dflt) const;

  // Loading
  bool Load(std::istream& in);
  bool Load(std::istream& in, const char* name);
  bool LoadPath(std::istream& in, const char* path);
  bool Load(const DFile& file, const char* name);
  bool LoadPath(const DFile& file, const char* path);
  bool Load(const char* text, const char* name);
  static XMLNode* Create(const DFile* file, const char* name);
  static XMLNode* Create(const char* text, const char* name);
  static XMLNode* Open(const DFile* file, const char* path);

  // Saving
  bool Save(std::ostream& out, bool indent) const;
  // Writes with indentation; a file that is not appended to is replaced through
  // a temporary file beside it, so a failed save keeps the old file.
  bool Save(const DFile* file, bool append) const;
  bool Save(DString* out) const;
  DString Save() const;

  // Encryption
  bool IsEncrypted() const;
  void Encrypt(const DKeyInfo* key);
  bool Decrypt(const DKeyInfo* key);
  bool DecryptRcrsv(const DKeyInfo* key);
  static const char* GetEncryptTagName() { return "EncryptedData"; }
  static const char* GetCipherTagName() { return "CipherData"; }

  // Text of a double as written to attributes: the fewest digits that read
  // back, laid out as "1.", "0.5", "9.765625e-004".
  static DString FormatDouble(double value);
  // Reads a number as FormatDouble writes it, in the C locale (as strtod).
  static double ParseDouble(const char* text);

  // Parses a document from a reader callback (0 bytes read ends the input) into this node.
  bool ParseFrom(size_t (*read)(void* source, char* buf, size_t size), void* source);

private:
  friend class XMLParser;
  friend class XMLWriter;
  XMLAttr* GetDomAttr(const char* name) const;
  // Appends a child (the caller has checked it) and links it to this node.
  void LinkLast(XMLNode* child);
  // Unlinks a child without deleting it; false when it is no child of this node.
  bool UnlinkChld(XMLNode* child);
  // Deep copy of the source into this empty node.
  void CopyInto(const XMLNode* source);
  // Moves name, text, namespace, attributes and children of from into the empty to.
  static void MoveContent(XMLNode* to, XMLNode* from);
  // Makes this node the other (a new node or one inside this tree) and deletes the other.
  void TakeOver(XMLNode* other);
  // With a name (path), makes this node the element of that name (path) inside it.
  bool SelectNamed(const char* name);
  bool SelectPath(const char* path);
  // Serialises the document (declaration, this node, its subtree) into text.
  bool WriteText(std::string& text, bool indent) const;

  XMLNode* pNext = nullptr;
  XMLNode* pPrnt = nullptr;
  XMLNode* pChld = nullptr;
  XMLNode* pLast = nullptr; // last child: appending does not walk the list
  XMLAttr* pAttr = nullptr;
  char* pNs = nullptr;
  char* pName = nullptr;
  char* pText = nullptr;
};

class VersionIO {
public:
  explicit VersionIO(int version) : iVCode(version), iVFile(version) {}
  VersionIO(const VersionIO&) = default;
  VersionIO& operator=(const VersionIO&) = default;
  int VCode() const { return iVCode; }
  int VFile() const { return iVFile; }
  void SetVFile(int version) { iVFile = version; }
  // False, with a user warning, when the file is newer than the code.
  bool Check() const;

private:
  int iVCode;
  int iVFile;
};
