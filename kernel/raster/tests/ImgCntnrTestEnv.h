// Fixture of the image layer container tests: memory managers over a sandbox,
// the GDAL driver and the fake slide driver loaded, no global options, a
// container that stands in for a map's, and GeoTIFFs written through GDAL.
#pragma once

#include "dataif/nvx/NVXMoniker.h"
#include "dataif/pxl/PXLDriverMngr.h"
#include "found/exec/DPrgrsCntr.h"
#include "found/file/DFile.h"
#include "kernel/core/CacheMngr.h"
#include "kernel/core/MemMngr.h"
#include "kernel/core/OptnCntnr.h"
#include "kernel/raster/ImgChnlCntnr.h"
#include "testsupport/TestSupport.h"

#include <gdal.h>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace imgtest {

// The container without a map: the layer state and the scene record come with the maps.
class TestImgCntnr : public ImgChnlCntnr {
public:
  explicit TestImgCntnr(CacheMngr* cache) : ImgChnlCntnr(nullptr, cache) {}
  bool ChnlFromXML(XMLNode*, DString&) override { return false; }
  bool UpdateChnlXML(XMLNode*) const override { return false; }
  void UpdtScene(bool) const override {}
  using ImgChnlCntnr::CalcSubsetRect;
  using ImgChnlCntnr::FindAndMapChnlIds;
};

// A GeoTIFF of the type whose band b holds value(b, x, y) at (x, y), with
// lower-left corner (x, y) and resolution res.
template <class Fn>
void WriteTiff(const std::string& path, int width, int height, int bands, GDALDataType type, Fn value,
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

// Band b (0-based) of a file as doubles, row by row.
inline std::vector<double> ReadBand(const std::string& path, int band, int* width = nullptr, int* height = nullptr) {
  GDALDatasetH ds = GDALOpen(path.c_str(), GA_ReadOnly);
  EXPECT_NE(ds, nullptr) << path;
  if (!ds) return {};
  int w = GDALGetRasterXSize(ds), h = GDALGetRasterYSize(ds);
  if (width) *width = w;
  if (height) *height = h;
  std::vector<double> values(static_cast<size_t>(w) * h);
  EXPECT_EQ(GDALRasterIO(GDALGetRasterBand(ds, band + 1), GF_Read, 0, 0, w, h, values.data(), w, h, GDT_Float64, 0,
                         0),
            CE_None);
  GDALClose(ds);
  return values;
}

inline std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class ImgCntnrTest : public ::testing::Test {
protected:
  void SetUp() override {
    mmSetTempFileDir(DString((sandbox.Path() + "/").c_str()), false);
    mmInit();
    DList<DFile> files;
    files.Add(DFile((std::string(VYR_DRIVER_DIR) + "/pxlplug_gdal.so").c_str()));
    files.Add(DFile((std::string(VYR_PXL_FIXTURE_DIR) + "/fakeMirax.so").c_str()));
    PXLDriverMngr::Instance()->LoadFromList(files);
    GlblOptns::DeleteInstance();
    DPrgrsCntr::SetCancel(false);
    cntnr = std::make_unique<TestImgCntnr>(&mmGetCacheMngr());
  }
  void TearDown() override {
    cntnr.reset();
    mmGetCacheMngr().FreeAll();
    GlblOptns::DeleteInstance();
    PXLDriverMngr::DeleteInstance();
  }

  static NVXMoniker Moniker(const std::string& path) { return NVXMoniker(DFile(path.c_str())); }
  // A fake slide file of the driver with the id "MIRAX".
  std::string Slide(const std::string& name, const char* header) {
    std::string path = sandbox / name;
    std::ofstream(path) << header << "\n";
    return path;
  }

  vyrtest::Sandbox sandbox;
  std::unique_ptr<TestImgCntnr> cntnr;
};

} // namespace imgtest
