// Block replies: header, tile table, decompression through the pixkit compressors and
// nearest-neighbour placement of the tiles into the caller's buffer.
#include "drivers/pxlplug_remote/SrvrBlock.h"

#include "drivers/pxlplug_remote/SrvrWire.h"
#include "found/pxl/PXLTypes.h"
#include "found/report/Report.h"
#include "pixkit/pack/VyrPack.h"
#include "pixkit/prim/PixPrim.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// Largest temporary tile buffer accepted from a header.
constexpr int64_t kMaxTileBytes = 256LL * 1024 * 1024;
constexpr size_t kHeaderSize = 33;
constexpr int32_t kEntrySize = 17;

struct Hdr {
  int32_t tableOffset, entrySize, width, height, imageW, imageH;
  int16_t entries;
  uint8_t type, level, bpp;
};

struct Entry {
  int32_t col, row, offset, length;
  uint8_t compression;
};

Entry ReadEntry(const char* body, size_t length, size_t at) {
  srvr::WireIn in(body, length, at);
  Entry e;
  e.col = in.I32();
  e.row = in.I32();
  e.offset = in.I32();
  e.length = in.I32();
  e.compression = in.U8();
  return e;
}

// Decompresses data into dst (capacity bytes); the count of bytes written, or -1 after
// reporting an unknown compression.
long Decompress(uint8_t compression, const char* data, int length, char* dst, int capacity) {
  if (compression == 2) {
    JpegLibCompressor jpeg;
    jpeg.Initialize();
    long n = jpeg.Decompress(data, length, dst, capacity, nullptr, nullptr, nullptr);
    jpeg.CleanUp();
    return n;
  }
  if (compression == 3) {
    ZLIBCompressor zlib;
    zlib.Initialize();
    long n = zlib.Decompress(data, length, dst, capacity);
    zlib.CleanUp();
    return n;
  }
  Report::UserMessage("Unknown compression type %d", compression);
  return -1;
}

// bpp * width * height, or -1 when a side is negative or the product overflows.
int64_t BlockBytes(int bpp, int32_t width, int32_t height) {
  int64_t n = 0;
  if (width < 0 || height < 0 || __builtin_mul_overflow(static_cast<int64_t>(width), static_cast<int64_t>(height), &n) ||
      __builtin_mul_overflow(n, static_cast<int64_t>(bpp), &n))
    return -1;
  return n;
}

bool DecodeOne(const char* body, size_t length, const Hdr& h, int64_t capacity, void* buffer) {
  Entry e = ReadEntry(body, length, static_cast<size_t>(h.tableOffset));
  const int64_t n = BlockBytes(h.bpp, h.width, h.height);
  if (n < 0 || n > capacity) {
    ReportBadReply("ReadBlock", "block larger than the buffer");
    return false;
  }
  if (!srvr::WireIn::Fits(length, e.offset, e.length)) {
    ReportBadReply("ReadBlock", "block data outside the reply");
    return false;
  }
  if (e.compression == 0) {
    if (!buffer) return true;
    if (n > e.length) {
      ReportBadReply("ReadBlock", "block data shorter than the block");
      return false;
    }
    std::memcpy(buffer, body + e.offset, static_cast<size_t>(n));
    return true;
  }
  if (e.compression != 2 && e.compression != 3) {
    Report::UserMessage("Unknown compression type %d", e.compression);
    return false;
  }
  if (!buffer) return false;
  return Decompress(e.compression, body + e.offset, e.length, static_cast<char*>(buffer), static_cast<int>(n)) >= 0;
}

