// Scenes filled from GeoTIFF files through the raster interface and GDAL, and
// the scene extent from its image layers.
#include "store/model/ImgLayer.h"
#include "store/model/Scene.h"

#include "dataif/pxl/PXLDriverMngr.h"
#include "found/file/DFile.h"
#include "testsupport/TestSupport.h"

#include <gdal.h>
#include <gtest/gtest.h>

#include <string>

namespace {

void WriteGeoTiff(const std::string& path, int bands, int width, int height, double llx, double lly, double res) {
  GDALAllRegister();
  GDALDatasetH ds = GDALCreate(GDALGetDriverByName("GTiff"), path.c_str(), width, height, bands, GDT_Byte, nullptr);
  ASSERT_NE(ds, nullptr);
  double transform[6] = {llx, res, 0, lly + height * res, 0, -res};
  GDALSetGeoTransform(ds, transform);
  GDALClose(ds);
}

class SceneImport : public ::testing::Test {
protected:
  void SetUp() override {
    DList<DFile> files;
    files.Add(DFile((std::string(VYR_DRIVER_DIR) + "/pxlplug_gdal.so").c_str()));
    PXLDriverMngr::Instance()->LoadFromList(files);
  }
  void TearDown() override { PXLDriverMngr::DeleteInstance(); }
  vyrtest::TempDir dir;
};

} // namespace

TEST_F(SceneImport, OneLayerPerBandWithDefaultNames) {
  std::string path = dir / "rgb.tif";
  WriteGeoTiff(path, 3, 16, 8, 0, 0, 1);
  Scene scene(int64_t{0});
  DString err;
  ImgLayer* first = scene.AddImgLayerReadData(path.c_str(), err, -1, "RGB", false, nullptr);
  ASSERT_NE(first, nullptr) << err.GetStr();
  ASSERT_EQ(scene.GetNumImgLayers(), 3);
  EXPECT_EQ(scene.GetImgLayer(0)->GetName(), "RGB");
  EXPECT_EQ(scene.GetImgLayer(1)->GetName(), "Layer 2");
  EXPECT_EQ(scene.GetImgLayer(2)->GetName(), "Layer 3");
  EXPECT_EQ(scene.GetImgLayer(2)->GetChnlIndx(), 2);
  EXPECT_EQ(scene.GetImgLayer(1)->GetGeoInfo().GetSizeX(), 16);
  EXPECT_EQ(scene.GetImgLayer(0)->GetDrvrID(), "GDAL");

  // A channel the file does not have leaves the entry unchanged.
  ImgLayer probe;
  EXPECT_FALSE(ImgLayer::ReadData(&probe, path.c_str(), 3, nullptr, nullptr));
  EXPECT_EQ(probe.GetChnlIndx(), -1);
  EXPECT_EQ(ImgLayer::GetNumLayer(path.c_str()), 3);

  std::string missing = dir / "none.tif";
  DString missingErr;
  EXPECT_EQ(scene.AddImgLayerReadData(missing.c_str(), missingErr, -1, "X", false, nullptr), nullptr);
  EXPECT_EQ(std::string(missingErr.GetStr()).rfind("Could not find '" + missing + "'", 0), 0u)
      << missingErr.GetStr();
}

TEST_F(SceneImport, ExtentOfSideBySideLayers) {
  // Layers spanning x 0..100 and 100..200, y 0..50, resolution 1.
  std::string left = dir / "left.tif", right = dir / "right.tif";
  WriteGeoTiff(left, 1, 100, 50, 0, 0, 1);
  WriteGeoTiff(right, 1, 100, 50, 100, 0, 1);
  auto fill = [&](Scene& scene) {
    DString err;
    ASSERT_NE(scene.AddImgLayerReadData(left.c_str(), err, -1, "", false, nullptr), nullptr) << err.GetStr();
    ASSERT_NE(scene.AddImgLayerReadData(right.c_str(), err, -1, "", false, nullptr), nullptr) << err.GetStr();
  };
  Scene widest(int64_t{0});
  fill(widest);
  widest.SlctMaxSize(true, false);
  EXPECT_EQ(widest.GetGeoInfoA().GetGeoLLX(), 0);
  EXPECT_EQ(widest.GetGeoInfoA().GetGeoLLY(), 0);
  EXPECT_EQ(widest.GetGeoInfoA().GetSizeX(), 200);
  EXPECT_EQ(widest.GetGeoInfoA().GetSizeY(), 50);
  EXPECT_EQ(Scene::GenDfltName(&widest, VyrStore::eImgLayer, "Layer", 1), "Layer 3");

  Scene common(int64_t{0});
  fill(common);
  EXPECT_FALSE(common.SlctMinSize(true));
  EXPECT_EQ(common.GetGeoInfoA().GetGeoLLX(), 100); // the first geo-coded layer's
  EXPECT_EQ(Scene::GetDfltNameID("Layer 12", "Layer"), 12);
  EXPECT_EQ(Scene::GetDfltNameID("Layers", "Layer"), -1);
}
