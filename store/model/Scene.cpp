// Scene: fields, children and their look-ups, magnification, unit conversion,
// copying and the XML form; and the scale-mode rules that read a scene.
#include "store/model/Scene.h"

#include "dataif/nvx/NVXMoniker.h"
#include "found/xml/XMLNode.h"
#include "store/model/DataSchm.h"
#include "store/model/ImgLayer.h"
#include "store/model/MetaData.h"
#include "store/model/Project.h"
#include "store/model/ThmLayer.h"

#include <cmath>
#include <cstring>

const double Scene::AUTO_PXL_SIZE = -1.0;

namespace {
const DataTmpl* SceneTmpl(const DataTmpl* tmpl) {
  return tmpl ? tmpl : DataSchm::Instance()->FindFrstDataTmpl(VyrStore::eScene, nullptr);
}
double Power(double base, int dim) {
  double result = 1.0;
  for (int n = dim < 0 ? -dim : dim; n > 0; n >>= 1, base *= base)
    if (n & 1) result *= base;
  return dim < 0 ? 1.0 / result : result;
}
} // namespace

Scene::Scene(int64_t id) : DataInst(SceneTmpl(nullptr)), iScnID(id) {}

Scene::Scene(const DataTmpl* tmpl)
    : DataInst(SceneTmpl(tmpl)), sName("New Project"),
      eScaleMode(ScaleMode::GetGlobalScaleMode() == eScaleAuto ? eScalePercent : ScaleMode::GetGlobalScaleMode()),
      dDefMagn(ScaleMode::GetDefaultMagnification()) {}

Scene::~Scene() { DeleteChldrn(); }

void Scene::SetUnit(DUnitInfo::EUnitType unit) {
  eUnit = unit;
  if (unit == DUnitInfo::eUnitPxl && !IsAutoPxlSize()) dPxlSize = 1.0;
}

double Scene::GetUnitPxlSize() const {
  if (dPxlSize >= 0) return dPxlSize;
  return eUnit == DUnitInfo::eUnitPxl ? 1.0 : geoInfo.GetGeoRes();
}

double Scene::GetUnitPxlSize_Unit(DUnitInfo::EUnitType unit) const {
  return GetUnitPxlSize() / DUnitInfo::GetFctrToMeter(unit);
}

bool Scene::GetSite(int* x, int* y) const {
  if (iSiteX == -1 || iSiteY == -1) return false;
  if (x) *x = iSiteX;
  if (y) *y = iSiteY;
  return true;
}

bool Scene::GetPlateRowCol(DataInst** plate, int* row, int* col) const {
  if (iRow == -1 || iCol == -1) return false;
  if (plate) {
    DataInst* up = GetParent() ? GetParent()->GetParent() : nullptr;
    *plate = up;
    if (!up || !up->GetDataTmpl() || !up->GetDataTmpl()->IsPlate()) return false;
  }
  if (row) *row = iRow;
  if (col) *col = iCol;
  return true;
}

Fldr::EControlFlag Scene::GetControlFlag() const {
  auto* fldr = dynamic_cast<const Fldr*>(GetParent());
  return fldr ? fldr->GetControlFlag() : eCtrlFlag;
}

bool Scene::IsActive() const {
  auto* fldr = dynamic_cast<const Fldr*>(GetParent());
  return !(fldr && fldr->GetControlFlag() == Fldr::CF_INACTIVE);
}

Project* Scene::GetProject() const {
  if (auto* self = dynamic_cast<Project*>(const_cast<Scene*>(this))) return self;
  return dynamic_cast<Project*>(GetParent());
}

// ---- children

int Scene::CountType(int type) const {
  int n = 0;
  ChldItr it(this, type, false);
  for (it.Frst(); it.Cont(); it.Next()) ++n;
  return n;
}

DataInst* Scene::NthOfType(int type, int i) const {
  if (i < 0) return nullptr;
  ChldItr it(this, type, false);
  for (it.Frst(); it.Cont(); it.Next())
    if (i-- == 0) return it.Crnt();
  return nullptr;
}

ImgLayer* Scene::GetImgLayer(int i) const {
  return dynamic_cast<ImgLayer*>(NthOfType(VyrStore::eImgLayer, i));
}

ThmLayer* Scene::GetThmLayer(int i) const {
  return dynamic_cast<ThmLayer*>(NthOfType(VyrStore::eThmLayer, i));
}

int Scene::GetNumImgLayers(const DString& path) const {
  int n = 0;
  for (int i = 0; ImgLayer* layer = GetImgLayer(i); ++i)
    if (layer->GetFilePath() == path) ++n;
  return n;
}

