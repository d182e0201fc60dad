// Scene: adding image layers from raster files, default names, the name from a
// moniker, and the scene's extent from its image layers.
#include "store/model/Scene.h"

#include "dataif/nvx/NVXDrvr.h"
#include "dataif/nvx/NVXDrvrMngr.h"
#include "dataif/nvx/NVXMoniker.h"
#include "dataif/pxl/PXLDriverMngr.h"
#include "found/base/DNumFunc.h"
#include "found/file/DFile.h"
#include "found/report/DError.h"
#include "store/model/ImgLayer.h"
#include "store/model/MetaData.h"
#include "store/model/Project.h"
#include "store/model/ThmLayer.h"
#include "store/workspace/Wksp.h"

#include <cctype>
#include <cmath>

namespace {
// Capped at the largest int and rounded half away from zero.
int SizeOf(double extent) {
  if (extent > 2147483647.0) extent = 2147483647.0;
  return static_cast<int>(std::round(extent));
}
} // namespace

DString Scene::GenDfltName(const Scene* scene, VyrStore::EDataType type, DString base, int start) {
  DString name;
  for (int n = start;; ++n) {
    name.Format("%s %d", base.GetStr(), n);
    if (!scene || !scene->FindChld(name, static_cast<int>(type))) return name;
  }
}

int Scene::GetDfltNameID(const DString& name, DString base) {
  int len = base.GetLength();
  if (name.GetLength() <= len + 1 || strncmp(name.GetStr(), base.GetStr(), len) != 0) return -1;
  return StrToInt(name.GetStr() + len + 1, -1);
}

void Scene::SetNameFromMoniker(const NVXMoniker* moniker) {
  if (!moniker) return;
  DString base = DFile(moniker->GetPathOnDisk()).GetPhysFileNoExtn();
  base.Trim();
  DString name = base;
  const DString& text = moniker->GetMoniker();
  int mark = text.Find('?');
  if (mark >= 0) {
    // The names of the browsing nodes below the top one, joined with ".".
    DString inner;
    NVXDrvr* drvr = moniker->GetDrvr();
    NVXNode* node = drvr ? moniker->GetNode() : nullptr;
    for (NVXNode* crnt = node ? drvr->CloneNode(node) : nullptr; crnt;) {
      NVXNode* parent = drvr->GetParentNode(crnt);
      if (parent) {
        DString part(crnt->pszName ? crnt->pszName : "");
        inner = inner.IsEmpty() ? part : part + "." + inner;
      }
      drvr->CloseNode(crnt);
      crnt = parent;
    }
    if (inner.IsEmpty()) inner = text.GetStr() + mark + 1;
    name = base.IsEmpty() ? inner : base + "." + inner;
  }
  if (!name.IsEmpty()) sName = name;
}

ThmLayer* Scene::AddThmLayer(const DString& path, int chnl, const DString& attrPath, const DString& idColLabel,
                             const char* drvrId, const char* attrDrvrId, DString* err, bool noFail) {
  auto* layer = new ThmLayer("", nullptr);
  layer->SetGeoInfo(geoInfo);
  layer->SetAttrFilePath(attrPath);
  if (!ThmLayer::ReadData(layer, path, chnl, drvrId, attrDrvrId, err) && !noFail) {
    delete layer;
    return nullptr;
  }
  layer->ChngGeoInfo().SetGeoSrc(2);
  layer->SetIdColLabel(idColLabel);
  layer->SetName(GenDfltName(this, VyrStore::eThmLayer, "Thematic Layer", GetNumThmLayers() + 1));
  AddChld(layer);
  SetImpSpecModified();
  return layer;
}

MetaData* Scene::AddMetaData(const char* path, NVXDrvr* drvr) {
  DString given(path ? path : "");
  Wksp* wksp = Wksp::Instance();
  int folder = wksp->IsPresent() ? Wksp::ExtractInputFolderIndexFromPath(given) : -1;
  NVXMoniker moniker(Wksp::ResolveInputPath(given, false), drvr);
  if (!moniker.GetDrvr() || !moniker.GetNode()) return nullptr;
  int k = 1;
  ChldItr it(this, VyrStore::eMetaData, false);
  for (it.Frst(); it.Cont(); it.Next()) k = std::max(k + 1, GetDfltNameID(it.Crnt()->GetName(), "Metadata"));
  auto* meta = new MetaData(nullptr);
  meta->SetName(GenDfltName(this, VyrStore::eMetaData, "Metadata", k));
  if (!meta->SetMetaDataPath(moniker, folder)) {
    delete meta;
    return nullptr;
  }
  AddChld(meta);
  SetImpSpecModified();
  return meta;
}

