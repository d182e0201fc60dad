// GeoInfo: raster extent, slice and frame layout and geo-coding of a scene or
// layer, with the conversions between geo, 2D pixel and 4D pixel positions.
#pragma once

#include "found/base/DString.h"
#include "found/geom/DGeom.h"
#include "store/model/DUnit.h"

#include <cmath>
#include <cstdint>

class XMLNode;

class GeoInfo {
public:
  // Plane shown of a 3D scene: the slice plane or one of the two side views.
  enum EOrient3D : int32_t { eOrientXY = 0, eOrientXZ = 1, eOrientYZ = 2 };

  GeoInfo() = default;
  GeoInfo(double llx, double lly, double res);
  GeoInfo(const GeoInfo& other);
  GeoInfo& operator=(const GeoInfo& other);
  virtual ~GeoInfo() = default;

  void Copy(const GeoInfo& other) { *this = other; }
  bool operator==(const GeoInfo& other) const;
  bool operator!=(const GeoInfo& other) const { return !(*this == other); }

  virtual void ClearGeo(bool all);
  virtual void FitTo(const GeoInfo& other);
  virtual void SetGeoRes(double res) { dRes = res; }
  virtual void SetGeoSrc(int src) { iGeoSrc = src; }

  // Plain accessors
  double GetGeoLLX() const { return dLLX; }
  double GetGeoLLY() const { return dLLY; }
  void SetGeoOff(double x, double y) {
    dLLX = x;
    dLLY = y;
  }
  double GetGeoRes() const { return dRes; }
  int GetGeoSrc() const { return iGeoSrc; }
  int GetSizeX() const { return iSizeX; }
  int GetSizeY() const { return iSizeY; }
  void SetSize(int sx, int sy) {
    iSizeX = sx;
    iSizeY = sy;
  }
  DUnitInfo::ECSType GetCSType() const { return eCSType; }
  void SetCSType(DUnitInfo::ECSType type) { eCSType = type; }
  DString GetCSName() const { return sCSName; }
  void SetCSName(const char* name) { sCSName = name ? name : ""; }
  DString GetPrjStr() const { return sPrjStr; }
  void SetPrjStr(const char* text) { sPrjStr = text ? text : ""; }
  int GetSliceCount() const { return iSlices; }
  void SetSliceCount(int n) { iSlices = n; }
  int GetFrameCount() const { return iFrames; }
  void SetFrameCount(int n) { iFrames = n; }
  double GetGeoResSlice() const { return dResSlice == 0.0 ? 1.0 : dResSlice; }
  void SetGeoResSlice(double res) { dResSlice = res; }
  double GetGeoResFrame() const { return dResFrame == 0.0 ? 1.0 : dResFrame; }
  void SetGeoResFrame(double res) { dResFrame = res; }
  double GetGeoLSlice() const { return dLSlice; }
  void SetGeoLSlice(double z) { dLSlice = z; }
  double GetGeoLFrame() const { return dLFrame; }
  void SetGeoLFrame(double t) { dLFrame = t; }
  EOrient3D GetOrient3D() const { return eOrient; }
  void SetOrient3D(EOrient3D orient) { eOrient = orient; }

  // Predicates
  bool IsPlane() const { return iSlices <= 1 && iFrames <= 1; }
  bool IsUserDefGeo() const { return iGeoSrc == 2; }
  // A raster at origin 0, 0 with resolution 1 counts as not geo-coded.
  bool IsGeoEnbld() const {
    return !(std::fabs(dLLX) < 1e-6 && std::fabs(dLLY) < 1e-6 && std::fabs(dRes - 1.0) < 1e-6);
  }
  bool IsGeoInfo() const { return IsGeoEnbld(); }

  // Geo source: 0 none, 1 from the data, 2 user-defined; the data store writes 3 for 0.
  void SetGeoSrc(bool geo, bool userDefined) { SetGeoSrc(!geo ? 0 : (userDefined ? 2 : 1)); }
  int GetGeoSrcDB() const { return iGeoSrc == 1 ? 1 : (iGeoSrc == 2 ? 2 : 3); }
  void SetGeoSrcDB(long v);

  // Truncation after a nudge of 1e-6 away from zero.
  static int RoundPxl(double v) { return static_cast<int>(v >= 0 ? v + 0.000001 : v - 0.000001); }

