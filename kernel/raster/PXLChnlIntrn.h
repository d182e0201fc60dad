// PXLChnlIntrn<T>: an image layer whose pixels the engine holds itself in a
// paged raster map, copied once from the layer's file (or zeros without one).
#pragma once

#include "kernel/layer/PXLChnl.h"
#include "kernel/raster/RstrMap.h"

template <class T>
class VYR_RSTR_EXPORT PXLChnlIntrn : public PXLChnl {
public:
  explicit PXLChnlIntrn(ChnlCntnr* cntnr);
  // Owns its raster map: not copyable.
  PXLChnlIntrn(const PXLChnlIntrn&) = delete;
  PXLChnlIntrn& operator=(const PXLChnlIntrn&) = delete;
  ~PXLChnlIntrn() override;

  // One progress step per scene row.
  int InitSteps() override;
  // Without a file: a raster of zeros. Otherwise the file is copied into the
  // raster map row by row, with exact statistics; false when the file cannot be
  // opened or read, when its pixel type is not T, or when the raster map cannot
  // be set up.
  bool InitAccess() override;
  void EndAccess() override;
  bool RsmplScnBlock(int x, int y, double zoom, void* buffer, int width, int height, bool flag) const override;
  bool RsmplScnBlock(int x, int y, int width, int height, void* buffer, int targetWidth, int targetHeight,
                     bool flag) const override;
  // Before the raster map is set up these read the file through the base.
  double GetScnPxlD(int x, int y) const override;
  void GetScnPxlRaw(int x, int y, void* value) const override;
  bool GetScnBlock(int x, int y, int width, int height, void* buffer, bool flag) const override;
  // Only in edit mode, into the raster map; the file is never written.
  bool SetScnPxlD(int x, int y, double value) override;
  bool SetScnPxlRaw(int x, int y, void* value) override;
  bool WriteScnBlock(int x, int y, int width, int height, void* buffer, bool flag) override;
  // Exact statistics from the raster map (the argument is not used).
  bool CalcStats(bool approxOk) override;

  // The raster map set up for the scene size and filled with zeros; false when
  // it cannot be set up.
  bool InitEmpty();
  // The raster map's value, without any test.
  T GetPixel(int x, int y) const { return mRstr.GetVal(x, y); }
  void SetPixel(int x, int y, T value) { mRstr.SetVal(x, y, value); }
  // One pass over the rows, from the file or from the raster map, gathering the
  // statistics; they count as calculated only when every row was read.
  bool ScanRows(bool fromFile);
  bool IsRstrInit() const { return mRstr.IsInit(); }
  RstrMap<T>& GetRstrMap() { return mRstr; }

private:
  bool SetUpRstr();

  mutable RstrMap<T> mRstr;
};

extern template class PXLChnlIntrn<unsigned char>;
extern template class PXLChnlIntrn<unsigned short>;
extern template class PXLChnlIntrn<short>;
extern template class PXLChnlIntrn<unsigned int>;
extern template class PXLChnlIntrn<int>;
extern template class PXLChnlIntrn<float>;
