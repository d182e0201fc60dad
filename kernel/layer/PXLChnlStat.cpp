// PXLChnl: statistics on demand and the 256-slot histogram.
#include "kernel/layer/PXLChnl.h"

#include "dataif/pxl/PXLDataTypes.h"
#include "found/exec/DPrgrsCntr.h"
#include "kernel/core/MemMngr.h"
#include "kernel/raster/RstrMap.h"

#include <algorithm>
#include <cmath>
#include <cstring>

bool PXLChnl::CalcStats(bool approxOk) {
  if (PXLChnl* src = GetChnlIndirect()) return src->CalcStats(approxOk);
  ResetStats();
  return true;
}

void PXLChnl::ResetStats() {
  bStatCalc = false;
  bStatAprox = false;
  dSum = 0;
  dSumSqr = 0;
  dMinExist = PXLGetDTMinVal(eDataType);
  dMaxExist = PXLGetDTMaxVal(eDataType);
  bHstgValid = false;
  dHstgMin = kNotSet;
  dHstgMax = -kNotSet;
}

double PXLChnl::GetChnlMinValExist(bool approxOk) {
  if (PXLChnl* src = GetChnlIndirect()) return src->GetChnlMinValExist(approxOk);
  if (!IsStatCalc(approxOk)) CalcStats(approxOk);
  return dMinExist;
}

double PXLChnl::GetChnlMaxValExist(bool approxOk) {
  if (PXLChnl* src = GetChnlIndirect()) return src->GetChnlMaxValExist(approxOk);
  if (!IsStatCalc(approxOk)) CalcStats(approxOk);
  return dMaxExist;
}

double PXLChnl::GetChnlSum(bool approxOk) {
  if (PXLChnl* src = GetChnlIndirect()) return src->GetChnlSum(approxOk);
  if (!IsStatCalc(approxOk)) CalcStats(approxOk);
  return dSum;
}

double PXLChnl::GetChnlSumSqr(bool approxOk) {
  if (PXLChnl* src = GetChnlIndirect()) return src->GetChnlSumSqr(approxOk);
  if (!IsStatCalc(approxOk)) CalcStats(approxOk);
  return dSumSqr;
}

double PXLChnl::GetChnlMean(bool approxOk) {
  double sum = GetChnlSum(approxOk);
  double n = GetScnSize();
  // A scene without pixels has no mean.
  return n > 0 ? sum / n : 0;
}

double PXLChnl::GetChnlVar(bool approxOk) {
  double sum = GetChnlSum(approxOk);
  double sumSqr = GetChnlSumSqr(approxOk);
  double n = GetScnSize();
  if (n <= 0) return 0;
  double v = (sumSqr - sum * sum / n) / n;
  return v >= 0 ? v : 0;
}

// ---------------------------------------------------------------- bound rounding

double PXLChnl::RoundPow2Lower(double v) {
  if (std::fabs(v) < 1e-6 || v > 0) return 0;
  return -std::pow(2.0, std::trunc(std::log2(std::fabs(v))) + 1);
}

double PXLChnl::RoundPow2Upper(double v) {
  if (std::fabs(v) < 1e-6 || v < 0) return 0;
  return std::pow(2.0, std::trunc(std::log2(v)) + 1);
}

double PXLChnl::RoundPow10Lower(double v) {
  if (std::fabs(v) < 1e-6 || v > 0) return 0;
  return -std::pow(10.0, std::trunc(std::log10(std::fabs(v))) + 1);
}

double PXLChnl::RoundPow10Upper(double v) {
  if (std::fabs(v) < 1e-6 || v < 0) return 0;
  return std::pow(10.0, std::trunc(std::log10(v)) + 1);
}

double PXLChnl::SnapHstgBound(double v) {
  if (v == 0) return 0;
  double mag = std::fabs(v);
  double e = std::trunc(std::log2(mag));
  if (std::fabs(mag - std::pow(2.0, e)) < 1e-6) return v;
  double snapped = std::pow(2.0, e + 1);
  return v > 0 ? snapped : -snapped;
}

void PXLChnl::GetDfltHstgRange(double& lower, double& upper) {
  if (eDataType == VMITypes::PXL_DT_UINT8) {
    lower = 0;
    upper = 255;
    return;
  }
  lower = GetChnlMinValExist(true);
  upper = GetChnlMaxValExist(true);
  if (eDataType != VMITypes::PXL_DT_FLOAT32) {
    lower = RoundPow2Lower(lower);
    upper = RoundPow2Upper(upper);
    return;
  }
  // One significant decimal digit, outward.
  if (lower > 0) {
    double e = std::pow(10.0, std::floor(std::log10(lower)));
    lower = std::floor(lower / e) * e;
  } else if (lower < 0) {
    double e = std::pow(10.0, std::floor(std::log10(-lower)));
    lower = -(std::ceil(-lower / e) * e);
  }
  if (upper > 0) {
    double f = std::pow(10.0, std::floor(std::log10(upper)));
    upper = std::ceil(upper / f) * f;
  } else if (upper < 0) {
    double f = std::pow(10.0, std::floor(std::log10(-upper)));
    upper = -(std::floor(-upper / f) * f);
  }
}

