// ChnlCntnr: adding, removing and ordering layers, the scene geometry from the
// layers, access set-up and the combined no-data answer.
#include "kernel/layer/ChnlCntnr.h"

#include "found/exec/DPrgrsCntr.h"
#include "found/report/Report.h"
#include "kernel/layer/GMXChnl.h"
#include "kernel/layer/PXLChnlIndirect.h"

#include <cmath>
#include <cstring>

ChnlCntnr::ChnlCntnr(Map* map, CacheMngr* cache) : pCache(cache), pMap(map) {}

ChnlCntnr::~ChnlCntnr() {
  ChnlCntnr::Reset();
  pCache = nullptr;
  pMap = nullptr;
}

void ChnlCntnr::DetachChnl(Chnl* layer) {
  layer->SetCntnr(nullptr);
  layer->Release();
}

void ChnlCntnr::RenumberChnls() {
  for (int i = 0; i < vChnls.GetSize(); ++i)
    if (vChnls[i]) vChnls[i]->SetCntnrIndx(i);
}

// ---------------------------------------------------------------- adding

Chnl* ChnlCntnr::AddChnl(Chnl* layer, bool skipGeo, const DString& aliasName) {
  if (!layer) return nullptr;
  layer->AddRef();
  if (!skipGeo) {
    if (!IsGeoEnbld() && GetGeoSrc() != 2) {
      if (layer->HasFixGeoCode()) CopyGeo(*layer, false);
    } else if (layer->HasFixGeoCode()) {
      if (!IsCompatible(*layer)) {
        DString text = DString::Printf("Geocoding %s\nof layer %s\ndiffers to scene geocoding %s",
                                       layer->GetCSName().GetStr(), aliasName.GetStr(), GetCSName().GetStr());
        if (!bSilent && !Report::UserQuestion(true, "%s\nDo you still want to continue?", text.GetStr())) {
          if (!IsError()) SetErrorMsg("%s", text.GetStr());
          DetachChnl(layer);
          return nullptr;
        }
      }
    } else {
      layer->FitTo(*this);
    }
  }
  layer->SetCntnr(this);
  layer->SetCntnrIndx(vChnls.GetSize());
  vChnls.Add(layer);
  layer->CloseFile(true);
  UpdtNoDataSetFlag();
  return layer;
}

Chnl* ChnlCntnr::IsChnl(const char* source, int fileChnl) const {
  for (Chnl* layer : vChnls)
    if (layer && layer->GetFileInfo().GetMoniker() == source && layer->GetFileIndx() == fileChnl) return layer;
  return nullptr;
}

Chnl* ChnlCntnr::GetChnl(int index) const {
  if (index < 0 || index >= vChnls.GetSize() || !vChnls[index]) return GetDfltChnl();
  return vChnls[index];
}

// ---------------------------------------------------------------- removing

void ChnlCntnr::RmvChnl(int index, bool dropAliases) {
  (void)dropAliases;
  if (index < 0 || index >= vChnls.GetSize()) return;
  Chnl* layer = vChnls[index];
  vChnls.RmvAt(index);
  if (layer) DetachChnl(layer);
  RenumberChnls();
  UpdtNoDataSetFlag();
}

void ChnlCntnr::RmvChnl(const DVector<int>& indices, bool dropAliases) {
  (void)dropAliases;
  for (int index : indices) {
    if (index < 0 || index >= vChnls.GetSize() || !vChnls[index]) continue;
    Chnl* layer = vChnls[index];
    Report::DebugMessage(1, "ChnlCntnr::DeleteChnl %d, %s", index, layer->GetFileInfo().GetName().GetStr());
    DetachChnl(layer);
    vChnls[index] = nullptr;
  }
  for (int i = vChnls.GetSize() - 1; i >= 0; --i)
    if (!vChnls[i]) vChnls.RmvAt(i);
  RenumberChnls();
  UpdtNoDataSetFlag();
}

void ChnlCntnr::SwapChnl(int a, int b) {
  if (a < 0 || b < 0 || a >= vChnls.GetSize() || b >= vChnls.GetSize()) return;
  std::swap(vChnls[a], vChnls[b]);
  RenumberChnls();
}

void ChnlCntnr::Reset() {
  for (Chnl* layer : vChnls)
    if (layer) DetachChnl(layer);
  vChnls.Clear();
  ClearGeo(true);
  bDsblAutoFit = false;
  bDsblGeoCode = false;
}

bool ChnlCntnr::HasTempChnls() const {
  for (Chnl* layer : vChnls)
    if (layer && layer->IsTempChnl()) return true;
  return false;
}

int ChnlCntnr::GetNumPermChnl() const {
  int n = 0;
  for (Chnl* layer : vChnls)
    if (layer && !layer->IsTempChnl()) ++n;
  return n;
}

