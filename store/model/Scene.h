// Scene: an image scene of a workspace: its layer and metadata entries, geo
// information, unit and pixel size, scale mode and plate position.
#pragma once

#include "found/base/DString.h"
#include "store/model/DUnit.h"
#include "store/model/DataInst.h"
#include "store/model/Fldr.h"
#include "store/model/GeoInfo.h"
#include "store/model/NoDataInfo.h"
#include "store/model/ScaleMode.h"

class DDataPath;
class ImgLayer;
class Layer;
class MetaData;
class NVXDrvr;
class NVXMoniker;
class Project;
class ThmLayer;

class Scene : public DataInst {
public:
  // The stored pixel size that means "automatic".
  static const double AUTO_PXL_SIZE;

  explicit Scene(int64_t id = 0);
  explicit Scene(const DataTmpl* tmpl);
  ~Scene() override;

  void FromXMLNode(XMLNode* node) override;
  XMLNode* ToXMLNode() const override;
  void CopyAllButChldrn(const DataInst* other) override;
  const DString& GetName() const override { return sName; }
  void SetName(const char* name) override { sName = name ? name : ""; }
  // Takes geo information, unit, pixel size and scale settings, and unless
  // infoOnly copies of the other scene's children.
  virtual void CopySceneInfo(const Scene* other, bool infoOnly);

  int64_t GetScnID() const { return iScnID; }
  void SetScnID(int64_t id) { iScnID = id; }
  int64_t GetImpSpecID() const { return iImpSpecID; }
  void SetImpSpecID(int64_t id) { iImpSpecID = id; }
  void SetImpSpecModified() { iImpSpecID = 0; }
  DUnitInfo::EUnitType GetUnit() const { return eUnit; }
  void SetUnit(DUnitInfo::EUnitType unit);
  double GetUnitPxlSizeDrct() const { return dPxlSize; }
  void SetUnitPxlSize(double size) { dPxlSize = size; }
  bool IsAutoPxlSize() const { return dPxlSize < 0; }
  double GetUnitPxlSize() const;
  double GetUnitPxlSize_Unit() const { return GetUnitPxlSize_Unit(eUnit); }
  double GetUnitPxlSize_Unit(DUnitInfo::EUnitType unit) const;
  EScaleMode GetScaleMode() const { return eScaleMode; }
  void SetScaleMode(EScaleMode mode) { eScaleMode = mode; }
  double GetDefaultMgnf() const { return dDefMagn; }
  void SetDefaultMgnf(double magn) { dDefMagn = magn; }
  bool IsForceFit() const { return bForceFit; }
  void SetForceFit(bool on) { bForceFit = on; }
  void SetPlateRowCol(int row, int col) {
    iRow = row;
    iCol = col;
  }
  void SetSite(int x, int y) {
    iSiteX = x;
    iSiteY = y;
  }
  void SetControlFlag(Fldr::EControlFlag flag) { eCtrlFlag = flag; }
  GeoInfo& ChngGeoInfo() { return geoInfo; }
  GeoInfo& GetGeoInfoA() { return geoInfo; }
  const GeoInfo& GetGeoInfoA() const { return geoInfo; }
  void SetGeoInfo(const GeoInfo& geo) { geoInfo = geo; }
  void ResetGeoInfoToPxl(bool resetZT) { geoInfo.ResetToPxl(resetZT); }

  bool Is2D() const { return geoInfo.GetFrameCount() == 1 && geoInfo.GetSliceCount() == 1; }
  bool GetSite(int* x, int* y) const;
  bool GetPlateRowCol(DataInst** plate, int* row, int* col) const;
  // The parent folder's flag, else the scene's own.
  Fldr::EControlFlag GetControlFlag() const;
  bool IsActive() const;
  Project* GetProject() const;

