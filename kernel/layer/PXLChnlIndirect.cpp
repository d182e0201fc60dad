// The indirect raster layer: shifted reads through the source and its statistics.
#include "kernel/layer/PXLChnlIndirect.h"

#include "dataif/pxl/PXLDataTypes.h"
#include "found/exec/DPrgrsCntr.h"

#include <algorithm>

PXLChnlIndirect::PXLChnlIndirect(ChnlCntnr* cntnr, PXLChnl* source)
    : PXLChnl(cntnr, nullptr, source ? source->GetThemType() : eRstrChnl) {
  SetChnlIndirect(source);
}

void PXLChnlIndirect::TrfrmScnCoo(int& x, int& y) const {
  const PXLChnl* src = GetChnlIndirect();
  if (!src || bSameGeo) return;
  x += NInt(src->GetOffX() - GetOffX());
  y += NInt(src->GetOffY() - GetOffY());
}

void PXLChnlIndirect::TrfrmScnCoo(double& x, double& y) const {
  const PXLChnl* src = GetChnlIndirect();
  if (!src || bSameGeo) return;
  x += src->GetOffX() - GetOffX();
  y += src->GetOffY() - GetOffY();
}

bool PXLChnlIndirect::InitAccess() {
  ResetStats();
  const PXLChnl* src = GetChnlIndirect();
  bSameGeo = src && static_cast<const PXLChnlMap&>(*this) == static_cast<const PXLChnlMap&>(*src);
  return true;
}

bool PXLChnlIndirect::HasNoDataVal(const MapPos& pos) const {
  PXLChnl* src = GetChnlIndirect();
  if (!src) return PXLChnl::HasNoDataVal(pos);
  int x = pos.X(), y = pos.Y();
  TrfrmScnCoo(x, y);
  return src->HasNoDataVal(MapPos(x, y));
}

bool PXLChnlIndirect::RsmplScnBlock(int x, int y, double zoom, void* buffer, int width, int height,
                                    bool flag) const {
  PXLChnl* src = GetChnlIndirect();
  if (!src) return PXLChnl::RsmplScnBlock(x, y, zoom, buffer, width, height, flag);
  TrfrmScnCoo(x, y);
  return src->RsmplScnBlock(x, y, zoom, buffer, width, height, flag);
}

bool PXLChnlIndirect::RsmplScnBlock(int x, int y, int width, int height, void* buffer, int targetWidth,
                                    int targetHeight, bool flag) const {
  PXLChnl* src = GetChnlIndirect();
  if (!src) return PXLChnl::RsmplScnBlock(x, y, width, height, buffer, targetWidth, targetHeight, flag);
  TrfrmScnCoo(x, y);
  return src->RsmplScnBlock(x, y, width, height, buffer, targetWidth, targetHeight, flag);
}

CnvrTblEntry* PXLChnlIndirect::GetEntry(int x, int y) const {
  PXLChnl* src = GetChnlIndirect();
  if (!src) return nullptr;
  TrfrmScnCoo(x, y);
  return src->GetEntry(x, y);
}

bool PXLChnlIndirect::IsThemChnl() const {
  const PXLChnl* src = GetChnlIndirect();
  return src ? src->IsThemChnl() : false;
}

CnvrTbl* PXLChnlIndirect::GetCnvrTbl() const {
  const PXLChnl* src = GetChnlIndirect();
  return src ? src->GetCnvrTbl() : nullptr;
}

double PXLChnlIndirect::GetScnPxlD(int x, int y) const {
  PXLChnl* src = GetChnlIndirect();
  if (!src) return 0.0;
  TrfrmScnCoo(x, y);
  return src->GetScnPxlD(x, y);
}

void PXLChnlIndirect::GetScnPxlRaw(int x, int y, void* value) const {
  PXLChnl* src = GetChnlIndirect();
  if (!src) return;
  TrfrmScnCoo(x, y);
  src->GetScnPxlRaw(x, y, value);
}

bool PXLChnlIndirect::GetScnBlock(int x, int y, int width, int height, void* buffer, bool flag) const {
  PXLChnl* src = GetChnlIndirect();
  if (!src) return PXLChnl::GetScnBlock(x, y, width, height, buffer, flag);
  TrfrmScnCoo(x, y);
  return src->GetScnBlock(x, y, width, height, buffer, flag);
}

