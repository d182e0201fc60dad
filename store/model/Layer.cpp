// Layer and ImgLayer: paths under input folders, copying, the XML attributes and
// reading an entry from a raster file.
#include "store/model/ImgLayer.h"

#include "dataif/nvx/NVXMoniker.h"
#include "dataif/pxl/PXLDriverMngr.h"
#include "dataif/pxl/PXLGeoCoo.h"
#include "found/file/DFile.h"
#include "found/file/DPath.h"
#include "found/xml/XMLNode.h"
#include "pixkit/ips/IPSProxy.h"
#include "store/model/DUnit.h"
#include "store/model/DataSchm.h"
#include "store/workspace/Wksp.h"

#include <cmath>

// ---- Layer

Layer::Layer(const char* name, const DataTmpl* tmpl) : DataInst(tmpl), sName(name ? name : "") {}

DString Layer::GetFilePath() const { return Wksp::ResolveInputPath(DataInst::GetFilePath(), false); }

void Layer::SetFilePath(const char* path, bool clean) {
  Wksp* wksp = Wksp::Instance();
  if (path && wksp->IsPresent() && NVXMoniker(DString(path), nullptr).IsPhysFilePath() && IsAbsolutePath(path)) {
    int i = wksp->FindInputFolderInPath(path);
    DString copy(path);
    if (i >= 0 && wksp->RemoveInputFolderPath(copy, i)) {
      DataInst::SetFilePath(copy, clean);
      return;
    }
  }
  DataInst::SetFilePath(path, clean);
}

void Layer::CopyAllButChldrn(const DataInst* src) {
  auto* other = dynamic_cast<const Layer*>(src);
  if (!other) return;
  DataInst::CopyAllButChldrn(src);
  if (other != this) {
    sName = other->sName;
    sFilePath = other->sFilePath;
  }
  iChnl = other->iChnl;
  geoInfo = other->geoInfo;
  noData = other->noData;
  bFitted = other->bFitted;
}

XMLNode* Layer::ToXMLNode() const {
  XMLNode* node = DataInst::ToXMLNode();
  if (!node) return nullptr;
  node->AddChld(geoInfo.ToXMLNode());
  node->AddChld(noData.ToXMLNode());
  node->AddAttr("channel", iChnl);
  node->AddAttr("is_fitted", bFitted ? 1 : 0);
  return node;
}

void Layer::FromXMLNode(XMLNode* node) {
  if (!node) return;
  DataInst::FromXMLNode(node);
  iChnl = node->GetAttrInt("channel", 0);
  geoInfo.FromXMLNode(node);
  noData.FromXMLNode(node);
  bFitted = node->HasAttr("is_fitted") && node->GetAttrBool("is_fitted");
}

// ---- ImgLayer

ImgLayer::ImgLayer(const char* name, const DataTmpl* tmpl)
    : Layer(name, tmpl ? tmpl : DataSchm::Instance()->FindFrstDataTmpl(VyrStore::eImgLayer, nullptr)) {}

void ImgLayer::CopyAllButChldrn(const DataInst* src) {
  auto* other = dynamic_cast<const ImgLayer*>(src);
  if (!other) return;
  Layer::CopyAllButChldrn(src);
  iDataType = other->iDataType;
  dScanMagn = other->dScanMagn;
  if (other != this) sDrvrID = other->sDrvrID;
}

XMLNode* ImgLayer::ToXMLNode() const {
  XMLNode* node = Layer::ToXMLNode();
  if (!node) return nullptr;
  node->AddAttr("raster-data-type", iDataType);
  node->AddAttr("magnification", dScanMagn);
  if (!sDrvrID.IsEmpty()) {
    DString update = GetUpdateDrvrID();
    node->AddAttr("driver-id", (update.IsEmpty() ? sDrvrID : update).GetStr());
  }
  return node;
}

void ImgLayer::FromXMLNode(XMLNode* node) {
  if (!node) return;
  Layer::FromXMLNode(node);
  iDataType = node->GetAttrInt("raster-data-type", 0);
  dScanMagn = node->HasAttr("magnification") ? node->GetAttrDbl("magnification") : 0.0;
  sDrvrID = node->GetAttrStr("driver-id");
  UpdateDrvrID();
}

