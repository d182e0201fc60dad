// PXLChnlExtrn<T>: storage choice, tile geometry and tile cache, block reads
// and writes, statistics, editing with write-back of tiles, and export.
#include "kernel/raster/PXLChnlExtrn.h"

#include "dataif/pxl/PXLDriver.h"
#include "dataif/pxl/PXLDriverMngr.h"
#include "found/exec/DPrgrsCntr.h"
#include "found/file/DFile.h"
#include "found/os/DOs.h"
#include "kernel/core/MemExcpt.h"
#include "kernel/core/MemMngr.h"
#include "kernel/raster/PxlVal.h"
#include "kernel/raster/RstrMap.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <new>

template <class T>
struct PXLChnlExtrn<T>::Stat : PxlStatAcc<T> {};

namespace {

// The largest power of two not above v (v >= 1), and its exponent.
int FloorPow2(int v, int& shift) {
  shift = 0;
  while ((2LL << shift) <= v) ++shift;
  return 1 << shift;
}

} // namespace

template <class T>
PXLChnlExtrn<T>::PXLChnlExtrn(ChnlCntnr* cntnr, bool palette)
    : PXLChnl(cntnr, nullptr, eRstrChnl), bPalette(palette) {
  if constexpr (PXLDataTypeOf<T>() != VMITypes::PXL_DT_NONE) SetDataType(PXLDataTypeOf<T>());
}

template <class T>
PXLChnlExtrn<T>::~PXLChnlExtrn() {
  CloseFile(true);
  ReleaseData();
}

template <class T>
bool PXLChnlExtrn<T>::IsPxlTypeOk() const {
  return GetDataType() == PXLDataTypeOf<T>();
}

template <class T>
void PXLChnlExtrn<T>::SetErr(const char* what) const {
  PXLDriver* driver = GetPXLDrvr();
  const char* text = driver ? driver->GetLastError() : nullptr;
  sLastErr = ExportError(what, GetFileInfo().GetMoniker(), text, errno);
}

// ---------------------------------------------------------------- access and storage

template <class T>
bool PXLChnlExtrn<T>::InitAccess() {
  bRetry = true;
  if (!OpenFile()) return false;
  if (!GetCache()) return false;
  if (!IsPxlTypeOk()) {
    sLastErr = DString::Printf("Layer %d of file %s has a data type the layer cannot hold.", GetFileIndx(),
                               GetFileInfo().GetMoniker().GetStr());
    return false;
  }
  return CreateData();
}

template <class T>
void PXLChnlExtrn<T>::EndAccess() {
  CloseFile(true);
  ReleaseData();
}

template <class T>
bool PXLChnlExtrn<T>::CreateData() {
  double pixels = GetScnSize();
  if (UseLgcyRsmpl()) {
    if (PXLDriver* driver = GetPXLDrvr()) {
      void* handle = GetPXLFileH();
      double filePixels = double(driver->GetChnlSizeX(handle, GetFileIndx())) *
                          double(driver->GetChnlSizeY(handle, GetFileIndx()));
      pixels = std::max(pixels, filePixels);
    }
  }
  if (pixels * sizeof(T) < kRamLimit) {
    if (pRam) return false;
    ReleaseData();
    ResetStats();
    return CreateRamCopy();
  }
  if (ppTiles) return false;
  ReleaseData();
  ResetStats();
  return InitPages();
}

template <class T>
bool PXLChnlExtrn<T>::CreateRamCopy() {
  delete pRam;
  pRam = new RstrMapRam<T>;
  SetPageSize(0, 0);
  ResetStats();
  return true;
}

