// PXLGeoPos: geometry resets, fitting, copying and the compatibility test.
#include "kernel/layer/PXLGeoPos.h"

#include "dataif/pxl/PXLGeoCoo.h"

#include <cmath>

PXLGeoPos::PXLGeoPos() { GeoInfo::ClearGeo(true); }

PXLGeoPos::PXLGeoPos(const PXLGeoPos& other)
    : GeoInfo(other), dInvRes(other.dInvRes), dPxlArea(other.dPxlArea), bFixGeo(other.bFixGeo) {}

PXLGeoPos& PXLGeoPos::operator=(const PXLGeoPos& other) {
  if (this == &other) return *this;
  GeoInfo::operator=(other);
  dInvRes = other.dInvRes;
  dPxlArea = other.dPxlArea;
  bFixGeo = other.bFixGeo;
  return *this;
}

PXLGeoPos::~PXLGeoPos() = default;

void PXLGeoPos::ClearGeo(bool full) {
  GeoInfo::ClearGeo(full);
  dInvRes = 1.0;
  dPxlArea = 1.0;
  bFixGeo = true;
}

void PXLGeoPos::FitTo(const GeoInfo& g) {
  GeoInfo::FitTo(g);
  bFixGeo = false;
}

void PXLGeoPos::SetGeoRes(double r) {
  GeoInfo::SetGeoRes(r);
  dPxlArea = r * r;
  dInvRes = 1.0 / r;
}

void PXLGeoPos::SetGeoSrc(int code) {
  GeoInfo::SetGeoSrc(code);
  bFixGeo = true;
}

void PXLGeoPos::SetGeo(double x, double y, double r) {
  SetGeoOff(x, y);
  SetGeoRes(r);
}

void PXLGeoPos::SetGeoCoo(const PXLGeoCoo& coo) {
  SetGeoOff(coo.GetLLX(), coo.GetLLY());
  SetGeoRes(coo.GetRes());
  SetSliceCount(coo.GetSliceCount());
  SetGeoResSlice(coo.GetSliceRes());
  SetGeoLSlice(coo.GetLSlice());
  SetFrameCount(coo.GetFrameCount());
  SetGeoResFrame(coo.GetFrameRes());
  SetGeoLFrame(coo.GetLFrame());
  SetPrjStr(coo.GetPrjStr());
  SetCSName(coo.GetCSName());
  SetCSType(DUnitInfo::CSUnitToCSType(coo.GetCSUnit()));
}

void PXLGeoPos::CopyGeo(const PXLGeoPos& src, bool fixed) {
  SetGeoOff(src.GetGeoLLX(), src.GetGeoLLY());
  SetGeoRes(src.GetGeoRes());
  dInvRes = src.dInvRes;
  dPxlArea = src.dPxlArea;
  SetSize(src.GetSizeX(), src.GetSizeY());
  SetSliceCount(src.GetSliceCount());
  SetGeoResSlice(src.GetGeoResSlice());
  SetGeoLSlice(src.GetGeoLSlice());
  SetFrameCount(src.GetFrameCount());
  SetGeoResFrame(src.GetGeoResFrame());
  SetGeoLFrame(src.GetGeoLFrame());
  SetGeoSrc(src.GetGeoSrc());
  SetCSType(src.GetCSType());
  SetCSName(src.GetCSName());
  bFixGeo = fixed;
}

namespace {

bool IsRealCSName(const DString& name) { return !name.IsEmpty() && name != "unknown" && name != "(none)"; }

} // namespace

bool PXLGeoPos::IsCompatible(const PXLGeoPos& other) const {
  if (!IsGeoEnbld() || !other.IsGeoEnbld()) return true;
  DString a = GetCSName(), b = other.GetCSName();
  if (!IsRealCSName(a) || !IsRealCSName(b)) return true;
  return a == b && GetCSType() == other.GetCSType();
}

double PXLGeoPos::GetSizeDiag() const {
  double w = GetSizeX(), h = GetSizeY();
  return std::sqrt(w * w + h * h);
}

int PXLGeoPos::UnitTypeToCSUnit(DUnitInfo::ECSType type) {
  switch (type) {
  case DUnitInfo::eCSProjected: return 2;
  case DUnitInfo::eCSGeographic: return 3;
  default: return 0;
  }
}

DString PXLGeoPos::GetCSUnitName(int unit, int part) {
  switch (unit) {
  case 1: return "pixel";
  case 2: return "meter";
  case 3: {
    static const char* const parts[] = {"Geographic", "N", "E", "S", "W"};
    return part >= 0 && part <= 4 ? parts[part] : "unknown";
  }
  default: return "unknown";
  }
}
