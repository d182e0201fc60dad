// PXLGeoPos: the geo position of a layer or a layer container: the geometry
// with its inverse resolution, pixel area and whether the geocoding is fixed.
#pragma once

#include "found/base/DString.h"
#include "store/model/DUnit.h"
#include "store/model/GeoInfo.h"

class PXLGeoCoo;

class PXLGeoPos : public GeoInfo {
public:
  PXLGeoPos();
  PXLGeoPos(const PXLGeoPos& other);
  PXLGeoPos& operator=(const PXLGeoPos& other);
  ~PXLGeoPos() override;

  void ClearGeo(bool full) override;
  void FitTo(const GeoInfo& g) override;
  void SetGeoRes(double r) override;
  void SetGeoSrc(int code) override;
  using GeoInfo::SetGeoSrc;

  void SetGeo(double x, double y, double r);
  // Everything of the record but the size.
  void SetGeoCoo(const PXLGeoCoo& coo);
  // Everything but the projection text; fixed geocoding becomes the argument.
  void CopyGeo(const PXLGeoPos& src, bool fixed);
  void CopyGeo(const PXLGeoPos* src, bool fixed) {
    if (src) CopyGeo(*src, fixed);
  }
  bool IsCompatible(const PXLGeoPos& other) const;
  bool IsCompatible(const PXLGeoPos* other) const { return !other || IsCompatible(*other); }
  // Geocoded and not fitted to another geometry.
  bool HasFixGeoCode() const { return IsGeoEnbld() && bFixGeo; }
  bool IsFixGeo() const { return bFixGeo; }

  int GetPxlSX(double len) const { return static_cast<int>(len * dInvRes); }
  int GetPxlSY(double len) const { return static_cast<int>(len * dInvRes); }
  double GetGeoSX(int n) const { return n * GetGeoRes(); }
  double GetGeoSY(int n) const { return n * GetGeoRes(); }
  double GetInvGeoRes() const { return dInvRes; }
  double GetGeoPxlArea() const { return dPxlArea; }
  double GetSize() const { return double(GetSizeX()) * double(GetSizeY()); }
  double GetSizeDiag() const;
  int GetMaxX() const { return GetSizeX() - 1; }
  int GetMaxY() const { return GetSizeY() - 1; }

  // Unit codes: 1 pixel, 2 meter, 3 geographic; 0 none.
  int GetCSUnit() const { return UnitTypeToCSUnit(GetCSType()); }
  static int UnitTypeToCSUnit(DUnitInfo::ECSType type);
  static DString GetCSUnitName(int unit, int part);
  DString GetCSUnitName(int part) const { return GetCSUnitName(GetCSUnit(), part); }

private:
  double dInvRes = 1.0;
  double dPxlArea = 1.0;
  bool bFixGeo = true;
};
