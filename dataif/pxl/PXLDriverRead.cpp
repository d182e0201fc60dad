// PXLDriver: block reads, resampled reads and the built-in nearest-neighbour resampler.
#include "dataif/pxl/PXLDriver.h"
#include "found/exec/DPrgrsCntr.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr size_t kStripBytes = 10485760;

int RoundHalfAway(double v) { return static_cast<int>(std::round(v)); }

bool HasFraction(double v) { return std::fabs(v - std::trunc(v)) >= 1e-6; }

double Snap(double v) {
  double r = std::round(v);
  return std::fabs(v - r) < 1e-6 ? r : v;
}

} // namespace

bool PXLDriver::ReadBlockDirect(void* handle, int channel, int x, int y, int width, int height, void* buffer,
                                bool colourTable, bool) {
  if (!pfnReadBlock) return false;
  CallLock lock(this, handle);
  return pfnReadBlock(handle, channel, x, y, width, height, buffer, colourTable) == 0;
}

bool PXLDriver::ReadBlock(void* handle, int channel, int x, int y, int width, int height, void* buffer,
                          bool colourTable, bool unused) {
  if (PXLFile* file = GetHandleInfo(handle, false)) {
    if (file->pReader) {
      CallLock lock(file);
      return file->pReader->ReadBlock(channel, x, y, width, height, buffer, colourTable);
    }
    if (file->hInner && file->pInnerDrvr)
      return file->pInnerDrvr->ReadBlockDirect(file->hInner, channel, x, y, width, height, buffer, colourTable);
  }
  return ReadBlockDirect(handle, channel, x, y, width, height, buffer, colourTable, unused);
}

bool PXLDriver::ReadBlockRsmpl(void* handle, int channel, double x, double y, double width, double height,
                               void* buffer, int bufW, int bufH, unsigned flags, bool colourTable, bool flag2) {
  if (PXLFile* file = GetHandleInfo(handle, false)) {
    if (file->pReader) {
      CallLock lock(file);
      return file->pReader->ReadBlockRsmpl(channel, static_cast<int>(x), static_cast<int>(y),
                                           std::max(1, static_cast<int>(width)), std::max(1, static_cast<int>(height)),
                                           buffer, bufW, bufH, static_cast<int>(flags), colourTable);
    }
    if (file->hInner && file->pInnerDrvr)
      return file->pInnerDrvr->ReadBlockRsmplDrct(file->hInner, channel, 1, x, y, width, height, buffer, bufW, bufH,
                                                  flags, colourTable, true);
  }
  return ReadBlockRsmplDrct(handle, channel, 1, x, y, width, height, buffer, bufW, bufH, flags, colourTable, flag2);
}

// Reads the rows that exist of a block at its own size; rows below the last one become 0.
bool PXLDriver::ReadBlockRows(void* module, int channel, int x, int y, int width, int height, void* buffer,
                              bool colourTable, int elemSize) {
  int rows = height;
  int sizeY = pfnGetSizeY ? pfnGetSizeY(module, channel) : 0;
  if (sizeY > 0 && y >= 0 && y + height > sizeY) rows = std::max(0, sizeY - y);
  if (rows > 0 && pfnReadBlock(module, channel, x, y, width, rows, buffer, colourTable) != 0) return false;
  if (rows < height)
    std::memset(static_cast<char*>(buffer) + static_cast<size_t>(rows) * width * elemSize, 0,
                static_cast<size_t>(height - rows) * width * elemSize);
  return true;
}

