// DfltPXLChnl: the default raster layer, one per process: it stands for "no
// layer" in every read by position, reads zeros and takes writes without storing.
#pragma once

#include "kernel/layer/PXLChnl.h"

class DfltPXLChnl : public PXLChnl {
public:
  // The process-wide layer, made on first use.
  static DfltPXLChnl* Instance();

  DfltPXLChnl();
  ~DfltPXLChnl() override = default;

  int InitSteps() override { return -1; }
  bool InitAccess() override { return true; }
  void EndAccess() override {}
  bool RsmplScnBlock(int x, int y, double zoom, void* buffer, int width, int height, bool flag) const override;
  bool RsmplScnBlock(int x, int y, int width, int height, void* buffer, int targetWidth, int targetHeight,
                     bool flag) const override;
  CnvrTblEntry* GetEntry(int, int) const override { return nullptr; }
  VMITypes::PXLDataType GetDataType() const override { return static_cast<VMITypes::PXLDataType>(0); }
  bool OpenFile() override { return true; }
  void CloseFile(bool) override {}
  double GetScnPxlD(int, int) const override { return 0.0; }
  bool SetScnPxlD(int, int, double) override { return true; }
  bool GetScnBlock(int x, int y, int width, int height, void* buffer, bool flag) const override;
};