bool PXLChnlIndirect::RsmplScnBlockRealPxls(int x, int y, double zoom, void* buffer, int width, int height,
                                            bool flag) const {
  PXLChnl* src = GetChnlIndirect();
  if (!src) return PXLChnl::RsmplScnBlockRealPxls(x, y, zoom, buffer, width, height, flag);
  TrfrmScnCoo(x, y);
  return src->RsmplScnBlockRealPxls(x, y, zoom, buffer, width, height, flag);
}

// ---------------------------------------------------------------- statistics

bool PXLChnlIndirect::IsStatCalc(bool approxOk) const {
  const PXLChnl* src = StatSrc();
  return src ? src->IsStatCalc(approxOk) : PXLChnl::IsStatCalc(approxOk);
}

bool PXLChnlIndirect::IsStatAprox() const {
  const PXLChnl* src = StatSrc();
  return src ? src->IsStatAprox() : PXLChnl::IsStatAprox();
}

// The own statistics: the fields of this layer, not the base's forwarding.
double PXLChnlIndirect::GetChnlMinValExist(bool approxOk) {
  if (PXLChnl* src = StatSrc()) return src->GetChnlMinValExist(approxOk);
  if (!IsStatCalc(approxOk)) CalcStats(approxOk);
  return OwnStats().dMin;
}

double PXLChnlIndirect::GetChnlMaxValExist(bool approxOk) {
  if (PXLChnl* src = StatSrc()) return src->GetChnlMaxValExist(approxOk);
  if (!IsStatCalc(approxOk)) CalcStats(approxOk);
  return OwnStats().dMax;
}

double PXLChnlIndirect::GetChnlSum(bool approxOk) {
  if (PXLChnl* src = StatSrc()) return src->GetChnlSum(approxOk);
  if (!IsStatCalc(approxOk)) CalcStats(approxOk);
  return OwnStats().dSum;
}

double PXLChnlIndirect::GetChnlSumSqr(bool approxOk) {
  if (PXLChnl* src = StatSrc()) return src->GetChnlSumSqr(approxOk);
  if (!IsStatCalc(approxOk)) CalcStats(approxOk);
  return OwnStats().dSumSqr;
}

double PXLChnlIndirect::GetChnlMean(bool approxOk) {
  if (PXLChnl* src = StatSrc()) return src->GetChnlMean(approxOk);
  return PXLChnl::GetChnlMean(approxOk);
}

double PXLChnlIndirect::GetChnlVar(bool approxOk) {
  if (PXLChnl* src = StatSrc()) return src->GetChnlVar(approxOk);
  return PXLChnl::GetChnlVar(approxOk);
}

template <class T>
void PXLChnlIndirect::AddRow(const void* row, int count, double& sum, double& sumSqr, double& lo, double& hi) {
  const T* values = static_cast<const T*>(row);
  for (int i = 0; i < count; ++i) {
    double v = static_cast<double>(values[i]);
    sum += v;
    sumSqr += v * v;
    if (v < lo) lo = v;
    if (v > hi) hi = v;
  }
}

bool PXLChnlIndirect::CalcStats(bool approxOk) {
  if (PXLChnl* src = StatSrc()) return src->IsStatCalc(approxOk) || src->CalcStats(approxOk);
  ResetStats();
  const int width = GetScnSX(), height = GetScnSY();
  const VMITypes::PXLDataType type = GetDataType();
  void (*add)(const void*, int, double&, double&, double&, double&);
  switch (type) {
  case VMITypes::PXL_DT_UINT8: add = &AddRow<unsigned char>; break;
  case VMITypes::PXL_DT_UINT16: add = &AddRow<unsigned short>; break;
  case VMITypes::PXL_DT_INT16: add = &AddRow<short>; break;
  case VMITypes::PXL_DT_UINT32: add = &AddRow<unsigned int>; break;
  case VMITypes::PXL_DT_FLOAT32: add = &AddRow<float>; break;
  default: add = &AddRow<int>; break;
  }
  Stats stats;
  stats.dMin = PXLGetDTMaxVal(type);
  stats.dMax = PXLGetDTMinVal(type);
  void* row = width > 0 ? AllocBuffer(width, 1) : nullptr;
  bool ok = width <= 0 || row != nullptr;
  for (int y = 0; ok && y < height; ++y) {
    if (!GetScnBlock(0, y, width, 1, row, true)) {
      ok = false;
      break;
    }
    add(row, width, stats.dSum, stats.dSumSqr, stats.dMin, stats.dMax);
    if (!DPrgrsCntr::Step()) ok = false; // cancelled
  }
  FreeBuffer(row);
  // Statistics of a failed or cancelled pass are kept but not marked calculated.
  stats.bCalc = ok;
  SetOwnStats(stats);
  return ok;
}
