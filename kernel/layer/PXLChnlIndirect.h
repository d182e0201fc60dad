// PXLChnlIndirect: a raster layer without data of its own that shows another
// raster layer through its own geometry: scene positions move by the rounded
// difference of the two layers' offsets; with the same geometry it shares the
// source's statistics.
#pragma once

#include "kernel/layer/PXLChnl.h"

class PXLChnlIndirect : public PXLChnl {
public:
  PXLChnlIndirect(ChnlCntnr* cntnr, PXLChnl* source);
  PXLChnlIndirect(const PXLChnlIndirect& other) = default;
  ~PXLChnlIndirect() override = default;

  bool HasNoDataVal(const MapPos& pos) const override;
  int InitSteps() override { return 1; }
  // Decides whether the statistics are the source's.
  bool InitAccess() override;
  void EndAccess() override {}
  bool RsmplScnBlock(int x, int y, double zoom, void* buffer, int width, int height, bool flag) const override;
  bool RsmplScnBlock(int x, int y, int width, int height, void* buffer, int targetWidth, int targetHeight,
                     bool flag) const override;
  CnvrTblEntry* GetEntry(int x, int y) const override;
  void SetEntry(int, int, CnvrTblEntry*) override {}
  bool IsThemChnl() const override;
  CnvrTbl* GetCnvrTbl() const override;
  double GetScnPxlD(int x, int y) const override;
  bool SetScnPxlD(int, int, double) override { return false; }
  void GetScnPxlRaw(int x, int y, void* value) const override;
  bool SetScnPxlRaw(int, int, void*) override { return false; }
  // Own exact statistics over the scene, unless the geometry is the source's.
  bool CalcStats(bool approxOk) override;
  bool GetScnBlock(int x, int y, int width, int height, void* buffer, bool flag) const override;
  bool RsmplScnBlockRealPxls(int x, int y, double zoom, void* buffer, int width, int height,
                             bool flag) const override;
  bool WriteScnBlock(int, int, int, int, void*, bool) override { return false; }
  bool IsStatCalc(bool approxOk) const override;
  bool IsStatAprox() const override;
  double GetChnlMinValExist(bool approxOk) override;
  double GetChnlMaxValExist(bool approxOk) override;
  double GetChnlSum(bool approxOk) override;
  double GetChnlSumSqr(bool approxOk) override;
  double GetChnlMean(bool approxOk) override;
  double GetChnlVar(bool approxOk) override;

  bool IsSameGeo() const { return bSameGeo; }
  // Scene position of this layer to the source's.
  void TrfrmScnCoo(int& x, int& y) const;
  void TrfrmScnCoo(double& x, double& y) const;

private:
  template <class T>
  static void AddRow(const void* row, int count, double& sum, double& sumSqr, double& lo, double& hi);
  // The source when statistics are shared, else null.
  PXLChnl* StatSrc() const { return bSameGeo ? GetChnlIndirect() : nullptr; }

  bool bSameGeo = false;
};
