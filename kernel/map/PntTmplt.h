// PntTmplt: an integer point of the internal plane (a pixel corner), with its
// difference vector VctrTmplt; used for polygon vertices and line rasterising.
#pragma once

#include "kernel/map/MapPos.h"
#include "store/model/GeoInfo.h"

#include <algorithm>
#include <cmath>

// A difference vector (x, y); TDist is the type of its lengths.
template <class TVal, class TDist>
class VctrTmplt {
public:
  VctrTmplt() = default;
  VctrTmplt(TVal vx, TVal vy) : x(vx), y(vy) {}

  bool operator==(const VctrTmplt& other) const { return x == other.x && y == other.y; }
  bool operator!=(const VctrTmplt& other) const { return !(*this == other); }

  TVal x = 0;
  TVal y = 0;
};

template <class TCoord, class TVal, class TDist>
class PntTmplt {
public:
  using Vctr = VctrTmplt<TVal, TDist>;
  static constexpr TCoord INVALID = -9999999;

  PntTmplt() = default;
  PntTmplt(TCoord px, TCoord py) : x(px), y(py) {}
  PntTmplt(const MapPos& p) : x(p.X()), y(p.Y()) {}
  PntTmplt(const PntTmplt& other) = default;
  PntTmplt& operator=(const PntTmplt& other) = default;
  ~PntTmplt() = default;

  void Set(TCoord px, TCoord py) {
    x = px;
    y = py;
  }
  void Set(const MapPos& p) { Set(p.X(), p.Y()); }
  operator MapPos() const { return MapPos(x, y); }

  TCoord X() const { return x; }
  TCoord Y() const { return y; }

  bool operator==(const PntTmplt& other) const { return x == other.x && y == other.y; }
  bool operator!=(const PntTmplt& other) const { return !(*this == other); }

  PntTmplt operator+(const Vctr& v) const { return PntTmplt(x + v.x, y + v.y); }
  PntTmplt operator-(const Vctr& v) const { return PntTmplt(x - v.x, y - v.y); }
  Vctr operator-(const PntTmplt& other) const { return Vctr(x - other.x, y - other.y); }
  PntTmplt& operator+=(const Vctr& v) {
    x += v.x;
    y += v.y;
    return *this;
  }
  PntTmplt& operator-=(const Vctr& v) {
    x -= v.x;
    y -= v.y;
    return *this;
  }

  // Differences are taken in TDist so that far-apart points cannot overflow.
  TDist Dist(TCoord x2, TCoord y2) const {
    TDist dx = TDist(x) - TDist(x2), dy = TDist(y) - TDist(y2);
    return std::sqrt(dx * dx + dy * dy);
  }

  // Lowers (raises) each coordinate to p's; true when one changed.
  bool Min(const PntTmplt& p) { return MapPos::MinEach(x, y, p.x, p.y); }
  bool Max(const PntTmplt& p) { return MapPos::MaxEach(x, y, p.x, p.y); }

  bool IsValid() const { return x != INVALID && y != INVALID; }
  void Invalidate() { x = y = INVALID; }

  // Points are pixel corners: the far edge (SizeX, SizeY) is valid.
  bool IsValid(const GeoInfo* g) const {
    if (x < 0 || y < 0)
      return false;
    return !g || (x <= g->GetSizeX() && y <= g->GetSizeY());
  }
  // Inside the corners of slice z of frame t; false without a geometry.
  bool IsValidSlice(const GeoInfo* g, int t, int z) const {
    if (!g)
      return false;
    int w = g->GetSliceSizeX(), h = g->GetSliceSizeY();
    int x0 = t * w, y0 = g->GetSizeY() - (z + 1) * h;
    return x0 <= x && x <= x0 + w && y0 <= y && y <= y0 + h;
  }
  // Clamps onto the pixels of the geometry; nothing without one.
  void ForceValid(const GeoInfo* g) {
    if (!g)
      return;
    x = Clamp(x, 0, g->GetSizeX() - 1);
    y = Clamp(y, 0, g->GetSizeY() - 1);
  }
  void ForceValidSlice(const GeoInfo* g, int t, int z) {
    if (!g)
      return;
    int w = g->GetSliceSizeX(), h = g->GetSliceSizeY();
    int x0 = t * w, y0 = g->GetSizeY() - (z + 1) * h;
    x = Clamp(x, x0, x0 + w - 1);
    y = Clamp(y, y0, y0 + h - 1);
  }

  double GeoX(const GeoInfo* g) const { return g->GetGeoX(int(x)); }
  double GeoY(const GeoInfo* g) const { return g->GetGeoY(int(y)); }

  TCoord x = 0;
  TCoord y = 0;

private:
  // The lower bound wins over an empty range (a geometry without pixels).
  static TCoord Clamp(TCoord v, TCoord lo, TCoord hi) { return std::max(lo, std::min(v, hi)); }
};

static_assert(sizeof(PntTmplt<int, int, double>) == 8, "x then y, 32 bits each");
