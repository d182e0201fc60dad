// Pixel data types of the raster interface (names and value ranges) and the geo
// description of a raster made from a vector file.
#pragma once

#include "found/pxl/PXLTypes.h"

#include <cstdint>

// Name of a data type code ("unkown bit depth" for any other code).
const char* PXLGetDTName(int type);
// Smallest and largest value of a type; any other code gives the empty range 1e32 .. -1e32.
double PXLGetDTMinVal(int type);
double PXLGetDTMaxVal(int type);

// Geo description handed to PXL_DRIVER_OpenGMXRasterFile; zeroed by the caller, then filled.
struct FS_GEOINFO {
  double dLLX;
  double dLLY;
  double dRes;
  int32_t iGeoSource;
  int32_t iWidth;
  int32_t iHeight;
  int32_t iCSType;
  int32_t iSliceCount;
  int32_t iFrameCount;
  double dSliceRes;
  double dFrameRes;
  double dFirstSlice;
  double dFirstFrame;
  int32_t i3DOrientation;
};
