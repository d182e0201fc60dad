// ImageCacheDriverEx: reads from the cache by its mode, else from the local file.
#include "dataif/pxl/ImageCacheDriverEx.h"

#include "dataif/pxl/PXLDriver.h"

#include <algorithm>

PXLFileReader* ImageCacheDriverEx::Create(const DString& indexPath, PXLDriver* localDriver, void* localHandle) {
  auto* reader = new ImageCacheDriverEx(localDriver, localHandle);
  if (reader->OpenIndex(indexPath.GetStr(), true)) return reader;
  delete reader;
  return nullptr;
}

void ImageCacheDriverEx::Delete() {
  CloseIndex();
  delete this;
}

bool ImageCacheDriverEx::ReadBlockRsmpl(int channel, int x, int y, int width, int height, void* buffer, int bufWidth,
                                        int bufHeight, int resampling, bool flag) {
  if (bufWidth <= 0 || bufHeight <= 0) return false;
  int mode = GetCacheMode();
  double factor = std::max(static_cast<double>(width) / bufWidth, static_cast<double>(height) / bufHeight);
  if (mode == 3 || (mode == 2 && factor >= 2.0)) {
    if (ImageCacheDriver::ReadBlockRsmpl(channel, x, y, width, height, buffer, bufWidth, bufHeight, 0, flag))
      return true;
  }
  if (!pLocalDrvr || !hLocal) return false;
  if (bufWidth == width && bufHeight == height)
    return pLocalDrvr->ReadBlock(hLocal, channel, x, y, width, height, buffer, flag, true);
  return pLocalDrvr->ReadBlockRsmpl(hLocal, channel, x, y, width, height, buffer, bufWidth, bufHeight,
                                    static_cast<unsigned>(resampling), flag, true);
}

bool ImageCacheDriverEx::ReadBlock(int channel, int x, int y, int width, int height, void* buffer, bool flag) {
  return ReadBlockRsmpl(channel, x, y, width, height, buffer, width, height, 0, flag);
}
