// Units of measure: the unit table (DUnitInfo), conversion kinds (DCnvrtInfo),
// the unit of a value (DUnit) and the scale modes in which sizes are shown.
#pragma once

#include <cstdint>

class DUnitInfo {
public:
  // Group of a unit in the table; as a coordinate-system type 1 is projected
  // (metric) and 2 geographic (angular).
  enum ECSType : int32_t {
    eCSNone = 0,
    eCSProjected = 1,
    eCSGeographic = 2,
    eCSTimeCoor = 3,
    eCSSpaceCoor = 4,
  };
};