template <class T>
bool PXLChnlExtrn<T>::InitPages() {
  ResetStats();
  const int64_t pageBytes = mmGetPageSize();
  const int sizeX = GetScnSX(), sizeY = GetScnSY();
  if (pageBytes < static_cast<int64_t>(sizeof(T)) || sizeX < 0 || sizeY < 0) return false;
  iPageElems = static_cast<int32_t>(pageBytes / static_cast<int64_t>(sizeof(T)));

  int width = 2048;
  if (sizeX > 0) {
    while (sizeX < width) width >>= 1;
    if ((HasZoom() || HasOffs()) && width < sizeX && width < 1024) width <<= 1;
  }
  int xShift = 0;
  FloorPow2(width, xShift);
  const int64_t rows = pageBytes / (static_cast<int64_t>(width) * static_cast<int64_t>(sizeof(T)));
  if (rows < 1) return false;
  // A power of two, so that a tile never exceeds its page.
  int yShift = 0;
  int height = FloorPow2(static_cast<int>(std::min<int64_t>(rows, INT_MAX)), yShift);
  while (width < sizeX && width < height) {
    width <<= 1;
    height >>= 1;
    ++xShift;
    --yShift;
  }
  const int xMask = width - 1, yMask = height - 1;
  const int perRow = (sizeX >> xShift) + ((sizeX & xMask) ? 1 : 0);
  const int tileRows = (sizeY >> yShift) + ((sizeY & yMask) ? 1 : 0);
  const double count = double(perRow) * double(tileRows);
  if (count > 2147483647.0) return false;
  const size_t slots = std::max<size_t>(1, static_cast<size_t>(count));
  CachePage** table = new (std::nothrow) CachePage*[slots]();
  uint8_t* dirty = new (std::nothrow) uint8_t[slots]();
  if (!table || !dirty) {
    delete[] table;
    delete[] dirty;
    return false;
  }
  iTileW = width;
  iTileH = height;
  iXShift = xShift;
  iYShift = yShift;
  iXMask = xMask;
  iYMask = yMask;
  iTilesPerRow = perRow;
  iNumTiles = static_cast<int32_t>(count);
  ppTiles = table;
  pDirty = dirty;
  iLoaded = 0;
  SetPageSize(width, height);
  return true;
}

template <class T>
void PXLChnlExtrn<T>::ReleaseData() {
  if (ppTiles) {
    for (int tile = 0; tile < iNumTiles; ++tile)
      if (CachePage* page = ppTiles[tile]) GetCache()->ReleasePage(page, false); // PageOut clears the entry
    delete[] ppTiles;
    delete[] pDirty;
    ppTiles = nullptr;
    pDirty = nullptr;
    iNumTiles = 0;
    iLoaded = 0;
    iTileW = iTileH = iXShift = iYShift = iXMask = iYMask = iTilesPerRow = 0;
  }
  delete pRam;
  pRam = nullptr;
}

template <class T>
void PXLChnlExtrn<T>::InvalidateCache() {
  if (pRam) {
    ReleaseData();
    ResetStats();
    CreateRamCopy();
  } else if (ppTiles) {
    ReleaseData();
    ResetStats();
    InitPages();
  }
}

// ---------------------------------------------------------------- the in-memory copy

template <class T>
bool PXLChnlExtrn<T>::LoadRamCopy() const {
  if (!pRam) return false;
  pRam->FreeMem();
  const int sizeX = GetScnSX(), sizeY = GetScnSY();
  if (!pRam->Init(GetCache(), sizeX, sizeY, nullptr)) {
    sLastErr = DString::Printf("Cannot hold layer %s in memory.", GetFileInfo().GetMoniker().GetStr());
    return false;
  }
  if (sizeX == 0 || sizeY == 0) return true;
  if (!PXLChnl::GetScnBlock(0, 0, sizeX, sizeY, pRam->GetPtr(0, 0), bPalette)) {
    SetErr("Error reading data from");
    // A half-read copy is never served.
    pRam->FreeMem();
    return false;
  }
  return true;
}

template <class T>
RstrMapRam<T>* PXLChnlExtrn<T>::GetChnlRAM() const {
  if (!pRam) return nullptr;
  if (!pRam->IsAlloc() && (GetScnSX() > 0 && GetScnSY() > 0) && !LoadRamCopy()) return nullptr;
  return pRam;
}

