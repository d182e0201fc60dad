// IRstrMap<T>: the interface of every raster map, one value of T per pixel of a
// sizeX x sizeY raster; (0, 0) is the first pixel of the first row.
#pragma once

#include "kernel/core/Hndl32.h"

#include <cstdint>

// The raster map templates and their explicit instances are exported from the engine.
#define VYR_RSTR_EXPORT __attribute__((visibility("default")))

class CacheMngr;
class CnvrTblEntry;
class DString;
class FileIO;

template <class T>
class VYR_RSTR_EXPORT IRstrMap {
public:
  IRstrMap() = default;
  // A copy would share the storage of the map it came from.
  IRstrMap(const IRstrMap&) = delete;
  IRstrMap& operator=(const IRstrMap&) = delete;
  virtual ~IRstrMap() = default;

  virtual bool Init(CacheMngr* cache, int sizeX, int sizeY, DString* err) = 0;
  virtual void FreeMem() = 0;
  virtual void PreFreeMem() {}
  virtual T GetVal(int x, int y) = 0;
  // Every pixel of the block takes v.
  virtual void SetVal(int x, int y, int w, int h, const T& v) {
    for (int row = y; row < y + h; ++row)
      for (int col = x; col < x + w; ++col) SetVal(col, row, v);
  }
  virtual void SetVal(int x, int y, const T& v) = 0;
  virtual void ReplaceVal(int x, int y, int w, int h, const T& oldV, const T& newV) = 0;
  virtual void SetAll(const T& v) = 0;
  virtual void Apply(void (*fn)(T*)) = 0;
  // The block (x, y, w, h) resampled to dstW x dstH values into dst; pad values
  // of dst are skipped after each row. lvl is the pyramid zoom exponent (-1 for
  // ordinary reads); plane 0, 1, 2 selects the xy, xz or yz plane of a volume
  // whose numSlices slices of frameW x sliceH pixels are stacked along y.
  virtual void RsmplBlock(int x, int y, int w, int h, T* dst, int dstW, int dstH, int pad, int lvl,
                          int plane, int frameW, int sliceH, int numSlices, double zRatio) = 0;
  // dstW x dstH values sampled from (x, y) with step source pixels per value.
  virtual void RsmplBlock(int x, int y, double step, T* dst, int dstW, int dstH) = 0;
  // w x h values from src, each row followed by pad skipped values.
  virtual void WriteBlock(int x, int y, int w, int h, const T* src, int pad) = 0;
  virtual bool SaveToFile(FileIO* /*file*/) { return false; }
  // serialTable: the values that stored serial numbers stand for.
  virtual bool LoadFromFile(FileIO* /*file*/, const T* /*serialTable*/, int /*count*/) { return false; }
  virtual int GetNumPages() { return 0; }
  virtual int GetPageSizeX() { return 0; }
  virtual int GetPageSizeY() { return 0; }

  // The block unscaled into dst, rows back to back.
  void GetBlock(int x, int y, int w, int h, T* dst) { RsmplBlock(x, y, w, h, dst, w, h, 0, -1, 0, 0, 0, 1, 1.0); }
  // A read of the raster itself (plane 0, no volume).
  void RsmplBlock(int x, int y, int w, int h, T* dst, int dstW, int dstH, int pad, int lvl) {
    RsmplBlock(x, y, w, h, dst, dstW, dstH, pad, lvl, 0, 0, 0, 1, 1.0);
  }
};

extern template class IRstrMap<unsigned char>;
extern template class IRstrMap<unsigned short>;
extern template class IRstrMap<short>;
extern template class IRstrMap<unsigned int>;
extern template class IRstrMap<int>;
extern template class IRstrMap<float>;
extern template class IRstrMap<int64_t>;
extern template class IRstrMap<Hndl32>;
extern template class IRstrMap<CnvrTblEntry*>;
