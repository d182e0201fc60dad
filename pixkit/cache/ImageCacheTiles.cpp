// Image cache tiles: lookup, reading and decoding, and block reads at an output size.
#include "pixkit/cache/ImageCacheDriver.h"

#include "found/os/DOs.h"
#include "pixkit/pack/VyrPack.h"
#include "pixkit/prim/PixPrim.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

int ImageCacheDriver::GetTileId(int level, int channel, int column, int row) const {
  const LevelInfo* info = GetLevelInfo(channel, level);
  if (!info || info->iTileWidth <= 0 || info->iTileHeight <= 0 || info->iWidth <= 0 || info->iHeight <= 0) return -1;
  int64_t columns = (static_cast<int64_t>(info->iWidth) - 1) / info->iTileWidth + 1;
  int64_t rows = (static_cast<int64_t>(info->iHeight) - 1) / info->iTileHeight + 1;
  if (column < 0 || column >= columns || row < 0 || row >= rows) return -1;
  int64_t id = info->iFirstTile + column * rows + row;
  return id > INT32_MAX ? -1 : static_cast<int>(id);
}

bool ImageCacheDriver::FindTiles(int level, int x, int y, int width, int height, DPoint& first, DPoint& last) const {
  const LevelInfo* info = GetLevelInfo(0, level);
  if (!info || info->iTileWidth <= 0 || info->iTileHeight <= 0) return false;
  const double s = 1.0 / static_cast<double>(1 << level);
  const double tw = info->iTileWidth, th = info->iTileHeight;
  auto clampInt = [](double v) { return static_cast<int>(std::clamp(std::floor(v), -2147483648.0, 2147483647.0)); };
  first.x = clampInt(x * s / tw);
  first.y = clampInt(y * s / th);
  last.x = clampInt((static_cast<double>(x) + width - 1) * s / tw);
  last.y = clampInt((static_cast<double>(y) + height - 1) * s / th);
  int lastColumn = info->iWidth > 0 ? (info->iWidth - 1) / info->iTileWidth : 0;
  int lastRow = info->iHeight > 0 ? (info->iHeight - 1) / info->iTileHeight : 0;
  if (last.x > lastColumn) last.x = lastColumn;
  if (last.y > lastRow) last.y = lastRow;
  return true;
}

bool ImageCacheDriver::GetTileInfo(int id, TileInfo& info) const {
  auto it = mTiles.find(id);
  if (it == mTiles.end()) return false;
  info = *it->second;
  return true;
}

bool ImageCacheDriver::GetTiles(int level, int channel, const DPoint& first, const DPoint& last,
                                DList<TileInfo>& list, bool& complete) const {
  complete = true;
  if (!GetLevelInfo(channel, level)) return false;
  for (int64_t row = first.y; row <= last.y; ++row)
    for (int64_t column = first.x; column <= last.x; ++column) {
      int id = GetTileId(level, channel, static_cast<int>(column), static_cast<int>(row));
      auto it = id < 0 ? mTiles.end() : mTiles.find(id);
      if (it == mTiles.end()) return false;
      list.Add(*it->second);
      if (it->second->iState < 2) complete = false;
    }
  return true;
}

bool ImageCacheDriver::ReadTile(const TileInfo& tile, DBuffer<unsigned char>& buffer) const {
  DString path;
  if (!GetCahePath(tile.iCacheId, path)) return false;
  if (tile.iSize <= 0 || tile.iSize > kMaxBlockBytes || tile.iOffset < 0) {
    SetLastError(DString::Printf("Invalid size %d or offset %lld of tile %d.", tile.iSize,
                                 static_cast<long long>(tile.iOffset), tile.iId));
    return false;
  }
  FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  bool ok = buffer.SetSize(static_cast<uint64_t>(tile.iSize)) && SetStreamPos(f, static_cast<uint64_t>(tile.iOffset)) &&
            fread(buffer.pData, 1, static_cast<size_t>(tile.iSize), f) == static_cast<size_t>(tile.iSize);
  std::fclose(f);
  if (!ok)
    SetLastError(DString::Printf("Cannot read %d bytes of tile %d at offset %lld from %s.", tile.iSize, tile.iId,
                                 static_cast<long long>(tile.iOffset), path.GetStr()));
  return ok;
}