// ---------------------------------------------------------------- tiles

template <class T>
bool PXLChnlExtrn<T>::FillTile(CachePage* page, int tile) const {
  const int tx = tile % iTilesPerRow, ty = tile / iTilesPerRow;
  if (PXLChnl::GetScnBlock(tx * iTileW, ty * iTileH, iTileW, iTileH, page->GetData(), bPalette)) return true;
  SetErr("Error reading data from");
  // Never the bytes of the page's last owner.
  std::memset(page->GetData(), 0, mmGetPageSize());
  return false;
}

template <class T>
CachePage* PXLChnlExtrn<T>::GetPage(int x, int y) const {
  auto* self = const_cast<PXLChnlExtrn<T>*>(this);
  if (!ppTiles || x < 0 || y < 0) return nullptr;
  const int64_t tile = (x >> iXShift) + static_cast<int64_t>(iTilesPerRow) * (y >> iYShift);
  if (tile >= iNumTiles) return nullptr;
  if (CachePage* page = ppTiles[tile]) return page;
  CacheMngr* cache = GetCache();
  auto claim = [&]() -> CachePage* {
    CachePage* page = cache->GetPage(self);
    if (!page) {
      sLastErr = DString::Printf("No cache page for layer %s.", GetFileInfo().GetMoniker().GetStr());
      return nullptr;
    }
    page->SetPageNum(static_cast<uint32_t>(tile));
    self->ppTiles[tile] = page;
    ++self->iLoaded;
    return page;
  };
  CachePage* page = claim();
  if (!page) return nullptr;
  bool ok = FillTile(page, static_cast<int>(tile));
  if (!ok && bRetry) {
    // Memory may have been short: every page goes back, then one more read.
    cache->FreeAll();
    page = ppTiles[tile] ? ppTiles[tile] : claim();
    if (!page) return nullptr;
    ok = FillTile(page, static_cast<int>(tile));
    self->bRetry = ok;
  }
  pDirty[tile] = 0;
  if (!ok) {
    // The tile is read again at its next touch; this read fails.
    cache->ReleasePage(page, false);
    return nullptr;
  }
  return page;
}

template <class T>
void PXLChnlExtrn<T>::PageOut(CachePage* page, bool write) {
  if (!page || !ppTiles) return;
  const uint32_t tile = page->GetPageNum();
  if (tile >= static_cast<uint32_t>(iNumTiles) || ppTiles[tile] != page) return;
  const bool failed = write && pDirty[tile] && !WritePage(page);
  ppTiles[tile] = nullptr;
  pDirty[tile] = 0;
  --iLoaded;
  // The page goes to another user: its edits are lost, which must not pass unseen.
  if (failed) throw MemExcpt(sLastErr);
}

template <class T>
bool PXLChnlExtrn<T>::WritePage(CachePage* page) {
  const int tile = static_cast<int>(page->GetPageNum());
  const int x0 = iTileW * (tile % iTilesPerRow), y0 = iTileH * (tile / iTilesPerRow);
  const int width = std::min(iTileW, GetScnSX() - x0), height = std::min(iTileH, GetScnSY() - y0);
  if (width <= 0 || height <= 0) return true;
  PXLDriver* driver = GetPXLDrvr();
  void* handle = GetPXLFileH();
  errno = 0;
  if (!driver || !handle) {
    sLastErr = DString::Printf("Error writing data to %s: the file is not open.", GetFileInfo().GetMoniker().GetStr());
    return false;
  }
  const bool ok = WriteRows(driver, handle, x0, y0, width, height, reinterpret_cast<const T*>(page->GetData()));
  if (!ok) SetErr("Error writing data to");
  return ok;
}

template <class T>
bool PXLChnlExtrn<T>::WriteRows(PXLDriver* driver, void* handle, int x, int y, int width, int height,
                                const T* tile) {
  auto* data = const_cast<T*>(tile);
  if (width == iTileW) return driver->WriteBlock(handle, GetFileIndx(), x, y, width, height, data);
  for (int row = 0; row < height; ++row)
    if (!driver->WriteBlock(handle, GetFileIndx(), x, y + row, width, 1, data + static_cast<size_t>(row) * iTileW))
      return false;
  return true;
}