// ---------------------------------------------------------------- sharing layers

Chnl* ChnlCntnr::FindReuseChnl(Chnl* layer) const {
  if (!layer || layer->IsTempChnl() || layer->IsIndirect()) return nullptr;
  for (Chnl* other : Chnl::vChnlCache) {
    if (other == layer || other->IsTempChnl() || other->IsIndirect()) continue;
    if (other->IsRstrChnl() != layer->IsRstrChnl() || other->IsThemChnl() != layer->IsThemChnl()) continue;
    if (std::fabs(layer->GetGeoRes() - other->GetGeoRes()) >= 1e-23) continue;
    if (!(layer->GetNoDataVal() == other->GetNoDataVal())) continue;
    if (layer->GetGeoLLX() < other->GetGeoLLX() || layer->GetGeoLLY() < other->GetGeoLLY()) continue;
    if (!(static_cast<const PXLChnlMap&>(*layer) == static_cast<const PXLChnlMap&>(*other))) continue;
    if (layer->GetFileInfo().GetMoniker() != other->GetFileInfo().GetMoniker() ||
        layer->GetFileIndx() != other->GetFileIndx())
      continue;
    if (!other->IsRstrChnl()) {
      // A vector layer is shared only when it is rasterised the same way.
      auto* vctr = dynamic_cast<const GMXChnl*>(other);
      auto* own = dynamic_cast<const GMXChnl*>(layer);
      if (!vctr || !own) continue;
      if (std::fabs(layer->GetGeoLLX() - other->GetGeoLLX()) >= 1e-32 ||
          std::fabs(layer->GetGeoLLY() - other->GetGeoLLY()) >= 1e-32 || layer->GetSizeX() != other->GetSizeX() ||
          layer->GetSizeY() != other->GetSizeY() || own->GetLineWidth() != vctr->GetLineWidth() ||
          own->GetNoDiagNghb() != vctr->GetNoDiagNghb() || own->GetRstrPointSize() != vctr->GetRstrPointSize())
        continue;
      return other;
    }
    // Pixel counts are added to geo coordinates unscaled.
    if (layer->GetGeoLLX() + layer->GetSizeX() > other->GetGeoLLX() + other->GetSizeX() ||
        layer->GetGeoLLY() + layer->GetSizeY() > other->GetGeoLLY() + other->GetSizeY())
      continue;
    return other;
  }
  return nullptr;
}

void ChnlCntnr::ReuseChnls() {
  for (int i = vChnls.GetSize() - 1; i >= 0; --i) {
    Chnl* layer = vChnls[i];
    Chnl* source = FindReuseChnl(layer);
    if (!source) continue;
    Chnl* reader = nullptr;
    if (!source->IsRstrChnl()) {
      if (auto* vctr = dynamic_cast<GMXChnl*>(source)) reader = new GMXChnlIndirect(this, vctr);
    } else if (auto* rstr = dynamic_cast<PXLChnl*>(source)) {
      reader = new PXLChnlIndirect(this, rstr);
    }
    if (!reader) continue;
    reader->CopyGeo(*layer, true);
    reader->SetMap(layer->GetZoom(), layer->GetInvZoom(), layer->GetOffX(), layer->GetOffY());
    reader->SetScnSize(layer->GetScnSX(), layer->GetScnSY());
    reader->AddRef();
    reader->SetCntnrIndx(i);
    vChnls[i] = reader;
    DetachChnl(layer);
  }
}

// ---------------------------------------------------------------- geometry

void ChnlCntnr::SlctMaxSize() {
  if (bDsblAutoFit || vChnls.IsEmpty()) return;
  Chnl* fixed = nullptr;
  for (Chnl* layer : vChnls) {
    if (layer->HasFixGeoCode()) {
      fixed = layer;
      break;
    }
    layer->ClearGeo(false);
  }
  if (fixed) CopyGeo(*fixed, false);
  else CopyGeo(*vChnls[0], true);

  double finest = 1e32, minX = 1e32, minY = 1e32, maxX = -1e32, maxY = -1e32;
  bool any = false;
  for (Chnl* layer : vChnls) {
    if (!layer->HasFixGeoCode()) continue;
    any = true;
    finest = std::min(finest, layer->GetGeoRes());
    minX = std::min(minX, layer->GetGeoLLX());
    minY = std::min(minY, layer->GetGeoLLY());
    maxX = std::max(maxX, layer->GetGeoURX());
    maxY = std::max(maxY, layer->GetGeoURY());
  }
  if (any) {
    SetGeoOff(minX, minY);
    SetGeoRes(finest);
    SetSize(static_cast<int>((maxX - minX) / finest + 0.5), static_cast<int>((maxY - minY) / finest + 0.5));
  }
  UpdtChnlMap();
}