int ImageCacheDriver::DecodeTile(const TileInfo& tile, const LevelInfo&, unsigned char* src, int srcLength,
                                 unsigned char* dst, int dstCapacity) const {
  if (!src || srcLength < 1 || !dst) return 0;
  switch (tile.iCmpr) {
  case 0:
    // A stored tile larger than the destination is refused, never cut.
    if (srcLength > dstCapacity) return 0;
    std::memcpy(dst, src, static_cast<size_t>(srcLength));
    return srcLength;
  case 2: {
    JpegLibCompressor jpeg;
    jpeg.Initialize();
    int width = 0, height = 0, components = 0;
    long n = jpeg.Decompress(reinterpret_cast<const char*>(src), srcLength, reinterpret_cast<char*>(dst), dstCapacity,
                             &width, &height, &components);
    jpeg.CleanUp();
    return static_cast<int>(n);
  }
  case 3: {
    ZLIBCompressor zlib;
    zlib.Initialize();
    long n = zlib.Decompress(reinterpret_cast<const char*>(src), srcLength, reinterpret_cast<char*>(dst), dstCapacity);
    zlib.CleanUp();
    return static_cast<int>(n);
  }
  default:
    SetLastError(DString::Printf("Unknown compression type %d", tile.iCmpr));
    return 0;
  }
}

int ImageCacheDriver::FindLevel(int channel, double factor) const {
  int n = 0;
  if (factor >= 512) {
    n = 9;
  } else if (factor > 1) {
    for (n = 9; n > 0; --n)
      if (std::ldexp(1.0, n) - 0.000001 < factor) break;
  }
  int level = std::min(n, GetNumLevels(channel) - 1);
  return level < 1 ? 0 : level;
}

int ImageCacheDriver::BlockLevel(int channel, double factor) const {
  int level = FindLevel(channel, factor);
  if (level == 0 && iCacheMode != 3) return -1;
  return level;
}

bool ImageCacheDriver::CollectTiles(int level, int channel, int x, int y, int width, int height,
                                    DList<TileInfo>& list) const {
  DPoint first, last;
  if (!FindTiles(level, x, y, width, height, first, last)) return false;
  bool complete = false;
  return GetTiles(level, channel, first, last, list, complete) && complete;
}

namespace {

// Bytes of a tile rectangle of the given size; -1 when beyond the limit.
int64_t TileBytes(int64_t width, int64_t height, int bytes) {
  int64_t total = width * height * bytes;
  return width < 0 || height < 0 || total > ImageCacheDriver::kMaxBlockBytes ? -1 : total;
}

} // namespace

bool ImageCacheDriver::PlanBlock(int channel, int x, int y, int width, int height, const void* buffer, int bufWidth,
                                 int bufHeight, int& level, DList<TileInfo>& tiles) const {
  if (channel < 0 || channel >= iNumChnl || !buffer || width <= 0 || height <= 0 || bufWidth <= 0 || bufHeight <= 0)
    return false;
  level = BlockLevel(channel, static_cast<double>(width) / bufWidth);
  return level >= 0 && CollectTiles(level, channel, x, y, width, height, tiles);
}

