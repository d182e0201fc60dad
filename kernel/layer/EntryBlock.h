// Block reads of a raster map of attribute-table rows, shared by the thematic
// raster and vector layers: rows outside the map read as null.
#pragma once

#include "kernel/raster/RstrMap.h"

#include <algorithm>
#include <cstddef>

// Writes the ids of count rows as values of a thematic file type (1, 2, 4, 8 or
// 16), "no row" as 255, 65535, 0xFFFFFFFF or -1; false with badId for an id the
// type cannot hold apart from "no row", or for another type.
bool StoreEntryIds(CnvrTblEntry* const* entries, size_t count, void* ids, int type, int& badId);

// Reads the scene rectangle (x, y, width, height) into targetWidth x targetHeight
// rows, nearest at cell centres; false when the map holds no data.
inline bool ReadEntryBlock(RstrMap<CnvrTblEntry*>& map, int x, int y, int width, int height, CnvrTblEntry** out,
                           int targetWidth, int targetHeight) {
  if (!out || targetWidth <= 0 || targetHeight <= 0) return map.IsInit();
  std::fill(out, out + static_cast<size_t>(targetWidth) * targetHeight, nullptr);
  if (!map.IsInit()) return false;
  const int sizeX = map.GetSizeX(), sizeY = map.GetSizeY();
  if (width <= 0 || height <= 0) return true;
  if (x >= 0 && y >= 0 && x + width <= sizeX && y + height <= sizeY) {
    map.RsmplBlock(x, y, width, height, out, targetWidth, targetHeight, 0, -1);
    return true;
  }
  const double sx = double(width) / targetWidth, sy = double(height) / targetHeight;
  for (int j = 0; j < targetHeight; ++j) {
    int row = y + static_cast<int>(sy * (j + 0.5));
    if (row < 0 || row >= sizeY) continue;
    for (int i = 0; i < targetWidth; ++i) {
      int col = x + static_cast<int>(sx * (i + 0.5));
      if (col >= 0 && col < sizeX) out[static_cast<size_t>(j) * targetWidth + i] = map.GetVal(col, row);
    }
  }
  return true;
}
