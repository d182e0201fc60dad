// ThmLayer: the entry of a thematic layer: its attribute table, id column,
// column aliases, drawing settings and geometry type.
#pragma once

#include "found/base/DContainers.h"
#include "store/model/Layer.h"

class GMXDrvr;
class NVXMoniker;
class PXLDriver;
class TBXDrvr;

class ThmLayer : public Layer {
public:
  enum EGeomType : int32_t { eGeomNone = 0, eGeomPoint = 1, eGeomLine = 2, eGeomPolygon = 3 };
  using AliasMap = DMap<DString, DString>;

  // The aliases in column-name order.
  class AliasItr {
  public:
    explicit AliasItr(const ThmLayer* layer) : pMap(layer ? &layer->mAliases : nullptr) {}
    void Frst() {
      if (pMap) itPos = pMap->begin();
    }
    bool Cont() const { return pMap && itPos != pMap->end(); }
    void Next() { ++itPos; }
    const DString& GetColName() const { return itPos->first; }
    const DString& GetAlias() const { return itPos->second; }

  private:
    const AliasMap* pMap;
    AliasMap::const_iterator itPos;
  };

  explicit ThmLayer(const char* name = "", const DataTmpl* tmpl = nullptr);

  void FromXMLNode(XMLNode* node) override;
  XMLNode* ToXMLNode() const override;
  void CopyAllButChldrn(const DataInst* src) override;

  int64_t GetObjID() const { return iObjID; }
  void SetObjID(int64_t id) { iObjID = id; }
  int GetLineWidth() const { return iLineWidth; }
  void SetLineWidth(int width) { iLineWidth = width; }
  int GetPointSize() const { return iPointSize; }
  void SetPointSize(int size) { iPointSize = size; }
  bool GetDiagNghbEnbl() const { return bDiagNghb; }
  void SetDiagNghbEnbl(bool on) { bDiagNghb = on; }
  EGeomType GetGeomType() const { return eGeom; }
  void SetGeomType(EGeomType type) { eGeom = type; }
  bool IsVctrFile() const { return eGeom != eGeomNone; }
  const DString& GetIdColLabel() const { return sIdCol; }
  void SetIdColLabel(const char* label) { sIdCol = label ? label : ""; }
  DString GetDrvrID() const { return sDrvrID; }
  void SetDrvrID(const DString& id) { sDrvrID = id; }
  DString GetAttrDrvrID() const { return sAttrDrvrID; }
  void SetAttrDrvrID(const DString& id) { sAttrDrvrID = id; }

  void SetAttrFilePath(const char* path) { sAttrPath = PrepareFilePath(path); }
  void SetAttrFilePathDirect(const char* path) { sAttrPath = path ? path : ""; }
  DString GetAttrFilePathDirect() const { return sAttrPath; }
  // The stored path with its input-folder variable resolved.
  DString GetAttrFilePath() const;

  void SetAttrAlias(const char* column, const char* alias);
  const DString& GetAttrAlias(const char* column) const;
  bool RmvAttrAlias(const char* column) { return mAliases.Rmv(column ? column : ""); }
  void ClearAttrAlias() { mAliases.RmvAll(); }
  int GetNumAttrAlias() const { return mAliases.GetSize(); }

  // A vector entry takes the resolution of the scene's geo information.
  void UpdtGeoInfo(const GeoInfo& geo);

  // The loaded vector driver of the path's extension (the text before any "?").
  static GMXDrvr* GetVctrDrvr(const char* path);
  // The attribute table beside a vector file, or the table node below a container node.
  static bool FindAttrFilePath(const NVXMoniker* thm, NVXMoniker* attr, DString* idCol);
  // The format of the thematic file, and the attribute table's moniker and format.
  static bool CalcTBXMoniAndFrmtForThmFile(GMXDrvr* drv, const NVXMoniker& thm, DString& thmFrmt, NVXMoniker& attr,
                                           DString& attrFrmt);
  static bool CalcTBXMoniAndFrmtForThmFile(PXLDriver* drv, const NVXMoniker& thm, DString& thmFrmt,
                                           NVXMoniker& attr, DString& attrFrmt);
  // Opens the attribute table; a thematic file that is its own table gives its own handle.
  static bool OpenTBXFile(GMXDrvr* drv, const NVXMoniker& thm, void* thmHandle, const DString& thmFrmt,
                          const NVXMoniker& attr, DString& attrFrmt, const char* attrDrvrId, void*& attrHandle,
                          TBXDrvr*& attrDrvr, DString* errMsg);
  static bool OpenTBXFile(PXLDriver* drv, const NVXMoniker& thm, void* thmHandle, const DString& thmFrmt,
                          const NVXMoniker& attr, DString& attrFrmt, const char* attrDrvrId, void*& attrHandle,
                          TBXDrvr*& attrDrvr, DString* errMsg);
  // Fills the entry from a vector file, else from a raster file, with the
  // aliases of its attribute table.
  static bool ReadData(ThmLayer* layer, const DString& path, int chnl, const char* drvrId, const char* attrDrvrId,
                       DString* errMsg);

private:
  template <class D>
  void ReadAliases(D* drv, void* handle, const DString& resolved);

  int64_t iObjID = 0;
  DString sAttrPath;
  DString sIdCol;
  int32_t iLineWidth = 1;
  int32_t iPointSize = 1;
  bool bDiagNghb = false;
  AliasMap mAliases;
  EGeomType eGeom = eGeomNone;
  DString sDrvrID;
  DString sAttrDrvrID;
};
