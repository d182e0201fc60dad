// ImgChnlCntnr: removal with the weights, raster access, adding layers from
// files, dummy, pre-processed and temporary layers, and the brightness weights.
#include "kernel/raster/ImgChnlCntnr.h"

#include "dataif/nvx/NVXMoniker.h"
#include "dataif/pxl/PXLDriver.h"
#include "dataif/pxl/PXLDriverMngr.h"
#include "found/report/Report.h"
#include "found/xml/XMLNode.h"
#include "kernel/core/GUIBridge.h"
#include "kernel/core/OptnCntnr.h"
#include "kernel/core/OptnItem.h"
#include "kernel/layer/PXLPreProc.h"
#include "kernel/raster/DfltPXLChnl.h"
#include "kernel/raster/PXLChnlExtrn.h"
#include "kernel/raster/PXLChnlIntrn.h"
#include "store/model/DUtils.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace {

// Calls make.template operator()<T>() for the pixel type of a data type code;
// null for a code without one.
template <class Make>
PXLChnl* ForPxlType(int type, Make make) {
  switch (type) {
  case VMITypes::PXL_DT_UINT8: return make.template operator()<unsigned char>();
  case VMITypes::PXL_DT_UINT16: return make.template operator()<unsigned short>();
  case VMITypes::PXL_DT_INT16: return make.template operator()<short>();
  case VMITypes::PXL_DT_UINT32: return make.template operator()<unsigned int>();
  case VMITypes::PXL_DT_INT32: return make.template operator()<int>();
  case VMITypes::PXL_DT_FLOAT32: return make.template operator()<float>();
  default: return nullptr;
  }
}

PXLChnl* NewIntrnChnl(int type, ChnlCntnr* cntnr) {
  return ForPxlType(type, [cntnr]<class T>() -> PXLChnl* { return new PXLChnlIntrn<T>(cntnr); });
}

// Driver-backed layers of a container translate palette indices into colours.
PXLChnl* NewExtrnChnl(int type, ChnlCntnr* cntnr) {
  return ForPxlType(type, [cntnr]<class T>() -> PXLChnl* { return new PXLChnlExtrn<T>(cntnr, true); });
}

// Whether the option "Raster data access" asks for internal copies.
bool UseInternalCopy() {
  AOptnItem* item = GlblOptns::Instance()->GetOptnItem("Raster data access", "Engine");
  return item && item->GetValStr() == "Internal Copy";
}

PXLChnl* AsRstrChnl(Chnl* layer) { return layer && layer->IsRstrChnl() ? dynamic_cast<PXLChnl*>(layer) : nullptr; }

} // namespace

PXLChnl* ImgChnlCntnr::PXLChnlItr::Crnt() const {
  Chnl* layer = ChnlCntnr::Itr::Crnt();
  return Cont() ? AsRstrChnl(layer) : nullptr;
}

// ---------------------------------------------------------------- construction and removal

ImgChnlCntnr::ImgChnlCntnr(Map* map, CacheMngr* cache) : ChnlCntnr(map, cache) {}

ImgChnlCntnr::~ImgChnlCntnr() { ImgChnlCntnr::Reset(); }

void ImgChnlCntnr::Reset() {
  vBrghtWght.RmvAll();
  dBrghtWghtSum = 0;
  ChnlCntnr::Reset();
}

void ImgChnlCntnr::RmvChnl(int index, bool deleteTemp) {
  bool valid = index >= 0 && index < GetNumChnl();
  ChnlCntnr::RmvChnl(index, deleteTemp);
  if (!valid || index >= vBrghtWght.GetSize()) return;
  vBrghtWght.RmvAt(index);
  UpdtBrghtWghtSum();
}

void ImgChnlCntnr::RmvChnl(const DVector<int>& indices, bool deleteTemp) {
  // The weights go from the highest index down, each once, so that the
  // indices still name the same layers.
  std::vector<int> removed;
  for (int index : indices)
    if (index >= 0 && index < GetNumChnl()) removed.push_back(index);
  std::sort(removed.begin(), removed.end(), std::greater<int>());
  removed.erase(std::unique(removed.begin(), removed.end()), removed.end());
  ChnlCntnr::RmvChnl(indices, deleteTemp);
  for (int index : removed)
    if (index < vBrghtWght.GetSize()) vBrghtWght.RmvAt(index);
  UpdtBrghtWghtSum();
}

