// PXLChnlThem: a thematic raster layer: the file's pixels are class or object
// ids; once read, every scene pixel holds the matching row of the layer's
// attribute table (null: no row) in a page-cached raster map of entry pointers.
#pragma once

#include "kernel/layer/PXLChnl.h"
#include "kernel/raster/RstrMap.h"

class PXLChnlThem : public PXLChnl {
public:
  PXLChnlThem(ChnlCntnr* cntnr, CnvrTbl* table);
  // Holds a raster map of entries that is not shared: not copyable.
  PXLChnlThem(const PXLChnlThem&) = delete;
  PXLChnlThem& operator=(const PXLChnlThem&) = delete;
  ~PXLChnlThem() override;

  bool HasNoDataVal(const MapPos& pos) const override;
  int InitSteps() override { return GetScnSY(); }
  bool InitAccess() override;
  void EndAccess() override;
  // Entry pointers, 8 bytes per pixel; outside the scene null.
  bool RsmplScnBlock(int x, int y, double zoom, void* buffer, int width, int height, bool flag) const override;
  bool RsmplScnBlock(int x, int y, int width, int height, void* buffer, int targetWidth, int targetHeight,
                     bool flag) const override;
  CnvrTblEntry* GetEntry(int x, int y) const override;
  void SetEntry(int x, int y, CnvrTblEntry* entry) override;
  // Writes the ids of the entries (the table's rows) as a one-band raster file.
  bool ToFile(const DFile& file, const char* format, const DFile& tableFile, const char* tableFormat, DString& error,
              bool adopt) override;
  bool IsThemChnl() const override { return true; }
  bool GetScnBlock(int x, int y, int width, int height, void* buffer, bool flag) const override;
  bool WriteScnBlock(int x, int y, int width, int height, void* buffer, bool flag) override;
  void InvalidateCache() override;

  // The raster map for the scene size with every block null; no file is read.
  bool InitAccessNoFile();
  // The raster map of entries, read first when it holds none.
  RstrMap<CnvrTblEntry*>* GetRstrData();

private:
  // Sets the raster map up for the scene and fills it from the file's ids.
  bool ReadDataIntrn();
  // The raster map with data, read first when needed; null when it cannot be had.
  RstrMap<CnvrTblEntry*>* Data() const;
  CacheMngr* MapCache() const;
  template <class T>
  static void LookUp(const void* ids, size_t count, const CnvrTbl* table, CnvrTblEntry** entries);

  mutable RstrMap<CnvrTblEntry*> mRstr;
};