ImgLayer* Scene::AddImgLayerReadData(const char* path, DString& err, int layerIdx, const char* name,
                                     bool skipExisting, const char* drvrId) {
  DString given(path ? path : "");
  DString resolved = Wksp::ResolveInputPath(given, false);
  NVXDrvr* browser = nullptr;
  if (drvrId && *drvrId) {
    browser = NVXDrvrMngr::Instance()->GetDrvr(drvrId);
    if (!browser) browser = NVXDrvrMngr::Instance()->GetDrvr(PXLDriverMngr::Instance()->GetLocalDrvrId(drvrId));
  }
  NVXMoniker moniker(resolved, browser);
  if (!moniker.Exist()) err.Format("Could not find '%s'", given.GetStr());

  DString wanted(name ? name : "");
  int counter = 1;
  for (int i = 0; ImgLayer* layer = GetImgLayer(i); ++i) {
    counter = std::max(counter + 1, GetDfltNameID(layer->GetName(), "Layer"));
    if (layer->GetName() == wanted) {
      err.Format("Image Layer with name %s exists already", wanted.GetStr());
      return nullptr;
    }
  }

  ImgLayer* result = nullptr;
  PXLDriverMngr* mngr = PXLDriverMngr::Instance();
  PXLDriver* driver = nullptr;
  void* file = nullptr;
  DError error;
  if (!mngr->OpenFile(moniker, &driver, &file, nullptr, &error, drvrId) || !driver) {
    // A missing file keeps the message that names it.
    if (moniker.Exist()) err = error.IsError() ? error.GetErrorMsg(false) : mngr->GetErrorMsg(false);
  } else {
    ImgLayer temp("", nullptr);
    int n = driver->GetNumChnl(file);
    if (layerIdx == -1 && n < 1) {
      err.Format("File %s containes no images", given.GetStr());
      driver->CloseFile(file, true);
      return nullptr;
    }
    int first = layerIdx == -1 ? 0 : layerIdx;
    int last = layerIdx == -1 ? n - 1 : (layerIdx < n ? layerIdx : -1);
    for (int i = first; i <= last; ++i) {
      ImgLayer::ReadData(&temp, given, i, driver, file);
      ImgLayer* layer = skipExisting ? GetImgLayer(temp.GetFilePath(), i) : nullptr;
      if (!layer) {
        bool dflt = wanted.IsEmpty() || (layerIdx == -1 && i > 0);
        DString layerName = dflt ? GenDfltName(this, VyrStore::eImgLayer, "Layer", counter) : wanted;
        ++counter;
        layer = new ImgLayer("", nullptr);
        layer->CopyAllButChldrn(&temp);
        layer->SetName(layerName);
        layer->SetFilePath(given, true);
        layer->SetDrvrID(driver->GetDriverId());
        if (!geoInfo.IsGeoEnbld()) geoInfo = layer->GetGeoInfo();
        AddChld(layer);
        SetImpSpecModified();
      }
      if (!result) result = layer;
    }
    driver->CloseFile(file, true);
  }
  eScaleMode = ScaleMode::ResolveAutoMode(this);
  return result;
}

ImgLayer* Scene::AddImgLayerDontRead(const ImgLayer& proto, int count, const char* path, int start, const char* name,
                                     bool skipExisting) {
  if (count < 1) return nullptr;
  int before = GetNumImgLayers();
  DString wanted(name ? name : "");
  ImgLayer* result = nullptr;
  int first = start == -1 ? 0 : start;
  int last = start == -1 ? count - 1 : start;
  for (int i = first; i <= last; ++i) {
    ImgLayer* layer = skipExisting ? GetImgLayer(proto.GetFilePath(), i) : nullptr;
    if (!layer) {
      layer = new ImgLayer("", nullptr);
      layer->CopyAllButChldrn(&proto);
      layer->SetName(wanted.IsEmpty() ? GenDfltName(this, VyrStore::eImgLayer, "Layer", i + before + 1) : wanted);
      layer->SetFilePath(path, true);
      layer->SetChnlIndx(i);
      if (!geoInfo.IsGeoEnbld()) geoInfo = layer->GetGeoInfo();
      AddChld(layer);
      SetImpSpecModified();
    }
    if (!result) result = layer;
  }
  return result;
}