  // Children
  int GetNumImgLayers() const { return CountType(VyrStore::eImgLayer); }
  int GetNumThmLayers() const { return CountType(VyrStore::eThmLayer); }
  int GetNumImgLayers(const DString& path) const;
  ImgLayer* GetImgLayer(int i) const;
  ThmLayer* GetThmLayer(int i) const;
  // Null for a scene without image layers.
  ImgLayer* GetFirstImgLayer() const { return GetImgLayer(0); }
  ImgLayer* GetImgLayer(const DString& name) const;
  ImgLayer* GetImgLayer(const DString& path, int chnl) const;
  ImgLayer* GetImgLayer(const DString& name, const DString& path, int chnl) const;
  ThmLayer* GetThmLayer(const DString& name) const;
  // By name, channel (any for chnl < 0) and the browsing name of the file path.
  ThmLayer* GetThmLayer(const DString& name, const DString& path, int chnl) const;
  MetaData* GetMetaData(const DString& name, const DDataPath& path) const;
  ImgLayer* AddImgLayer();
  ThmLayer* AddThmLayer();
  MetaData* AddMetaData();
  void RmvLayer(Layer* layer);
  void RmvMetaData(MetaData* meta);

  // Layers and magnification
  bool HasMagn() const;
  double GetSceneScanMagn(bool useDefault) const;
  double GetMaxGeoRes() const;
  double GetMagn() const;
  bool AreLayersResAligned() const;
  bool IsRGB() const;
  NoDataInfo GetGlblNoDataInfo() const;

  // Units: a value of the unit from converted to the unit to for this scene.
  double CnvrtVal(double v, const DUnit& from, const DUnit& to) const;
  double CnvrtVal(double v, const DUnit& from, DUnitInfo::EUnitType to) const;

  // Adding entries from files
  ImgLayer* AddImgLayerReadData(const char* path, DString& err, int layerIdx, const char* name, bool skipExisting,
                                const char* drvrId);
  // A thematic layer read from a file; without noFail a file that cannot be read adds nothing.
  ThmLayer* AddThmLayer(const DString& path, int chnl, const DString& attrPath, const DString& idColLabel,
                        const char* drvrId, const char* attrDrvrId, DString* err, bool noFail);
  ThmLayer* AddThmLayerNoFail(const DString& path, int chnl, const DString& attrPath, const DString& idColLabel,
                              const char* drvrId, const char* attrDrvrId, DString* err) {
    return AddThmLayer(path, chnl, attrPath, idColLabel, drvrId, attrDrvrId, err, true);
  }
  // A metadata entry for the metadata of a browsed file or node.
  MetaData* AddMetaData(const char* path, NVXDrvr* drvr);
  ImgLayer* AddImgLayerDontRead(const ImgLayer& proto, int count, const char* path, int start, const char* name,
                                bool skipExisting);
  // "<base> <n>" with the first n from start that no child of the type bears.
  static DString GenDfltName(const Scene* scene, VyrStore::EDataType type, DString base, int start);
  // The number after "<base> " in a default name; -1 for any other name.
  static int GetDfltNameID(const DString& name, DString base);
  void SetNameFromMoniker(const NVXMoniker* moniker);

  // Extent from the image layers: their union, or their intersection.
  void SlctMaxSize(bool useGeo, bool forceFit);
  bool SlctMinSize(bool useGeo);
  bool IsFullSizeScene() const;

private:
  int CountType(int type) const;
  DataInst* NthOfType(int type, int i) const;
  // Copies the first geo-coded layer's geo information (or the first layer's)
  // into the scene, keeping the scene's geo source; false without image layers.
  bool TakeLayerGeo();

  int64_t iScnID = 0;
  int64_t iImpSpecID = 0;
  DString sName;
  DUnitInfo::EUnitType eUnit = DUnitInfo::eUnitPxl;
  double dPxlSize = -1.0;
  GeoInfo geoInfo;
  EScaleMode eScaleMode = eScalePercent;
  double dDefMagn = 20.0;
  bool bForceFit = false;
  int32_t iRow = -1;
  int32_t iCol = -1;
  int32_t iSiteX = -1;
  int32_t iSiteY = -1;
  Fldr::EControlFlag eCtrlFlag = Fldr::CF_NONE;
};