bool ImageCacheDriver::ReadBlockRsmpl(int channel, int x, int y, int width, int height, void* buffer, int bufWidth,
                                      int bufHeight, int, bool) {
  int ready = 0;
  if (!GetAttrInt("PXL_File_Ready", 0, ready) || ready != 1) return false;
  int level = -1;
  DList<TileInfo> tiles;
  if (!PlanBlock(channel, x, y, width, height, buffer, bufWidth, bufHeight, level, tiles)) return false;
  const int b = PXLDataTypeSize(GetDataType(channel));
  if (b == 0) return true;

  const int X = x >> level, Y = y >> level, Wl = width >> level, Hl = height >> level;
  if (Wl <= 0 || Hl <= 0) return true;
  const bool direct = Wl == bufWidth && Hl == bufHeight;
  const double sx = static_cast<double>(bufWidth) / Wl, sy = static_cast<double>(bufHeight) / Hl;
  const int dstStep = bufWidth * b;
  auto* dst = static_cast<unsigned char*>(buffer);
  DBuffer<unsigned char> readBuf, decodeBuf;
  const LevelInfo* levelInfo = GetLevelInfo(channel, level);

  DListItr<TileInfo> it(&tiles);
  for (it.Frst(); it.Cont(); it.Next()) {
    const TileInfo& t = it.Crnt();
    const int64_t x0 = t.x, y0 = t.y, tw = t.iWidth, th = t.iHeight;
    if (std::max<int64_t>(x0, X) > std::min<int64_t>(x0 + tw - 1, static_cast<int64_t>(X) + Wl - 1) ||
        std::max<int64_t>(y0, Y) > std::min<int64_t>(y0 + th - 1, static_cast<int64_t>(Y) + Hl - 1))
      continue;
    const int64_t need = TileBytes(tw, th, b);
    if (need <= 0) continue;
    if (decodeBuf.iCapacity < static_cast<uint64_t>(need) && !decodeBuf.SetSize(static_cast<uint64_t>(need))) continue;
    if (!ReadTile(t, readBuf)) continue;
    // A tile that does not decode to its full size is left out.
    int got = DecodeTile(t, *levelInfo, readBuf.pData, static_cast<int>(readBuf.iSize), decodeBuf.pData,
                         static_cast<int>(need));
    if (got != need) continue;

    const int cx = static_cast<int>(std::max<int64_t>(X, x0)), cy = static_cast<int>(std::max<int64_t>(Y, y0));
    const int ox = static_cast<int>(cx - x0), oy = static_cast<int>(cy - y0);
    const int ow = static_cast<int>(std::min<int64_t>({tw - ox, Wl, static_cast<int64_t>(X) + Wl - cx}));
    const int oh = static_cast<int>(std::min<int64_t>({th - oy, Hl, static_cast<int64_t>(Y) + Hl - cy}));
    const int srcStep = static_cast<int>(tw) * b;
    const unsigned char* src = decodeBuf.pData;
    if (direct) {
      pixprim::CopyBySize(b, src + static_cast<int64_t>(oy) * srcStep + static_cast<int64_t>(ox) * b, srcStep,
                          dst + static_cast<int64_t>(cy - Y) * dstStep + static_cast<int64_t>(cx - X) * b, dstStep, ow,
                          oh);
    } else {
      int dx = static_cast<int>((cx - X) * sx), dy = static_cast<int>((cy - Y) * sy);
      int dw = static_cast<int>((cx - X + ow) * sx) - dx, dh = static_cast<int>((cy - Y + oh) * sy) - dy;
      dx = std::clamp(dx, 0, bufWidth);
      dy = std::clamp(dy, 0, bufHeight);
      dw = std::min(dw, bufWidth - dx);
      dh = std::min(dh, bufHeight - dy);
      if (dw <= 0 || dh <= 0) continue;
      pixprim::ResizeNNBySize(b, src, srcStep, ox, oy, ow, oh,
                              dst + static_cast<int64_t>(dy) * dstStep + static_cast<int64_t>(dx) * b, dstStep, dw, dh);
    }
  }
  return true;
}

