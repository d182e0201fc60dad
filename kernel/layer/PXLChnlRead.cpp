// PXLChnl: block reads in scene and layer coordinates, with the zoomed,
// tile-wise and outside-the-layer forms.
#include "kernel/layer/PXLChnl.h"

#include "dataif/pxl/PXLDriver.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Copies rows of rowBytes from src (stride rowBytes) into dst (stride dstStride).
void CopyRows(const void* src, size_t rowBytes, int rows, void* dst, size_t dstStride) {
  const auto* s = static_cast<const unsigned char*>(src);
  auto* d = static_cast<unsigned char*>(dst);
  for (int r = 0; r < rows; ++r) std::memcpy(d + r * dstStride, s + r * rowBytes, rowBytes);
}

} // namespace

bool PXLChnl::GetScnBlock(int x, int y, int width, int height, void* buffer, bool flag) const {
  if (PXLChnl* src = GetChnlIndirect()) return src->GetScnBlock(x, y, width, height, buffer, flag);
  if (HasGaps()) return ReadTiles(x, y, width, height, buffer, width, height, flag);
  if (HasZoom())
    return RsmplImgBlock(GetDblImgX(x), GetDblImgY(y), width * GetZoom(), height * GetZoom(), buffer, width, height,
                         flag);
  if (!HasOffs()) return GetImgBlock(x, y, width, height, buffer, flag);
  return GetImgBlock(GetImgX(x), GetImgY(y), width, height, buffer, flag);
}

bool PXLChnl::RsmplScnBlock(int x, int y, int width, int height, void* buffer, int targetWidth, int targetHeight,
                            bool flag) const {
  if (PXLChnl* src = GetChnlIndirect())
    return src->RsmplScnBlock(x, y, width, height, buffer, targetWidth, targetHeight, flag);
  if (HasGaps()) return ReadTiles(x, y, width, height, buffer, targetWidth, targetHeight, flag);
  if (targetWidth == width && targetHeight == height) return GetScnBlock(x, y, width, height, buffer, flag);
  if (HasZoom())
    return RsmplImgBlock(GetDblImgX(x), GetDblImgY(y), std::max(1.0, width * GetZoom()),
                         std::max(1.0, height * GetZoom()), buffer, targetWidth, targetHeight, flag);
  if (!HasOffs()) return RsmplImgBlock(x, y, width, height, buffer, targetWidth, targetHeight, flag);
  // The origin on the concrete layer's page grid keeps offset reads on its pages.
  int ix, iy;
  if (GetPageWidth() > 0) {
    int r = x % GetPageWidth();
    ix = GetImgX(x - r) + r;
  } else {
    ix = GetImgX(x);
  }
  if (GetPageHeight() > 0) {
    int r = y % GetPageHeight();
    iy = GetImgY(y - r) + r;
  } else {
    iy = GetImgY(y);
  }
  return RsmplImgBlock(ix, iy, width, height, buffer, targetWidth, targetHeight, flag);
}

bool PXLChnl::RsmplScnBlock(int x, int y, double zoom, void* buffer, int width, int height, bool flag) const {
  if (PXLChnl* src = GetChnlIndirect()) return src->RsmplScnBlock(x, y, zoom, buffer, width, height, flag);
  if (zoom == 1.0) return GetScnBlock(x, y, width, height, buffer, true);
  return RsmplScnBlock(x, y, std::max(1, NInt(width * zoom)), std::max(1, NInt(height * zoom)), buffer, width, height,
                       flag);
}

