// Canvas buffer handling, pen drawing, the symmetric double-step line and canvas files.
#include "found/misc/DCanvas.h"

#include "found/os/DOs.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

namespace {
// Largest canvas accepted: the byte count must fit the 32-bit sizes of the foundation.
const size_t kMaxPixels = 0x7FFFFFFF / 3;
} // namespace

bool DCanvas::SetSize(int width, int height) {
  if (width < 0 || height < 0) {
    Clear();
    return false;
  }
  iWidth = width;
  iHeight = height;
  return AllocBuffer();
}

bool DCanvas::AllocBuffer() {
  DeleteBuffer();
  size_t pixels = PixelCount(iWidth, iHeight);
  if (pixels == 0) return true;
  if (pixels > kMaxPixels) return false;
  pBuf = new (std::nothrow) unsigned char[pixels * 3];
  return pBuf != nullptr;
}

void DCanvas::DeleteBuffer() {
  delete[] pBuf;
  pBuf = nullptr;
}

void DCanvas::Clear() {
  DeleteBuffer();
  iWidth = iHeight = 0;
}

void DCanvas::AttachBuffer(unsigned char* buffer, int width, int height) {
  Clear();
  pBuf = buffer;
  iWidth = width;
  iHeight = height;
}

unsigned char* DCanvas::GetDataLine(int row) {
  if (!pBuf || row < 0 || row >= iHeight) return nullptr;
  return pBuf + static_cast<size_t>(row) * static_cast<size_t>(iWidth) * 3;
}

const unsigned char* DCanvas::GetDataLine(int row) const { return const_cast<DCanvas*>(this)->GetDataLine(row); }

void DCanvas::FillBlack() {
  if (pBuf) std::memset(pBuf, 0, GetBufferSize());
}

void DCanvas::CopyFromBuffer(const unsigned char* source) {
  if (source && pBuf && GetBufferSize()) std::memcpy(pBuf, source, GetBufferSize());
}

unsigned long DCanvas::SetColorFG(unsigned long colour) {
  unsigned long old = uColor;
  uColor = static_cast<uint32_t>(colour);
  return old;
}

unsigned long DCanvas::SetColorFG(int red, int green, int blue) {
  return SetColorFG(static_cast<unsigned long>(red & 0xFF) | static_cast<unsigned long>(green & 0xFF) << 8 |
                    static_cast<unsigned long>(blue & 0xFF) << 16);
}

int DCanvas::SetPenWidth(int width) {
  int old = iPenWidth;
  iPenWidth = width <= 0 ? 1 : width;
  return old;
}

void DCanvas::SetPixel(int x, int y, unsigned long colour) {
  if (!pBuf || x < 0 || y < 0 || x >= iWidth || y >= iHeight) return;
  unsigned char* p = pBuf + (static_cast<size_t>(y) * static_cast<size_t>(iWidth) + static_cast<size_t>(x)) * 3;
  p[0] = static_cast<unsigned char>(colour >> 16);
  p[1] = static_cast<unsigned char>(colour >> 8);
  p[2] = static_cast<unsigned char>(colour);
}

unsigned long DCanvas::GetPixel(int x, int y) const {
  if (!pBuf || x < 0 || y < 0 || x >= iWidth || y >= iHeight) return 0;
  const unsigned char* p =
      pBuf + (static_cast<size_t>(y) * static_cast<size_t>(iWidth) + static_cast<size_t>(x)) * 3;
  return static_cast<unsigned long>(p[2]) | static_cast<unsigned long>(p[1]) << 8 |
         static_cast<unsigned long>(p[0]) << 16;
}

void DCanvas::DrawPoint(int x, int y) {
  int w = iPenWidth;
  int left = x - w / 2;
  int top = y - w / 2;
  for (int yy = top; yy < top + w; ++yy)
    for (int xx = left; xx < left + w; ++xx) SetPixel(xx, yy, uColor);
}

void DCanvas::LineTo(int x, int y) {
  Line(iX, iY, x, y);
  iX = x;
  iY = y;
}

