// Type codes of the engine facade that plug-ins and engine objects share.
#pragma once

namespace VMITypes {

// Which of x, y, z (slice) and t (frame) a coordinate or region uses.
enum EDim : int {
  eDimNone = 0, // unset
  eDimXY = 2,   // plane
  eDimXYZ = 3,  // volume
  eDimXYZT = 4, // volume over time
  eDimXYT = 5,  // time series of planes
};

} // namespace VMITypes