bool PXLChnl::ReadTiles(int x, int y, int width, int height, void* buffer, int targetWidth, int targetHeight,
                        bool flag) const {
  const int tileW = GetScnSliceSX() > 0 ? GetScnSliceSX() : std::max(1, width);
  const int tileH = GetScnSliceSY() > 0 ? GetScnSliceSY() : std::max(1, height);
  const double sx = width > 0 ? double(targetWidth) / width : 0;
  const double sy = height > 0 ? double(targetHeight) / height : 0;
  // Thematic layers read rows (pointers), not ids.
  const int bytes = GetScnPxlBytes();
  const int tmpW = std::min(targetWidth, NInt(tileW * sx) + 1);
  const int tmpH = std::min(targetHeight, NInt(tileH * sy) + 1);
  void* tmp = bytes ? AllocBytes(static_cast<size_t>(std::max(tmpW, 1)) * std::max(tmpH, 1) * bytes) : nullptr;
  if (!tmp || bytes == 0) {
    FreeBuffer(tmp);
    return false;
  }
  auto* out = static_cast<unsigned char*>(buffer);
  for (int j = 0; j < height;) {
    int ph = std::min(height - j, tileH - ((y + j) % tileH + tileH) % tileH);
    for (int i = 0; i < width;) {
      int pw = std::min(width - i, tileW - ((x + i) % tileW + tileW) % tileW);
      int tx = static_cast<int>(i * sx), ty = static_cast<int>(j * sy);
      int tw = NInt(pw * sx), th = NInt(ph * sy);
      // The piece never exceeds the temporary block.
      tw = std::min(tw, tmpW);
      th = std::min(th, tmpH);
      if (tw > 0 && th > 0) {
        if (!RsmplImgBlock(GetDblImgX(x + i), GetDblImgY(y + j), GetZoom() * pw, GetZoom() * ph, tmp, tw, th, flag)) {
          FreeBuffer(tmp);
          return false;
        }
        int cw = std::min(tw, targetWidth - tx), ch = std::min(th, targetHeight - ty);
        if (out && cw > 0 && ch > 0) {
          const auto* t = static_cast<const unsigned char*>(tmp);
          for (int r = 0; r < ch; ++r)
            std::memcpy(out + (static_cast<size_t>(ty + r) * targetWidth + tx) * bytes,
                        t + static_cast<size_t>(r) * tw * bytes, static_cast<size_t>(cw) * bytes);
        }
      }
      i += pw;
    }
    j += ph;
  }
  FreeBuffer(tmp);
  return true;
}

bool PXLChnl::RsmplScnBlockRealPxls(int x, int y, double zoom, void* buffer, int width, int height,
                                    bool flag) const {
  if (PXLChnl* src = GetChnlIndirect()) return src->RsmplScnBlockRealPxls(x, y, zoom, buffer, width, height, flag);
  if (zoom > 0 && NInt(1 / zoom) > 1) {
    int g = NInt(width * zoom), l = NInt(height * zoom);
    int bytes = GetScnPxlBytes();
    if (g < 1 || l < 1 || bytes == 0) return false;
    void* tmp = AllocBytes(static_cast<size_t>(g) * l * bytes);
    if (!tmp) return false;
    bool ok = RsmplScnBlock(x, y, g, l, tmp, g, l, flag) && ResampleMemBlock(tmp, g, l, buffer, width, height, zoom);
    FreeBuffer(tmp);
    return ok;
  }
  return RsmplScnBlock(x, y, zoom, buffer, width, height, flag);
}

bool PXLChnl::ResampleMemBlock(const void* src, int srcWidth, int srcHeight, void* dst, int dstWidth, int dstHeight,
                               double zoom) const {
  if (!src || !dst || srcWidth <= 0 || srcHeight <= 0 || dstWidth <= 0 || dstHeight <= 0 || !(zoom < 1))
    return false;
  const size_t bytes = GetScnPxlBytes();
  if (bytes == 0) return false;
  const auto* s = static_cast<const unsigned char*>(src);
  auto* d = static_cast<unsigned char*>(dst);
  const size_t dstRow = dstWidth * bytes;
  int prev = -1;
  for (int i = 0; i < dstHeight; ++i) {
    int row = std::min(static_cast<int>(i * zoom), srcHeight - 1);
    unsigned char* out = d + i * dstRow;
    if (row == prev && i > 0) {
      std::memcpy(out, out - dstRow, dstRow);
      continue;
    }
    const unsigned char* in = s + static_cast<size_t>(row) * srcWidth * bytes;
    for (int j = 0; j < dstWidth; ++j) {
      int col = std::min(static_cast<int>(j * zoom), srcWidth - 1);
      std::memcpy(out + j * bytes, in + col * bytes, bytes);
    }
    prev = row;
  }
  return true;
}

bool PXLChnl::GetImgBlock(int x, int y, int width, int height, void* buffer, bool flag) const {
  if (PXLChnl* src = GetChnlIndirect()) return src->GetImgBlock(x, y, width, height, buffer, flag);
  PXLDriver* driver = GetPXLDrvr();
  void* handle = GetPXLFileH();
  if (x >= 0 && y >= 0 && x + width <= GetSizeX() && y + height <= GetSizeY())
    return driver && driver->ReadBlock(handle, GetFileIndx(), x, y, width, height, buffer, flag, false);
  const int bytes = PXLDataTypeSize(GetDataType());
  if (buffer && width > 0 && height > 0)
    std::memset(buffer, IsThemChnl() ? 0xFF : 0, static_cast<size_t>(width) * height * bytes);
  int tx = 0, ty = 0, w = width, h = height;
  if (x < 0) {
    tx = -x;
    w += x;
    x = 0;
  } else if (x >= GetSizeX()) {
    return true;
  }
  w = std::min(w, GetSizeX() - x);
  if (y < 0) {
    ty = -y;
    h += y;
    y = 0;
  } else if (y >= GetSizeY()) {
    return true;
  }
  h = std::min(h, GetSizeY() - y);
  if (w < 1 || h <= 0) return true;
  if (!driver || bytes == 0) return false;
  void* tmp = AllocBuffer(w, h);
  if (!tmp) return false;
  bool ok = driver->ReadBlock(handle, GetFileIndx(), x, y, w, h, tmp, flag, false);
  if (ok && buffer)
    CopyRows(tmp, static_cast<size_t>(w) * bytes, h,
             static_cast<unsigned char*>(buffer) + (static_cast<size_t>(ty) * width + tx) * bytes,
             static_cast<size_t>(width) * bytes);
  FreeBuffer(tmp);
  return ok;
}

