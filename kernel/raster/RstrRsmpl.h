// Block resampling shared by the in-memory and the paged raster maps: the paths
// of the full form and the step forms, written once over a pixel reader.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

// A reader offers
//   T Val(int x, int y)                  one value at a position inside the raster;
//   void Row(int x, int y, int n, T* dst)  n values of row y from column x;
//   void StepRow(int x, int y, int n, T* dst)  the row read of the step forms.
namespace rstrrsmpl {

// The arguments of the full form.
struct Block {
  int x, y, w, h;
  int dstW, dstH, pad;
  int plane, frameW, sliceH, numSlices;
  double zRatio;
};

inline int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline int Trunc(double v) {
  // Toward zero, kept inside the int range.
  if (!(v > -2147483648.0)) return v != v ? 0 : INT32_MIN;
  if (v >= 2147483647.0) return INT32_MAX;
  return static_cast<int>(v);
}

// Path B: the block unscaled, row by row.
template <class T, class Reader>
void Copy(Reader& rd, const Block& b, T* dst) {
  for (int i = 0; i < b.h; ++i) {
    rd.Row(b.x, b.y + i, b.w, dst);
    dst += b.w + b.pad;
  }
}

// Path C: nearest neighbour at pixel centres of a plain raster. A reduced read
// first aligns its start to the sampling grid.
template <class T, class Reader>
void Nearest(Reader& rd, int sizeX, int sizeY, const Block& b, T* dst) {
  if (b.w <= 0 || b.h <= 0) return;
  double sx = static_cast<double>(b.w) / b.dstW;
  double sy = static_cast<double>(b.h) / b.dstH;
  int x = b.x, y = b.y;
  if (b.dstW < b.w || b.dstH < b.h) {
    x = Trunc((x / sx) * sx);
    y = Trunc((y / sy) * sy);
  }
  std::vector<int> cols(b.dstW);
  double c = x + sx / 2;
  for (int j = 0; j < b.dstW; ++j, c += sx) cols[j] = Clamp(Trunc(c), 0, sizeX - 1);
  double r = y + sy / 2;
  for (int i = 0; i < b.dstH; ++i, r += sy) {
    int row = Clamp(Trunc(r), 0, sizeY - 1);
    for (int j = 0; j < b.dstW; ++j) dst[j] = rd.Val(cols[j], row);
    dst += b.dstW + b.pad;
  }
}

// Path A: planes of a volume without stretching z.
template <class T, class Reader>
void Plane(Reader& rd, int sizeX, int sizeY, const Block& b, T* dst) {
  if (b.plane != 1 && b.plane != 2) {
    Nearest(rd, sizeX, sizeY, b, dst);
    return;
  }
  if (b.w <= 0 || b.h <= 0) return;
  int slices = std::max(1, b.numSlices);
  int frameW = b.frameW > 0 ? b.frameW : sizeX;
  int sliceH = b.sliceH > 0 ? b.sliceH : std::max(1, sizeY / slices);
  double sx = static_cast<double>(b.w) / b.dstW;
  double sy = static_cast<double>(b.h) / b.dstH;
  int across = b.plane == 1 ? frameW : sliceH; // the plane image's x runs along this
  int frame = b.x / across;
  int start = b.x % across;
  double r = b.y + sy / 2;
  for (int i = 0; i < b.dstH; ++i, r += sy) {
    int u = Clamp(Trunc(r), 0, sizeY - 1);
    int q = u / slices, s = u % slices;
    double c = start + sx / 2;
    for (int j = 0; j < b.dstW; ++j, c += sx) {
      int col, row;
      if (b.plane == 1) {
        col = frame * frameW + std::min(sizeX - 1, Trunc(c));
        row = s * sliceH + q;
      } else {
        col = frame * frameW + q;
        row = (s + 1) * sliceH - 1 - Clamp(Trunc(c), 0, sliceH - 1);
      }
      dst[j] = rd.Val(Clamp(col, 0, sizeX - 1), Clamp(row, 0, sizeY - 1));
    }
    dst += b.dstW + b.pad;
  }
}

// Path D: planes of a volume, z stretched by zRatio; positions are kept inside
// the volume.
template <class T, class Reader>
void Stretched(Reader& rd, int sizeX, int sizeY, const Block& b, T* dst) {
  if (b.w <= 0) return;
  int slices = std::max(1, b.numSlices);
  int frameW = b.frameW > 0 ? b.frameW : sizeX;
  int sliceH = b.sliceH > 0 ? b.sliceH : std::max(1, sizeY / slices);
  double t = static_cast<double>(b.dstW) / b.w;
  double tz = t * b.zRatio;
  int x = b.x, y = b.y;
  if (b.dstW < b.w || b.dstH < b.h) {
    double s = static_cast<double>(b.w) / b.dstW;
    x = Trunc((x / s) * s);
    y = Trunc((y / s) * s);
  }
  int frame, fixed, x0, y0;
  if (b.plane == 1) {
    frame = x / frameW;
    fixed = sliceH - 1 - y / slices; // yb
    x0 = Trunc((x % frameW) * t);
    y0 = Trunc((y % slices) * tz);
  } else if (b.plane == 2) {
    frame = x / sliceH;
    fixed = y / slices; // xv
    x0 = Trunc((x % sliceH) * t);
    y0 = Trunc((y % slices) * tz);
  } else {
    frame = x / frameW;
    fixed = slices - 1 - y / sliceH; // z
    x0 = Trunc((x % frameW) * t);
    y0 = Trunc((y % sliceH) * t);
  }
  double sliceSpan = std::max(sliceH * t, 1.0);
  double zSpan = std::max(slices * tz, 1.0);
  for (int i = 0; i < b.dstH; ++i) {
    int Y = y0 + i;
    for (int j = 0; j < b.dstW; ++j) {
      int X = x0 + j;
      int xv, yb, z;
      if (b.plane == 1) {
        xv = std::max(0, Trunc(X / t));
        yb = fixed;
        z = std::max(0, Trunc((zSpan - Y - 1) / tz));
      } else if (b.plane == 2) {
        xv = fixed;
        yb = sliceH - 1 - std::max(0, Trunc((sliceSpan - X - 1) / t));
        z = std::max(0, Trunc((zSpan - Y - 1) / tz));
      } else {
        xv = Trunc(X / t);
        yb = Trunc((sliceSpan - Y - 1) / t);
        z = fixed;
      }
      xv = Clamp(xv, 0, frameW - 1);
      yb = Clamp(yb, 0, sliceH - 1);
      z = Clamp(z, 0, slices - 1);
      int col = frame * frameW + xv;
      int row = (slices - 1 - z) * sliceH + (sliceH - 1 - yb);
      dst[j] = rd.Val(Clamp(col, 0, sizeX - 1), Clamp(row, 0, sizeY - 1));
    }
    dst += b.dstW + b.pad;
  }
}

// The full form: chooses the path.
template <class T, class Reader>
void Full(Reader& rd, int sizeX, int sizeY, const Block& b, T* dst) {
  if (!dst || b.dstW <= 0 || b.dstH <= 0 || sizeX <= 0 || sizeY <= 0) return;
  if (b.zRatio == 0.0)
    Plane(rd, sizeX, sizeY, b, dst);
  else if (b.dstW == b.w && b.dstH == b.h && b.plane == 0)
    Copy(rd, b, dst);
  else if (b.plane == 0 && b.sliceH == 0)
    Nearest(rd, sizeX, sizeY, b, dst);
  else
    Stretched(rd, sizeX, sizeY, b, dst);
}

// The two-step form: each needed source row is read once into a buffer.
// Nothing is read when no value is needed (x at or past the raster's width);
// dst then receives T().
template <class T, class Reader>
void Step(Reader& rd, int sizeX, int sizeY, int x, int y, double stepX, double stepY, T* dst, int dstW,
          int dstH) {
  if (!dst || dstW <= 0 || dstH <= 0) return;
  double need = std::ceil(dstW * stepX);
  int n = sizeX - x;
  if (need < n) n = need > 0 ? static_cast<int>(need) : 0;
  if (n <= 0 || x < 0 || sizeY <= 0) {
    std::fill(dst, dst + static_cast<long>(dstW) * dstH, T());
    return;
  }
  std::vector<T> buf(n);
  int prev = -1;
  for (int j = 0; j < dstH; ++j, dst += dstW) {
    int row = Clamp(y + Trunc(j * stepY), 0, sizeY - 1);
    if (row != prev) {
      rd.StepRow(x, row, n, buf.data());
      prev = row;
    }
    for (int k = 0; k < dstW; ++k) {
      int idx = Trunc(k * stepX);
      dst[k] = idx >= 0 && idx < n ? buf[idx] : buf[n - 1];
    }
  }
}

} // namespace rstrrsmpl
