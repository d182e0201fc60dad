// DCnfg: a cursor on one element of a configuration document (profile, group,
// subgroup) that reads and writes typed keys below it.
#pragma once

#include "found/base/DContainers.h"
#include "found/base/DString.h"

class XMLNode;

class DCnfg {
public:
  // The kind of user settings: the profile that a user cursor selects.
  enum ESttngType { eSttngNoApp = 0, eSttngPrdct = 1, eSttngPortal = 2 };

  DCnfg(const DCnfg& other) = default;
  DCnfg& operator=(const DCnfg& other) = default;

  // Marks the document changed.
  virtual void SetDrty() = 0;

  // Keys
  bool HasKey(const DString& key) const;
  void RmvKey(const DString& key);
  int ReadInt(const DString& key, int dflt) const;
  unsigned ReadUInt(const DString& key, unsigned dflt) const;
  double ReadFloat(const DString& key, double dflt) const;
  bool ReadBool(const DString& key, bool dflt) const;
  DString ReadString(const DString& key, const DString& dflt) const;
  bool ReadStringVec(const DString& key, DVectorSafe<DString>& out) const;
  bool WriteInt(const DString& key, int value);
  bool WriteUInt(const DString& key, unsigned value);
  bool WriteFloat(const DString& key, double value);
  bool WriteBool(const DString& key, bool value);
  bool WriteString(const DString& key, const DString& value);
  bool WriteStringVec(const DString& key, const DVectorSafe<DString>& entries);

  // Groups and child elements
  bool HasGrp(const DString& name) const;
  void DelGrp(const DString& name);
  XMLNode* GetCfgChldNode(const char* path) const;
  XMLNode* AddCfgChldNode(XMLNode* node);
  void DelCfgChldNode(XMLNode* node);
  void DelCfgChldNode(const char* path);
  void ReplaceCfgChldNode(XMLNode* node);

  // Profile names of the product's and the portal's user settings.
  static void SetCnfgPrdctName(const char* name);
  static void SetCnfgPrdctPortalName(const char* name);
  static DString sCnfgPrdctName;
  static DString sCnfgPrdctPortalName;

  // Document holders: writing of the user settings on or off; dropping both
  // documents so that the next access reads the files again.
  static void SetWriteToFile(bool on);
  static void Reload();

protected:
  explicit DCnfg(XMLNode* root) : pCrnt(root) {}
  virtual ~DCnfg() { pCrnt = nullptr; }

  void Init(const DString& profile, const DString& group);
  void SlctPrfl(const DString& name);
  void SlctGroup(const DString& name);
  XMLNode* GetCrnt() const { return pCrnt; }

private:
  XMLNode* FindKey(const DString& key) const;
  // Replaces the key element by a new, empty one (marks the document changed).
  XMLNode* NewKey(const DString& key);
  // The key's element when it carries the attribute; null otherwise.
  XMLNode* KeyWithAttr(const DString& key, const char* attr) const;

  XMLNode* pCrnt; // not owned: the document belongs to its holder
};
