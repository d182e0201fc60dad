// ZoomCacheDriver: level choice, level reads from tiles with a fallback to the finer
// level, tile building through a temporary file, and the list of open tiles.
#include "dataif/pxl/ZoomCacheDriver.h"

#include "dataif/nvx/NVXMoniker.h"
#include "dataif/pxl/ImageCacheDriverEx.h"
#include "dataif/pxl/PXLAttrKeys.h"
#include "dataif/pxl/PXLDriverMngr.h"
#include "found/file/DFile.h"
#include "found/file/DPath.h"
#include "found/os/DOs.h"
#include "found/report/Report.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// A name taken from a driver or the system, safe as a part of a file name.
DString SafeName(const DString& text) {
  std::string name = text.GetStr();
  for (size_t at = name.find(".."); at != std::string::npos; at = name.find("..")) name.erase(at, 2);
  name.erase(std::remove_if(name.begin(), name.end(), [](char c) { return c == '/' || c == '\\'; }), name.end());
  return DString(name.c_str());
}

// The readers of the raster interface: installed when the library loads.
struct InstallReaders {
  InstallReaders() {
    PXLDriver::pfnZoomCacheFactory = ZoomCacheDriver::Create;
    PXLDriver::pfnImageCacheFactory = ImageCacheDriverEx::Create;
  }
} installReaders;

} // namespace

ZoomCacheDriver::PXLDriverExt::~PXLDriverExt() {
  // The module and its registration belong to the loaded driver.
  ForgetUnRegister();
  ForgetModule();
}

PXLFileReader* ZoomCacheDriver::Create(const DString& path, PXLDriver* driver, void* handle) {
  if (path.IsEmpty() || !driver || !handle) return nullptr;
  return new ZoomCacheDriver(path, driver, handle);
}

ZoomCacheDriver::ZoomCacheDriver(const DString& path, PXLDriver* driver, void* handle)
    : hFile(handle), pDriver(driver), sPath(path) {
  sFolder = driver->GetAttrStringDirect(PXL_File_DirPath, handle, 0);
  sName = driver->GetAttrStringDirect(PXL_File_FileName, handle, 0);
  if (sFolder.IsEmpty()) sFolder = StripFile(path);
  if (sName.IsEmpty()) sName = StripExtn(StripPath(path));
  if (!sFolder.IsEmpty() && sFolder.GetAt(sFolder.GetLength() - 1) != '/') sFolder += "/";
  sName = SafeName(sName);
}

ZoomCacheDriver::~ZoomCacheDriver() = default;

void ZoomCacheDriver::Delete() {
  if (!vOpen.empty()) GiveBack(vOpen.size());
  if (pTileDrvr) {
    pTileDrvr->CleanOpenedFiles(true);
    delete pTileDrvr;
    pTileDrvr = nullptr;
  }
  delete this;
}

int ZoomCacheDriver::GetNumChnl() const { return pDriver && hFile ? pDriver->GetNumChnlDirect(hFile) : 0; }

VMITypes::PXLDataType ZoomCacheDriver::GetChnlDataType(int channel) {
  return pDriver && hFile ? pDriver->GetChnlDataTypeDirect(hFile, channel) : VMITypes::PXL_DT_NONE;
}

int ZoomCacheDriver::GetChnlSizeX(int channel) { return pDriver && hFile ? pDriver->GetChnlSizeXDirect(hFile, channel) : 0; }

int ZoomCacheDriver::GetChnlSizeY(int channel) { return pDriver && hFile ? pDriver->GetChnlSizeYDirect(hFile, channel) : 0; }

bool ZoomCacheDriver::GetAttrString(const char* key, int channel, DString& value) {
  if (!pDriver || !hFile) return false;
  value = pDriver->GetAttrStringDirect(key, hFile, channel);
  return true;
}

bool ZoomCacheDriver::GetAttrInt(const char* key, int channel, int& value) {
  if (!pDriver || !hFile) return false;
  value = pDriver->GetAttrIntDirect(key, hFile, channel);
  return true;
}

bool ZoomCacheDriver::GetAttrDbl(const char* key, int channel, double& value) {
  if (!pDriver || !hFile) return false;
  value = pDriver->GetAttrDblDirect(key, hFile, channel);
  return true;
}

bool ZoomCacheDriver::ReadBlock(int channel, int x, int y, int width, int height, void* buffer, bool flag) {
  return pDriver && pDriver->ReadBlockDirect(hFile, channel, x, y, width, height, buffer, flag, true);
}