bool Scene::TakeLayerGeo() {
  ImgLayer* chosen = nullptr;
  for (int i = 0; ImgLayer* layer = GetImgLayer(i); ++i) {
    if (layer->GetGeoInfo().IsGeoEnbld()) {
      chosen = layer;
      break;
    }
    layer->ChngGeoInfo().ClearGeo(false);
  }
  if (!chosen) chosen = GetImgLayer(0);
  if (!chosen) return false;
  int src = geoInfo.GetGeoSrc();
  geoInfo = chosen->GetGeoInfo();
  geoInfo.SetGeoSrc(src);
  return true;
}

void Scene::SlctMaxSize(bool useGeo, bool forceFit) {
  bForceFit = false;
  for (int i = 0; ImgLayer* layer = GetImgLayer(i); ++i) {
    if (!layer->GetFitted()) continue;
    GeoInfo& geo = layer->ChngGeoInfo();
    geo.SetGeoRes(1.0);
    geo.SetGeoOff(0.0, 0.0);
    layer->SetFitted(false);
  }
  if (!TakeLayerGeo()) return;
  double rmin = 1e32, xmin = 1e32, ymin = 1e32, xmax = -1e32, ymax = -1e32;
  for (int i = 0; ImgLayer* layer = GetImgLayer(i); ++i) {
    const GeoInfo& geo = layer->GetGeoInfo();
    rmin = std::min(rmin, geo.GetGeoRes());
    xmin = std::min(xmin, geo.GetGeoLLX());
    ymin = std::min(ymin, geo.GetGeoLLY());
    xmax = std::max(xmax, geo.GetGeoURX());
    ymax = std::max(ymax, geo.GetGeoURY());
  }
  if (useGeo) {
    geoInfo.SetGeoOff(xmin, ymin);
    geoInfo.SetGeoRes(rmin);
  } else {
    geoInfo.SetGeoOff(0.0, 0.0);
    geoInfo.SetGeoRes(1.0);
  }
  geoInfo.SetSize(SizeOf((xmax - xmin) / rmin), SizeOf((ymax - ymin) / rmin));
  if (forceFit || useGeo) {
    bForceFit = forceFit;
    for (int i = 0; ImgLayer* layer = GetImgLayer(i); ++i) {
      if (layer->GetGeoInfo().IsGeoEnbld()) continue;
      layer->ChngGeoInfo().FitTo(geoInfo);
      layer->SetFitted(true);
    }
  }
  for (int i = 0; ThmLayer* layer = GetThmLayer(i); ++i) layer->UpdtGeoInfo(geoInfo);
}

bool Scene::SlctMinSize(bool useGeo) {
  if (!TakeLayerGeo()) return false;
  double rmin = 1e32, xlow = -1e32, ylow = -1e32, xhigh = 1e32, yhigh = 1e32;
  for (int i = 0; ImgLayer* layer = GetImgLayer(i); ++i) {
    const GeoInfo& geo = layer->GetGeoInfo();
    rmin = std::min(rmin, geo.GetGeoRes());
    xlow = std::max(xlow, geo.GetGeoLLX());
    ylow = std::max(ylow, geo.GetGeoLLY());
    xhigh = std::min(xhigh, geo.GetGeoURX());
    yhigh = std::min(yhigh, geo.GetGeoURY());
  }
  int w = SizeOf((xhigh - xlow) / rmin), h = SizeOf((yhigh - ylow) / rmin);
  bool ok = w >= 1 && h >= 1;
  if (!useGeo) {
    geoInfo.SetGeoOff(0.0, 0.0);
    geoInfo.SetGeoRes(1.0);
  } else if (ok) {
    geoInfo.SetGeoOff(xlow, ylow);
    geoInfo.SetGeoRes(rmin);
  }
  if (ok) geoInfo.SetSize(w, h);
  if (useGeo) {
    for (int i = 0; ImgLayer* layer = GetImgLayer(i); ++i) {
      if (layer->GetGeoInfo().IsGeoEnbld()) continue;
      layer->ChngGeoInfo().FitTo(geoInfo);
      layer->SetFitted(true);
    }
  }
  for (int i = 0; ThmLayer* layer = GetThmLayer(i); ++i) layer->UpdtGeoInfo(geoInfo);
  return ok;
}

bool Scene::IsFullSizeScene() const {
  Project temp(static_cast<const DataTmpl*>(nullptr));
  temp.Copy(this);
  temp.GetGeoInfoA().SetGeoSrc(1);
  temp.SlctMaxSize(geoInfo.IsGeoEnbld(), bForceFit);
  const GeoInfo& full = temp.GetGeoInfoA();
  double q = full.GetGeoRes() / geoInfo.GetGeoRes();
  return std::fabs(q * full.GetSizeX() - geoInfo.GetSizeX()) < 2 &&
         std::fabs(q * full.GetSizeY() - geoInfo.GetSizeY()) < 2;
}
