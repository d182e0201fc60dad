// The GDAL driver loaded by the raster driver manager: opening with palettes, creating
// with geo-coding, overviews and statistics through the wrapper.
#include "GdalTest.h"

#include "dataif/nvx/NVXMoniker.h"
#include "dataif/pxl/PXLDriverMngr.h"
#include "found/file/DFile.h"
#include "found/report/DError.h"

using namespace gdaltest;

namespace {

class GdalMngrTest : public GdalTestBase {
protected:
  PXLDriverMngr* mngr = nullptr;
  void SetUp() override {
    mngr = PXLDriverMngr::Instance();
    DList<DFile> files;
    files.Add(DFile(ModulePath().c_str()));
    mngr->LoadFromList(files);
  }
  void TearDown() override { PXLDriverMngr::DeleteInstance(); }
  static NVXMoniker Moniker(const std::string& path) { return NVXMoniker(DFile(path.c_str())); }
};

TEST_F(GdalMngrTest, OpenReadAndGeoCode) {
  Image image;
  image.transform = {500, 0.5, 0, 800, 0, -0.5};
  for (int i = 0; i < 256; ++i)
    image.palette.push_back({static_cast<short>(i), static_cast<short>((i * 7) % 256), 0, 255});
  std::string path = Make("pal.tif", image);
  PXLDriver* driver = nullptr;
  void* handle = nullptr;
  DError error;
  ASSERT_TRUE(mngr->OpenFile(Moniker(path), &driver, &handle, nullptr, &error, nullptr))
      << error.GetErrorMsg(true).GetStr();
  EXPECT_EQ(driver->GetDriverId(), "GDAL");
  EXPECT_EQ(driver->GetNumChnl(handle), 3);
  EXPECT_EQ(driver->GetChnlDataType(handle, 1), VMITypes::PXL_DT_UINT8);
  std::vector<unsigned char> block(16 * 8);
  ASSERT_TRUE(driver->ReadBlock(handle, 1, 0, 0, 16, 8, block.data(), true));
  EXPECT_EQ(block[2 * 16 + 5], (Image::Value(5, 2, 0) * 7) % 256);
  PXLGeoCoo geo;
  ASSERT_TRUE(driver->GetChnlGeoCode(handle, 0, &geo));
  EXPECT_EQ(geo.GetLLX(), 500);
  EXPECT_EQ(geo.GetLLY(), 796);
  EXPECT_EQ(geo.GetRes(), 0.5);
  driver->CloseFile(handle, false);
}

TEST_F(GdalMngrTest, CreateWriteAndOverviews) {
  PXLDriver* writer = mngr->GetDriver("TIF", VMITypes::PXL_DT_UINT16, 1);
  ASSERT_NE(writer, nullptr);
  EXPECT_EQ(mngr->GetDriver("GIF", VMITypes::PXL_DT_UINT8, 1), nullptr);
  std::string path = dir / "new.tif";
  void* created = writer->CreateFileA(path.c_str(), 1, 1000, 1000, VMITypes::PXL_DT_UINT16, "TIF", 1000, 2000, 2,
                                      nullptr, 0, nullptr, false);
  ASSERT_NE(created, nullptr);
  std::vector<uint16_t> row(1000);
  for (int y = 0; y < 1000; ++y) {
    for (int x = 0; x < 1000; ++x) row[x] = static_cast<uint16_t>(x + y);
    ASSERT_TRUE(writer->WriteBlock(created, 0, 0, y, 1000, 1, row.data()));
  }
  writer->CloseFile(created, false);

  PXLDriver* driver = nullptr;
  void* handle = nullptr;
  ASSERT_TRUE(mngr->OpenFile(Moniker(path), &driver, &handle, nullptr, nullptr, nullptr));
  EXPECT_EQ(driver->GetAttrInt("PXL_Has_Overview", handle, 0), 0);
  ASSERT_TRUE(driver->BuildOverview(handle, -1, true));
  EXPECT_EQ(driver->GetAttrInt("PXL_Has_Overview", handle, 0), 1);
  EXPECT_NEAR(driver->GetAttrDbl("PXL_Chnl_Mean", handle, 0), 999.0, 1e-9);
  PXLGeoCoo geo;
  ASSERT_TRUE(driver->GetChnlGeoCode(handle, 0, &geo));
  EXPECT_EQ(geo.GetLLY(), 2000);
  std::vector<uint16_t> small(100 * 100);
  ASSERT_TRUE(driver->ReadBlockRsmpl(handle, 0, 0, 0, 1000, 1000, small.data(), 100, 100, 3, false));
  EXPECT_NEAR(small[50 * 100 + 50], 1000, 20);
  driver->CloseFile(handle, false);
}

TEST_F(GdalMngrTest, DriverResamplingBelowTheLastRow) {
  Image image;
  image.width = 64;
  image.height = 64;
  std::string path = Make("edge.tif", image);
  PXLDriver* driver = nullptr;
  void* handle = nullptr;
  ASSERT_TRUE(mngr->OpenFile(Moniker(path), &driver, &handle, nullptr, nullptr, nullptr));
  // Rows 32 to 95 asked, 32 to 63 exist: the top half of the output is read, the rest is 0.
  for (unsigned flags : {3u, 0u}) {
    SCOPED_TRACE(flags);
    std::vector<unsigned char> out(16 * 16, 0xAB);
    ASSERT_TRUE(driver->ReadBlockRsmpl(handle, 0, 0, 32, 64, 64, out.data(), 16, 16, flags, false));
    EXPECT_EQ(out[0], Image::Value(2, 34, 0));
    EXPECT_EQ(out[7 * 16 + 1], Image::Value(6, 62, 0));
    for (int i = 8 * 16; i < 16 * 16; ++i) ASSERT_EQ(out[i], 0) << i;
  }
  // Entirely below the image.
  std::vector<unsigned char> out(4 * 4, 0xAB);
  ASSERT_TRUE(driver->ReadBlockRsmpl(handle, 0, 0, 64, 16, 16, out.data(), 4, 4, 3, false));
  for (unsigned char v : out) EXPECT_EQ(v, 0);
  driver->CloseFile(handle, false);
}

} // namespace
