// PXLChnlMap: computing the scene-to-layer mapping and converting positions.
#include "kernel/layer/PXLChnlMap.h"

#include <cmath>

PXLChnlMap::PXLChnlMap(const PXLChnlMap& other)
    : PXLGeoPos(other), dZoom(other.dZoom), dInvZoom(other.dInvZoom), dOffX(other.dOffX), dOffY(other.dOffY),
      iScnSliceSX(other.iScnSliceSX), iScnSliceSY(other.iScnSliceSY), iImgSliceSX(other.iImgSliceSX),
      iImgSliceSY(other.iImgSliceSY), b4D(other.b4D) {}

PXLChnlMap& PXLChnlMap::operator=(const PXLChnlMap& other) {
  if (this == &other) return *this;
  PXLGeoPos::operator=(other);
  dZoom = other.dZoom;
  dInvZoom = other.dInvZoom;
  dOffX = other.dOffX;
  dOffY = other.dOffY;
  iScnSX = other.iScnSX;
  iScnSY = other.iScnSY;
  iScnSliceSX = other.iScnSliceSX;
  iScnSliceSY = other.iScnSliceSY;
  iImgSliceSX = other.iImgSliceSX;
  iImgSliceSY = other.iImgSliceSY;
  b4D = other.b4D;
  return *this;
}

PXLChnlMap::~PXLChnlMap() = default;

void PXLChnlMap::Copy(const PXLChnlMap& m) {
  CopyGeo(m, true);
  dZoom = m.dZoom;
  dInvZoom = m.dInvZoom;
  dOffX = m.dOffX;
  dOffY = m.dOffY;
  iScnSX = m.iScnSX;
  iScnSY = m.iScnSY;
}

bool PXLChnlMap::operator==(const PXLChnlMap& other) const {
  auto near = [](double a, double b) { return std::fabs(a - b) < 1e-6; };
  return GeoInfo::operator==(other) && near(dZoom, other.dZoom) && near(dInvZoom, other.dInvZoom) &&
         near(dOffX, other.dOffX) && near(dOffY, other.dOffY) && iScnSX == other.iScnSX && iScnSY == other.iScnSY;
}

void PXLChnlMap::SetScnGeo(const PXLGeoPos& scene) {
  const double res = GetGeoRes();
  dZoom = scene.GetGeoRes() / res;
  dInvZoom = res / scene.GetGeoRes();
  dOffX = (GetGeoLLX() - scene.GetGeoLLX()) / res;
  dOffY = (scene.GetGeo4DY(0) - GetGeo4DY(0)) / res;
  dOffX -= GetSliceSizeX() * (scene.GetGeoLFrame() - GetGeoLFrame()) / GetGeoResFrame();
  dOffY -= GetSliceSizeY() * ((GetGeoLSlice() - scene.GetGeoLSlice()) / GetGeoResSlice() + GetSliceCount() -
                              scene.GetSliceCount());
  RoundDbl(dZoom, 1e-10);
  RoundDbl(dInvZoom, 1e-10);
  RoundDbl(dOffX, 1e-6);
  RoundDbl(dOffY, 1e-6);
  iImgSliceSX = GetSliceSizeX();
  iImgSliceSY = GetSliceSizeY();
  iScnSliceSX = scene.GetSliceSizeX();
  iScnSliceSY = scene.GetSliceSizeY();
  b4D = scene.GetSliceCount() > 1 || scene.GetFrameCount() > 1;
}

bool PXLChnlMap::HasGaps() const {
  return b4D && (static_cast<int>(iScnSliceSX * dZoom) != iImgSliceSX ||
                 static_cast<int>(iScnSliceSY * dZoom) != iImgSliceSY);
}

double PXLChnlMap::GetDblImgX(double x) const {
  if (HasGaps()) {
    int f = iScnSliceSX != 0 ? static_cast<int>(x) / iScnSliceSX : 0;
    x = x - f * iScnSliceSX + f * iImgSliceSX * dInvZoom;
  }
  return x * dZoom - dOffX;
}

double PXLChnlMap::GetDblImgY(double y) const {
  if (HasGaps()) {
    int f = iScnSliceSY != 0 ? static_cast<int>(y) / iScnSliceSY : 0;
    y = f * iImgSliceSY * dInvZoom + (y - f * iScnSliceSY);
  }
  return y * dZoom - dOffY;
}

bool PXLChnlMap::IsSmplMap() const {
  auto whole = [](double v) { return v == std::trunc(v); };
  return (whole(dZoom) || whole(dInvZoom)) && whole(dOffX) && whole(dOffY);
}

void PXLChnlMap::RoundDbl(double& v, double tolerance) {
  if (std::fabs(v - std::trunc(v)) < tolerance) v = std::trunc(v);
  if (std::fabs(v - std::trunc(v + 1)) < tolerance) v = std::trunc(v + 1);
  if (std::fabs(v - std::trunc(v - 1)) < tolerance) v = std::trunc(v - 1);
}
