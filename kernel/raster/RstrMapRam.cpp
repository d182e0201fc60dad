// RstrMapRam<T>: the in-memory raster map and its instances.
#include "kernel/raster/RstrMapRam.h"

#include "kernel/core/Hndl32.h"
#include "kernel/raster/RstrRsmpl.h"

#include <climits>
#include <cstring>

namespace {

template <class T>
struct RamReader {
  RstrMapRam<T>& map;
  const T* base;
  int sizeX;
  T Val(int x, int y) const { return base[static_cast<int64_t>(y) * sizeX + x]; }
  void Row(int x, int y, int n, T* dst) const {
    std::memcpy(static_cast<void*>(dst), base + static_cast<int64_t>(y) * sizeX + x, sizeof(T) * n);
  }
  void StepRow(int x, int y, int n, T* dst) { map.RsmplBlock(x, y, n, 1, dst, n, 1, 0, -1, 0, 0, 0, 1, 1.0); }
};

} // namespace

template <class T>
RstrMapRam<T>::~RstrMapRam() {
  RstrMapRam<T>::FreeMem();
}

template <class T>
bool RstrMapRam<T>::Init(CacheMngr* /*cache*/, int sizeX, int sizeY, DString* /*err*/) {
  if (mMem.IsAlloc() || sizeX < 0 || sizeY < 0) return false;
  int64_t bytes = static_cast<int64_t>(sizeX) * sizeY * static_cast<int64_t>(sizeof(T));
  if (bytes > INT_MAX) return false;
  if (bytes > 0 && !mMem.Alloc(static_cast<int>(bytes), true)) return false;
  iSizeX = sizeX;
  iSizeY = sizeY;
  return true;
}

template <class T>
void RstrMapRam<T>::FreeMem() {
  this->PreFreeMem();
  mMem.Free();
  iSizeX = iSizeY = 0;
}

template <class T>
void RstrMapRam<T>::SetVal(int x, int y, int w, int h, const T& v) {
  for (int i = 0; i < h; ++i) {
    T* p = GetPtr(x, y + i);
    for (int j = 0; j < w; ++j) p[j] = v;
  }
}

template <class T>
void RstrMapRam<T>::ReplaceVal(int x, int y, int w, int h, const T& oldV, const T& newV) {
  for (int i = 0; i < h; ++i) {
    T* p = GetPtr(x, y + i);
    for (int j = 0; j < w; ++j)
      if (p[j] == oldV) p[j] = newV;
  }
}

template <class T>
void RstrMapRam<T>::SetAll(const T& v) {
  T* p = Data();
  for (int64_t i = 0, n = Count(); i < n; ++i) p[i] = v;
}

template <class T>
void RstrMapRam<T>::Apply(void (*fn)(T*)) {
  T* p = Data();
  for (int64_t i = 0, n = Count(); i < n; ++i) fn(p + i);
}

template <class T>
void RstrMapRam<T>::RsmplBlock(int x, int y, int w, int h, T* dst, int dstW, int dstH, int pad, int /*lvl*/,
                               int plane, int frameW, int sliceH, int numSlices, double zRatio) {
  if (!IsAlloc()) return;
  RamReader<T> rd{*this, Data(), iSizeX};
  rstrrsmpl::Full(rd, iSizeX, iSizeY, {x, y, w, h, dstW, dstH, pad, plane, frameW, sliceH, numSlices, zRatio},
                  dst);
}

template <class T>
void RstrMapRam<T>::RsmplBlock(int x, int y, double stepX, double stepY, T* dst, int dstW, int dstH) {
  RamReader<T> rd{*this, Data(), iSizeX};
  rstrrsmpl::Step(rd, iSizeX, iSizeY, x, y, stepX, stepY, dst, dstW, dstH);
}

template <class T>
void RstrMapRam<T>::WriteBlock(int x, int y, int w, int h, const T* src, int pad) {
  if (x == 0 && y == 0 && w == iSizeX && h == iSizeY && pad == 0) {
    std::memcpy(static_cast<void*>(Data()), src, sizeof(T) * Count());
    return;
  }
  for (int i = 0; i < h; ++i, src += w + pad)
    std::memcpy(static_cast<void*>(GetPtr(x, y + i)), src, sizeof(T) * w);
}

template class RstrMapRam<unsigned char>;
template class RstrMapRam<unsigned short>;
template class RstrMapRam<short>;
template class RstrMapRam<unsigned int>;
template class RstrMapRam<int>;
template class RstrMapRam<float>;
template class RstrMapRam<int64_t>;
template class RstrMapRam<Hndl32>;