// Wu and Rokne's double-step line, symmetric form: two pixels from each end per step.
void DCanvas::Line(int x1, int y1, int x2, int y2) {
  int dx = x2 - x1 < 0 ? x1 - x2 : x2 - x1;
  int dy = y2 - y1 < 0 ? y1 - y2 : y2 - y1;
  int step = ((x2 - x1 < 0) == (y2 - y1 < 0)) ? 1 : -1;
  bool swapped = dy > dx;
  if (swapped) {
    std::swap(x1, y1);
    std::swap(x2, y2);
    std::swap(dx, dy);
  }
  int x, y, xe, ye; // start (smaller major coordinate) and end
  if (x1 > x2) {
    x = x2, y = y2, xe = x1, ye = y1;
  } else {
    x = x1, y = y1, xe = x2, ye = y2;
  }
  DrawPattern(x, y, swapped);
  if (dx == 0) return;
  DrawPattern(xe, ye, swapped);

  int steps = (dx - 1) / 4;
  int left = (dx - 1) % 4;
  int incr2 = 4 * dy - 2 * dx;
  if (incr2 < 0) { // slope below 1/2
    int c = 2 * dy;
    int incr1 = 2 * c;
    int d = incr1 - dx;
    for (int i = 0; i < steps; ++i) {
      ++x;
      --xe;
      if (d < 0) {
        DrawPattern(x, y, swapped);
        DrawPattern(++x, y, swapped);
        DrawPattern(xe, ye, swapped);
        DrawPattern(--xe, ye, swapped);
        d += incr1;
      } else {
        if (d < c) {
          DrawPattern(x, y, swapped);
          DrawPattern(++x, y += step, swapped);
          DrawPattern(xe, ye, swapped);
          DrawPattern(--xe, ye -= step, swapped);
        } else {
          DrawPattern(x, y += step, swapped);
          DrawPattern(++x, y, swapped);
          DrawPattern(xe, ye -= step, swapped);
          DrawPattern(--xe, ye, swapped);
        }
        d += incr2;
      }
    }
    if (left) {
      if (d < 0) {
        DrawPattern(++x, y, swapped);
        if (left > 1) DrawPattern(++x, y, swapped);
        if (left > 2) DrawPattern(--xe, ye, swapped);
      } else if (d < c) {
        DrawPattern(++x, y, swapped);
        if (left > 1) DrawPattern(++x, y += step, swapped);
        if (left > 2) DrawPattern(--xe, ye, swapped);
      } else {
        DrawPattern(++x, y += step, swapped);
        if (left > 1) DrawPattern(++x, y, swapped);
        if (left > 2) DrawPattern(--xe, ye -= step, swapped);
      }
    }
  } else { // slope 1/2 and above
    int c = 2 * (dy - dx);
    int incr1 = 2 * c;
    int d = incr1 + dx;
    for (int i = 0; i < steps; ++i) {
      ++x;
      --xe;
      if (d > 0) {
        DrawPattern(x, y += step, swapped);
        DrawPattern(++x, y += step, swapped);
        DrawPattern(xe, ye -= step, swapped);
        DrawPattern(--xe, ye -= step, swapped);
        d += incr1;
      } else {
        if (d < c) {
          DrawPattern(x, y, swapped);
          DrawPattern(++x, y += step, swapped);
          DrawPattern(xe, ye, swapped);
          DrawPattern(--xe, ye -= step, swapped);
        } else {
          DrawPattern(x, y += step, swapped);
          DrawPattern(++x, y, swapped);
          DrawPattern(xe, ye -= step, swapped);
          DrawPattern(--xe, ye, swapped);
        }
        d += incr2;
      }
    }
    if (left) {
      if (d > 0) {
        DrawPattern(++x, y += step, swapped);
        if (left > 1) DrawPattern(++x, y += step, swapped);
        if (left > 2) DrawPattern(--xe, ye -= step, swapped);
      } else if (d < c) {
        DrawPattern(++x, y, swapped);
        if (left > 1) DrawPattern(++x, y += step, swapped);
        if (left > 2) DrawPattern(--xe, ye, swapped);
      } else {
        DrawPattern(++x, y += step, swapped);
        if (left > 1) DrawPattern(++x, y, swapped);
        if (left > 2) {
          if (d > c) DrawPattern(--xe, ye -= step, swapped);
          else DrawPattern(--xe, ye, swapped);
        }
      }
    }
  }
}

bool DCanvas::AddTrans(DCanvas& other) {
  if (!pBuf || !other.pBuf || iWidth != other.iWidth || iHeight != other.iHeight) return false;
  size_t n = GetBufferSize();
  const unsigned char* src = other.pBuf;
  unsigned char* dst = pBuf;
  for (size_t i = 0; i < n; i += 3) {
    if (src[i] | src[i + 1] | src[i + 2]) {
      dst[i] = src[i];
      dst[i + 1] = src[i + 1];
      dst[i + 2] = src[i + 2];
    }
  }
  return true;
}

void DCanvas::Copy(const DCanvas& other) {
  if (&other == this) return;
  Clear();
  iWidth = other.iWidth;
  iHeight = other.iHeight;
  uColor = other.uColor;
  iX = other.iX;
  iY = other.iY;
  iPenWidth = other.iPenWidth;
  if (other.pBuf && AllocBuffer()) CopyFromBuffer(other.pBuf);
}