  // Sizes of the 4D layout: frame width w and slice height h.
  int GetSliceSizeX() const { return iSizeX / Frames(); }
  int GetSliceSizeY() const { return iSizeY / Slices(); }
  double GetSliceSizeZPix() const { return IsPlane() ? 1.0 : GetGeoResSlice() / dRes; }

  // Geo coordinates and internal pixel coordinates of the whole 2D raster
  int GetPxlX(double gx) const { return RoundPxl((gx - dLLX) / dRes); }
  int GetPxlY(double gy) const { return RoundPxl(iSizeY - (gy - dLLY) / dRes); }
  double Coo2PxlX(double gx) const { return (gx - dLLX) / dRes; }
  double CooX_2_Pxl4D(double gx) const { return Coo2PxlX(gx); }
  double GetPxl4DX(double gx) const { return Coo2PxlX(gx); }
  double Coo2PxlY(double gy) const { return iSizeY - (gy - dLLY) / dRes - 1; }
  double GetGeoX(int x) const { return x * dRes + dLLX; }
  double GetGeoX(double x) const { return x * dRes + dLLX; }
  double GetGeo4DX(int x) const { return GetGeoX(x); }
  double GetGeo4DX(double x) const { return GetGeoX(x); }
  double GetGeoY(int y) const { return (iSizeY - y) * dRes + dLLY; }
  double GetGeoY(double y) const { return (iSizeY - y) * dRes + dLLY; }
  double GetGeoURX() const { return iSizeX * dRes + dLLX; }
  double GetGeoURY() const { return iSizeY * dRes + dLLY; }

  // Geo and internal coordinates within one slice or frame
  double GetGeo4DY(int y) const { return (GetSliceSizeY() - y) * dRes + dLLY; }
  double GetGeo4DY(double y) const { return (GetSliceSizeY() - y) * dRes + dLLY; }
  double GetPxl4DY(double gy) const { return GetSliceSizeY() - (gy - dLLY) / dRes; }
  int GetPxl4DY(int gy) const { return RoundPxl(GetSliceSizeY() - (gy - dLLY) / dRes); }
  double CooY_2_Pxl4D(double gy) const { return GetSliceSizeY() - (gy - dLLY) / dRes - 1; }
  int GetPxl4DX(int gx) const { return RoundPxl((gx - dLLX) / dRes); }
  double GetGeo4DZ(int z) const { return z * GetGeoResSlice() + dLSlice; }
  double GetGeo4DZ(double z) const { return z * GetGeoResSlice() + dLSlice; }
  double GetGeo4DTime(int t) const { return t * GetGeoResFrame() + dLFrame; }
  double GetGeo4DTime(double t) const { return t * GetGeoResFrame() + dLFrame; }
  double GetPxl4DTime(double t) const { return t; }
  int GetPxl4DTime(int t) const { return t; }

