// PXLChnlThemExtrn<int64>: a large thematic raster layer read through its
// driver into page tiles; each pixel is one 64-bit word holding the pixel's
// attribute-table row (null: no row).
#pragma once

#include "kernel/raster/PXLChnlExtrn.h"

#include <cstdint>
#include <vector>

template <class T>
class PXLChnlThemExtrn;

template <>
class VYR_RSTR_EXPORT PXLChnlThemExtrn<int64_t> : public PXLChnlExtrn<int64_t> {
public:
  PXLChnlThemExtrn(ChnlCntnr* cntnr, CnvrTbl* table);
  ~PXLChnlThemExtrn() override;

  bool IsThemChnl() const override { return true; }
  // The row at a scene pixel; null outside the scene or where the tile cannot be read.
  CnvrTblEntry* GetEntry(int x, int y) const override;
  // Stores the row in the pixel's word; the tile is then written back as ids.
  void SetEntry(int x, int y, CnvrTblEntry* entry) override;
  bool HasNoDataVal(const MapPos& pos) const override;
  // The file's ids converted to rows; false for a float file.
  bool GetImgBlock(int x, int y, int width, int height, void* buffer, bool flag) const override;
  bool RsmplImgBlock(double x, double y, double width, double height, void* buffer, int targetWidth,
                     int targetHeight, bool flag) const override;

protected:
  // count ids of the file's type at the start of buffer become count rows, in
  // place (back to front); false for an id type other than 1, 2, 4, 8 and 16.
  bool DoCnvrBuf(void* buffer, size_t count) const;
  // Any id type: the pages always hold 64-bit words.
  bool IsPxlTypeOk() const override { return true; }
  // The tile's rows are written back as their ids.
  bool WriteRows(PXLDriver* driver, void* handle, int x, int y, int width, int height, const int64_t* tile) override;
  bool ExportFile(const DFile& file, const char* format, const DFile& tableFile, const char* tableFormat,
                  DString& error, bool adopt) override;
};
