// MetaData: the entry of one metadata item of a scene: its path with the
// browsing driver that reads it, its store id and its conversion element.
#pragma once

#include "dataif/nvx/NVXTypes.h"
#include "found/cnfg/DAppData.h"
#include "store/model/DataInst.h"

#include <cstdint>
#include <vector>

class NVXDrvr;
class NVXMoniker;

// A walk over the child nodes of a browsing node whose kind shares a bit with
// the mask; every node and search it opens it also closes.
class ChldNodeItr {
public:
  ChldNodeItr(NVXDrvr* drvr, NVXNode* parent, int32_t mask) : pDrvr(drvr), pParent(parent), iMask(mask) {}
  ChldNodeItr(const ChldNodeItr&) = delete;
  ChldNodeItr& operator=(const ChldNodeItr&) = delete;
  ~ChldNodeItr() { Close(); }

  void Frst();
  void Next();
  // The current node; null ends the walk.
  NVXNode* Crnt() const { return pNode; }
  void Close();

private:
  void CloseNode();

  std::vector<NVXSearch> vSearches;
  NVXDrvr* pDrvr;
  NVXNode* pParent;
  int32_t iMask;
  NVXNode* pNode = nullptr;
};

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
  // The moniker's node when it is metadata, else its first metadata child; the
  // path is kept relative to the input folder inputFolder (-1: none) when it lies in it.
  bool SetMetaDataPath(const NVXMoniker& moniker, int inputFolder);

  // The conversion text, loaded from the data store on first use.
  const DString& GetMetaDataCnvrt() const;
  void SetMetaDataCnvrt(const DString& text) { sCnvrt = text; }

private:
  int64_t iObjID = 0;
  DString sName;
  DDataPath mdPath;
  DString sCnvrt;
};
