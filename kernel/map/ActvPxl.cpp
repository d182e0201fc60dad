// ActvPxl: the global active pixel and its internal-plane conversions.
#include "kernel/map/ActvPxl.h"

ActvPxl ActvPxl::INSTANCE;

MapPos ActvPxl::ToMapPos(const GeoInfo& scene) const {
  return MapPos(scene.Pxl4DXT_To_IntrnPxl2DX(iX, iT), scene.Pxl4DYZ_To_IntrnPxl2DY(iY, iZ));
}

// A geometry without pixels (slice size 0) gives 0 in place of a division by zero.
void ActvPxl::SetPosIntrnl(int px, int py, const GeoInfo& scene) {
  iX = scene.Pxl2DX_To_Pxl4DX(px);
  iY = scene.IntrnPxl2DY_To_Pxl4DY(py);
  iZ = scene.IntrnPxlY2D_To_Pxl4DZ(py);
  iT = scene.IntrnPxlX2D_To_Pxl4DTime(px);
}

bool ActvPxl::IsValid(const GeoInfo& scene) const {
  if (iX < 0 || iY < 0 || iZ < 0 || iT < 0)
    return false;
  return iX < scene.GetSliceSizeX() && iY < scene.GetSliceSizeY() && iZ < scene.GetSliceCount() &&
         iT < scene.GetFrameCount();
}