bool PXLChnl::RsmplImgBlock(double x, double y, double width, double height, void* buffer, int targetWidth,
                            int targetHeight, bool flag) const {
  if (PXLChnl* src = GetChnlIndirect())
    return src->RsmplImgBlock(x, y, width, height, buffer, targetWidth, targetHeight, flag);
  if (width == targetWidth && height == targetHeight)
    return GetImgBlock(NInt(x), NInt(y), NInt(width), NInt(height), buffer, flag);
  PXLDriver* driver = GetPXLDrvr();
  if (x >= 0 && y >= 0 && x + width <= GetSizeX() && y + height <= GetSizeY())
    return driver && driver->ReadBlockRsmpl(GetPXLFileH(), GetFileIndx(), x, y, width, height, buffer, targetWidth,
                                            targetHeight, GetResamplOptns(), flag, false);
  return RsmplImgBlockOutOfImg(driver, GetPXLFileH(), GetFileIndx(), GetResamplOptns(), GetDataType(),
                               IsThemChnl() ? 0xFF : 0, GetSizeX(), GetSizeY(), x, y, width, height, buffer,
                               targetWidth, targetHeight, flag);
}

bool PXLChnl::RsmplImgBlockOutOfImg(PXLDriver* driver, void* handle, int band, unsigned options, int type,
                                    unsigned char fill, int sizeX, int sizeY, double x, double y, double width,
                                    double height, void* buffer, int targetWidth, int targetHeight, bool flag) {
  const int bytes = PXLDataTypeSize(type);
  if (buffer && targetWidth > 0 && targetHeight > 0)
    std::memset(buffer, fill, static_cast<size_t>(targetWidth) * targetHeight * bytes);
  double x0, cw, y0, ch;
  if (x < 0) {
    x0 = 0;
    cw = x + width;
  } else if (x >= sizeX) {
    return true;
  } else {
    x0 = x;
    cw = width;
  }
  cw = std::min(cw, sizeX - x0);
  if (y < 0) {
    y0 = 0;
    ch = y + height;
  } else if (y >= sizeY) {
    return true;
  } else {
    y0 = y;
    ch = height;
  }
  ch = std::min(ch, sizeY - y0);
  if (!(cw > 0) || !(ch > 0)) return true;
  const double fx = targetWidth / width, fy = targetHeight / height;
  const double dx = (x0 - x) * fx, dy = (y0 - y) * fy;
  const int tx = static_cast<int>(dx), ty = static_cast<int>(dy);
  const int tw = std::min(NInt(dx - tx + fx * cw), targetWidth - tx);
  const int th = std::min(NInt(dy - ty + fy * ch), targetHeight - ty);
  if (tw <= 0 || th <= 0) return true;
  if (!driver || bytes == 0) return false;
  void* tmp = AllocBuffer(tw, th, static_cast<VMITypes::PXLDataType>(type));
  if (!tmp) return false;
  bool ok = driver->ReadBlockRsmpl(handle, band, x0, y0, cw, ch, tmp, tw, th, options, flag, false);
  if (ok && buffer)
    CopyRows(tmp, static_cast<size_t>(tw) * bytes, th,
             static_cast<unsigned char*>(buffer) + (static_cast<size_t>(ty) * targetWidth + tx) * bytes,
             static_cast<size_t>(targetWidth) * bytes);
  FreeBuffer(tmp);
  return ok;
}

bool PXLChnl::RsmplBlock3D(int x, int y, int z, int t, int width, int height, int depth, int frames, void* buffer,
                           int targetWidth, int targetHeight, int targetDepth, int targetFrames, int sliceSX,
                           int sliceSY, double sliceZPix) const {
  PXLDriver* driver = GetPXLDrvr();
  if (!driver) return false;
  return driver->RsmplBlock3D(GetPXLFileH(), GetFileIndx(), x, y, z, t, width, height, depth, frames, buffer,
                              targetWidth, targetHeight, targetDepth, targetFrames, sliceSX, sliceSY, sliceZPix);
}