bool ImageCacheDriver::ReadBlockRsmpl2(int channel, int x, int y, int width, int height, void* buffer, int bufWidth,
                                       int bufHeight, bool) const {
  int level = -1;
  DList<TileInfo> tiles;
  if (!PlanBlock(channel, x, y, width, height, buffer, bufWidth, bufHeight, level, tiles)) return false;
  const int b = PXLDataTypeSize(vDataType.GetSize() > channel ? vDataType.GetAt(channel) : 0);
  const LevelInfo* info = GetLevelInfo(channel, level);
  if (!info || info->iTileWidth <= 0 || info->iTileHeight <= 0) return false;

  double B = static_cast<double>(bufWidth) / width;
  if (bufWidth == 1 && width == 1) B = static_cast<double>(bufHeight) / height;
  const double S = B * (1 << level);
  const int64_t fx = static_cast<int64_t>(std::floor(x * B)), fy = static_cast<int64_t>(std::floor(y * B));
  const DRect wanted(x >> level, y >> level, static_cast<int>((static_cast<int64_t>(x) + width) >> level) - 1,
                     static_cast<int>((static_cast<int64_t>(y) + height) >> level) - 1);
  if (b == 0) return true;
  const int64_t capacity = TileBytes(info->iTileWidth, info->iTileHeight, b);
  if (capacity <= 0) {
    SetLastError(DString::Printf("Tile size %d x %d is beyond the limit.", info->iTileWidth, info->iTileHeight));
    return false;
  }
  DBuffer<unsigned char> decodeBuf;
  if (!decodeBuf.SetSize(static_cast<uint64_t>(capacity))) return false;
  const int dstStep = bufWidth * b;
  auto* dst = static_cast<unsigned char*>(buffer);

  DListItr<TileInfo> it(&tiles);
  for (it.Frst(); it.Cont(); it.Next()) {
    const TileInfo& t = it.Crnt();
    const DRect tileRect(t.x, t.y,
                         static_cast<int>(std::min<int64_t>(static_cast<int64_t>(t.x) + info->iTileWidth, info->iWidth) - 1),
                         static_cast<int>(std::min<int64_t>(static_cast<int64_t>(t.y) + info->iTileHeight, info->iHeight) - 1));
    DRect cut;
    if (!cut.IntersectRectStrict(&tileRect, &wanted)) continue;
    if (!ReadTile(t, bufWork)) return false;
    const int tileW = tileRect.Width() + 1, tileH = tileRect.Height() + 1;
    const int64_t expected = static_cast<int64_t>(tileW) * tileH * b;
    int got = DecodeTile(t, *info, bufWork.pData, static_cast<int>(bufWork.iSize), decodeBuf.pData,
                         static_cast<int>(capacity));
    if (got != expected) {
      SetLastError(DString::Printf("Tile decoding error. Data received: %d, expected: %d", got, static_cast<int>(expected)));
      return false;
    }
    const int ow = cut.Width() + 1, oh = cut.Height() + 1;
    // Offsets are clamped at 0 and sizes at the buffer, so nothing lands outside it.
    int64_t dx = static_cast<int64_t>(cut.left * S) - fx, dy = static_cast<int64_t>(cut.top * S) - fy;
    int64_t dw = static_cast<int64_t>(std::ceil(ow * S)), dh = static_cast<int64_t>(std::ceil(oh * S));
    dx = std::clamp<int64_t>(dx, 0, bufWidth);
    dy = std::clamp<int64_t>(dy, 0, bufHeight);
    dw = std::min<int64_t>(dw, bufWidth - dx);
    dh = std::min<int64_t>(dh, bufHeight - dy);
    if (dw <= 0 || dh <= 0) continue;
    int status = pixprim::ResizeNNBySize(b, decodeBuf.pData, tileW * b, cut.left - tileRect.left,
                                         cut.top - tileRect.top, ow, oh, dst + dy * dstStep + dx * b, dstStep,
                                         static_cast<int>(dw), static_cast<int>(dh));
    if (status != 0) return false;
  }
  return true;
}

bool ImageCacheDriver::ReadBlock(int channel, int x, int y, int width, int height, void* buffer, bool flag) {
  return ReadBlockRsmpl(channel, x, y, width, height, buffer, width, height, 0, flag);
}