int ZoomCacheDriver::ChooseLevel(int& x, int& y, int& width, int& height, int bufWidth, int bufHeight) {
  int level = 0;
  while (width / bufWidth >= 2 && height / bufHeight >= 2 && level < kMaxLevel) {
    x >>= 1;
    y >>= 1;
    width >>= 1;
    height >>= 1;
    ++level;
  }
  return level;
}

bool ZoomCacheDriver::ReadBlockRsmpl(int channel, int x, int y, int width, int height, void* buffer, int bufWidth,
                                     int bufHeight, int resampling, bool flag) {
  if (bufWidth <= 0 || bufHeight <= 0) return false;
  int level = ChooseLevel(x, y, width, height, bufWidth, bufHeight);
  return LevelRead(channel, 1, x, y, width, height, static_cast<unsigned char*>(buffer), bufWidth, bufHeight, level,
                   resampling, flag);
}

int ZoomCacheDriver::PixelSize() { return PXLDataTypeSize(pDriver->GetChnlDataTypeDirect(hFile, 0)); }

const char* ZoomCacheDriver::TileFormat() {
  return pDriver->GetChnlDataTypeDirect(hFile, 0) == VMITypes::PXL_DT_UINT8 && pDriver->GetNumChnlDirect(hFile) == 3
             ? "JPG"
             : "TIF";
}

DString ZoomCacheDriver::GetTilePath(int level, int x, int y) const {
  auto* self = const_cast<ZoomCacheDriver*>(this);
  DString extn = DString(self->TileFormat()) == "JPG" ? "jpg" : "tif";
  return DFile(DString::Printf("%s_zoom_cache/%s-%d-%d-%d.%s", sFolder.GetStr(), sName.GetStr(), level, x, y,
                               extn.GetStr())
                   .GetStr())
      .GetMoniker();
}

// Reads a rectangle of the image itself; the part beyond the image becomes 0.
bool ZoomCacheDriver::ReadLevel0(int channel, int count, int x, int y, int w, int h, unsigned char* buffer, int bufW,
                                 int bufH, int resampling, bool flag) {
  int sizeX = pDriver->GetChnlSizeXDirect(hFile, channel);
  int sizeY = pDriver->GetChnlSizeYDirect(hFile, channel);
  if (x >= 0 && y >= 0 && x + w <= sizeX && y + h <= sizeY)
    return pDriver->ReadBlockRsmplDrct(hFile, channel, count, x, y, w, h, buffer, bufW, bufH,
                                       static_cast<unsigned>(resampling), flag, true);
  size_t pixel = static_cast<size_t>(PixelSize());
  size_t plane = static_cast<size_t>(bufW) * bufH * pixel;
  if (buffer && count > 0) std::memset(buffer, 0, plane * count);
  int x0 = std::max(x, 0), y0 = std::max(y, 0), x1 = std::min(x + w, sizeX), y1 = std::min(y + h, sizeY);
  if (x0 >= x1 || y0 >= y1) return true;
  int tx0 = static_cast<int>(int64_t(x0 - x) * bufW / w), tx1 = static_cast<int>(int64_t(x1 - x) * bufW / w);
  int ty0 = static_cast<int>(int64_t(y0 - y) * bufH / h), ty1 = static_cast<int>(int64_t(y1 - y) * bufH / h);
  int tw = tx1 - tx0, th = ty1 - ty0;
  if (tw <= 0 || th <= 0) return true;
  std::vector<unsigned char> part(static_cast<size_t>(tw) * th * pixel * count);
  if (!pDriver->ReadBlockRsmplDrct(hFile, channel, count, x0, y0, x1 - x0, y1 - y0, part.data(), tw, th,
                                   static_cast<unsigned>(resampling), flag, true))
    return false;
  for (int i = 0; i < count; ++i)
    for (int r = 0; r < th; ++r)
      std::memcpy(buffer + i * plane + ((static_cast<size_t>(ty0) + r) * bufW + tx0) * pixel,
                  part.data() + (static_cast<size_t>(i) * th + r) * tw * pixel, tw * pixel);
  return true;
}