void PXLChnl::SetDfltHstgRange() { GetDfltHstgRange(dHstgMin, dHstgMax); }

void PXLChnl::SetHstgMinVal(double* v) {
  if (!v) return;
  dHstgMin = SnapHstgBound(*v);
  *v = dHstgMin;
  bHstgValid = false;
}

void PXLChnl::SetHstgMaxVal(const double* v) {
  if (!v) return;
  dHstgMax = SnapHstgBound(*v);
  bHstgValid = false;
}

// ---------------------------------------------------------------- histogram pass

template <class T>
void PXLChnl::CountHstg(const void* strip, size_t count, double lower, double slotSize) {
  const T* values = static_cast<const T*>(strip);
  for (size_t i = 0; i < count; ++i) {
    int slot = static_cast<int>((static_cast<double>(values[i]) - lower) / slotSize);
    slot = slot < 0 ? 0 : (slot > kHstgNumSlot - 1 ? kHstgNumSlot - 1 : slot);
    ++aHstg[slot];
  }
}

template <>
void PXLChnl::CountHstg<unsigned char>(const void* strip, size_t count, double, double) {
  const auto* values = static_cast<const unsigned char*>(strip);
  for (size_t i = 0; i < count; ++i) ++aHstg[values[i]];
}

bool PXLChnl::RecalcHstg() {
  if (bHstgValid) return true;
  bHstgValid = true;
  if (!IsHstgRangeInit()) SetDfltHstgRange();
  std::memset(aHstg, 0, sizeof aHstg);
  const VMITypes::PXLDataType type = eDataType;
  switch (type) {
  case VMITypes::PXL_DT_UINT8:
    dHstgMin = 0;
    dHstgMax = 255;
    break;
  case VMITypes::PXL_DT_FLOAT32:
    dHstgMin = RoundPow10Lower(dHstgMin);
    dHstgMax = RoundPow10Upper(dHstgMax);
    break;
  default:
    dHstgMin = RoundPow2Lower(dHstgMin);
    dHstgMax = RoundPow2Upper(dHstgMax);
    break;
  }
  void (PXLChnl::*count)(const void*, size_t, double, double) = nullptr;
  switch (type) {
  case VMITypes::PXL_DT_UINT8: count = &PXLChnl::CountHstg<unsigned char>; break;
  case VMITypes::PXL_DT_UINT16: count = &PXLChnl::CountHstg<unsigned short>; break;
  case VMITypes::PXL_DT_INT16: count = &PXLChnl::CountHstg<short>; break;
  case VMITypes::PXL_DT_UINT32: count = &PXLChnl::CountHstg<unsigned int>; break;
  case VMITypes::PXL_DT_INT32: count = &PXLChnl::CountHstg<int>; break;
  case VMITypes::PXL_DT_FLOAT32: count = &PXLChnl::CountHstg<float>; break;
  default: return true; // no pixel type: the counts stay 0
  }
  const int width = GetScnSX(), height = GetScnSY();
  const size_t rowBytes = static_cast<size_t>(std::max(0, width)) * PXLDataTypeSize(type);
  if (width <= 0 || height <= 0) return true;
  const double lower = dHstgMin, slotSize = GetHstgSlotSize();

  DPrgrsCntr level("Updating Layer Histogram", height);
  // Strips as high as one cache page holds, in a page borrowed for the pass.
  TmpPage page;
  void* strip = nullptr;
  void* heapRow = nullptr;
  int rows = static_cast<int>(mmGetPageSize() / rowBytes);
  if (rows >= 1 && page.GetPage()) {
    strip = page.Lock();
  } else {
    rows = 1;
    strip = heapRow = AllocBytes(rowBytes);
  }
  bool ok = strip != nullptr;
  for (int row = 0; ok && row < height; row += rows) {
    int n = std::min(rows, height - row);
    if (!GetScnBlock(0, row, width, n, strip, true)) {
      ok = false;
      break;
    }
    (this->*count)(strip, static_cast<size_t>(n) * width, lower, slotSize);
    if (!DPrgrsCntr::Step(n)) ok = false; // cancelled
  }
  if (heapRow) FreeBuffer(heapRow);
  else page.Unlock();
  // A cancelled or failed pass leaves the histogram invalid.
  if (!ok) bHstgValid = false;
  return ok;
}
