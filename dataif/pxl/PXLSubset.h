// PXLSubset: copies a rectangle and a selection of channels of one raster file into a new
// raster file, row by row, with the geo-coding of the rectangle.
#pragma once

#include "dataif/nvx/NVXMoniker.h"
#include "dataif/pxl/PXLGeoCoo.h"
#include "found/pxl/PXLTypes.h"

#include <vector>

class PXLDriver;

class PXLSubset {
public:
  PXLSubset(const NVXMoniker& source, const NVXMoniker& target);
  virtual ~PXLSubset();
  // Copies would share the open files.
  PXLSubset(const PXLSubset&) = delete;
  PXLSubset& operator=(const PXLSubset&) = delete;

  void OnlyChnl(int channel);
  // Writes the target file; false when nothing or not everything could be written.
  bool CreateSubset(int x, int y, int width, int height);

private:
  bool HasChnlSlct() const { return !vSlct.empty(); }
  int GetNumChnl();
  int GetChnlId(int index) const;
  void AdaptGeoCode(int x, int y, int height, PXLGeoCoo& geo) const;
  void* AllocLineBffr(int pixels) const;
  void FreeLineBffr(void* buffer) const;
  bool CopyBlock(int sourceChnl, int targetChnl, int x, int y, int width, int height);

  NVXMoniker mSource;
  NVXMoniker mTarget;
  std::vector<int> vSlct;
  PXLDriver* pSrcDrvr = nullptr;
  PXLDriver* pTgtDrvr = nullptr;
  void* hSource = nullptr;
  void* hTarget = nullptr;
  PXLGeoCoo mGeo;
  VMITypes::PXLDataType eType = VMITypes::PXL_DT_NONE;
  int iSizeX = 0;
  int iSizeY = 0;
};
