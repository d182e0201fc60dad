// ImageCacheDriverEx: reader of the image server's tile cache of a file opened through a
// virtual driver, with the file opened through the local driver for what the cache does
// not serve.
#pragma once

#include "found/pxl/PXLFileReader.h"
#include "pixkit/cache/ImageCacheDriver.h"

class PXLDriver;

class ImageCacheDriverEx : public ImageCacheDriver {
public:
  // Null when the cache index cannot be opened.
  static PXLFileReader* Create(const DString& indexPath, PXLDriver* localDriver, void* localHandle);

  bool ReadBlockRsmpl(int channel, int x, int y, int width, int height, void* buffer, int bufWidth, int bufHeight,
                      int resampling, bool flag) override;
  bool ReadBlock(int channel, int x, int y, int width, int height, void* buffer, bool flag) override;
  VMITypes::PXLDataType GetChnlDataType(int) override { return VMITypes::PXL_DT_NONE; }
  int GetChnlSizeX(int) override { return 0; }
  int GetChnlSizeY(int) override { return 0; }
  bool GetMetaInfoGlbl(bool, DString&) override { return false; }
  bool GetMetaInfoChnl(int, DString&) override { return false; }
  bool GetChnlStatistics(int, bool, bool, double*, double*, double*, double*) override { return false; }
  void Delete() override;

private:
  ImageCacheDriverEx(PXLDriver* localDriver, void* localHandle) : pLocalDrvr(localDriver), hLocal(localHandle) {}
  ~ImageCacheDriverEx() override = default;

  PXLDriver* pLocalDrvr;
  void* hLocal;
};
