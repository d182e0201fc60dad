// The default raster layer: zeros, one byte per pixel (it has no pixel type).
#include "kernel/raster/DfltPXLChnl.h"

#include <cstring>

namespace {

bool Zero(void* buffer, int width, int height) {
  if (buffer && width > 0 && height > 0) std::memset(buffer, 0, static_cast<size_t>(width) * height);
  return true;
}

} // namespace

DfltPXLChnl* DfltPXLChnl::Instance() {
  static DfltPXLChnl layer;
  return &layer;
}

DfltPXLChnl::DfltPXLChnl() : PXLChnl(nullptr, nullptr, eDfltChnl) {}

bool DfltPXLChnl::RsmplScnBlock(int, int, double, void* buffer, int width, int height, bool) const {
  return Zero(buffer, width, height);
}

bool DfltPXLChnl::RsmplScnBlock(int, int, int, int, void* buffer, int targetWidth, int targetHeight, bool) const {
  return Zero(buffer, targetWidth, targetHeight);
}

bool DfltPXLChnl::GetScnBlock(int, int, int width, int height, void* buffer, bool) const {
  return Zero(buffer, width, height);
}
