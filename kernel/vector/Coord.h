// Coord: the position of one pixel of a scene in up to four dimensions (x, y,
// slice z, frame t) with its dimension kind; the engine object behind VMICoord.
#pragma once

#include "kernel/facade/VMIDecl.h"
#include "kernel/facade/VMITypes.h"

class Coord : public VMICoord {
public:
  Coord() = default;
  Coord(int x, int y) : iX(x), iY(y), eDim(VMITypes::eDimXY) {}
  Coord(int x, int y, int z) : iX(x), iY(y), iZ(z), eDim(VMITypes::eDimXYZ) {}
  // Takes all five values as given; nothing is cleared.
  Coord(int x, int y, int z, int t, VMITypes::EDim dim) : iX(x), iY(y), iZ(z), iT(t), eDim(dim) {}
  Coord(const Coord& other) = default;
  Coord& operator=(const Coord& other) = default;
  virtual ~Coord();

  void Set(const Coord& other) { *this = other; }
  bool operator==(const Coord& other) const {
    return iX == other.iX && iY == other.iY && iZ == other.iZ && iT == other.iT && eDim == other.eDim;
  }
  bool operator!=(const Coord& other) const { return !(*this == other); }

  int X() const { return iX; }
  int Y() const { return iY; }
  int Z() const { return iZ; }
  int T() const { return iT; }
  void SetX(int x) { iX = x; }
  void SetY(int y) { iY = y; }
  void SetZ(int z) { iZ = z; }
  void SetT(int t) { iT = t; }
  VMITypes::EDim GetDim() const { return eDim; }
  // Sets the dimension and clears the components it does not use.
  void SetDim(VMITypes::EDim dim);

private:
  int iX = 0;
  int iY = 0;
  int iZ = 0;
  int iT = 0;
  VMITypes::EDim eDim = VMITypes::eDimNone;
};
