// ASCII grids: the pxlplug_ascgrid driver reading a file of outside bytes
// through the raster driver manager, header and rows.
#include "fuzz/FuzzSupport.h"
#include "fuzz/RasterRead.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vyrfuzz::Setup();
  vyrfuzz::LoadRasterDriver("pxlplug_ascgrid.so");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vyrfuzz::ReadRaster(vyrfuzz::WriteInput("grid.asc", data, size));
  return 0;
}