// ---------------------------------------------------------------- access

PXLChnl* ImgChnlCntnr::GetDfltChnl() { return DfltPXLChnl::Instance(); }

PXLChnl* ImgChnlCntnr::GetRstrChnl(int index) const { return AsRstrChnl(GetChnl(index)); }

bool ImgChnlCntnr::InitAccess(Chnl* layer) {
  if (!ChnlCntnr::InitAccess(layer)) return false;
  AddDfltBrghtWghts();
  return true;
}

bool ImgChnlCntnr::InitAccess() {
  if (!ChnlCntnr::InitAccess()) return false;
  AddDfltBrghtWghts();
  return true;
}

void ImgChnlCntnr::AddDfltBrghtWghts() {
  for (int i = vBrghtWght.GetSize(); i < GetNumChnl(); ++i) {
    PXLChnl* raster = AsRstrChnl(GetChnl(i));
    if (!raster) continue;
    double weight = raster->HasPosValOnly() ? 1.0 : 0.0;
    vBrghtWght[i] = weight;
    dBrghtWghtSum += weight;
  }
}

// ---------------------------------------------------------------- adding

PXLChnl* ImgChnlCntnr::AddChnl(const NVXMoniker* source, int channel, const char* fileOptions, const char* name,
                               bool useGeo, bool updateScene, const char* driverId) {
  (void)updateScene; // the scene record is kept in step by the maps
  if (!source) return nullptr;
  NVXMoniker file(*source);
  if (!DUtils::CheckFileAccess(file, driverId, 2) && !IsSilentMode())
    if (GUIBridge* bridge = GUIBridge::GetBridge()) bridge->LocateRasterFile(PXLDriverMngr::Instance(), &file, nullptr);

  const bool internal = UseInternalCopy();
  PXLDriver* driver = nullptr;
  void* handle = nullptr;
  if (!PXLDriverMngr::Instance()->OpenFile(file, &driver, &handle, fileOptions, this, driverId) || !driver ||
      !handle)
    return nullptr;

  const int count = driver->GetNumChnl(handle);
  if (channel >= count && driver->GetDriverId() == "MIRAX") channel %= 3;
  if (channel < 0 || channel >= count) {
    SetErrorMsg("Channel %d not found.", channel);
    driver->CloseFile(handle, true);
    return nullptr;
  }
  const int type = driver->GetChnlDataType(handle, channel);
  PXLChnl* layer = internal ? NewIntrnChnl(type, this) : NewExtrnChnl(type, this);
  if (!layer) {
    SetErrorMsg("Layer %d of file %s\nhas an unsupported data type.", channel, file.GetMoniker().GetStr());
    driver->CloseFile(handle, true);
    return nullptr;
  }
  const bool ignoreGeo = IsDsblGeoCode() || !useGeo;
  if (!layer->InitFile(&file, channel, driver, handle, GetCache(), ignoreGeo)) {
    layer->CloseFile(true);
    driver->CloseFile(handle, true);
    delete layer;
    return nullptr;
  }
  // Closed here so that a layer the base refuses (and deletes) leaves no open file.
  layer->CloseFile(true);
  return AsRstrChnl(ChnlCntnr::AddChnl(layer, ignoreGeo, DString(name)));
}