// Nearest-neighbour placement of (sx, sy, sw, sh) of the tile at (dx, dy), dw x dh in
// the buffer, clipped to the buffer on every side.
bool Place(int bpp, const char* tile, int tileStep, int sx, int sy, int sw, int sh, char* buffer, int bufW, int bufH,
           int64_t dx, int64_t dy, int64_t dw, int64_t dh) {
  const int64_t step = static_cast<int64_t>(bufW) * bpp;
  int64_t x0 = std::max<int64_t>(dx, 0), y0 = std::max<int64_t>(dy, 0);
  int64_t x1 = std::min<int64_t>(dx + dw, bufW), y1 = std::min<int64_t>(dy + dh, bufH);
  if (x0 >= x1 || y0 >= y1) return true;
  if (x0 == dx && y0 == dy && x1 == dx + dw && y1 == dy + dh)
    return pixprim::ResizeNNBySize(bpp, tile, tileStep, sx, sy, sw, sh, buffer + dy * step + dx * bpp,
                                   static_cast<int>(step), static_cast<int>(dw), static_cast<int>(dh)) == 0;
  // Clipped on the left or top: keep the mapping of the unclipped destination.
  std::vector<int32_t> cols(static_cast<size_t>(x1 - x0));
  for (int64_t c = x0; c < x1; ++c) cols[static_cast<size_t>(c - x0)] = static_cast<int32_t>(sx + (c - dx) * sw / dw);
  for (int64_t r = y0; r < y1; ++r) {
    const char* in = tile + (sy + (r - dy) * sh / dh) * tileStep;
    char* out = buffer + r * step + x0 * bpp;
    int width = static_cast<int>(x1 - x0);
    switch (bpp) {
    case 1: pixprim::GatherRow(reinterpret_cast<const uint8_t*>(in), cols.data(), reinterpret_cast<uint8_t*>(out), width); break;
    case 2: pixprim::GatherRow(reinterpret_cast<const uint16_t*>(in), cols.data(), reinterpret_cast<uint16_t*>(out), width); break;
    case 4: pixprim::GatherRow(reinterpret_cast<const uint32_t*>(in), cols.data(), reinterpret_cast<uint32_t*>(out), width); break;
    default: return false;
    }
  }
  return true;
}

bool DecodeTiles(const char* body, size_t length, const Hdr& h, int dataType, int x, int y, int w, int h2,
                 void* buffer, int bufW, int bufH) {
  const int L = h.level;
  const int bpp = h.bpp;
  const int typeBytes = PXLDataTypeSize(dataType);
  if (h.width <= 0 || h.height <= 0 || bpp == 0 || L > 30 || h.imageW < 0 || h.imageH < 0 ||
      (typeBytes && typeBytes != bpp)) {
    ReportBadReply("ReadBlock", "tile layout");
    return false;
  }
  if (!buffer) return false;
  const int64_t tileBytes = BlockBytes(bpp, h.width, h.height);
  if (tileBytes < 0 || tileBytes > kMaxTileBytes) {
    ReportBadReply("ReadBlock", "tile size");
    return false;
  }
  const int64_t levelW = h.imageW >> L, levelH = h.imageH >> L;
  std::vector<char> temp(static_cast<size_t>(2 * tileBytes));
  double s = static_cast<double>(bufW) / w;
  if (bufW == 1 && w == 1) s = static_cast<double>(bufH) / h2;
  const double f = s * std::ldexp(1.0, L);
  const int64_t ox = static_cast<int64_t>(std::floor(x * s)), oy = static_cast<int64_t>(std::floor(y * s));
  const int64_t rep = static_cast<int64_t>(std::ceil(s));
  const int64_t reqL = x >> L, reqT = y >> L;
  const int64_t reqR = ((static_cast<int64_t>(x) + w) >> L) - 1, reqB = ((static_cast<int64_t>(y) + h2) >> L) - 1;
  char* out = static_cast<char*>(buffer);

  for (int i = 0; i < h.entries; ++i) {
    Entry e = ReadEntry(body, length, static_cast<size_t>(h.tableOffset) + static_cast<size_t>(i) * h.entrySize);
    const int64_t tl = static_cast<int64_t>(e.col) * h.width, tt = static_cast<int64_t>(e.row) * h.height;
    if (e.col < 0 || e.row < 0 || tl >= levelW || tt >= levelH) {
      ReportBadReply("ReadBlock", "tile outside the level");
      return false;
    }
    const int64_t tr = std::min(tl + h.width, levelW) - 1, tb = std::min(tt + h.height, levelH) - 1;
    const int64_t tw = tr - tl + 1, th = tb - tt + 1;
    const int64_t il = std::max(tl, reqL), it = std::max(tt, reqT), ir = std::min(tr, reqR), ib = std::min(tb, reqB);
    if (il > ir || it > ib) continue;
    if (!srvr::WireIn::Fits(length, e.offset, e.length)) {
      ReportBadReply("ReadBlock", "tile data outside the reply");
      return false;
    }
    const int64_t expected = tw * th * bpp;
    if (e.compression == 0) {
      if (e.length != expected) {
        ReportBadReply("ReadBlock", "raw tile of the wrong size");
        return false;
      }
      std::memcpy(temp.data(), body + e.offset, static_cast<size_t>(expected));
    } else {
      long got = Decompress(e.compression, body + e.offset, e.length, temp.data(), static_cast<int>(temp.size()));
      if (got < 0) return false;
      if (got != expected) {
        ReportBadReply("ReadBlock", "decompressed tile of the wrong size");
        return false;
      }
    }
    const int64_t iw = ir - il + 1, ih = ib - it + 1;
    const int64_t dx = static_cast<int64_t>(il * f - ox), dy = static_cast<int64_t>(it * f - oy);
    int64_t dw = static_cast<int64_t>(std::ceil(iw * f)), dh = static_cast<int64_t>(std::ceil(ih * f));
    if (dx + dw > bufW) dw = bufW - dx;
    if (dy + dh > bufH) dh = bufH - dy;
    const int tileStep = static_cast<int>(tw * bpp);
    if (typeBytes) {
      if (dw <= 0 || dh <= 0) continue;
      if (!Place(bpp, temp.data(), tileStep, static_cast<int>(il - tl), static_cast<int>(it - tt),
                 static_cast<int>(iw), static_cast<int>(ih), out, bufW, bufH, dx, dy, dw, dh))
        return false;
      continue;
    }
    // A type without a resize: replicate each level pixel over rep x rep buffer pixels.
    for (int64_t py = it; py <= ib; ++py) {
      const int64_t ty0 = static_cast<int64_t>(py * f - oy);
      for (int64_t px = il; px <= ir; ++px) {
        const int64_t tx0 = static_cast<int64_t>(px * f - ox);
        const char* src = temp.data() + (py - tt) * tileStep + (px - tl) * bpp;
        for (int64_t ty = std::max<int64_t>(ty0, 0); ty < std::min<int64_t>(ty0 + rep, bufH); ++ty)
          for (int64_t tx = std::max<int64_t>(tx0, 0); tx < std::min<int64_t>(tx0 + rep, bufW); ++tx)
            std::memcpy(out + (ty * bufW + tx) * bpp, src, static_cast<size_t>(bpp));
      }
    }
  }
  return true;
}

} // namespace

