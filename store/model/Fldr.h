// Fldr: a folder of the data tree; in plate workflows one well with its
// position, control flag and dose information.
#pragma once

#include "found/base/DString.h"
#include "store/model/DataInst.h"

#include <cstdint>

class ObjCache;

// Well and dose values of a folder; a new record holds the defaults.
struct FldrParams {
  int32_t iControlFlag = 0;
  int32_t iWellX = -1;
  int32_t iWellY = -1;
  int32_t iCmpndID = -1;
  int32_t iDilSecID = -1;
  int32_t iDilValIdx = -1;
};

class Fldr : public DataInst {
public:
  enum EControlFlag : int32_t { CF_NONE = 0, CF_POS_CONTROL = 1, CF_NEG_CONTROL = 2, CF_INACTIVE = 3 };

  explicit Fldr(const char* name = "", const DataTmpl* tmpl = nullptr);
  ~Fldr() override;

  void FromXMLNode(XMLNode* node) override;
  XMLNode* ToXMLNode() const override;
  void CopyAllButChldrn(const DataInst* other) override;
  const DString& GetName() const override { return sName; }
  void SetName(const char* name) override { sName = name ? name : ""; }

  int64_t GetObjID() const { return iObjID; }
  void SetObjID(int64_t id) { iObjID = id; }
  int64_t GetSpecialID() const { return iSpecialID; }
  void SetSpecialID(int64_t id) { iSpecialID = id; }
  // The object id of a folder parent, else 0.
  int64_t GetPrntID() const;
  void Copy(const Fldr* other) { DataInst::Copy(other); }

  EControlFlag GetControlFlag() const { return static_cast<EControlFlag>(pParams ? pParams->iControlFlag : 0); }
  int GetWellX() const { return pParams ? pParams->iWellX : -1; }
  int GetWellY() const { return pParams ? pParams->iWellY : -1; }
  int GetCmpndID() const { return pParams ? pParams->iCmpndID : -1; }
  int GetDilutionSecID() const { return pParams ? pParams->iDilSecID : -1; }
  int GetDilutionValIdx() const { return pParams ? pParams->iDilValIdx : -1; }
  // Setters report a stored folder to the workspace's object cache.
  void SetControlFlag(EControlFlag flag);
  void SetWellX(int x);
  void SetWellY(int y);
  void SetDoseInfo(int cmpndID, int dilutionSecID, int dilutionValIdx);
  void ResetDoseInfo();

  // Direct children of a scene template.
  int GetNumScene() const;
  // Sets name and parent link and rewrites the stored paths below a stored folder.
  void Rename(const char* name, DataInst* newParent);

  // The "folder_params" document of the store row; empty without a record.
  DString ParamsToXML() const;
  void ParamsFromXML(const DString& text);
  // The record, created with the defaults when missing.
  FldrParams& Params();

  // Reads the folders of the workspace from the cache's store, indexes them in
  // the cache and hangs each under its parent folder (the workspace root when
  // the parent is missing). Nothing happens without a cache.
  static void LoadFldrTree(int64_t wkspID, ObjCache* cache);

private:
  void ReportChange();

  int64_t iObjID = 0;
  int64_t iSpecialID = 0;
  DString sName;
  FldrParams* pParams = nullptr;
};
