// ActvPxl: the global active pixel and its internal-plane conversions.
#include "kernel/map/ActvPxl.h"

#include "kernel/map/Map.h"
#include "kernel/raster/ImgChnlCntnr.h"
#include "store/model/Project.h"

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

MapPos ActvPxl::ToMapPos(const Map* map) const {
  if (!map || !map->GetScene()) return MapPos();
  return ToMapPos(map->GetScene()->GetGeoInfoA());
}

void ActvPxl::SetPosIntrnl(int px, int py, const Map* map) {
  if (map && map->GetScene()) SetPosIntrnl(px, py, map->GetScene()->GetGeoInfoA());
}

bool ActvPxl::IsValid(const Map* map) const {
  if (!map || !map->GetScene() || !map->GetImgChnlCntnr()) return false;
  return IsValid(*map->GetImgChnlCntnr());
}