ImgLayer* Scene::GetImgLayer(const DString& name) const {
  for (int i = 0; ImgLayer* layer = GetImgLayer(i); ++i)
    if (layer->GetName() == name) return layer;
  return nullptr;
}

ImgLayer* Scene::GetImgLayer(const DString& path, int chnl) const {
  for (int i = 0; ImgLayer* layer = GetImgLayer(i); ++i)
    if (layer->GetChnlIndx() == chnl && layer->GetFilePath() == path) return layer;
  return nullptr;
}

ImgLayer* Scene::GetImgLayer(const DString& name, const DString& path, int chnl) const {
  for (int i = 0; ImgLayer* layer = GetImgLayer(i); ++i)
    if (layer->GetName() == name && layer->GetChnlIndx() == chnl && layer->GetFilePath() == path) return layer;
  return nullptr;
}

ThmLayer* Scene::GetThmLayer(const DString& name) const {
  for (int i = 0; ThmLayer* layer = GetThmLayer(i); ++i)
    if (layer->GetName() == name) return layer;
  return nullptr;
}

ThmLayer* Scene::GetThmLayer(const DString& name, const DString& path, int chnl) const {
  DString wanted = NVXMoniker(path, nullptr).GetName();
  if (wanted.IsEmpty()) return nullptr;
  for (int i = 0; ThmLayer* layer = GetThmLayer(i); ++i) {
    if (layer->GetName() != name || (chnl >= 0 && layer->GetChnlIndx() != chnl)) continue;
    if (NVXMoniker(layer->GetFilePath(), nullptr).GetName() == wanted) return layer;
  }
  return nullptr;
}

MetaData* Scene::GetMetaData(const DString& name, const DDataPath& path) const {
  ChldItr it(this, VyrStore::eMetaData, false);
  for (it.Frst(); it.Cont(); it.Next()) {
    auto* meta = dynamic_cast<MetaData*>(it.Crnt());
    if (!meta) continue;
    DDataPath own = meta->GetMetaDataPath();
    if (own.GetPath() == path.GetPath() && own.GetDrvr() == path.GetDrvr() && meta->GetName() == name) return meta;
  }
  return nullptr;
}

ImgLayer* Scene::AddImgLayer() {
  auto* layer = new ImgLayer("", nullptr);
  AddChld(layer);
  SetImpSpecModified();
  return layer;
}

ThmLayer* Scene::AddThmLayer() {
  auto* layer = new ThmLayer("", nullptr);
  AddChld(layer);
  SetImpSpecModified();
  return layer;
}

MetaData* Scene::AddMetaData() {
  auto* meta = new MetaData(nullptr);
  AddChld(meta);
  SetImpSpecModified();
  return meta;
}

void Scene::RmvLayer(Layer* layer) {
  if (!layer || !RmvChld(layer)) return;
  delete layer;
  SetImpSpecModified();
}

void Scene::RmvMetaData(MetaData* meta) {
  if (meta && RmvChld(meta)) delete meta;
}

// ---- layers and magnification

bool Scene::HasMagn() const {
  for (int i = 0; ImgLayer* layer = GetImgLayer(i); ++i)
    if (layer->GetScanMagn() > 0) return true;
  return false;
}

double Scene::GetSceneScanMagn(bool useDefault) const {
  double best = 0.0;
  for (int i = 0; ImgLayer* layer = GetImgLayer(i); ++i) best = std::max(best, layer->GetScanMagn());
  if (best > 0) return best;
  return useDefault ? dDefMagn : 0.0;
}

double Scene::GetMaxGeoRes() const {
  if (!GetImgLayer(0)) return geoInfo.GetGeoRes();
  double finest = 0.0;
  for (int i = 0; ImgLayer* layer = GetImgLayer(i); ++i)
    if (i == 0 || layer->GetGeoInfo().GetGeoRes() < finest) finest = layer->GetGeoInfo().GetGeoRes();
  return finest;
}

double Scene::GetMagn() const { return GetSceneScanMagn(true) / (geoInfo.GetGeoRes() / GetMaxGeoRes()); }

bool Scene::AreLayersResAligned() const {
  for (int i = 0; ImgLayer* layer = GetImgLayer(i); ++i) {
    double q = layer->GetGeoInfo().GetGeoRes() / geoInfo.GetGeoRes();
    if (std::fabs(q - std::round(q)) >= 1e-6) return false;
  }
  return true;
}

