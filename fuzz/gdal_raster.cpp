// Raster files through pxlplug_gdal: GeoTIFF and PNG bytes opened through the
// raster driver manager. GDAL itself is not the target; the driver's handling
// of what GDAL returns is. The first byte chooses the file name's extension.
#include "fuzz/FuzzSupport.h"
#include "fuzz/RasterRead.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vyrfuzz::Setup();
  vyrfuzz::LoadRasterDriver("pxlplug_gdal.so");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const char* name = data[0] & 1 ? "image.png" : "image.tif";
  vyrfuzz::ReadRaster(vyrfuzz::WriteInput(name, data + 1, size - 1));
  return 0;
}
