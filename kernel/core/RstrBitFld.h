// RstrBitFld: a two-dimensional bit field of any size whose bytes live in a
// paged byte raster; bit (x, y) is bit x % 8 of byte (x / 8, y), LSB first.
#pragma once

#include "kernel/raster/RstrMap.h"

#include <cstdint>

class RstrBitFld {
public:
  RstrBitFld() = default;
  RstrBitFld(const RstrBitFld&) = delete;
  RstrBitFld& operator=(const RstrBitFld&) = delete;
  ~RstrBitFld() { Destroy(); }

  // Sets the raster up for width x height bits (earlier storage is released);
  // the bits are undefined until RmvAll or SetAll. False when the raster's
  // temporary file cannot be made.
  bool Create(CacheMngr* cache, int width, int height);
  void Destroy();
  void RmvAll() { mRstr.SetAll(0); }
  void SetAll() { mRstr.SetAll(0xFF); }

  bool GetBit(int x, int y) { return (mRstr.GetVal(x >> 3, y) & Mask(x)) != 0; }
  void SetBit(int x, int y) { mRstr.SetVal(x >> 3, y, static_cast<unsigned char>(mRstr.GetVal(x >> 3, y) | Mask(x))); }
  void RmvBit(int x, int y) {
    mRstr.SetVal(x >> 3, y, static_cast<unsigned char>(mRstr.GetVal(x >> 3, y) & ~Mask(x)));
  }

  uint32_t GetBytesPerRow() const { return iBytesPerRow; }
  uint32_t GetHeight() const { return iHeight; }
  RstrMap<unsigned char>& GetRstr() { return mRstr; }

private:
  static unsigned Mask(int x) { return 1u << (x & 7); }

  uint32_t iBytesPerRow = 0;
  uint32_t iHeight = 0;
  RstrMap<unsigned char> mRstr;
};
