// RstrBitFld: set-up and release of the bit field's byte raster.
#include "kernel/core/RstrBitFld.h"

bool RstrBitFld::Create(CacheMngr* cache, int width, int height) {
  iBytesPerRow = width > 0 ? (static_cast<uint32_t>(width) + 7) / 8 : 0;
  iHeight = height > 0 ? static_cast<uint32_t>(height) : 0;
  return mRstr.Init(cache, static_cast<int>(iBytesPerRow), static_cast<int>(iHeight), nullptr);
}

void RstrBitFld::Destroy() {
  if (mRstr.IsInit()) mRstr.FreeMem();
  iBytesPerRow = 0;
  iHeight = 0;
}
