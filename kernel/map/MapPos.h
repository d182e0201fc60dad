// MapPos: an integer position (x, y) in a map's internal plane; (-1, -1) is invalid.
#pragma once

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

  bool operator==(const MapPos& other) const { return iX == other.iX && iY == other.iY; }
  bool operator!=(const MapPos& other) const { return !(*this == other); }

private:
  int32_t iX = -1;
  int32_t iY = -1;
};
static_assert(sizeof(MapPos) == 8, "x then y, 32 bits each");
