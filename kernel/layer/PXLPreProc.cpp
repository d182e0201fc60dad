// Layer pre-processing: the holder of the methods, the target file and the
// Lee despeckle run over the source layer.
#include "kernel/layer/PXLPreProc.h"

#include "dataif/pxl/PXLDriver.h"
#include "dataif/pxl/PXLDriverMngr.h"
#include "found/base/DNumFunc.h"
#include "found/exec/DPrgrsCntr.h"
#include "found/report/Report.h"
#include "kernel/layer/CDspcklLee.h"
#include "kernel/layer/ChnlCntnr.h"
#include "kernel/layer/PXLChnl.h"
#include "kernel/map/Map.h"
#include "store/model/Project.h"

#include <cstdint>
#include <cstring>

PXLPreProc::PXLPreProc() { InitMthdList(); }

PXLPreProc::PXLPreProc(const PXLPreProc& other)
    : DError(other), pLayer(other.pLayer), mDataFile(other.mDataFile), sAttr(other.sAttr), pCntnr(other.pCntnr) {
  for (int i = 0; i < other.vMthds.GetSize(); ++i) vMthds.Add(other.vMthds.GetAt(i));
}

PXLPreProc& PXLPreProc::operator=(const PXLPreProc& other) {
  if (this == &other) return *this;
  DError::operator=(other);
  pLayer = other.pLayer;
  mDataFile = other.mDataFile;
  sAttr = other.sAttr;
  pCntnr = other.pCntnr;
  vMthds.RmvAll();
  for (int i = 0; i < other.vMthds.GetSize(); ++i) vMthds.Add(other.vMthds.GetAt(i));
  return *this;
}

PXLPreProc::~PXLPreProc() {
  if (IsError()) {
    DString text = GetErrorMsg(true);
    Report::UserWarning("%s", text.GetStr());
  }
  pLayer = nullptr;
  pCntnr = nullptr;
}

void PXLPreProc::InitMthdList() { vMthds.Add(DString("Despeckle Lee")); }

void PXLPreProc::Init(PXLChnl* layer, const DString& attrName, ChnlCntnr* container) {
  pLayer = layer;
  sAttr = attrName;
  pCntnr = container;
}

DString PXLPreProc::GetMthdName(int index) const {
  if (index < 0 || index >= vMthds.GetSize()) return DString();
  return vMthds.GetAt(index);
}

void PXLPreProc::AddAttrName(const DString& name) {
  if (!sAttr.IsEmpty()) sAttr += name;
}

bool PXLPreProc::ChckState(int method) const { return pLayer && pCntnr && method >= 0 && method < GetNumMthds(); }

DString PXLPreProc::MakeTrgtPath(const DString& sourcePath, const DString& method, double sigma, int windowSize) {
  DString suffix = method;
  suffix.Replace(" ", "_");
  suffix += DString::Printf("_%d_", windowSize);
  suffix += GcvtStr(sigma, 10);
  suffix += "0.tif";
  DFile source(sourcePath.GetStr());
  return source.GetPhysFilePath() + source.GetPhysFileNoExtn() + "_" + suffix;
}

bool PXLPreProc::Calc(const Map* map, int method, double sigma, int windowSize) {
  if (!ChckState(method)) return false;
  PXLDriver* driver = nullptr;
  void* handle = nullptr;
  OpenDspcklTrgtFile(map, &driver, &handle, 0, sigma, windowSize);
  if (!driver) return false;
  bool ok = DspcklLee(driver, handle, sigma, windowSize);
  CloseFile(driver, handle);
  return ok;
}

bool PXLPreProc::OpenDspcklTrgtFile(const Map* map, PXLDriver** driver, void** handle, int method, double sigma,
                                    int windowSize) {
  *driver = nullptr;
  *handle = nullptr;
  if (!ChckState(method)) return false;
  DString name = GetMthdName(method);
  AddAttrName(name);
  DString target = MakeTrgtPath(pLayer->GetFileInfo().GetMoniker(), name, sigma, windowSize);
  PXLDriver* tif = PXLDriverMngr::Instance()->GetDriver("TIF", pLayer->GetDataType(), 1);
  if (!tif) return false;
  if (!pLayer->OpenFile()) return false;
  *driver = tif;
  Project* scene = map ? map->GetScene() : nullptr;
  DString prj = scene ? scene->GetGeoInfoA().GetPrjStr() : DString();
  *handle = tif->CreateFileA(target.GetStr(), 1, pCntnr->GetSizeX(), pCntnr->GetSizeY(), pLayer->GetDataType(), "TIF",
                             pCntnr->GetGeoLLX(), pCntnr->GetGeoLLY(), pCntnr->GetGeoRes(), "", pCntnr->GetCSUnit(),
                             prj.GetStr(), false);
  mDataFile.SetMoniker(target.GetStr());
  return true;
}