int ImgLayer::GetNumLayer(const DString& path) {
  PXLDriver* driver = nullptr;
  void* handle = nullptr;
  if (!PXLDriverMngr::Instance()->OpenFile(NVXMoniker(path, nullptr), &driver, &handle, nullptr, nullptr, nullptr) ||
      !driver)
    return -1;
  int n = driver->GetNumChnl(handle);
  driver->CloseFile(handle, true);
  return n;
}

bool ImgLayer::ReadData(ImgLayer* layer, const DString& path, int chnl, PXLDriver* drv, void* hFile) {
  if (!layer) return false;
  DString resolved = Wksp::ResolveInputPath(path, false);
  bool opened = false;
  if (!drv || !hFile) {
    if (!PXLDriverMngr::Instance()->OpenFile(NVXMoniker(resolved, nullptr), &drv, &hFile, nullptr, nullptr, nullptr))
      return false;
    opened = true;
  }
  if (!drv) return false;
  // A channel the file does not have leaves the entry as it was.
  if (chnl < 0 || chnl >= drv->GetNumChnl(hFile)) {
    if (opened) drv->CloseFile(hFile, true);
    return false;
  }
  layer->SetChnlIndx(chnl);
  layer->SetFilePath(path, true);
  layer->sDrvrID = drv->GetDriverId();
  GeoInfo& geo = layer->ChngGeoInfo();
  geo.SetSize(drv->GetChnlSizeX(hFile, chnl), drv->GetChnlSizeY(hFile, chnl));
  PXLGeoCoo coo;
  if (drv->GetChnlGeoCode(hFile, chnl, &coo)) geo.SetGeoSrc(1);
  geo.SetGeoOff(coo.GetLLX(), coo.GetLLY());
  geo.SetGeoRes(coo.GetRes());
  geo.SetCSName(coo.GetCSName());
  geo.SetCSType(DUnitInfo::CSUnitToCSType(coo.GetCSUnit()));
  geo.SetPrjStr(coo.GetPrjStr());
  geo.SetSliceCount(coo.GetSliceCount());
  geo.SetGeoResSlice(coo.GetSliceRes());
  geo.SetGeoLSlice(coo.GetLSlice());
  geo.SetFrameCount(coo.GetFrameCount());
  geo.SetGeoResFrame(coo.GetFrameRes());
  geo.SetGeoLFrame(coo.GetLFrame());
  double magn = drv->GetChnlScanMagn(hFile, chnl);
  layer->dScanMagn = std::fabs(magn - 1e300) < 1e-6 ? 0.0 : magn;
  layer->iDataType = drv->GetChnlDataType(hFile, chnl);
  if (opened) drv->CloseFile(hFile, true);
  return true;
}

DString ImgLayer::GetUpdateDrvrID() const {
  DString result;
  if (sDrvrID.IsEmpty() && DFile(GetFilePathDirect()).GetPhysFileName().EqualNoCase("Slidedat.ini"))
    result = "MIRAX";
  Wksp* wksp = Wksp::Instance();
  if (!wksp->IsPresent()) return result;
  PXLDriverMngr* mngr = PXLDriverMngr::Instance();
  if (wksp->GetForceUseIPS()) {
    if (IPSProxy::GetUseIPS()) {
      PXLDriver* driver = mngr->GetDriver(sDrvrID);
      if (driver && !driver->IsVirtual()) {
        DString id = mngr->GetVirtualDrvrId(sDrvrID);
        if (!id.IsEmpty()) result = id;
      }
    }
  } else if (wksp->GetForceNotUseIPS() && PXLDriverMngr::IsVirtualDrvrId(sDrvrID)) {
    DString id = mngr->GetLocalDrvrId(sDrvrID);
    if (!id.IsEmpty()) result = id;
  }
  return result;
}

void ImgLayer::UpdateDrvrID() {
  DString id = GetUpdateDrvrID();
  if (!id.IsEmpty()) sDrvrID = id;
}