bool Scene::IsRGB() const {
  if (GetNumImgLayers() != 3) return false;
  for (int i = 0; i < 3; ++i)
    if (GetImgLayer(i)->GetPXLDataType() != 1) return false;
  return true;
}

NoDataInfo Scene::GetGlblNoDataInfo() const {
  ImgLayer* first = GetImgLayer(0);
  if (!first) return NoDataInfo();
  const NoDataInfo& info = first->GetNoDataInfo();
  if (!info.IsSet() && info.GetApplyType() != NoDataInfo::eApplyOr) return NoDataInfo();
  for (int i = 1; ImgLayer* layer = GetImgLayer(i); ++i)
    if (!(layer->GetNoDataInfo() == info)) return NoDataInfo();
  return info;
}

// ---- units

double Scene::CnvrtVal(double v, const DUnit& from, DUnitInfo::EUnitType to) const {
  return CnvrtVal(v, from, DUnit(from.GetDim(), from.GetCnvrtType(), to));
}

double Scene::CnvrtVal(double v, const DUnit& from, const DUnit& to) const {
  if (from == to) return v;
  auto resolve = [this](const DUnit& u) {
    if (u.GetUnitType() != DUnitInfo::eUnitSameAsProject) return u.GetUnitType();
    return u.GetCnvrtType() == DCnvrtInfo::eCnvrtSize ? eUnit : DUnitInfo::eUnitCoor;
  };
  const DUnitInfo::EUnitType a = resolve(from), b = resolve(to);
  const bool aPxl = a == DUnitInfo::eUnitPxl || a == DUnitInfo::eUnitIntrnPxl;
  const bool bPxl = b == DUnitInfo::eUnitPxl || b == DUnitInfo::eUnitIntrnPxl;
  const int d = from.GetDim(), d2 = to.GetDim();
  const double s = GetUnitPxlSize(), r = geoInfo.GetGeoRes();
  const double X0 = geoInfo.GetGeoLLX(), Y0 = geoInfo.GetGeoLLY();
  const double H = geoInfo.GetSizeY(), h = geoInfo.GetSliceSizeY();
  const double z0 = geoInfo.GetGeoLSlice(), rz = geoInfo.GetGeoResSlice();
  const double t0 = geoInfo.GetGeoLFrame(), rt = geoInfo.GetGeoResFrame();
  const auto coor = DUnitInfo::eUnitCoor, pxl = DUnitInfo::eUnitPxl, time = DUnitInfo::eUnitTimeCoor;

  switch (from.GetCnvrtType()) {
  case DCnvrtInfo::eCnvrtSize:
    if (!aPxl) v *= Power(DUnitInfo::GetFctrToMeter(a) / s, d);
    break;
  case DCnvrtInfo::eCnvrtX4D:
    if (d == 1 && a == coor) v = (v - X0) / r;
    break;
  case DCnvrtInfo::eCnvrtY4D:
    if (d == 1 && a == coor) v = h - (v - Y0) / r - 1;
    else if (d == 1 && a == pxl) v = h - v - 1;
    break;
  case DCnvrtInfo::eCnvrtZ:
    if (d == 1 && a == coor) v = (v - z0) / rz;
    break;
  case DCnvrtInfo::eCnvrtTime:
    if (d == 1 && a == time) v = (v - t0) / rt;
    break;
  case DCnvrtInfo::eCnvrtX2D:
    if (a == coor) v = (v - X0) / r;
    break;
  case DCnvrtInfo::eCnvrtY2D:
    if (a == coor) v = H - (v - Y0) / r - 1;
    else if (a == pxl) v = H - (v + 1);
    break;
  default:
    break;
  }

  switch (to.GetCnvrtType()) {
  case DCnvrtInfo::eCnvrtSize:
    return bPxl ? v : v * Power(s / DUnitInfo::GetFctrToMeter(b), d2);
  case DCnvrtInfo::eCnvrtX4D:
  case DCnvrtInfo::eCnvrtX2D:
    return d2 == 1 && b == coor ? v * r + X0 : v;
  case DCnvrtInfo::eCnvrtY4D:
    if (d2 == 1 && b == coor) return (h - (v + 1)) * r + Y0;
    return d2 == 1 && b == pxl ? h - v - 1 : v;
  case DCnvrtInfo::eCnvrtZ:
    return d2 == 1 && b == coor ? v * rz + z0 : v;
  case DCnvrtInfo::eCnvrtTime:
    return d2 == 1 && b == time ? v * rt + t0 : v;
  case DCnvrtInfo::eCnvrtY2D:
    if (d2 == 1 && b == coor) return (H - (v + 1)) * r + Y0;
    return d2 == 1 && b == pxl ? H - (v + 1) : v;
  default:
    return v;
  }
}