int ImgChnlCntnr::AddAllChnl(const NVXMoniker* source) {
  if (!source) return 0;
  PXLDriver* driver = nullptr;
  void* handle = nullptr;
  if (!PXLDriverMngr::Instance()->OpenFile(*source, &driver, &handle, nullptr, this, nullptr) || !driver || !handle)
    return 0;
  const int count = driver->GetNumChnl(handle);
  if (count <= 0) {
    SetErrorMsg("File %s containes no images", source->GetMoniker().GetStr());
    driver->CloseFile(handle, true);
    return 0;
  }
  DString options = driver->GetFileOptions(handle);
  DVectorSafe<DString> names;
  for (int j = 0; j < count; ++j) names.Add(driver->GetChnlAttr(handle, j));
  driver->CloseFile(handle, true);

  int added = 0;
  for (int j = 0; j < count; ++j) {
    if (IsChnl(source->GetMoniker().GetStr(), j) && !IsSilentMode() &&
        !Report::UserQuestion(true, "Layer %s:%d alread exists.\nAdd anyway ?", source->GetDisplayName().GetStr(),
                              j))
      continue;
    if (AddChnl(source, j, options.IsEmpty() ? nullptr : options.GetStr(), names[j].GetStr(), true, true, nullptr))
      ++added;
  }
  return added;
}

PXLChnl* ImgChnlCntnr::AddDummyChnl() {
  DString name = DString::Printf("Layer %d", GetNumChnl());
  PXLChnl* layer = AsRstrChnl(ChnlCntnr::AddChnl(NewIntrnChnl(VMITypes::PXL_DT_INT32, this), true, name));
  if (layer) {
    PXLGeoPos empty;
    layer->InitMem(name.GetStr(), VMITypes::PXL_DT_INT32, &empty, GetCache());
  }
  return layer;
}

PXLChnl* ImgChnlCntnr::AddPreProcChnl(int index, int method, double parameter, int number) {
  Chnl* source = GetChnl(index);
  PXLChnl* raster = AsRstrChnl(source);
  if (!raster) return nullptr;
  // Without an alias container the alias name is empty.
  PXLPreProc step;
  step.Init(raster, DString(), this);
  if (!step.Calc(GetMap(), method, parameter, number)) return nullptr;
  NVXMoniker result(*step.GetDataFile());
  return AddChnl(&result, 0, "", step.GetChnlAttr(), true, true, nullptr);
}

PXLChnl* ImgChnlCntnr::CreateEmptyTempPXLChnl(const char* name, int type) {
  if (!name || !*name || GetSizeX() == 0 || GetSizeY() == 0) return nullptr;
  PXLChnl* created = NewIntrnChnl(type, this);
  if (!created) return nullptr;
  Chnl* layer = ChnlCntnr::AddChnl(created, true, DString(name));
  if (!layer) return nullptr;
  // The layer needs an alias that refers to it, and aliases come with the maps:
  // until then the new layer is taken out again.
  RmvChnl(layer->GetCntnrIndx(), true);
  return nullptr;
}

// ---------------------------------------------------------------- weights

void ImgChnlCntnr::UpdtBrghtWghtSum() {
  dBrghtWghtSum = 0;
  for (double weight : vBrghtWght)
    if (weight > 0) dBrghtWghtSum += weight;
}

void ImgChnlCntnr::SetBrghtWght(int index, double weight) {
  if (index < 0) return;
  vBrghtWght[index] = weight;
  UpdtBrghtWghtSum();
}

XMLNode* ImgChnlCntnr::ChnlWghtBrghtToXMLNode() const {
  auto* node = new XMLNode("ChnlWghtBrght");
  for (int i = 0; i < GetNumChnl(); ++i) {
    XMLNode* weight = node->AddChld("BrghtWght");
    weight->AddAttr("val", GetBrghtWght(i));
    weight->AddAttr("chnl", i);
  }
  return node;
}

void ImgChnlCntnr::ChnlWghtBrghtFromXMLNode(XMLNode* node) {
  if (!node) return;
  XMLNode* weights = node->GetChldNode("ChnlWghtBrght", false);
  if (!weights) weights = node;
  const int count = std::min(weights->GetChldCount(), GetNumChnl());
  for (int i = 0; i < count; ++i) {
    XMLNode* weight = weights->GetChldAt(i);
    int index = weight->GetAttrInt("chnl");
    // A layer index from the file names one of this container's layers; a
    // missing or non-finite value leaves the weight as it is.
    double value = weight->HasAttr("val") ? weight->GetAttrDbl("val") : NAN;
    if (index < 0 || index >= GetNumChnl() || !std::isfinite(value)) continue;
    SetBrghtWght(index, value);
  }
}