bool ZoomCacheDriver::LevelRead(int channel, int count, int x, int y, int w, int h, unsigned char* buffer, int bufW,
                                int bufH, int level, int resampling, bool flag) {
  if (level == 0) return ReadLevel0(channel, count, x, y, w, h, buffer, bufW, bufH, resampling, flag);
  if (!hFile || !buffer || w <= 0 || h <= 0 || bufW <= 0 || bufH <= 0) return false;
  PXLDriverExt* tiles = GetTileDriver();
  if (!tiles) return false;
  int pixelSize = PixelSize();
  if (pixelSize == 0) return false;
  size_t pixel = static_cast<size_t>(pixelSize);
  size_t plane = static_cast<size_t>(bufW) * bufH * pixel;
  // Every plane is prefilled, so that parts beyond the image look the same in all channels.
  std::memset(buffer, pixelSize == 1 ? 255 : 0, plane * count);

  int levelW = pDriver->GetChnlSizeXDirect(hFile, channel) >> level;
  int levelH = pDriver->GetChnlSizeYDirect(hFile, channel) >> level;
  for (int ty = 0; ty < levelH; ty += kTileHeight)
    for (int tx = 0; tx < levelW; tx += kTileWidth) {
      int ox0 = std::max(tx, x), ox1 = std::min(tx + kTileWidth, x + w);
      int oy0 = std::max(ty, y), oy1 = std::min(ty + kTileHeight, y + h);
      if (ox0 >= ox1 || oy0 >= oy1) continue;
      void* tile = TileAccess(level, tx, ty, resampling, flag);
      if (!tile) continue;
      int dx0 = ox0 - x, dx1 = ox1 - x, dy0 = oy0 - y, dy1 = oy1 - y;
      if (bufW != w || bufH != h) {
        dx0 = static_cast<int>(int64_t(dx0) * bufW / w);
        dx1 = static_cast<int>(int64_t(dx1) * bufW / w);
        dy0 = static_cast<int>(int64_t(dy0) * bufH / h);
        dy1 = static_cast<int>(int64_t(dy1) * bufH / h);
      }
      int dw = dx1 - dx0, dh = dy1 - dy0;
      if (dw <= 0 || dh <= 0) continue;
      for (int i = 0; i < count; ++i) {
        unsigned char* target = buffer + i * plane + (static_cast<size_t>(dy0) * bufW + dx0) * pixel;
        if (tiles->pfnReadBlockRsmplExt(tile, channel + i, ox0 - tx, oy0 - ty, ox1 - ox0, oy1 - oy0, target, dw, dh,
                                        static_cast<int>(bufW * pixel), flag) == 0)
          continue;
        Report::UserMessage("zoom-cache warning: can't resample (%d,'%s',%d,%d)", level, sName.GetStr(), tx, ty);
        std::vector<unsigned char> finer(static_cast<size_t>(dw) * dh * pixel * count);
        if (!LevelRead(channel, count, 2 * ox0, 2 * oy0, 2 * (ox1 - ox0), 2 * (oy1 - oy0), finer.data(), dw, dh,
                       level - 1, resampling, flag))
          return false;
        for (int k = 0; k < count; ++k)
          for (int r = 0; r < dh; ++r)
            std::memcpy(buffer + k * plane + ((static_cast<size_t>(dy0) + r) * bufW + dx0) * pixel,
                        finer.data() + (static_cast<size_t>(k) * dh + r) * dw * pixel, dw * pixel);
        break;
      }
    }
  return true;
}

void* ZoomCacheDriver::TileAccess(int level, int x, int y, int, bool flag) {
  DString path = GetTilePath(level, x, y);
  for (size_t i = vOpen.size(); i-- > 0;)
    if (vOpen[i].first == path.GetStr()) {
      auto entry = vOpen[i];
      vOpen.erase(vOpen.begin() + static_cast<long>(i));
      vOpen.push_back(entry);
      return entry.second;
    }
  if (DFile(path.GetStr()).Exist()) {
    if (void* handle = TileOpen(path)) return handle;
    std::remove(path.GetStr()); // corrupt: built again
  }

  DString folder = StripFile(path);
  DirCreateAll(folder.GetStr());
  int channels = pDriver->GetNumChnlDirect(hFile);
  VMITypes::PXLDataType type = pDriver->GetChnlDataTypeDirect(hFile, 0);
  size_t pixel = static_cast<size_t>(PixelSize());
  if (channels <= 0 || pixel == 0) return nullptr;
  size_t plane = static_cast<size_t>(kTileWidth) * kTileHeight * pixel;
  std::vector<unsigned char> data(plane * channels, 0);
  if (!LevelRead(0, channels, 2 * x, 2 * y, 2 * kTileWidth, 2 * kTileHeight, data.data(), kTileWidth, kTileHeight,
                 level - 1, 3, flag)) {
    Report::UserMessage("zoom-cache warning: can't prepare file '%s'", path.GetStr());
    return nullptr;
  }
  DString prefix = DString::Printf("pxl-%s-%d-", SafeName(GetHostName()).GetStr(), GetCurProcessId());
  DString temp = CreateTempFileName(folder.GetStr(), prefix.GetStr());
  void* created = temp.IsEmpty() ? nullptr : TileCreate(temp, channels, kTileWidth, kTileHeight, type, TileFormat());
  if (!created) {
    Report::UserMessage("zoom-cache warning: can't create file '%s'", temp.GetStr());
    if (!temp.IsEmpty()) std::remove(temp.GetStr());
    return nullptr;
  }
  bool written = true;
  for (int i = 0; i < channels; ++i)
    written = pTileDrvr->WriteBlock(created, i, 0, 0, kTileWidth, kTileHeight, data.data() + i * plane) && written;
  pTileDrvr->CloseFile(created, true);
  if (!written) {
    std::remove(temp.GetStr());
    Report::UserMessage("zoom-cache warning: can't create file '%s'", temp.GetStr());
    return nullptr;
  }
  if (std::rename(temp.GetStr(), path.GetStr()) != 0) {
    std::remove(temp.GetStr());
    Report::UserMessage("zoom-cache warning: can't move '%s' to '%s'", temp.GetStr(), path.GetStr());
    return nullptr;
  }
  return TileOpen(path);
}

