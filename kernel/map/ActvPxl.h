// ActvPxl: the active pixel (x, y, z, t) of the views, one global instance, and
// its conversion to and from the internal plane of a scene geometry.
#pragma once

#include "kernel/map/MapPos.h"
#include "store/model/GeoInfo.h"

#include <cstdint>

class Map;

class ActvPxl {
public:
  ActvPxl() = default;
  ActvPxl(const ActvPxl& other) = default;
  ActvPxl& operator=(const ActvPxl& other) = default;

  static ActvPxl* GetInstance() { return &INSTANCE; }
  static ActvPxl GetInstanceCopy() { return INSTANCE; }

  // x: column in the slice; y: row in the slice counted from its bottom;
  // z: slice counted from the bottom; t: frame.
  int GetX() const { return iX; }
  int GetY() const { return iY; }
  int GetZ() const { return iZ; }
  int GetT() const { return iT; }
  void SetPos(int x, int y, int z, int t) {
    iX = x;
    iY = y;
    iZ = z;
    iT = t;
  }
  void SetPos(const ActvPxl& other) { *this = other; }
  bool IsEqual(const ActvPxl& other) const {
    return iX == other.iX && iY == other.iY && iZ == other.iZ && iT == other.iT;
  }

  // The position in the map's internal plane; (-1, -1) without a map or scene record.
  MapPos ToMapPos(const Map* map) const;
  // Set from a position of the internal plane; nothing without a map or scene record.
  void SetPosIntrnl(int px, int py, const Map* map);
  // Inside the slices and frames of the map's image layers.
  bool IsValid(const Map* map) const;

  // The same conversions on a scene geometry.
  MapPos ToMapPos(const GeoInfo& scene) const;
  void SetPosIntrnl(int px, int py, const GeoInfo& scene);
  bool IsValid(const GeoInfo& scene) const;

  static ActvPxl INSTANCE;

private:
  int32_t iX = -1;
  int32_t iY = -1;
  int32_t iZ = -1;
  int32_t iT = -1;
};
