// ROI: the region of interest, an axis-aligned box of pixels spanned by its first
// cell (start) and its sizes (extent); the engine object behind VMIRegion.
#pragma once

#include "kernel/vector/Coord.h"

class ROI : public VMIRegion {
public:
  ROI() = default;
  ROI(const Coord& start, const Coord& extent) : cStart(start), cExtnt(extent) {}
  ROI(const ROI& other) = default;
  ROI& operator=(const ROI& other) = default;
  virtual ~ROI();

  void Set(const ROI& other) { *this = other; }
  void Set(const Coord& start, const Coord& extent) {
    cStart = start;
    cExtnt = extent;
  }
  bool operator==(const ROI& other) const { return cStart == other.cStart && cExtnt == other.cExtnt; }
  bool operator!=(const ROI& other) const { return !(*this == other); }

  int X() const { return cStart.X(); }
  int Y() const { return cStart.Y(); }
  int Z() const { return cStart.Z(); }
  int T() const { return cStart.T(); }
  int SizeX() const { return cExtnt.X(); }
  int SizeY() const { return cExtnt.Y(); }
  int SizeZ() const { return cExtnt.Z(); }
  int SizeT() const { return cExtnt.T(); }
  VMITypes::EDim GetDim() const { return cStart.GetDim(); }
  // Sets the dimension of start and extent, each clearing what it does not use.
  void SetDim(VMITypes::EDim dim) {
    cStart.SetDim(dim);
    cExtnt.SetDim(dim);
  }
  Coord* GetStart() { return &cStart; }
  Coord* GetExtnt() { return &cExtnt; }
  const Coord* GetStart() const { return &cStart; }
  const Coord* GetExtnt() const { return &cExtnt; }
  bool IsDefined() const { return cStart.GetDim() != VMITypes::eDimNone; }

private:
  Coord cStart;
  Coord cExtnt;
};