  // 2D and 4D pixel positions. A frame width or slice height below 1 (a raster
  // without size) maps every position to 0 instead of dividing by zero.
  int Pxl2DX_To_Pxl4DX(int x) const { return Mod(x, GetSliceSizeX()); }
  int Pxl2DX_To_Pxl4DX(double x) const { return Mod(static_cast<int>(x), GetSliceSizeX()); }
  int Pxl4DX_To_Pxl2DX(int x, int t) const { return x + t * GetSliceSizeX(); }
  int Pxl4DX_To_Pxl2DX(double x, int t) const { return RoundPxl(t * GetSliceSizeX() + x); }
  int Pxl2DY_To_Pxl4DY(int y) const { return Mod(y, GetSliceSizeY()); }
  int Pxl2DY_To_Pxl4DY(double y) const { return Mod(static_cast<int>(y), GetSliceSizeY()); }
  int Pxl4DY_To_Pxl2DY(int y, int z) const { return y + z * GetSliceSizeY(); }
  int Pxl4DY_To_Pxl2DY(double y, int z) const { return RoundPxl(z * GetSliceSizeY() + y); }
  int IntrnPxlX2D_To_Pxl4DTime(int x) const { return Div(x, GetSliceSizeX()); }
  int IntrnPxlX2D_To_Pxl4DTime(double x) const {
    int w = GetSliceSizeX();
    return w < 1 ? 0 : RoundPxl(std::floor(x / w));
  }
  int IntrnPxlY2D_To_Pxl4DZ(int y) const { return Div(iSizeY - y - 1, GetSliceSizeY()); }
  int IntrnPxlY2D_To_Pxl4DZ(double y) const {
    int h = GetSliceSizeY();
    return h < 1 ? 0 : RoundPxl(std::trunc((iSizeY - y - 1) / h));
  }
  int IntrnPxl2DY_To_Pxl4DY(int y) const { return Mod(iSizeY - y - 1, GetSliceSizeY()); }
  int Pxl4DYZ_To_IntrnPxl2DY(int y, int z) const { return iSizeY - z * GetSliceSizeY() - y - 1; }
  int Pxl4DXT_To_IntrnPxl2DX(int x, int t) const { return x + t * GetSliceSizeX(); }
  int IntrnPxl4DX_To_Pxl4DX(int x) const { return x; }
  int IntrnPxl4DX_To_Pxl4DX(double x) const { return RoundPxl(x); }
  int Pxl4DX_To_IntrnPxl4DX(int x) const { return x; }
  int Pxl4DX_To_IntrnPxl4DX(double x) const { return RoundPxl(x); }
  int IntrnPxl4DY_To_Pxl4DY(int y) const { return GetSliceSizeY() - y - 1; }
  double IntrnPxl4DY_To_Pxl4DY(double y) const { return GetSliceSizeY() - y - 1; }
  int Pxl4DY_To_IntrnPxl4DY(int y) const { return IntrnPxl4DY_To_Pxl4DY(y); }
  double Pxl4DY_To_IntrnPxl4DY(double y) const { return IntrnPxl4DY_To_Pxl4DY(y); }
  // The pixel-coordinate 2D row of the internal within-slice row y of slice z.
  int GetPxlFromPxl4DY(int y, int z) const { return (z + 1) * GetSliceSizeY() - y - 1; }
  int GetPxlFromPxl4DY(double y, int z) const {
    int h = GetSliceSizeY();
    return RoundPxl(h - y - 1 + z * h);
  }

  // Points in pixel coordinates (y upward) and 4D positions.
  bool ConvertTo4D(const DPoint& p, TPoint4D<int>& q) const {
    int w = GetSliceSizeX(), h = GetSliceSizeY();
    q = TPoint4D<int>(Mod(p.x, w), Mod(p.y, h), Div(p.y, h), Div(p.x, w));
    return true;
  }
  bool ConvertFrom4D(const TPoint4D<int>& q, DPoint& p) const {
    int w = GetSliceSizeX(), h = GetSliceSizeY();
    if (q.x < 0 || q.x >= w || q.y < 0 || q.y >= h || q.z < 0 || q.z >= Slices() || q.t < 0 || q.t >= Frames())
      return false;
    p = DPoint(q.x + q.t * w, q.z * h + q.y);
    return true;
  }

  // Drops the geo-coding; keeps the slice distance relative to the pixels when resetZT.
  void ResetToPxl(bool resetZT);

  // The element "geo-info" (the caller owns it), and reading it from node or its child.
  XMLNode* ToXMLNode() const;
  void FromXMLNode(XMLNode* node);

private:
  int Slices() const { return iSlices >= 1 ? iSlices : 1; }
  int Frames() const { return iFrames >= 1 ? iFrames : 1; }
  static int Div(int a, int b) { return b < 1 ? 0 : a / b; }
  static int Mod(int a, int b) { return b < 1 ? 0 : a % b; }

  double dLLX = 0.0;
  double dLLY = 0.0;
  double dRes = 1.0;
  int32_t iGeoSrc = 1;
  int32_t iSizeX = 0;
  int32_t iSizeY = 0;
  DString sCSName;
  DString sPrjStr;
  DUnitInfo::ECSType eCSType = DUnitInfo::eCSProjected;
  int32_t iSlices = 1;
  int32_t iFrames = 1;
  double dResSlice = 1.0;
  double dResFrame = 1.0;
  double dLSlice = 0.0;
  double dLFrame = 0.0;
  EOrient3D eOrient = eOrientXY;
};
