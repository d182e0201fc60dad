// Pixel values of the image layers: the conversion of a double into a pixel
// type and the accumulation of a layer's statistics over contiguous runs.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>

// Integer types: truncation toward zero to 64 bits, of which the low bits are
// kept (300.0 becomes 44 in a byte); NaN becomes 0 and values beyond 64 bits
// the nearest 64-bit bound. float: rounding to single precision.
template <class T>
inline T PxlFromDbl(double v) {
  if constexpr (std::is_floating_point_v<T>) {
    return static_cast<T>(v);
  } else {
    if (std::isnan(v)) return T{};
    if (v >= 9223372036854775807.0) return static_cast<T>(std::numeric_limits<int64_t>::max());
    if (v <= -9223372036854775808.0) return static_cast<T>(std::numeric_limits<int64_t>::min());
    return static_cast<T>(static_cast<uint64_t>(static_cast<int64_t>(v)));
  }
}

// Sum, sum of squares, minimum and maximum of the values added.
template <class T>
struct PxlStatAcc {
  double dSum = 0;
  double dSumSqr = 0;
  T tMin = std::numeric_limits<T>::max();
  T tMax = std::numeric_limits<T>::lowest();

  void Add(const T* values, size_t count) {
    if constexpr (std::is_same_v<T, unsigned char>) {
      // Bytes: counts per value in four interleaved tables, then the sums.
      uint32_t counts[4][256] = {};
      constexpr size_t kRun = size_t(1) << 30;
      for (size_t start = 0; start < count; start += kRun) {
        const size_t end = std::min(count, start + kRun);
        size_t i = start;
        for (; i + 4 <= end; i += 4) {
          ++counts[0][values[i]];
          ++counts[1][values[i + 1]];
          ++counts[2][values[i + 2]];
          ++counts[3][values[i + 3]];
        }
        for (; i < end; ++i) ++counts[0][values[i]];
        uint64_t sum = 0, sumSqr = 0;
        for (int v = 0; v < 256; ++v) {
          const uint64_t n = uint64_t(counts[0][v]) + counts[1][v] + counts[2][v] + counts[3][v];
          if (!n) continue;
          sum += n * v;
          sumSqr += n * v * v;
          tMin = std::min<T>(tMin, static_cast<T>(v));
          tMax = std::max<T>(tMax, static_cast<T>(v));
          counts[0][v] = counts[1][v] = counts[2][v] = counts[3][v] = 0;
        }
        dSum += static_cast<double>(sum);
        dSumSqr += static_cast<double>(sumSqr);
      }
    } else {
      // Short integers exactly in 64-bit integers per run (runs short enough not
      // to overflow); other types in doubles.
      constexpr bool exact = std::is_integral_v<T> && sizeof(T) <= 2;
      using Acc = std::conditional_t<exact, int64_t, double>;
      constexpr size_t kRun = exact ? size_t(1) << 20 : std::numeric_limits<size_t>::max();
      for (size_t start = 0; start < count; start += std::min(kRun, count - start)) {
        const size_t end = start + std::min(kRun, count - start);
        Acc sum = 0, sumSqr = 0;
        T lo = tMin, hi = tMax;
        for (size_t i = start; i < end; ++i) {
          const Acc v = static_cast<Acc>(values[i]);
          sum += v;
          sumSqr += v * v;
          lo = std::min(lo, values[i]);
          hi = std::max(hi, values[i]);
        }
        tMin = lo;
        tMax = hi;
        dSum += static_cast<double>(sum);
        dSumSqr += static_cast<double>(sumSqr);
      }
    }
  }
};
