// Fixture of the image layer container tests over GeoTIFFs written through GDAL
// and fake slide files.
#pragma once

#include "kernel/layer/tests/GdalLayerTest.h"

#include "dataif/nvx/NVXMoniker.h"
#include "dataif/pxl/PXLDriverMngr.h"
#include "found/file/DFile.h"
#include "kernel/core/MemMngr.h"
#include "kernel/core/OptnCntnr.h"
#include "kernel/raster/ImgChnlCntnr.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <utility>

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

// Width and height of a raster file.
inline std::pair<int, int> TiffSize(const std::string& path) {
  GDALDatasetH ds = GDALOpen(path.c_str(), GA_ReadOnly);
  if (!ds) return {-1, -1};
  std::pair<int, int> size(GDALGetRasterXSize(ds), GDALGetRasterYSize(ds));
  GDALClose(ds);
  return size;
}

inline std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The GDAL driver and the fake slide driver loaded, no global options, and a
// container that stands in for a map's.
class ImgCntnrTest : public layertest::GdalLayerTest {
protected:
  void SetUp() override {
    layertest::GdalLayerTest::SetUp();
    DList<DFile> files;
    files.Add(DFile((std::string(VYR_PXL_FIXTURE_DIR) + "/fakeMirax.so").c_str()));
    PXLDriverMngr::Instance()->LoadFromList(files);
    GlblOptns::DeleteInstance();
    cntnr = std::make_unique<TestImgCntnr>(&mmGetCacheMngr());
  }
  void TearDown() override {
    cntnr.reset();
    GlblOptns::DeleteInstance();
    layertest::GdalLayerTest::TearDown();
  }

  static NVXMoniker Moniker(const std::string& path) { return NVXMoniker(DFile(path.c_str())); }
  // A fake slide file of the driver with the id "MIRAX".
  std::string Slide(const std::string& name, const char* header) {
    std::string path = sandbox / name;
    std::ofstream(path) << header << "\n";
    return path;
  }

  std::unique_ptr<TestImgCntnr> cntnr;
};

} // namespace imgtest
