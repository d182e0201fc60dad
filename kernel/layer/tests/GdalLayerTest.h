// Fixtures of the layer tests that read real files through the raster drivers.
#pragma once

#include "LayerTestSupport.h"

#include "dataif/nvx/NVXMoniker.h"
#include "dataif/pxl/PXLDriverMngr.h"
#include "dataif/tbx/TBXDrvrMngr.h"
#include "found/exec/DPrgrsCntr.h"
#include "found/file/DFile.h"
#include "kernel/core/CacheMngr.h"
#include "kernel/core/MemMngr.h"
#include "testsupport/TestSupport.h"

#include <gdal.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace layertest {

// A GeoTIFF of the type whose band b holds value(b, x, y) at (x, y), with
// lower-left corner (llx, lly) and resolution res.
template <class Fn>
void WriteTiffBands(const std::string& path, int width, int height, int bands, GDALDataType type, Fn value,
                    double res = 1.0, double llx = 0.0, double lly = 0.0) {
  GDALAllRegister();
  GDALDatasetH ds = GDALCreate(GDALGetDriverByName("GTiff"), path.c_str(), width, height, bands, type, nullptr);
  ASSERT_NE(ds, nullptr) << path;
  double transform[6] = {llx, res, 0.0, lly + height * res, 0.0, -res};
  GDALSetGeoTransform(ds, transform);
  std::vector<double> row(width);
  for (int b = 0; b < bands; ++b)
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) row[x] = value(b, x, y);
      ASSERT_EQ(GDALRasterIO(GDALGetRasterBand(ds, b + 1), GF_Write, 0, y, width, 1, row.data(), width, 1,
                             GDT_Float64, 0, 0),
                CE_None);
    }
  GDALClose(ds);
}

// A one-band GeoTIFF of the type whose pixel (x, y) holds value(x, y).
template <class Fn>
void WriteTiff(const std::string& path, int width, int height, GDALDataType type, Fn value) {
  WriteTiffBands(path, width, height, 1, type, [&value](int, int x, int y) { return value(x, y); });
}

// Band b (0-based) of the file, or its window (x, y, w, h) when w > 0.
inline std::vector<double> ReadTiffBand(const std::string& path, int band, int x = 0, int y = 0, int w = 0,
                                        int h = 0) {
  GDALDatasetH ds = GDALOpen(path.c_str(), GA_ReadOnly);
  EXPECT_NE(ds, nullptr) << path;
  if (!ds) return {};
  if (w <= 0) {
    w = GDALGetRasterXSize(ds);
    h = GDALGetRasterYSize(ds);
  }
  std::vector<double> values(static_cast<size_t>(w) * h);
  EXPECT_EQ(GDALRasterIO(GDALGetRasterBand(ds, band + 1), GF_Read, x, y, w, h, values.data(), w, h, GDT_Float64, 0,
                         0),
            CE_None);
  GDALClose(ds);
  return values;
}

// The first band of the file, or its window (x, y, w, h) when w > 0.
inline std::vector<double> ReadTiff(const std::string& path, int x = 0, int y = 0, int w = 0, int h = 0) {
  return ReadTiffBand(path, 0, x, y, w, h);
}

// The memory managers over a sandbox, the GDAL raster driver and the CSV table
// driver loaded, the cancel flag clear.
class GdalLayerTest : public ::testing::Test {
protected:
  void SetUp() override {
    mmSetTempFileDir(DString((sandbox.Path() + "/").c_str()), false);
    mmInit();
    DList<DFile> files;
    files.Add(DFile((std::string(VYR_DRIVER_DIR) + "/pxlplug_gdal.so").c_str()));
    PXLDriverMngr::Instance()->LoadFromList(files);
    DList<DFile> tables;
    tables.Add(DFile((std::string(VYR_DRIVER_DIR) + "/tbxplug_csv.so").c_str()));
    TBXDrvrMngr::Instance()->LoadFromList(tables);
    DPrgrsCntr::SetCancel(false);
  }
  void TearDown() override {
    DPrgrsCntr::SetCancel(false);
    mmGetCacheMngr().FreeAll();
    PXLDriverMngr::DeleteInstance();
    TBXDrvrMngr::DeleteInstance();
  }

  // Binds the layer to band 0 of the file, mapped 1:1 onto a scene of the file's size.
  void Bind(PXLChnl& layer, const std::string& path) {
    NVXMoniker file(DFile(path.c_str()));
    PXLDriver* driver = nullptr;
    void* handle = nullptr;
    ASSERT_TRUE(PXLDriverMngr::Instance()->OpenFile(file, &driver, &handle, nullptr, nullptr, nullptr));
    ASSERT_TRUE(layer.InitFile(&file, 0, driver, handle, &mmGetCacheMngr(), true));
    layer.SetScnSize(layer.GetSizeX(), layer.GetSizeY());
  }

  vyrtest::Sandbox sandbox;
};

} // namespace layertest
