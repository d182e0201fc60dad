// RstrMapRam<T>: a raster map kept in one memory block, row by row.
#pragma once

#include "kernel/core/MemMngr.h"
#include "kernel/raster/IRstrMap.h"

#include <cstdint>

template <class T>
class VYR_RSTR_EXPORT RstrMapRam : public IRstrMap<T> {
public:
  RstrMapRam() = default;
  ~RstrMapRam() override;

  // False when the map already holds a block or the block does not fit in
  // 2 GiB; the values are undefined until written.
  bool Init(CacheMngr* cache, int sizeX, int sizeY, DString* err) override;
  void FreeMem() override;
  T GetVal(int x, int y) override { return Data()[Index(x, y)]; }
  void SetVal(int x, int y, int w, int h, const T& v) override;
  void SetVal(int x, int y, const T& v) override { Data()[Index(x, y)] = v; }
  void ReplaceVal(int x, int y, int w, int h, const T& oldV, const T& newV) override;
  void SetAll(const T& v) override;
  void Apply(void (*fn)(T*)) override;
  using IRstrMap<T>::RsmplBlock;
  void RsmplBlock(int x, int y, int w, int h, T* dst, int dstW, int dstH, int pad, int lvl, int plane,
                  int frameW, int sliceH, int numSlices, double zRatio) override;
  void RsmplBlock(int x, int y, double step, T* dst, int dstW, int dstH) override {
    RsmplBlock(x, y, step, step, dst, dstW, dstH);
  }
  // stepX source pixels per destination column, stepY source rows per row.
  void RsmplBlock(int x, int y, double stepX, double stepY, T* dst, int dstW, int dstH);
  void WriteBlock(int x, int y, int w, int h, const T* src, int pad) override;

  T* GetPtr(int x, int y) { return Data() + Index(x, y); }
  MappedMem& GetMem() { return mMem; }
  bool IsAlloc() const { return mMem.IsAlloc(); }
  int GetSizeX() const { return iSizeX; }
  int GetSizeY() const { return iSizeY; }

private:
  T* Data() const { return static_cast<T*>(mMem.GetData()); }
  int64_t Index(int x, int y) const { return static_cast<int64_t>(y) * iSizeX + x; }
  int64_t Count() const { return static_cast<int64_t>(iSizeX) * iSizeY; }

  MappedMem mMem;
  int iSizeX = 0;
  int iSizeY = 0;
};

extern template class RstrMapRam<unsigned char>;
extern template class RstrMapRam<unsigned short>;
extern template class RstrMapRam<short>;
extern template class RstrMapRam<unsigned int>;
extern template class RstrMapRam<int>;
extern template class RstrMapRam<float>;
extern template class RstrMapRam<int64_t>;
extern template class RstrMapRam<Hndl32>;