void PXLPreProc::CloseFile(PXLDriver* driver, void* handle) {
  if (driver && handle) driver->CloseFile(handle, true);
  if (pLayer) pLayer->CloseFile(true);
}

namespace {

template <class T>
CDspcklLee::ERowResult FilterRow(CDspcklLee& filter, const void* window, int width, void* row) {
  return filter.FilterRow(static_cast<const T*>(window), width, static_cast<T*>(row));
}

} // namespace

bool PXLPreProc::DspcklLee(PXLDriver* driver, void* handle, double sigma, int windowSize) {
  if (!driver || !handle || !pLayer || !pCntnr) {
    mDataFile.SetMoniker("");
    return false;
  }
  const int width = pCntnr->GetSizeX(), height = pCntnr->GetSizeY(), n = windowSize;
  CDspcklLee::ERowResult (*filterRow)(CDspcklLee&, const void*, int, void*);
  switch (pLayer->GetDataType()) {
  case VMITypes::PXL_DT_UINT8: filterRow = &FilterRow<uint8_t>; break;
  case VMITypes::PXL_DT_UINT16: filterRow = &FilterRow<uint16_t>; break;
  case VMITypes::PXL_DT_INT16: filterRow = &FilterRow<int16_t>; break;
  case VMITypes::PXL_DT_UINT32: filterRow = &FilterRow<uint32_t>; break;
  case VMITypes::PXL_DT_INT32: filterRow = &FilterRow<int32_t>; break;
  case VMITypes::PXL_DT_FLOAT32: filterRow = &FilterRow<float>; break;
  default:
    SetErrorMsg("Layer of unsupported data type cannot be filtered");
    mDataFile.SetMoniker("");
    return false;
  }
  CDspcklLee filter(n, sigma);
  filter.MakeFltrVrtcl(3, -1, 1, false);
  filter.MakeFltrHrzntl(3, 1, -1, false);
  filter.MakeFltrDiagUp(3, 1, -1, false);
  filter.MakeFltrDiagDwn(3, -1, 1, false);

  const int x0 = pLayer->GetPxlX(pCntnr->GetGeoLLX());
  const int yB = pLayer->GetPxlY(pCntnr->GetGeoLLY());
  void* window = pLayer->AllocBuffer(width, n);
  void* row = pLayer->AllocBuffer(width, 1);
  const size_t rowBytes = static_cast<size_t>(width) * PXLDataTypeSize(pLayer->GetDataType());
  bool ok = window && row;
  if (!ok) SetErrorMsg("Not enough memory to filter the layer");
  {
    DPrgrsCntr level("Processing image data", height - n / 2 + 1);
    for (int r = 0; ok && r < n / 2 && r < height; ++r)
      if (!driver->WriteBlock(handle, 0, 0, r, width, 1, row)) {
        SetErrorMsg("Could not write to destination file");
        ok = false;
      }
    for (int k = 0; ok && k < height - n + 1; ++k) {
      if (!pLayer->GetImgBlock(x0, yB - height + k, width, n, window, true)) {
        SetErrorMsg("Could not read the source layer rows %d to %d", yB - height + k, yB - height + k + n - 1);
        ok = false;
        break;
      }
      switch (filterRow(filter, window, width, row)) {
      case CDspcklLee::eRowOk: break;
      case CDspcklLee::eRowSubMsk:
        SetErrorMsg("Could not create submask");
        ok = false;
        break;
      case CDspcklLee::eRowFltr:
        SetErrorMsg("Could not continue filtering");
        ok = false;
        break;
      }
      if (!ok) break;
      if (!driver->WriteBlock(handle, 0, 0, n / 2 + k, width, 1, row)) {
        SetErrorMsg("Could not write to destination file");
        ok = false;
        break;
      }
      // A cancel ends the run without a result.
      if (!DPrgrsCntr::Step()) ok = false;
    }
    if (row) {
      std::memset(row, 0, rowBytes);
      for (int r = std::max(0, height - n / 2); r < height; ++r)
        if (!driver->WriteBlock(handle, 0, 0, r, width, 1, row) && ok) {
          SetErrorMsg("Could not write to destination file");
          ok = false;
        }
    }
  }
  PXLChnl::FreeBuffer(window);
  PXLChnl::FreeBuffer(row);
  if (!ok) mDataFile.SetMoniker("");
  return ok;
}