template <class T>
bool PXLChnlExtrn<T>::ExportFile(const DFile& file, const char* format, const DFile& tableFile,
                                 const char* tableFormat, DString& error, bool adopt) {
  return PXLChnl::ToFile(file, format, tableFile, tableFormat, error, adopt);
}

template <class T>
bool PXLChnlExtrn<T>::WriteDirtyTiles() {
  if (!ppTiles) return true;
  bool ok = true;
  for (int tile = 0; tile < iNumTiles; ++tile) {
    CachePage* page = ppTiles[tile];
    if (!page || !pDirty[tile]) continue;
    if (WritePage(page)) pDirty[tile] = 0;
    else ok = false; // stays dirty
  }
  return ok;
}

// Runs of a block inside single tiles: fn(tile values, step between values in
// the tile, count, offset of the run in the block, tile number).
template <class T>
template <class Fn>
bool PXLChnlExtrn<T>::WalkBlock(int x, int y, int width, int height, bool write, Fn fn) const {
  bool ok = true;
  auto run = [&](int col, int row, int step, int count, size_t at) {
    // After a failed tile the rest of the block is not read: it fails anyway.
    CachePage* page = ok ? GetPage(col, row) : nullptr;
    if (!page) {
      fn(nullptr, step, count, at);
      ok = false;
      return;
    }
    if (write) pDirty[(col >> iXShift) + iTilesPerRow * (row >> iYShift)] = 1;
    fn(reinterpret_cast<T*>(page->GetData()) + GetPageOffs(col, row), step, count, at);
  };
  if (width == 1) {
    for (int row = y, end = y + height; row < end;) {
      const int count = std::min(end - row, iTileH - (row & iYMask));
      run(x, row, iTileW, count, static_cast<size_t>(row - y));
      row += count;
    }
    return ok;
  }
  for (int i = 0; i < height; ++i) {
    const size_t base = static_cast<size_t>(i) * width;
    for (int col = x, end = x + width; col < end;) {
      const int count = std::min(end - col, iTileW - (col & iXMask));
      run(col, y + i, 1, count, base + (col - x));
      col += count;
    }
  }
  return ok;
}

// ---------------------------------------------------------------- reads

template <class T>
bool PXLChnlExtrn<T>::GetScnBlock(int x, int y, int width, int height, void* buffer, bool flag) const {
  if (pRam) {
    RstrMapRam<T>* ram = GetChnlRAM();
    if (!buffer) return false;
    if (!ram) {
      std::memset(buffer, 0, static_cast<size_t>(std::max(0, width)) * std::max(0, height) * sizeof(T));
      return false;
    }
    ram->GetBlock(x, y, width, height, static_cast<T*>(buffer));
    return true;
  }
  if (!ppTiles) return IsPxlTypeOk() && PXLChnl::GetScnBlock(x, y, width, height, buffer, flag);
  if (!buffer) return false;
  if (width <= 0 || height <= 0) return true;
  // Blocks beyond the tile grid are read through the driver, which pads them.
  if (x < 0 || y < 0 || x + static_cast<int64_t>(width) > static_cast<int64_t>(iTilesPerRow) * iTileW ||
      y + static_cast<int64_t>(height) > static_cast<int64_t>(iNumTiles / std::max(1, iTilesPerRow)) * iTileH)
    return PXLChnl::GetScnBlock(x, y, width, height, buffer, flag);
  T* out = static_cast<T*>(buffer);
  return WalkBlock(x, y, width, height, false, [out](const T* values, int step, int count, size_t at) {
    T* dst = out + at;
    if (!values) std::fill(dst, dst + count, T{});
    else if (step == 1) std::memcpy(static_cast<void*>(dst), values, sizeof(T) * count);
    else
      for (int i = 0; i < count; ++i) dst[i] = values[static_cast<size_t>(i) * step];
  });
}

