// The geometry record's initialiser.
#include "dataif/gmx/GMXTypes.h"

void InitGMXGeom(GMXGeom* geom) {
  if (!geom) return;
  *geom = GMXGeom{0, GMX_GEOM_NONE, 0, 0, nullptr, nullptr, nullptr, nullptr, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
}
