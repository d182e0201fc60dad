// PXLChnlExtrn<T>: an image layer read through its raster driver, with the
// pixels read kept either in one in-memory copy (layers below 16 MiB) or in
// tiles of one cache page each; temporary layers can be edited in place and
// their tiles written back into their file.
#pragma once

#include "found/base/DString.h"
#include "kernel/core/CacheMngr.h"
#include "kernel/layer/PXLChnl.h"
#include "kernel/raster/RstrMapRam.h"

#include <cstdint>

template <class T>
class VYR_RSTR_EXPORT PXLChnlExtrn : public PXLChnl, public CacheUser {
public:
  // Layers below this many bytes are held in one in-memory copy.
  static constexpr double kRamLimit = 16777216.0;

  // palette: handed to the driver with every tile read (colour-table translation).
  PXLChnlExtrn(ChnlCntnr* cntnr, bool palette);
  // Owns its tile table and copy: not copyable.
  PXLChnlExtrn(const PXLChnlExtrn&) = delete;
  PXLChnlExtrn& operator=(const PXLChnlExtrn&) = delete;
  // Closes the file; dirty tiles are dropped, not written.
  ~PXLChnlExtrn() override;

  int InitSteps() override { return 0; }
  // Opens the file and sets the storage up; false without a cache manager or
  // when the file's pixel type does not fit T.
  bool InitAccess() override;
  void EndAccess() override;
  bool RsmplScnBlock(int x, int y, double zoom, void* buffer, int width, int height, bool flag) const override;
  bool RsmplScnBlock(int x, int y, int width, int height, void* buffer, int targetWidth, int targetHeight,
                     bool flag) const override;
  // False with the in-memory copy.
  bool RsmplBlock3D(int x, int y, int z, int t, int width, int height, int depth, int frames, void* buffer,
                    int targetWidth, int targetHeight, int targetDepth, int targetFrames, int sliceSX, int sliceSY,
                    double sliceZPix) const override;
  // Chooses the in-memory copy or tiles; false when the storage exists already.
  bool CreateData() override;
  // Tiled: dirty tiles are written first; a temporary layer's file is copied
  // when the formats agree; the layer's own file is left alone.
  bool ToFile(const DFile& file, const char* format, const DFile& tableFile, const char* tableFormat,
              DString& error, bool adopt) override;
  // Temporary layers only; tiled layers reopen their file for update.
  bool BeginEdit(DString& error) override;
  // Writes the dirty tiles; false with GetLastErr when one cannot be written
  // (the layer then stays in edit mode with the tile dirty).
  bool EndEdit() override;
  // A pixel whose tile cannot be read reads 0 (GetLastErr says why).
  double GetScnPxlD(int x, int y) const override;
  void GetScnPxlRaw(int x, int y, void* value) const override;
  // Stores the value (integer types truncated, low bits kept); false only when
  // the pixel's storage cannot be had.
  bool SetScnPxlD(int x, int y, double value) override;
  bool CalcStats(bool approxOk) override;
  // False when a tile cannot be read; its part of the block is then zeros.
  bool GetScnBlock(int x, int y, int width, int height, void* buffer, bool flag) const override;
  bool RsmplScnBlockRealPxls(int x, int y, double zoom, void* buffer, int width, int height,
                             bool flag) const override;
  // Temporary layers only.
  bool WriteScnBlock(int x, int y, int width, int height, void* buffer, bool flag) override;
  // Drops every pixel read and every unwritten edit, and the statistics.
  void InvalidateCache() override;

  // The cache takes a tile: a dirty tile is written first when asked; a failed
  // write raises MemExcpt with the driver's error.
  void PageOut(CachePage* page, bool write) override;

  T GetPixel(int x, int y) const;
  bool SetPixel(int x, int y, T value);

  bool HasRamCopy() const { return pRam != nullptr; }
  bool HasTiles() const { return ppTiles != nullptr; }
  int GetTileSizeX() const { return iTileW; }
  int GetTileSizeY() const { return iTileH; }
  int GetNumTiles() const { return iNumTiles; }
  int GetNumLoadedTiles() const { return iLoaded; }
  bool IsTileDirty(int tile) const { return pDirty && tile >= 0 && tile < iNumTiles && pDirty[tile] != 0; }
  bool GetPaletteFlag() const { return bPalette; }
  // The text of the last failed tile read or write.
  const DString& GetLastErr() const { return sLastErr; }

protected:
  // The page of the tile holding (x, y), read on first use; null when no page
  // can be had or the tile cannot be read.
  CachePage* GetPage(int x, int y) const;
  int GetPageOffs(int x, int y) const { return ((y & iYMask) << iXShift) + (x & iXMask); }
  // The copy's raster allocated and read from the file; false when either fails.
  bool LoadRamCopy() const;
  // The in-memory copy, loaded first when needed; null when that fails.
  RstrMapRam<T>* GetChnlRAM() const;
  bool CreateRamCopy();
  bool InitPages();
  // Tiles go back to the cache without write-back; table, flags and copy go.
  void ReleaseData();
  // Writes one tile at its scene position; false with GetLastErr on failure.
  bool WritePage(CachePage* page);
  // Whether the file's pixel type is the one the storage holds.
  virtual bool IsPxlTypeOk() const;
  // Writes width x height values of a tile (rows at a pitch of the tile width)
  // into the file at (x, y).
  virtual bool WriteRows(PXLDriver* driver, void* handle, int x, int y, int width, int height, const T* tile);
  // The export through a raster driver that ToFile falls back on.
  virtual bool ExportFile(const DFile& file, const char* format, const DFile& tableFile, const char* tableFormat,
                          DString& error, bool adopt);

private:
  struct Stat;
  // Reads a tile into its page; false (page zero-filled) when the driver fails.
  bool FillTile(CachePage* page, int tile) const;
  bool WriteDirtyTiles();
  bool ReopenFile(const char* options);
  template <class Fn>
  bool WalkBlock(int x, int y, int width, int height, bool write, Fn fn) const;
  bool ScanTiles(Stat& stat);
  void SetErr(const char* what) const;

  bool bPalette;
  int32_t iNumTiles = 0;
  CachePage** ppTiles = nullptr;
  uint8_t* pDirty = nullptr;
  int32_t iPageElems = 0;
  int32_t iTileW = 0;
  int32_t iTileH = 0;
  int32_t iXShift = 0;
  int32_t iYShift = 0;
  int32_t iXMask = 0;
  int32_t iYMask = 0;
  int32_t iTilesPerRow = 0;
  int32_t iLoaded = 0;
  RstrMapRam<T>* pRam = nullptr;
  bool bRetry = true;
  mutable DString sLastErr;
};

extern template class PXLChnlExtrn<unsigned char>;
extern template class PXLChnlExtrn<unsigned short>;
extern template class PXLChnlExtrn<short>;
extern template class PXLChnlExtrn<unsigned int>;
extern template class PXLChnlExtrn<int>;
extern template class PXLChnlExtrn<float>;
extern template class PXLChnlExtrn<int64_t>;