template <class T>
T PXLChnlExtrn<T>::GetPixel(int x, int y) const {
  if (pRam) {
    RstrMapRam<T>* ram = GetChnlRAM();
    return ram ? ram->GetVal(x, y) : T{};
  }
  if (ppTiles) {
    CachePage* page = GetPage(x, y);
    return page ? reinterpret_cast<const T*>(page->GetData())[GetPageOffs(x, y)] : T{};
  }
  T value{};
  if (!GetScnBlock(x, y, 1, 1, &value, true)) value = T{};
  return value;
}

template <class T>
double PXLChnlExtrn<T>::GetScnPxlD(int x, int y) const {
  return static_cast<double>(GetPixel(x, y));
}

template <class T>
void PXLChnlExtrn<T>::GetScnPxlRaw(int x, int y, void* value) const {
  if (value) *static_cast<T*>(value) = GetPixel(x, y);
}

template <class T>
bool PXLChnlExtrn<T>::RsmplScnBlock(int x, int y, int width, int height, void* buffer, int targetWidth,
                                    int targetHeight, bool flag) const {
  if (!pRam) return PXLChnl::RsmplScnBlock(x, y, width, height, buffer, targetWidth, targetHeight, flag);
  if (targetWidth == width && targetHeight == height) return GetScnBlock(x, y, width, height, buffer, flag);
  RstrMapRam<T>* ram = GetChnlRAM();
  if (!ram || !buffer || targetWidth <= 0 || targetHeight <= 0) return false;
  ram->RsmplBlock(x, y, double(width) / targetWidth, double(height) / targetHeight, static_cast<T*>(buffer),
                  targetWidth, targetHeight);
  return true;
}

template <class T>
bool PXLChnlExtrn<T>::RsmplScnBlock(int x, int y, double zoom, void* buffer, int width, int height,
                                    bool flag) const {
  if (!pRam) return PXLChnl::RsmplScnBlock(x, y, zoom, buffer, width, height, flag);
  RstrMapRam<T>* ram = GetChnlRAM();
  if (!ram || !buffer) return false;
  ram->RsmplBlock(x, y, zoom, static_cast<T*>(buffer), width, height);
  return true;
}

template <class T>
bool PXLChnlExtrn<T>::RsmplScnBlockRealPxls(int x, int y, double zoom, void* buffer, int width, int height,
                                            bool flag) const {
  if (pRam) return RsmplScnBlock(x, y, zoom, buffer, width, height, flag);
  return PXLChnl::RsmplScnBlockRealPxls(x, y, zoom, buffer, width, height, flag);
}

template <class T>
bool PXLChnlExtrn<T>::RsmplBlock3D(int x, int y, int z, int t, int width, int height, int depth, int frames,
                                   void* buffer, int targetWidth, int targetHeight, int targetDepth,
                                   int targetFrames, int sliceSX, int sliceSY, double sliceZPix) const {
  if (pRam) return false;
  return PXLChnl::RsmplBlock3D(x, y, z, t, width, height, depth, frames, buffer, targetWidth, targetHeight,
                               targetDepth, targetFrames, sliceSX, sliceSY, sliceZPix);
}

// ---------------------------------------------------------------- writes

template <class T>
bool PXLChnlExtrn<T>::SetPixel(int x, int y, T value) {
  if (pRam) {
    RstrMapRam<T>* ram = GetChnlRAM();
    if (!ram) return false;
    ram->SetVal(x, y, value);
    return true;
  }
  CachePage* page = GetPage(x, y);
  if (!page) return false;
  reinterpret_cast<T*>(page->GetData())[GetPageOffs(x, y)] = value;
  pDirty[(x >> iXShift) + iTilesPerRow * (y >> iYShift)] = 1;
  return true;
}

template <class T>
bool PXLChnlExtrn<T>::SetScnPxlD(int x, int y, double value) {
  return SetPixel(x, y, PxlFromDbl<T>(value));
}

