// MapPos: an integer position (x, y) in a map's internal plane; (-1, -1) is invalid.
#pragma once

#include "kernel/layer/PXLGeoPos.h"

#include <algorithm>
#include <cstdint>

class MapPos {
public:
  MapPos() = default;
  MapPos(int x, int y) : iX(x), iY(y) {}
  MapPos(const MapPos& other) = default;
  MapPos& operator=(const MapPos& other) = default;

  int X() const { return iX; }
  int Y() const { return iY; }
  void Set(int x, int y) {
    iX = x;
    iY = y;
  }
  void SetX(int x) { iX = x; }
  void SetY(int y) { iY = y; }

  // Lowers (raises) x and y to px and py where greater (less); true when one changed.
  template <class T>
  static bool MinEach(T& x, T& y, T px, T py) {
    bool changed = px < x || py < y;
    x = std::min(x, px);
    y = std::min(y, py);
    return changed;
  }
  template <class T>
  static bool MaxEach(T& x, T& y, T px, T py) {
    bool changed = px > x || py > y;
    x = std::max(x, px);
    y = std::max(y, py);
    return changed;
  }

  void IncrX() { ++iX; }
  void IncrY() { ++iY; }
  void DecrX() { --iX; }
  void DecrY() { --iY; }

  // This becomes the component-wise minimum (maximum) of a and b.
  void Min(const MapPos& a, const MapPos& b) {
    iX = std::min(a.iX, b.iX);
    iY = std::min(a.iY, b.iY);
  }
  void Max(const MapPos& a, const MapPos& b) {
    iX = std::max(a.iX, b.iX);
    iY = std::max(a.iY, b.iY);
  }
  // Lowers (raises) each coordinate to p's; true when one changed.
  bool Min(const MapPos& p) { return MinEach(iX, iY, p.iX, p.iY); }
  bool Max(const MapPos& p) { return MaxEach(iX, iY, p.iX, p.iY); }

  // True when this lies strictly on the positive side of the directed line a -> b.
  // The cross product wraps like 32-bit arithmetic; computed unsigned to stay defined.
  bool IsLeft(const MapPos& a, const MapPos& b) const {
    uint32_t ax = uint32_t(a.iX) - uint32_t(iX), ay = uint32_t(a.iY) - uint32_t(iY);
    uint32_t bx = uint32_t(b.iX) - uint32_t(iX), by = uint32_t(b.iY) - uint32_t(iY);
    return static_cast<int32_t>(ax * by - bx * ay) > 0;
  }

  bool operator==(const MapPos& other) const { return iX == other.iX && iY == other.iY; }
  bool operator!=(const MapPos& other) const { return !(*this == other); }

  bool IsValid(const GeoInfo& g) const { return InX(g) && InY(g); }
  // The pointer forms take a layer's or container's geometry; false without one.
  bool IsValid(const PXLGeoPos* g) const { return g && IsValid(*g); }
  bool IsValidX(const PXLGeoPos* g) const { return g && InX(*g); }
  bool IsValidY(const PXLGeoPos* g) const { return g && InY(*g); }

  // y in the high half, the low 16 bits of x in the low half.
  uint32_t GetHashKey() const { return (uint32_t(iY) << 16) | (uint32_t(iX) & 0xFFFFu); }

private:
  bool InX(const GeoInfo& g) const { return iX >= 0 && iX <= g.GetSizeX() - 1; }
  bool InY(const GeoInfo& g) const { return iY >= 0 && iY <= g.GetSizeY() - 1; }

  int32_t iX = -1;
  int32_t iY = -1;
};
static_assert(sizeof(MapPos) == 8, "x then y, 32 bits each");
