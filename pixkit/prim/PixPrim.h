// Copy and nearest-neighbour resize of one-channel pixel rectangles. Row steps are
// in bytes. Destination pixel d takes source pixel floor(d * srcSize / dstSize).
// The routines return 0 on success, -1 for invalid arguments (nothing written).
#pragma once

#include <cstdint>
#include <cstring>
#include <emmintrin.h> // SSE2 is part of every x86-64 processor
#include <vector>

namespace pixprim {

template <class T>
inline const T* RowAt(const void* base, int64_t step, int64_t row) {
  return reinterpret_cast<const T*>(static_cast<const char*>(base) + step * row);
}
template <class T>
inline T* RowAt(void* base, int64_t step, int64_t row) {
  return reinterpret_cast<T*>(static_cast<char*>(base) + step * row);
}

// Copies width x height values.
template <class T>
int Copy(const void* src, int srcStep, void* dst, int dstStep, int width, int height) {
  if (!src || !dst || width < 0 || height < 0) return -1;
  const size_t rowBytes = sizeof(T) * static_cast<size_t>(width);
  for (int y = 0; y < height; ++y) std::memcpy(RowAt<T>(dst, dstStep, y), RowAt<T>(src, srcStep, y), rowBytes);
  return 0;
}

// One destination row from a source row through a column table.
template <class T>
inline void GatherRow(const T* __restrict in, const int32_t* __restrict cols, T* __restrict out, int width) {
  for (int x = 0; x < width; ++x) out[x] = in[cols[x]];
}

// Every second value of a row, 16 destination bytes at a time; returns how many
// values were written. Reads in[0 .. 2 * written - 1] only.
template <class T>
inline int HalveRowSimd(const T* __restrict in, T* __restrict out, int width) {
  constexpr int lanes = 16 / static_cast<int>(sizeof(T));
  int x = 0;
  for (; x + lanes <= width; x += lanes) {
    __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 2 * x));
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 2 * x + lanes));
    __m128i r;
    if constexpr (sizeof(T) == 1) {
      const __m128i low = _mm_set1_epi16(0x00FF);
      r = _mm_packus_epi16(_mm_and_si128(a, low), _mm_and_si128(b, low));
    } else if constexpr (sizeof(T) == 2) {
      // Sign-extend the low halves so the saturating pack keeps them exactly.
      r = _mm_packs_epi32(_mm_srai_epi32(_mm_slli_epi32(a, 16), 16), _mm_srai_epi32(_mm_slli_epi32(b, 16), 16));
    } else {
      r = _mm_castps_si128(_mm_shuffle_ps(_mm_castsi128_ps(a), _mm_castsi128_ps(b), _MM_SHUFFLE(2, 0, 2, 0)));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), r);
  }
  return x;
}

// One destination row from a source row with a whole-number step.
template <class T>
inline void StrideRow(const T* __restrict in, int step, T* __restrict out, int width) {
  int x = 0;
  if constexpr (sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4)
    if (step == 2) x = HalveRowSimd(in, out, width);
  for (; x < width; ++x) out[x] = in[static_cast<int64_t>(x) * step];
}

// Resamples the source rectangle (sx, sy, sw, sh) into dw x dh destination values.
template <class T>
int ResizeNN(const void* src, int srcStep, int sx, int sy, int sw, int sh, void* dst, int dstStep, int dw, int dh) {
  if (!src || !dst || sx < 0 || sy < 0 || sw < 0 || sh < 0 || dw < 0 || dh < 0) return -1;
  if (dw == 0 || dh == 0) return 0;
  if (sw == 0 || sh == 0) return -1;
  const T* origin = RowAt<T>(src, srcStep, sy) + sx;
  if (sw % dw == 0) {
    const int step = sw / dw;
    for (int y = 0; y < dh; ++y) {
      int64_t row = static_cast<int64_t>(y) * sh / dh;
      StrideRow(RowAt<T>(origin, srcStep, row), step, RowAt<T>(dst, dstStep, y), dw);
    }
    return 0;
  }
  std::vector<int32_t> cols(static_cast<size_t>(dw));
  for (int x = 0; x < dw; ++x) cols[x] = static_cast<int32_t>(static_cast<int64_t>(x) * sw / dw);
  for (int y = 0; y < dh; ++y) {
    int64_t row = static_cast<int64_t>(y) * sh / dh;
    GatherRow(RowAt<T>(origin, srcStep, row), cols.data(), RowAt<T>(dst, dstStep, y), dw);
  }
  return 0;
}

// Dispatch on the bytes per value (1, 2 or 4); -1 for any other size.
inline int CopyBySize(int bytes, const void* src, int srcStep, void* dst, int dstStep, int width, int height) {
  switch (bytes) {
  case 1: return Copy<uint8_t>(src, srcStep, dst, dstStep, width, height);
  case 2: return Copy<uint16_t>(src, srcStep, dst, dstStep, width, height);
  case 4: return Copy<uint32_t>(src, srcStep, dst, dstStep, width, height);
  default: return -1;
  }
}

inline int ResizeNNBySize(int bytes, const void* src, int srcStep, int sx, int sy, int sw, int sh, void* dst,
                          int dstStep, int dw, int dh) {
  switch (bytes) {
  case 1: return ResizeNN<uint8_t>(src, srcStep, sx, sy, sw, sh, dst, dstStep, dw, dh);
  case 2: return ResizeNN<uint16_t>(src, srcStep, sx, sy, sw, sh, dst, dstStep, dw, dh);
  case 4: return ResizeNN<uint32_t>(src, srcStep, sx, sy, sw, sh, dst, dstStep, dw, dh);
  default: return -1;
  }
}

} // namespace pixprim