template <class T>
bool PXLChnlExtrn<T>::WriteScnBlock(int x, int y, int width, int height, void* buffer, bool /*flag*/) {
  if (!IsTempChnl() || !buffer) return false;
  if (pRam) {
    RstrMapRam<T>* ram = GetChnlRAM();
    if (!ram) return false;
    ram->WriteBlock(x, y, width, height, static_cast<const T*>(buffer), 0);
    return true;
  }
  if (!ppTiles || x < 0 || y < 0 || width <= 0 || height <= 0) return false;
  const T* src = static_cast<const T*>(buffer);
  return WalkBlock(x, y, width, height, true, [src](T* values, int step, int count, size_t at) {
    if (!values) return;
    if (step == 1) std::memcpy(static_cast<void*>(values), src + at, sizeof(T) * count);
    else
      for (int i = 0; i < count; ++i) values[static_cast<size_t>(i) * step] = src[at + i];
  });
}

// ---------------------------------------------------------------- statistics

template <class T>
bool PXLChnlExtrn<T>::ScanTiles(Stat& stat) {
  const int sizeX = GetScnSX(), sizeY = GetScnSY();
  const int64_t pageBytes = mmGetPageSize();
  TmpPage scratch;
  if (!scratch.GetPage() && !scratch.GetPage()) return false;
  T* buffer = static_cast<T*>(scratch.Lock());
  FreeMinimalMem();
  const int64_t rows = pageBytes / (static_cast<int64_t>(sizeX) * static_cast<int64_t>(sizeof(T)));
  bool ok = true;
  if (rows >= 1) {
    const int chunk = static_cast<int>(std::min<int64_t>(rows, sizeY));
    for (int row = 0; ok && row < sizeY; row += chunk) {
      const int n = std::min(chunk, sizeY - row);
      ok = GetScnBlock(0, row, sizeX, n, buffer, true);
      if (ok) stat.Add(buffer, static_cast<size_t>(n) * sizeX);
      if (ok && !DPrgrsCntr::Step(n)) ok = false;
    }
  } else {
    const int piece = static_cast<int>(pageBytes / static_cast<int64_t>(sizeof(T)));
    for (int row = 0; ok && row < sizeY; ++row) {
      for (int col = 0; ok && col < sizeX; col += piece) {
        const int n = std::min(piece, sizeX - col);
        ok = GetScnBlock(col, row, n, 1, buffer, true);
        if (ok) stat.Add(buffer, static_cast<size_t>(n));
      }
      if (ok && !DPrgrsCntr::Step()) ok = false;
    }
  }
  scratch.Unlock();
  return ok;
}

template <class T>
bool PXLChnlExtrn<T>::CalcStats(bool approxOk) {
  ResetStats();
  const int sizeX = GetScnSX(), sizeY = GetScnSY();
  if (sizeX <= 0 || sizeY <= 0) return false;
  DPrgrsCntr level("Updating Layer Statistics", sizeY);
  PXLDriver* driver = GetPXLDrvr();
  if (driver && (approxOk || !UseLgcyRsmpl())) {
    double min = 0, max = 0, mean = 0, stdDev = 0;
    if (PXLDriverMngr::Instance()->GetChnlStatistics(driver, GetPXLFileH(), GetFileIndx(), approxOk, true, &min,
                                                     &max, &mean, &stdDev)) {
      const double n = double(sizeX) * double(sizeY);
      SetOwnStats({static_cast<double>(PxlFromDbl<T>(min)), static_cast<double>(PxlFromDbl<T>(max)), n * mean,
                   n * (stdDev * stdDev + mean * mean), true, approxOk});
      return true;
    }
  }
  Stat stat;
  bool ok;
  if (pRam) {
    RstrMapRam<T>* ram = GetChnlRAM();
    ok = ram != nullptr;
    if (ok) stat.Add(ram->GetPtr(0, 0), static_cast<size_t>(sizeX) * sizeY);
  } else if (ppTiles) {
    ok = ScanTiles(stat);
  } else {
    ok = false;
  }
  // A failed read or a cancel leaves the statistics not calculated.
  if (ok)
    SetOwnStats({static_cast<double>(stat.tMin), static_cast<double>(stat.tMax), stat.dSum, stat.dSumSqr, true,
                 false});
  return ok;
}

