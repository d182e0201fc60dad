// PXLChnlMap: a layer's own geometry with its mapping from the scene's:
// zoom, offsets, scene size and slice sizes, and the conversions both ways.
#pragma once

#include "kernel/layer/PXLGeoPos.h"

class PXLChnlMap : public PXLGeoPos {
public:
  PXLChnlMap() = default;
  // The scene size is not copied: a copy is mapped anew.
  PXLChnlMap(const PXLChnlMap& other);
  PXLChnlMap& operator=(const PXLChnlMap& other);
  ~PXLChnlMap() override;

  // Geometry, zoom, offsets and scene size; slice sizes and 4D flag stay.
  void Copy(const PXLChnlMap& m);
  bool operator==(const PXLChnlMap& other) const;
  bool operator!=(const PXLChnlMap& other) const { return !(*this == other); }

  void SetScnGeo(const PXLGeoPos& scene);
  void SetScnSize(int width, int height) {
    iScnSX = width;
    iScnSY = height;
  }
  int GetScnSX() const { return iScnSX; }
  int GetScnSY() const { return iScnSY; }
  double GetScnSize() const { return double(iScnSX) * double(iScnSY); }
  double GetZoom() const { return dZoom; }
  double GetInvZoom() const { return dInvZoom; }
  double GetOffX() const { return dOffX; }
  double GetOffY() const { return dOffY; }
  // Sets zoom, inverse zoom and offsets as they are (a mapping taken over).
  void SetMap(double zoom, double invZoom, double offX, double offY) {
    dZoom = zoom;
    dInvZoom = invZoom;
    dOffX = offX;
    dOffY = offY;
  }
  int GetScnSliceSX() const { return iScnSliceSX; }
  int GetScnSliceSY() const { return iScnSliceSY; }
  int GetImgSliceSX() const { return iImgSliceSX; }
  int GetImgSliceSY() const { return iImgSliceSY; }
  bool Is4D() const { return b4D; }

  // Scene position to layer position.
  int GetImgX(int x) const { return DoubleToInt1(GetDblImgX(double(x))); }
  int GetImgY(int y) const { return DoubleToInt1(GetDblImgY(double(y))); }
  double GetDblImgX(double x) const;
  double GetDblImgY(double y) const;
  // Layer position to scene position (no slice band correction).
  int GetScnX(int x) const { return DoubleToInt1(GetDblScnX(double(x))); }
  int GetScnY(int y) const { return DoubleToInt1(GetDblScnY(double(y))); }
  double GetDblScnX(double x) const { return (x + dOffX) * dInvZoom; }
  double GetDblScnY(double y) const { return (y + dOffY) * dInvZoom; }
  // Extents: scene pixels in layer pixels and back.
  int GetImgSX(int n) const { return DoubleToInt1(n * dZoom); }
  int GetImgSY(int n) const { return DoubleToInt1(n * dZoom); }
  int GetScnSX(int n) const { return DoubleToInt1(n * dInvZoom); }
  int GetScnSY(int n) const { return DoubleToInt1(n * dInvZoom); }
  double GetDblImgSX(double n) const { return n * dZoom; }
  double GetDblImgSY(double n) const { return n * dZoom; }
  double GetDblScnSX(double n) const { return n * dInvZoom; }
  double GetDblScnSY(double n) const { return n * dInvZoom; }

  bool HasZoom() const { return dZoom != 1.0; }
  bool HasOffs() const { return dOffX != 0.0 || dOffY != 0.0; }
  // The layer's slices do not tile the scene's after zooming.
  bool HasGaps() const;
  // Read pixel for pixel or by a whole factor.
  bool IsSmplMap() const;
  bool IsImgCooInImg(int x, int y, int width, int height) const {
    return x >= 0 && y >= 0 && x + width <= GetSizeX() && y + height <= GetSizeY();
  }
  bool IsImgCooInImg(double x, double y, double width, double height) const {
    return x >= 0 && y >= 0 && x + width <= GetSizeX() && y + height <= GetSizeY();
  }

  // Snaps v to a whole number within the tolerance.
  static void RoundDbl(double& v, double tolerance);
  // Truncation of v + 0.1 (v >= 0) or v - 0.1 (v < 0).
  static int DoubleToInt1(double v) { return static_cast<int>(v >= 0 ? v + 0.1 : v - 0.1); }

private:
  double dZoom = 1.0;
  double dInvZoom = 1.0;
  double dOffX = 0.0;
  double dOffY = 0.0;
  int32_t iScnSX = 0;
  int32_t iScnSY = 0;
  int32_t iScnSliceSX = 0;
  int32_t iScnSliceSY = 0;
  int32_t iImgSliceSX = 0;
  int32_t iImgSliceSY = 0;
  bool b4D = false;
};