bool PXLDriver::ReadBlockRsmplDrct(void* handle, int channel, int count, double x, double y, double width,
                                   double height, void* buffer, int bufW, int bufH, unsigned flags, bool colourTable,
                                   bool flag2) {
  if (bufW <= 0 || bufH <= 0) return false;
  // A record with an inner handle reads through the driver that handle belongs to.
  if (PXLFile* file = GetHandleInfo(handle, false); file && file->hInner && file->pInnerDrvr)
    return file->pInnerDrvr->ReadBlockRsmplDrct(file->hInner, channel, count, x, y, width, height, buffer, bufW, bufH,
                                                flags, colourTable, flag2);

  int type = GetChnlDataType(handle, channel);
  size_t elem = static_cast<size_t>(PXLDataTypeSize(type));
  size_t plane = static_cast<size_t>(bufW) * bufH * elem;
  auto* out = static_cast<unsigned char*>(buffer);

  if (RoundHalfAway(width) == bufW && RoundHalfAway(height) == bufH) {
    if (!pfnReadBlock || (elem == 0 && count > 1) || !buffer) return false;
    CallLock lock(this, handle);
    IOTimeWrapper timing;
    for (int i = 0; i < count; ++i)
      if (!ReadBlockRows(handle, channel + i, RoundHalfAway(x), RoundHalfAway(y), bufW, bufH, out + i * plane,
                         colourTable, static_cast<int>(elem)))
        return false;
    return true;
  }

  x = Snap(x);
  y = Snap(y);
  width = Snap(width);
  height = Snap(height);

  bool own = (GetDriverId() == "GDAL" && !(flags & 2)) || !(flags & 1) || !pfnReadBlockRsmpl;
  if (!own && (bufW > width || bufH > height) &&
      (HasFraction(x) || HasFraction(y) || HasFraction(width) || HasFraction(height)))
    own = true;

  if (!own) {
    if (count <= 0) return true;
    if (elem == 0) return false;
    CallLock lock(this, handle);
    const int ix = static_cast<int>(x), iy = static_cast<int>(y);
    const int iw = std::max(1, static_cast<int>(width)), ih = std::max(1, static_cast<int>(height));
    for (int i = 0; i < count; ++i) {
      // A window reaching below the last row: the rows that exist are resampled into the
      // matching top part of the output, the rest becomes 0.
      int readH = ih, rows = bufH;
      int sizeY = pfnGetSizeY ? pfnGetSizeY(handle, channel + i) : 0;
      if (sizeY > 0 && iy >= 0 && iy + ih > sizeY) {
        readH = sizeY - iy;
        rows = readH <= 0 ? 0
                          : std::clamp(static_cast<int>(std::lround(static_cast<double>(readH) * bufH / ih)), 1, bufH);
      }
      unsigned char* target = out + i * plane;
      IOTimeWrapper timing;
      if (rows > 0 &&
          pfnReadBlockRsmpl(handle, channel + i, ix, iy, iw, readH, target, bufW, rows, colourTable) != 0)
        return false;
      if (rows < bufH)
        std::memset(target + static_cast<size_t>(rows) * bufW * elem, 0, static_cast<size_t>(bufH - rows) * bufW * elem);
    }
    return true;
  }

  bool nudge = (flags & 2) != 0;
  for (int i = 0; i < count; ++i) {
    void* target = out + i * plane;
    auto rsmpl = [&](auto* typed) {
      return RsmplChnl(handle, channel + i, x, y, width, height, typed, bufW, bufH, nudge, colourTable);
    };
    bool ok;
    switch (type) {
    case VMITypes::PXL_DT_UINT8: ok = rsmpl(static_cast<uint8_t*>(target)); break;
    case VMITypes::PXL_DT_UINT16: ok = rsmpl(static_cast<uint16_t*>(target)); break;
    case VMITypes::PXL_DT_INT16: ok = rsmpl(static_cast<int16_t*>(target)); break;
    case VMITypes::PXL_DT_UINT32: ok = rsmpl(static_cast<uint32_t*>(target)); break;
    case VMITypes::PXL_DT_INT32: ok = rsmpl(static_cast<int32_t*>(target)); break;
    // Floats are copied as 4-byte patterns.
    case VMITypes::PXL_DT_FLOAT32: ok = rsmpl(static_cast<uint32_t*>(target)); break;
    default: return false;
    }
    if (!ok) return false;
  }
  return true;
}

