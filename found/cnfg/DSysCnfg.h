// The system configuration document and the user's settings file: their holders
// and the cursors DSysCnfg and DUserCnfg through which every module uses them.
#pragma once

#include "found/cnfg/DCnfg.h"
#include "found/file/DFile.h"

class XMLNode;

// Holder of one configuration document: its file and its root element (owned;
// null when the file is missing or unreadable). Deleting it never writes.
class DCnfgData {
public:
  DCnfgData(const DCnfgData&) = delete;
  DCnfgData& operator=(const DCnfgData&) = delete;
  virtual ~DCnfgData();
  virtual void SaveChanges() {}
  virtual void SetDrty() {}

  XMLNode* GetRoot() const { return pRoot; }
  const DFile& GetFile() const { return file; }

protected:
  DCnfgData() = default;

  DFile file;
  XMLNode* pRoot = nullptr;
};

class DSysCnfgData : public DCnfgData {
public:
  static DSysCnfgData* Instance();
  static bool HasInstance() { return pInstance != nullptr; }
  static void DeleteInstance();
  // Writes the whole document over its file; false without a document or on failure.
  bool Write() const;

private:
  DSysCnfgData();
  static DSysCnfgData* pInstance;
};

class DUserCnfgData : public DCnfgData {
public:
  static DUserCnfgData* Instance();
  static bool HasInstance() { return pInstance != nullptr; }
  static void DeleteInstance();
  // Writes a changed document when writing is on; the change mark is cleared either way.
  void SaveChanges() override;
  void SetDrty() override { bChngd = true; }
  bool IsDrty() const { return bChngd; }
  void SetWriteOff(bool off) { bWriteOff = off; }
  bool IsWriteOff() const { return bWriteOff; }

private:
  DUserCnfgData();
  static DUserCnfgData* pInstance;
  bool bChngd = false;
  bool bWriteOff = true;
};

class DSysCnfg : public DCnfg {
public:
  DSysCnfg(const DString& profile, const DString& group, const DString& subgroup = DString());
  DSysCnfg(const DSysCnfg& other) = default;
  DSysCnfg& operator=(const DSysCnfg& other) = default;
  ~DSysCnfg() override = default;

  // Changes to the system document stay in memory until SaveChanges.
  void SetDrty() override {}
  static bool SaveChanges();
  // The file chosen for the system configuration, also when it is missing.
  static DString GetSysFilePath();
  // The same, but empty when there is no document.
  static DString GetCnfgFilePath();
  XMLNode* GetSysNode() const;
};

class DUserCnfg : public DCnfg {
public:
  DUserCnfg(const DString& group, bool save, DCnfg::ESttngType type);
  DUserCnfg(const DUserCnfg& other) = default;
  DUserCnfg& operator=(const DUserCnfg& other) = default;
  // Saves the user document when constructed with save set.
  ~DUserCnfg() override;

  void SetDrty() override;

private:
  bool bSave;
};