// ---------------------------------------------------------------- editing and export

template <class T>
bool PXLChnlExtrn<T>::ReopenFile(const char* options) {
  CloseFile(false);
  SetFileOptions(options);
  return OpenFile();
}

template <class T>
bool PXLChnlExtrn<T>::BeginEdit(DString& error) {
  if (!IsTempChnl()) return false;
  if (IsInEditMode()) return PXLChnl::BeginEdit(error);
  if (ppTiles) {
    if (HasZoom() || HasOffs()) {
      // Tiles are written back at their scene position, which is not the file's.
      error = "Cannot edit layer: its scene mapping has a zoom or an offset";
      return false;
    }
    if (!ReopenFile("u")) {
      PXLDriver* driver = GetPXLDrvr();
      const char* text = driver ? driver->GetLastError() : nullptr;
      if (text && *text) error = DString::Printf("Cannot edit layer: %s", text);
      else error = "Cannot edit layer: file I/O error occured";
      ReopenFile("");
      return false;
    }
  }
  return PXLChnl::BeginEdit(error);
}

template <class T>
bool PXLChnlExtrn<T>::EndEdit() {
  bool reopened = true;
  if (ppTiles) {
    // A tile that cannot be written keeps the layer in edit mode for another try.
    if (!WriteDirtyTiles()) return false;
    reopened = ReopenFile("");
    if (!reopened) SetErr("Cannot open again");
  }
  return PXLChnl::EndEdit() && reopened;
}

template <class T>
bool PXLChnlExtrn<T>::ToFile(const DFile& file, const char* format, const DFile& tableFile, const char* tableFormat,
                             DString& error, bool adopt) {
  if (pRam) {
    CloseFile(false);
    bool ok = ExportFile(file, format, tableFile, tableFormat, error, adopt);
    OpenFile();
    return ok;
  }
  // Edits go to the layer's file first, flushed by closing it.
  bool dirty = false;
  for (int tile = 0; ppTiles && tile < iNumTiles && !dirty; ++tile) dirty = ppTiles[tile] && pDirty[tile];
  if (dirty) {
    if (!WriteDirtyTiles()) {
      error = sLastErr;
      return false;
    }
    if (!ReopenFile(GetFileOptions().GetStr())) {
      SetErr("Cannot open again");
      error = sLastErr;
      return false;
    }
  }
  const DString own = GetFileInfo().GetPathOnDisk();
  const DString target = file.GetPhysFile();
  const DString ownReal = GetRealPath(own.GetStr());
  if (!ownReal.IsEmpty() && ownReal == GetRealPath(target.GetStr())) return true;
  bool ok;
  if (IsTempChnl() && DFile(own.GetStr()).GetPhysFileExtn() == file.GetPhysFileExtn() && DFile(own.GetStr()).Exist()) {
    errno = 0;
    ok = FileCopy(own.GetStr(), target.GetStr());
    if (!ok) {
      error = DString::Printf("Can't copy file %s to %s (last error %d, %d).", own.GetStr(), target.GetStr(), errno, 0);
      return false;
    }
    NVXMoniker moniker(file);
    SetFile(&moniker);
  } else {
    ok = ExportFile(file, format, tableFile, tableFormat, error, adopt);
  }
  if (ok && adopt) {
    CloseFile(false);
    OpenFile();
  }
  return ok;
}

template class PXLChnlExtrn<unsigned char>;
template class PXLChnlExtrn<unsigned short>;
template class PXLChnlExtrn<short>;
template class PXLChnlExtrn<unsigned int>;
template class PXLChnlExtrn<int>;
template class PXLChnlExtrn<float>;
template class PXLChnlExtrn<int64_t>;
