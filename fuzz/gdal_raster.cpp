// Raster files through pxlplug_gdal: GeoTIFF and PNG bytes opened through the
// raster driver manager. GDAL itself is not the target; the driver's handling
// of what GDAL returns is. The first byte chooses the file name's extension.
#include "fuzz/FuzzSupport.h"
#include "fuzz/RasterRead.h"

#include <gdal.h>

namespace {

// GDAL allocates and decodes a whole block (of every band, when they are
// interleaved) for any read inside it: a few hundred bytes can declare blocks of
// megabytes, and the 64 rows of a whole-image resample then take seconds in GDAL
// alone. Such files are passed over; GDAL itself is not what is fuzzed here.
bool HasHugeBlocks(const std::string& path) {
  GDALDatasetH ds = GDALOpen(path.c_str(), GA_ReadOnly);
  if (!ds) return false;
  double bytes = 0;
  for (int b = 1; b <= GDALGetRasterCount(ds); ++b) {
    GDALRasterBandH band = GDALGetRasterBand(ds, b);
    int w = 0, h = 0;
    GDALGetBlockSize(band, &w, &h);
    bytes += static_cast<double>(w) * h * GDALGetDataTypeSizeBytes(GDALGetRasterDataType(band));
  }
  GDALClose(ds);
  return bytes > 1024.0 * 1024;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vyrfuzz::Setup();
  vyrfuzz::LoadRasterDriver("pxlplug_gdal.so");
  GDALAllRegister();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const char* name = data[0] & 1 ? "image.png" : "image.tif";
  std::string path = vyrfuzz::WriteInput(name, data + 1, size - 1);
  if (!HasHugeBlocks(path)) vyrfuzz::ReadRaster(path);
  return 0;
}