void ReportBadReply(const char* operation, const char* what) {
  Report::UserMessage("ERROR: the image server's reply does not fit (%s). Operation: %s", what, operation);
}

bool DecodeSrvrBlock(const char* body, size_t length, int dataType, int x, int y, int w, int h, void* buffer,
                     int bufW, int bufH) {
  if (!body || length < kHeaderSize) {
    ReportBadReply("ReadBlock", "block header");
    return false;
  }
  srvr::WireIn in(body, length, 4);
  Hdr hdr;
  hdr.tableOffset = in.I32();
  hdr.entrySize = in.I32();
  hdr.width = in.I32();
  hdr.height = in.I32();
  hdr.imageW = in.I32();
  hdr.imageH = in.I32();
  hdr.entries = in.I16();
  hdr.type = in.U8();
  hdr.level = in.U8();
  hdr.bpp = in.U8();
  if (hdr.type != 0 && hdr.type != 1) {
    Report::UserMessage("Unknown block type type %d", hdr.type);
    return false;
  }
  if (w <= 0 || h <= 0 || bufW <= 0 || bufH <= 0) {
    ReportBadReply("ReadBlock", "empty rectangle");
    return false;
  }
  const int64_t entries = hdr.type == 0 ? 1 : (hdr.entries < 0 ? 0 : hdr.entries);
  if (hdr.entrySize < kEntrySize || !srvr::WireIn::Fits(length, hdr.tableOffset, entries * hdr.entrySize)) {
    ReportBadReply("ReadBlock", "tile table outside the reply");
    return false;
  }
  int typeBytes = PXLDataTypeSize(dataType);
  int64_t capacity = static_cast<int64_t>(bufW) * bufH * (typeBytes ? typeBytes : hdr.bpp);
  if (hdr.type == 0) return DecodeOne(body, length, hdr, capacity, buffer);
  return DecodeTiles(body, length, hdr, dataType, x, y, w, h, buffer, bufW, bufH);
}
