// Writes an image cache folder (every table and a tile data file) for the cache tests.
#pragma once

#include "pixkit/cache/ImageCacheDriver.h"
#include "pixkit/pack/VyrPack.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace cachetest {

struct CacheLayout {
  int channels = 1;
  int width = 1024;
  int height = 1024;
  int tile = 256;
  int levels = 2;
  int dataType = 1; // DT of every channel
  int state = 4;
  int mode = 3;
  // Compression code and tile state of each tile (level, channel, column, row).
  std::function<int(int, int, int, int)> compression = [](int, int, int, int) { return 0; };
  std::function<int(int, int, int, int)> tileState = [](int, int, int, int) { return 2; };
  // Path written into the cache table (empty: the data file in the folder).
  std::string cachePath;
  int statCount = -1; // channel count written to vfs_stst (-1: the real one)
};

inline int BytesOf(int dataType) { return dataType == 1 ? 1 : dataType == 2 || dataType == 4 ? 2 : dataType == 0 ? 1 : 4; }

// Pixel value of a level.
inline uint32_t Pix(int level, int channel, int x, int y) {
  return static_cast<uint32_t>(x * 3 + y * 5 + level * 101 + channel * 17);
}

template <class T>
void Put(std::string& out, T value) {
  out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

inline std::string Field(const std::string& text, size_t width) {
  std::string f(width, '\0');
  std::memcpy(f.data(), text.data(), std::min(text.size(), width));
  return f;
}

inline void Write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string FileRecord(int state, int channels, int mode) {
  std::string rec(2792, '\0');
  std::memcpy(rec.data(), "first text", 10);
  std::memcpy(rec.data() + 2048, &state, 4);
  std::memcpy(rec.data() + 2052, &channels, 4);
  std::memcpy(rec.data() + 2060, &mode, 4);
  int version = 3;
  std::memcpy(rec.data() + 2064, &version, 4);
  return rec;
}

inline std::string StrAtt(const std::string& key, int channel, const std::string& value) {
  std::string r = Field(key, 128);
  Put(r, channel);
  return r + Field(value, 1024);
}
inline std::string IntAtt(const std::string& key, int channel, int value) {
  std::string r = Field(key, 128);
  Put(r, channel);
  Put(r, value);
  return r;
}
inline std::string DblAtt(const std::string& key, int channel, double value) {
  std::string r = Field(key, 128);
  Put(r, channel);
  Put(r, 0);
  Put(r, value);
  return r;
}

// Tile record of the tile table.
inline std::string TileRecord(int64_t offset, int channel, int cacheId, int size, int level, int column, int row,
                              int state, int compression) {
  std::string r;
  Put(r, offset);
  Put(r, static_cast<int16_t>(channel));
  Put(r, static_cast<int16_t>(0));
  Put(r, cacheId);
  Put(r, size);
  r += static_cast<char>(level);
  r += std::string(3, '\0');
  Put(r, column);
  Put(r, row);
  r += static_cast<char>(state);
  r += static_cast<char>(compression);
  r += std::string(6, '\0');
  return r;
}

// Encoded data of one tile of w x h values.
inline std::string TileData(const CacheLayout& layout, int level, int channel, int x0, int y0, int w, int h, int cmpr) {
  const int b = BytesOf(layout.dataType);
  std::string raw(static_cast<size_t>(w) * h * b, '\0');
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t v = Pix(level, channel, x0 + x, y0 + y);
      std::memcpy(raw.data() + (static_cast<size_t>(y) * w + x) * b, &v, b);
    }
  if (cmpr == 3) {
    ZLIBCompressor z;
    z.Initialize();
    std::string packed(raw.size() + 1024, '\0');
    long n = z.Compress(raw.data(), static_cast<int>(raw.size()), packed.data(), static_cast<int>(packed.size()));
    return packed.substr(0, static_cast<size_t>(n));
  }
  if (cmpr == 2) {
    JpegLibCompressor j;
    j.Initialize(100);
    std::string packed(raw.size() * 2 + 4096, '\0');
    long n = j.Compress(raw.data(), static_cast<int>(raw.size()), packed.data(), static_cast<int>(packed.size()), w, h, 1);
    return packed.substr(0, static_cast<size_t>(n));
  }
  return raw;
}

// Writes the whole cache into folder.
inline void WriteCache(const std::string& folder, const CacheLayout& layout) {
  Write(folder + "/vfs_file", FileRecord(layout.state, layout.channels, layout.mode));
  std::string levels, tiles, data, ints, strs, dbls, stats;
  int nextId = 0;
  for (int c = 0; c < layout.channels; ++c)
    for (int level = 0; level < layout.levels; ++level) {
      int lw = layout.width >> level, lh = layout.height >> level;
      int cols = (lw - 1) / layout.tile + 1, rows = (lh - 1) / layout.tile + 1;
      for (int v : {level, c, layout.tile, layout.tile, lw, lh, nextId}) Put(levels, v);
      for (int col = 0; col < cols; ++col)
        for (int row = 0; row < rows; ++row) {
          int x0 = col * layout.tile, y0 = row * layout.tile;
          int w = std::min(layout.tile, lw - x0), h = std::min(layout.tile, lh - y0);
          int cmpr = layout.compression(level, c, col, row);
          std::string bytes = TileData(layout, level, c, x0, y0, w, h, cmpr);
          tiles += TileRecord(static_cast<int64_t>(data.size()), c, 0, static_cast<int>(bytes.size()), level, col, row,
                              layout.tileState(level, c, col, row), cmpr);
          data += bytes;
          ++nextId;
        }
    }
  for (int c = 0; c < layout.channels; ++c) {
    ints += IntAtt("SX", c, layout.width) + IntAtt("SY", c, layout.height) + IntAtt("DT", c, layout.dataType);
    strs += StrAtt("DESCR", c, "Layer " + std::to_string(c + 1));
  }
  Put(stats, layout.statCount < 0 ? layout.channels : layout.statCount);
  for (int c = 0; c < layout.channels; ++c) {
    std::string rec(72, '\0');
    rec[0] = static_cast<char>(c + 1);
    stats += rec;
  }
  Write(folder + "/vfs_level", levels);
  Write(folder + "/vfs_tile", tiles);
  Write(folder + "/tiles.dat", data);
  Write(folder + "/vfs_cache", Field(layout.cachePath.empty() ? folder + "/tiles.dat" : layout.cachePath, 2048));
  Write(folder + "/vfs_int_atts", ints);
  Write(folder + "/vfs_str_atts", strs);
  Write(folder + "/vfs_dbl_atts", dbls);
  Write(folder + "/vfs_stst", stats);
}

// Opens the protected lookups for the tests.
class Probe : public ImageCacheDriver {
public:
  using ImageCacheDriver::FindLevel;
  using ImageCacheDriver::GetCahePath;
  using ImageCacheDriver::GetIndexFilePath;
  using ImageCacheDriver::GetTileInfo;
  using ImageCacheDriver::bufStats;
  using ImageCacheDriver::iCacheMode;
};

} // namespace cachetest
