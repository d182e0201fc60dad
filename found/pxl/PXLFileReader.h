// PXLFileReader: reader of one opened raster file that serves reads from a cache.
// The reader is released through Delete, never through a base pointer.
#pragma once

#include "found/base/DString.h"
#include "found/pxl/PXLTypes.h"

class PXLFileReader {
public:
  virtual bool ReadBlockRsmpl(int channel, int x, int y, int width, int height, void* buffer,
                              int bufWidth, int bufHeight, int resampling, bool flag) = 0;
  virtual bool ReadBlock(int channel, int x, int y, int width, int height, void* buffer, bool flag) = 0;
  virtual bool GetMetaInfoGlbl(bool, DString&) { return false; }
  virtual bool GetMetaInfoChnl(int, DString&) { return false; }
  virtual void Delete() = 0;
  virtual int GetNumChnl() const { return 0; }
  virtual VMITypes::PXLDataType GetChnlDataType(int) { return VMITypes::PXL_DT_NONE; }
  virtual int GetChnlSizeX(int) { return 0; }
  virtual int GetChnlSizeY(int) { return 0; }
  virtual bool GetAttrString(const char*, int, DString&) { return false; }
  virtual bool GetAttrInt(const char*, int, int&) { return false; }
  virtual bool GetAttrDbl(const char*, int, double&) { return false; }
  virtual bool GetChnlStatistics(int, bool, bool, double*, double*, double*, double*) { return false; }

protected:
  PXLFileReader() = default;
  PXLFileReader(const PXLFileReader&) = default;
  PXLFileReader& operator=(const PXLFileReader&) = default;
  ~PXLFileReader() = default;
};