void ChnlCntnr::UpdtChnlMap(Chnl* layer) {
  if (!layer) return;
  if (!layer->HasFixGeoCode() && !bDsblAutoFit) layer->FitTo(*this);
  layer->SetScnSize(GetSizeX(), GetSizeY());
  layer->SetScnGeo(*this);
}

bool ChnlCntnr::UpdtChnlMap() {
  bool resample = false;
  for (Chnl* layer : vChnls) {
    UpdtChnlMap(layer);
    if (!layer->IsSmplMap()) resample = true;
  }
  UpdtNoDataSetFlag();
  return resample;
}

void ChnlCntnr::SortSlctChnl(const DVector<int>& indices) {
  const int n = indices.GetSize();
  auto valid = [this](int i) { return i >= 0 && i < vChnls.GetSize(); };
  for (int i = 1; i < n; ++i) {
    if (!valid(indices[i])) continue;
    for (int j = 0; j < i; ++j) {
      if (!valid(indices[j])) continue;
      DString a = vChnls[indices[j]]->GetFileInfo().GetName(), b = vChnls[indices[i]]->GetFileInfo().GetName();
      if (std::strcmp(a.GetStr(), b.GetStr()) > 0) {
        SwapChnl(indices[i], indices[j]);
        break;
      }
    }
  }
}

// ---------------------------------------------------------------- access

bool ChnlCntnr::InitAccess(Chnl* layer) {
  if (!layer) return false;
  UpdtChnlMap(layer);
  DPrgrsLvl level(layer->GetCnvrTbl() ? "Loading thematic layer" : "Loading image layer", layer->InitSteps());
  if (layer->InitAccess()) return true;
  layer->EndAccess();
  return false;
}

bool ChnlCntnr::InitAccess() {
  if (vChnls.IsEmpty()) return true;
  if (GetSizeX() == 0 || GetSizeY() == 0) return false;
  UpdtChnlMap();
  ReuseChnls();
  int64_t steps = 0;
  for (Chnl* layer : vChnls) steps += layer->InitSteps();
  DPrgrsLvl level(vChnls[0]->GetCnvrTbl() ? "Loading thematic layers" : "Loading image layers", steps);
  bool ok = true;
  for (Chnl* layer : vChnls) {
    if (layer->InitAccess()) continue;
    layer->EndAccess();
    ok = false;
  }
  return ok;
}

void ChnlCntnr::EndAccess() {
  for (Chnl* layer : vChnls) layer->EndAccess();
}

// ---------------------------------------------------------------- memory and no data

int ChnlCntnr::GetBytePerPxl() const {
  int bytes = 0;
  for (Chnl* layer : vChnls) bytes += Chnl::GetBytesOfType(layer->GetDataType());
  return bytes;
}

int ChnlCntnr::GetKByte() const {
  return static_cast<int>(double(GetBytePerPxl()) * GetSizeX() * GetSizeY() / 1024.0);
}

bool ChnlCntnr::HasNoDataVal(const MapPos& pos) const {
  bool result = false, first = true;
  for (Chnl* layer : vChnls) {
    const NoDataInfo& info = layer->GetNoDataVal();
    if (!info.IsSet()) continue;
    bool c = layer->HasNoDataVal(pos);
    NoDataInfo::EApplyType type = info.GetApplyType();
    if (first) {
      result = (type == NoDataInfo::eApplyAndNot || type == NoDataInfo::eApplyOrNot) ? !c : c;
      first = false;
      continue;
    }
    switch (type) {
    case NoDataInfo::eApplyAnd: result = result && c; break;
    case NoDataInfo::eApplyOr: result = result || c; break;
    case NoDataInfo::eApplyAndNot: result = result && !c; break;
    case NoDataInfo::eApplyOrNot: result = result || !c; break;
    default: break;
    }
  }
  return result;
}

void ChnlCntnr::UpdtNoDataSetFlag() {
  bNoDataSet = false;
  for (Chnl* layer : vChnls)
    if (layer && layer->IsNoDataValSet()) bNoDataSet = true;
}

NoDataInfo ChnlCntnr::GetGlblNoDataInfo() const {
  NoDataInfo info = vChnls.IsEmpty() ? GetDfltChnl()->GetNoDataVal() : vChnls[0]->GetNoDataVal();
  if (!info.IsSet() && info.GetApplyType() != NoDataInfo::eApplyOr) return NoDataInfo();
  for (Chnl* layer : vChnls)
    if (!(layer->GetNoDataVal() == info)) return NoDataInfo();
  return info;
}

void ChnlCntnr::SetGlblNoDataInfo(const NoDataInfo& info) {
  for (Chnl* layer : vChnls) layer->SetNoDataVal(info);
  UpdtNoDataSetFlag();
}
