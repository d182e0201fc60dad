// Raster reads through the raster driver manager for the driver fuzz targets.
#include "fuzz/RasterRead.h"

#include "dataif/nvx/NVXMoniker.h"
#include "dataif/pxl/PXLAttrKeys.h"
#include "dataif/pxl/PXLDriverMngr.h"
#include "dataif/pxl/PXLGeoCoo.h"
#include "found/file/DFile.h"
#include "fuzz/FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace vyrfuzz {

void LoadRasterDriver(const char* module) {
  DList<DFile> files;
  files.Add(DFile((std::string(BinDir()) + "/drivers/" + module).c_str()));
  PXLDriverMngr::Instance()->LoadFromList(files);
  if (PXLDriverMngr::Instance()->GetNumPlugins() == 0) {
    std::fprintf(stderr, "the driver %s did not load\n", module);
    std::abort();
  }
}

void ReadRaster(const std::string& path) {
  PXLDriverMngr* mngr = PXLDriverMngr::Instance();
  PXLDriver* driver = nullptr;
  void* handle = nullptr;
  if (!mngr->OpenFile(NVXMoniker(DFile(path.c_str())), &driver, &handle, nullptr, nullptr, nullptr)) return;
  const int kBlock = 64;
  std::vector<unsigned char> buffer(static_cast<size_t>(kBlock) * kBlock * 4);
  int channels = driver->GetNumChnl(handle);
  for (int c = 0; c < channels && c < 8; ++c) {
    int type = driver->GetChnlDataType(handle, c);
    int sizeX = driver->GetChnlSizeX(handle, c);
    int sizeY = driver->GetChnlSizeY(handle, c);
    driver->GetAttrString("", handle, c);
    driver->GetChnlDscr(handle, c);
    driver->GetMetaInfoChnl(handle, c);
    PXLGeoCoo geo;
    driver->GetChnlGeoCode(handle, c, &geo);
    double min, max, mean, dev;
    driver->GetChnlStatistics(handle, c, true, false, &min, &max, &mean, &dev);
    if (PXLDataTypeSize(type) == 0 || sizeX <= 0 || sizeY <= 0) continue;
    // Corners, a block across the far edge and one wholly outside.
    const int at[][2] = {{0, 0}, {sizeX - 1, sizeY - 1}, {sizeX - kBlock / 2, sizeY - kBlock / 2}, {sizeX, 0}, {-1, -1}};
    for (const auto& p : at) driver->ReadBlock(handle, c, p[0], p[1], kBlock, kBlock, buffer.data(), false);
    driver->ReadBlockRsmpl(handle, c, 0, 0, sizeX, sizeY, buffer.data(), kBlock, kBlock, 0, false);
  }
  driver->GetMetaInfoGlbl(handle, false);
  driver->CloseFile(handle, false);
  mngr->CleanOpenedFiles(true);
}

} // namespace vyrfuzz