void ZoomCacheDriver::GiveBack(size_t count) {
  count = std::min(count, vOpen.size());
  for (size_t i = 0; i < count; ++i)
    if (pTileDrvr) pTileDrvr->CloseFile(vOpen[i].second, true);
  vOpen.erase(vOpen.begin(), vOpen.begin() + static_cast<long>(count));
}

void* ZoomCacheDriver::TileOpen(const DString& path) {
  if (!DFile(path.GetStr()).Exist()) {
    Report::UserMessage("zoom-cache warning: inexisting file '%s'", path.GetStr());
    return nullptr;
  }
  if (!pTileDrvr) {
    Report::UserMessage("zoom-cache error: GDAL driver is not valid");
    return nullptr;
  }
  while (vOpen.size() >= static_cast<size_t>(kMaxOpenTiles)) GiveBack(1);
  NVXMoniker moniker{DFile(path.GetStr())};
  void* handle = pTileDrvr->OpenFile(moniker, "", false);
  if (!handle) {
    GiveBack(vOpen.size() / 10);
    handle = pTileDrvr->OpenFile(moniker, "", false);
  }
  if (!handle) {
    GiveBack(vOpen.size());
    handle = pTileDrvr->OpenFile(moniker, "", false);
  }
  if (!handle) {
    Report::UserMessage("zoom-cache warning: can't open file '%s'", path.GetStr());
    return nullptr;
  }
  vOpen.emplace_back(path.GetStr(), handle);
  return handle;
}

void* ZoomCacheDriver::TileCreate(const DString& path, int channels, int width, int height,
                                  VMITypes::PXLDataType type, const char* format) {
  auto create = [&] {
    return pTileDrvr->CreateFileA(path.GetStr(), channels, width, height, type, format, 0.0, 0.0, 1.0, nullptr, 1,
                                  nullptr, false);
  };
  void* handle = create();
  if (!handle) {
    GiveBack(vOpen.size() / 10);
    handle = create();
  }
  if (!handle) {
    GiveBack(vOpen.size());
    handle = create();
  }
  return handle;
}

ZoomCacheDriver::PXLDriverExt* ZoomCacheDriver::GetTileDriver() {
  if (pTileDrvr) return pTileDrvr;
  PXLDriverMngr* mngr = pDriver->GetMngr();
  if (!mngr) mngr = PXLDriverMngr::Instance();
  PXLDriver* gdal = mngr->GetDriver("GDAL");
  if (!gdal) return nullptr;
  auto* ext = new PXLDriverExt;
  ext->Copy(gdal, gdal->IsVirtual(), gdal->GetDriverId().GetStr());
  ext->SetMngr(mngr);
  ext->SetExtImgPyramidMode(PXLDriver::EXT_PYR_OFF); // tiles get no zoom cache of their own
  ext->pfnReadBlockRsmplExt = reinterpret_cast<PXLDriverExt::ReadExtFn>(
      ext->GetInstH() ? GetDynLibProc(ext->GetInstH(), "PXL_DRIVER_ReadBlockRsmplExt") : nullptr);
  if (!ext->pfnReadBlockRsmplExt) {
    delete ext;
    return nullptr;
  }
  pTileDrvr = ext;
  return pTileDrvr;
}
