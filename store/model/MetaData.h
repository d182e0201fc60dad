// MetaData: the entry of one metadata item of a scene: its path with the
// browsing driver that reads it, its store id and its conversion element.
#pragma once

#include "found/cnfg/DAppData.h"
#include "store/model/DataInst.h"

#include <cstdint>

class MetaData : public DataInst {
public:
  // The conversion of an entry whose conversion is still in the data store.
  static const char* const strNeedLoadFromDB;

  explicit MetaData(const DataTmpl* tmpl = nullptr);

  void FromXMLNode(XMLNode* node) override;
  XMLNode* ToXMLNode() const override;
  void CopyAllButChldrn(const DataInst* src) override;
  const DString& GetName() const override { return sName; }
  void SetName(const char* name) override { sName = name ? name : ""; }
  // The stored path with its input-folder variable resolved.
  DString GetFilePath() const override;
  // Sets the path and clears the driver id.
  void SetFilePathDirect(const char* path) override { mdPath.Set(path, nullptr); }
  const DString& GetFilePathDirect() const override { return mdPath.GetPath(); }

  int64_t GetObjID() const { return iObjID; }
  void SetObjID(int64_t id) { iObjID = id; }
  const DString& GetDrvrID() const { return mdPath.GetDrvr(); }
  DDataPath GetMetaDataPathDirect() const { return mdPath; }
  DDataPath GetMetaDataPath() const;
  void SetMetaDataPath(const DDataPath& path) { mdPath = path; }

  // The conversion text, loaded from the data store on first use.
  const DString& GetMetaDataCnvrt() const;
  void SetMetaDataCnvrt(const DString& text) { sCnvrt = text; }

private:
  int64_t iObjID = 0;
  DString sName;
  DDataPath mdPath;
  DString sCnvrt;
};