void DCanvas::Copy(const DCanvas& other, int x, int y, int width, int height) {
  if (&other == this) {
    DCanvas copy;
    copy.Copy(other);
    Copy(copy, x, y, width, height);
    return;
  }
  Clear();
  uColor = 0;
  iX = iY = 0;
  iPenWidth = 1;
  if (!SetSize(width, height) || !pBuf) return;
  FillBlack();
  if (!other.pBuf) return;
  // Columns of the source that exist: [max(x,0), min(x+width, other width)).
  int64_t first = x < 0 ? 0 : x;
  int64_t last = static_cast<int64_t>(x) + width;
  if (last > other.iWidth) last = other.iWidth;
  if (first >= last) return;
  for (int row = 0; row < height; ++row) {
    int64_t src = static_cast<int64_t>(y) + row;
    if (src < 0 || src >= other.iHeight) continue;
    std::memcpy(GetDataLine(row) + (first - x) * 3, other.GetDataLine(static_cast<int>(src)) + first * 3,
                static_cast<size_t>(last - first) * 3);
  }
}

void DCanvas::GetChannelData(unsigned char* first, unsigned char* second, unsigned char* third) const {
  if (!first || !second || !third || !pBuf) return;
  size_t n = PixelCount(iWidth, iHeight);
  const unsigned char* p = pBuf;
  for (size_t i = 0; i < n; ++i, p += 3) {
    first[i] = p[2];
    second[i] = p[1];
    third[i] = p[0];
  }
}

void DCanvas::GetChannelData(int x, int y, int width, int height, unsigned char* first, unsigned char* second,
                             unsigned char* third) const {
  if (!first || !second || !third || !pBuf) return;
  if (x < 0) x = 0;
  if (y < 0) y = 0;
  if (width > iWidth - x) width = iWidth - x;
  if (height > iHeight - y) height = iHeight - y;
  if (width <= 0 || height <= 0) return;
  size_t out = 0;
  for (int row = 0; row < height; ++row) {
    const unsigned char* p = GetDataLine(y + row) + static_cast<size_t>(x) * 3;
    for (int col = 0; col < width; ++col, p += 3, ++out) {
      first[out] = p[0];
      second[out] = p[1];
      third[out] = p[2];
    }
  }
}

namespace {
void PutInt32(unsigned char* to, int32_t value) {
  uint32_t v = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) to[i] = static_cast<unsigned char>(v >> (8 * i));
}
int32_t GetInt32(const unsigned char* from) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(from[i]) << (8 * i);
  return static_cast<int32_t>(v);
}
} // namespace

bool DCanvas::CanvasToFile(const DString& path) const {
  if (path.IsEmpty()) return false;
  // Written beside the target and renamed over it: a failed save keeps the old file.
  DString tmp;
  FILE* f = OpenReplaceStream(path.GetStr(), &tmp);
  if (!f) return false;
  unsigned char header[8];
  PutInt32(header, iWidth);
  PutInt32(header + 4, iHeight);
  bool ok = std::fwrite(header, 1, sizeof header, f) == sizeof header;
  if (ok && pBuf) ok = std::fwrite(pBuf, 1, GetBufferSize(), f) == GetBufferSize();
  ok = CloseReplaceStream(f, tmp, path.GetStr(), ok);
  return ok;
}

bool DCanvas::CanvasFromFile(const DString& path) {
  if (path.IsEmpty()) return false;
  FILE* f = std::fopen(path.GetStr(), "rb");
  if (!f) return false;
  // The header is checked against the data present before anything is allocated;
  // a damaged file fails to load and is left where it is.
  int64_t size = GetFileSize64(path.GetStr());
  unsigned char header[8];
  if (size < 8 || std::fread(header, 1, sizeof header, f) != sizeof header) {
    std::fclose(f);
    return false;
  }
  int32_t width = GetInt32(header);
  int32_t height = GetInt32(header + 4);
  size_t pixels = PixelCount(width, height);
  if (width < 0 || height < 0 || pixels > kMaxPixels || static_cast<uint64_t>(size - 8) < pixels * 3) {
    std::fclose(f);
    return false;
  }
  unsigned char* data = nullptr;
  if (pixels) {
    data = new (std::nothrow) unsigned char[pixels * 3];
    if (!data || std::fread(data, 1, pixels * 3, f) != pixels * 3) {
      delete[] data;
      std::fclose(f);
      return false;
    }
  }
  std::fclose(f);
  AttachBuffer(data, width, height);
  return true;
}