template <typename T>
bool PXLDriver::RsmplChnl(void* handle, int channel, double x, double y, double w, double h, T* out, int bufW,
                          int bufH, bool nudge, bool colourTable) {
  if (!out) return false;
  const double sx = w / bufW;
  const double sy = h / bufH;
  const double ox = sx > 1 ? sx / 2 : (sx < 1 && nudge ? sx / 1000 : 0);
  const double oy = sy > 1 ? sy / 2 : (sy < 1 && nudge ? sy / 1000 : 0);
  const int sizeY = GetChnlSizeY(handle, channel);
  const int x0 = static_cast<int>(x);
  const int y0 = static_cast<int>(y);

  if (bufW == 1) {
    const int t = std::max(1, static_cast<int>(h));
    const int avail = sizeY > 0 ? std::min(t, sizeY - y0) : t;
    if (avail < 1) {
      std::fill(out, out + bufH, T(0));
      return true;
    }
    std::vector<T> column(static_cast<size_t>(avail));
    if (!ReadBlock(handle, channel, static_cast<int>(x + ox), y0, 1, avail, column.data(), colourTable)) return false;
    double fy = y - y0;
    for (int j = 0; j < bufH; ++j, fy += sy) {
      int idx = std::min(t - 1, static_cast<int>(fy + oy));
      out[j] = idx < avail ? column[static_cast<size_t>(idx)] : T(0);
    }
    return true;
  }

  const int rw = std::max(1, static_cast<int>(w));
  const int limit = static_cast<int>(kStripBytes / sizeof(T));
  // With a step of two rows or more, the rows between output rows are not read.
  const int rowsPerStrip = sy >= 2 ? 1 : std::max(1, std::min(static_cast<int>(h), limit / rw));
  std::vector<T> strip(static_cast<size_t>(rowsPerStrip) * rw);
  // Source column of every output column: the same for all rows.
  std::vector<int> source(static_cast<size_t>(bufW));
  double fx = x - x0;
  for (int j = 0; j < bufW; ++j, fx += sx) source[static_cast<size_t>(j)] = std::min(rw - 1, static_cast<int>(fx + ox));

  DPrgrsCntr progress(DString::Printf("Resampling image channel %d", channel + 1).GetStr(), bufH);
  const int last = sizeY - 1;
  int start = 0, loaded = 0;
  for (int i = 0; i < bufH; ++i) {
    const int r = static_cast<int>(i * sy + y + oy);
    if (loaded == 0 || r < start || r >= start + loaded) {
      start = r;
      loaded = std::min(rowsPerStrip, last - r + 1);
      if (loaded < 1) {
        // Below the last row: the rest of the output is 0.
        std::fill(out + static_cast<size_t>(i) * bufW, out + static_cast<size_t>(bufH) * bufW, T(0));
        return true;
      }
      if (!ReadBlock(handle, channel, x0, r, rw, loaded, strip.data(), colourTable)) return false;
    }
    const T* line = strip.data() + static_cast<size_t>(r - start) * rw;
    T* row = out + static_cast<size_t>(i) * bufW;
    for (int j = 0; j < bufW; ++j) row[j] = line[source[static_cast<size_t>(j)]];
    if (!DPrgrsCntr::Step() || DPrgrsCntr::IsCncld()) return false;
  }
  return true;
}

bool PXLDriver::RsmplBlock3D(void* handle, int channel, int x, int y, int z, int t, int w, int h, int d, int f,
                             void* buffer, int o1, int o2, int o3, int o4, int o5, int o6, double zoom) {
  if (PXLFile* file = GetHandleInfo(handle, false);
      file && file->hInner && file->pInnerDrvr && file->pInnerDrvr->pfnRsmplBlock3D) {
    PXLDriver* inner = file->pInnerDrvr;
    CallLock lock(inner, file->hInner);
    return inner->pfnRsmplBlock3D(file->hInner, channel, x, y, z, t, w, h, d, f, buffer, o1, o2, o3, o4, o5, o6,
                                  zoom) == 0;
  }
  if (!pfnRsmplBlock3D) return false;
  CallLock lock(this, handle);
  return pfnRsmplBlock3D(handle, channel, x, y, z, t, w, h, d, f, buffer, o1, o2, o3, o4, o5, o6, zoom) == 0;
}
