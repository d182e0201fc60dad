// Coord: dimension changes.
#include "kernel/vector/Coord.h"

Coord::~Coord() = default;

void Coord::SetDim(VMITypes::EDim dim) {
  eDim = dim;
  switch (dim) {
  case VMITypes::eDimXY:
    iZ = iT = 0;
    break;
  case VMITypes::eDimXYZ:
    iT = 0;
    break;
  case VMITypes::eDimXYT:
    iZ = 0;
    break;
  default:
    break;
  }
}