// ---- copying

void Scene::CopyAllButChldrn(const DataInst* other) {
  DataInst::CopyAllButChldrn(other);
  auto* src = dynamic_cast<const Scene*>(other);
  if (!src || src == this) return;
  iScnID = src->iScnID;
  iImpSpecID = src->iImpSpecID;
  sName = src->sName;
  eUnit = src->eUnit;
  dPxlSize = src->dPxlSize;
  geoInfo = src->geoInfo;
  eScaleMode = src->eScaleMode;
  dDefMagn = src->dDefMagn;
  bForceFit = src->bForceFit;
  iRow = src->iRow;
  iCol = src->iCol;
  iSiteX = src->iSiteX;
  iSiteY = src->iSiteY;
  eCtrlFlag = src->eCtrlFlag;
}

void Scene::CopySceneInfo(const Scene* other, bool infoOnly) {
  if (!other || other == this) return;
  geoInfo = other->geoInfo;
  eUnit = other->eUnit;
  dPxlSize = other->dPxlSize;
  bForceFit = other->bForceFit;
  eScaleMode = other->eScaleMode;
  dDefMagn = other->dDefMagn;
  if (infoOnly) return;
  RmvAllChld(true);
  for (int i = 0; i < other->GetNumChld(); ++i) other->GetChld(i)->AddCopyTo(this);
}

// ---- XML

XMLNode* Scene::ToXMLNode() const {
  XMLNode* node = DataInst::ToXMLNode();
  if (!node) return nullptr;
  node->AddChld(geoInfo.ToXMLNode());
  node->AddAttr("unit", DUnitInfo::GetLongName(eUnit));
  // -1 keeps an automatic pixel size automatic.
  node->AddAttr("unit-pixel-size", IsAutoPxlSize() ? AUTO_PXL_SIZE : dPxlSize);
  node->AddAttr("ScaleMode", static_cast<int>(eScaleMode));
  node->AddAttr("DefMgnf", dDefMagn);
  node->AddAttr("ForceFit", bForceFit ? "1" : "0");
  node->AddChld("scene-state-log");
  XMLNode* plate = node->AddChld("plate-info");
  plate->AddAttr("row", iRow);
  plate->AddAttr("col", iCol);
  plate->AddAttr("siteX", iSiteX);
  plate->AddAttr("siteY", iSiteY);
  return node;
}

void Scene::FromXMLNode(XMLNode* node) {
  if (!node) return;
  DataInst::FromXMLNode(node);
  geoInfo.FromXMLNode(node);
  bForceFit = node->HasAttr("ForceFit") && node->GetAttrBool("ForceFit");
  eUnit = DCnvrtInfo::AdaptUnit_v60(DUnitInfo::UnitTypeByName(node->GetAttrStr("unit", "Pixels")),
                                    DCnvrtInfo::eCnvrtSize);
  eScaleMode = static_cast<EScaleMode>(node->GetAttrInt("ScaleMode", -1));
  dDefMagn = node->GetAttrDbl("DefMgnf", 20.0);
  dPxlSize = node->GetAttrDbl("unit-pixel-size", AUTO_PXL_SIZE);
  XMLNode::ChldItr it(node);
  for (it.Frst(); it.Cont(); it.Next()) {
    if (!it->GetName() || strcmp(it->GetName(), "plate-info") != 0) continue;
    iRow = it->GetAttrInt("row", -1);
    iCol = it->GetAttrInt("col", -1);
    iSiteX = it->GetAttrInt("siteX", -1);
    iSiteY = it->GetAttrInt("siteY", -1);
    break;
  }
  if (eScaleMode == eScaleAuto) eScaleMode = ScaleMode::ResolveAutoMode(this);
}

// ---- scale modes that read a scene

EScaleMode ScaleMode::ResolveAutoMode(const Scene* scene) {
  if (!scene) return eScalePercent;
  if (scene->HasMagn()) return eScaleMagnification;
  const GeoInfo& geo = scene->GetGeoInfoA();
  if (geo.GetCSType() == DUnitInfo::eCSProjected && geo.IsGeoEnbld()) return eScaleUnits;
  return eScalePercent;
}

EScaleMode ScaleMode::ResolveSceneMode(EScaleMode mode, const Scene* scene) {
  return mode == eScaleAuto ? ResolveAutoMode(scene) : mode;
}

EScaleMode ScaleMode::ResolveSceneMode(const Scene* scene) { return ResolveSceneMode(st_eMode, scene); }
