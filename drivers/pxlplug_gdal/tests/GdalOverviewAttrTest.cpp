// The GDAL driver's overviews (levels, band choice, markers, cancel, statistics) and its
// geo-coding attributes from geo transforms, spatial references and TIFF resolutions.
#include "GdalTest.h"

#include "found/exec/DPrgrsCntr.h"

#include <cmath>
#include <thread>

using namespace gdaltest;

namespace {

class GdalOverviewTest : public GdalTestBase {
protected:
  std::vector<int> OverviewWidths(const std::string& path, int band) {
    GDALDatasetH ds = GDALOpen(path.c_str(), GA_ReadOnly);
    std::vector<int> widths;
    if (!ds) return widths;
    GDALRasterBandH b = GDALGetRasterBand(ds, band);
    for (int i = 0; i < GDALGetOverviewCount(b); ++i) widths.push_back(GDALGetRasterBandXSize(GDALGetOverview(b, i)));
    GDALClose(ds);
    return widths;
  }
};

TEST_F(GdalOverviewTest, LevelsBySize) {
  struct Case {
    int size;
    std::vector<int> widths;
  } cases[] = {{1000, {500, 250}}, {400, {200}}, {300, {}}};
  for (const Case& c : cases) {
    Image image;
    image.width = image.height = c.size;
    std::string path = Make("o" + std::to_string(c.size) + ".tif", image);
    void* h = gdal.Open(path.c_str(), "");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(gdal.AttrInt("PXL_Has_Overview", h, 0), 0);
    EXPECT_EQ(gdal.AttrInt("PXL_Can_Build_Overview", h, 0), 1);
    EXPECT_EQ(gdal.BuildOverview(h, -1, false), 0) << gdal.Error();
    gdal.Close(h);
    EXPECT_EQ(OverviewWidths(path, 1), c.widths) << c.size;
    h = gdal.Open(path.c_str(), "");
    EXPECT_EQ(gdal.AttrInt("PXL_Has_Overview", h, -1), c.widths.empty() ? 0 : 1) << c.size;
    gdal.Close(h);
  }
}

TEST_F(GdalOverviewTest, OneBandAndStatistics) {
  Image image;
  image.width = image.height = 400;
  image.bands = 3;
  image.driver = "HFA"; // GDAL's TIFF overviews are built for all bands only
  std::string path = Make("three.img", image);
  void* h = gdal.Open(path.c_str(), "update");
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(gdal.AttrDbl("PXL_Chnl_Mean", h, 0), 1e300);
  EXPECT_EQ(gdal.BuildOverview(h, 1, true), 0) << gdal.Error();
  EXPECT_EQ(gdal.AttrInt("PXL_Has_Overview", h, 1), 1);
  EXPECT_EQ(gdal.AttrInt("PXL_Has_Overview", h, 0), 0);
  EXPECT_EQ(gdal.AttrInt("PXL_Has_Overview", h, -1), 0);
  // Exact statistics of every channel are kept with the dataset.
  double sum = 0;
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 400; ++x) sum += Image::Value(x, y, 2);
  EXPECT_NEAR(gdal.AttrDbl("PXL_Chnl_Mean", h, 2), sum / 160000, 1e-9);
  EXPECT_EQ(gdal.AttrDbl("PXL_Chnl_Min", h, 0), 0);
  EXPECT_EQ(gdal.AttrDbl("PXL_Chnl_Max", h, 0), 255);
  EXPECT_EQ(gdal.AttrDbl("PXL_Chnl_Mean", h, -1), 1e300);
  gdal.Close(h);
}

TEST_F(GdalOverviewTest, MarkerFilesAndFormats) {
  Image image;
  image.width = image.height = 400;
  std::string path = Make("m.tif", image);
  void* h = gdal.Open(path.c_str(), "");
  ASSERT_EQ(gdal.BuildOverview(h, -1, false), 0);
  gdal.Close(h);
  for (const char* marker : {"m.no_ovw", "folder.no_ovw"}) {
    vyrtest::WriteFile(dir / marker, "");
    h = gdal.Open(path.c_str(), "");
    EXPECT_EQ(gdal.AttrInt("PXL_Has_Overview", h, 0), 0) << marker;
    EXPECT_EQ(gdal.AttrInt("PXL_Can_Build_Overview", h, 0), 0) << marker;
    gdal.Close(h);
    std::remove((dir / marker).c_str());
  }
  Image nitf;
  nitf.driver = "NITF";
  h = gdal.Open(Make("n.ntf", nitf).c_str(), "");
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(gdal.AttrInt("PXL_Can_Build_Overview", h, 0), 0);
  gdal.Close(h);
  EXPECT_EQ(gdal.AttrInt("PXL_Can_Build_Overview", nullptr, 0), 0);
  EXPECT_EQ(gdal.BuildOverview(nullptr, -1, true), 0);
}

TEST_F(GdalOverviewTest, CancelFailsTheBuild) {
  Image image;
  image.width = image.height = 1000;
  std::string path = Make("c.tif", image);
  void* h = gdal.Open(path.c_str(), "");
  ASSERT_NE(h, nullptr);
  int level = DPrgrsCntr::GetLvl();
  DPrgrsCntr::SetCancel(true);
  EXPECT_EQ(gdal.BuildOverview(h, -1, true), 1);
  DPrgrsCntr::SetCancel(false);
  EXPECT_FALSE(gdal.Error().empty());
  EXPECT_EQ(DPrgrsCntr::GetLvl(), level);
  gdal.Close(h);
}

class GdalAttrTest : public GdalTestBase {};

TEST_F(GdalAttrTest, TiffResolutions) {
  struct Case {
    const char* unit;
    const char* xres;
    const char* yres;
    double resolution;
    int csUnit;
  } cases[] = {{"2", "300", "300", 0.0254 / 300, 2},
               {"3", "118.11", "118.11", 0.01 / 118.11, 2},
               {"2", "300", "200", 1, 2}, // no TIFF pixel size: the default pixel width
               {"1", "300", "300", 1, 0}};
  int n = 0;
  for (const Case& c : cases) {
    Image image;
    image.metadata = {std::string("TIFFTAG_RESOLUTIONUNIT=") + c.unit, std::string("TIFFTAG_XRESOLUTION=") + c.xres,
                      std::string("TIFFTAG_YRESOLUTION=") + c.yres};
    void* h = gdal.Open(Make("r" + std::to_string(n++) + ".tif", image).c_str(), "");
    ASSERT_NE(h, nullptr);
    EXPECT_DOUBLE_EQ(gdal.AttrDbl("PXL_Chnl_GC_Resolution", h, 0), c.resolution) << c.unit << " " << c.yres;
    EXPECT_EQ(gdal.AttrInt("PXL_File_CS_Unit", h, 0), c.csUnit);
    EXPECT_EQ(gdal.Str("PXL_File_CS_Name", h), c.csUnit ? "unknown" : "(null)");
    EXPECT_EQ(gdal.AttrDbl("PXL_Chnl_GC_LowerLeftX", h, 0), 0);
    EXPECT_EQ(gdal.AttrDbl("PXL_Chnl_GC_LowerLeftY", h, 0), 0);
    gdal.Close(h);
  }
}

TEST_F(GdalAttrTest, ProjectedAndGeographicImages) {
  OGRSpatialReferenceH srs = OSRNewSpatialReference(nullptr);
  ASSERT_EQ(OSRImportFromEPSG(srs, 32633), OGRERR_NONE);
  char* wkt = nullptr;
  OSRExportToWkt(srs, &wkt);
  Image utm;
  utm.width = 100;
  utm.height = 1000;
  utm.transform = {500000, 10, 0, 4100000, 0, -10};
  utm.wkt = wkt;
  CPLFree(wkt);
  OSRDestroySpatialReference(srs);
  void* h = gdal.Open(Make("utm.tif", utm).c_str(), "");
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(gdal.AttrDbl("PXL_Chnl_GC_LowerLeftX", h, 0), 500000);
  EXPECT_EQ(gdal.AttrDbl("PXL_Chnl_GC_LowerLeftY", h, 0), 4090000);
  EXPECT_EQ(gdal.AttrDbl("PXL_Chnl_GC_Resolution", h, 0), 10);
  EXPECT_EQ(gdal.AttrInt("PXL_File_CS_Unit", h, 0), 2);
  EXPECT_EQ(gdal.Str("PXL_File_CS_Name", h), "WGS 84 / UTM zone 33N;Transverse_Mercator;WGS 84");
  EXPECT_NE(gdal.Str("PXL_File_Prj_Str", h).find("UTM zone 33N"), std::string::npos);
  gdal.Close(h);

  Image geo;
  geo.transform = {10, 0.5, 0, 50, 0, -0.5};
  geo.wkt = SRS_WKT_WGS84_LAT_LONG;
  h = gdal.Open(Make("geo.tif", geo).c_str(), "");
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(gdal.Str("PXL_File_CS_Name", h), "Geographic (lat./long);WGS 84");
  EXPECT_EQ(gdal.AttrInt("PXL_File_CS_Unit", h, 0), 3);
  EXPECT_EQ(gdal.AttrDbl("PXL_Chnl_GC_LowerLeftY", h, 0), 46);
  gdal.Close(h);

  h = gdal.Open(Make("plain.tif", Image{}).c_str(), "");
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(gdal.Str("PXL_File_CS_Name", h), "(null)");
  EXPECT_EQ(gdal.AttrInt("PXL_File_CS_Unit", h, 0), 0);
  EXPECT_EQ(gdal.Str("PXL_File_Prj_Str", h), "");
  EXPECT_EQ(gdal.AttrDbl("PXL_Chnl_GC_Resolution", h, 0), 1);
  gdal.Close(h);
}

Image TiffRes72() {
  Image image;
  image.metadata = {"TIFFTAG_RESOLUTIONUNIT=2", "TIFFTAG_XRESOLUTION=72", "TIFFTAG_YRESOLUTION=72"};
  return image;
}

// Attribute texts are per thread: a name fetched on one thread stays while another asks.
TEST_F(GdalAttrTest, AttributeTextsPerThread) {
  Image geo;
  geo.transform = {10, 0.5, 0, 50, 0, -0.5};
  geo.wkt = SRS_WKT_WGS84_LAT_LONG;
  std::string path = Make("g.tif", geo);
  void* h = gdal.Open(path.c_str(), "");
  void* plain = gdal.Open(Make("tiffres.tif", TiffRes72())
                              .c_str(),
                          "");
  ASSERT_TRUE(h && plain);
  const char* mine = gdal.AttrStr("PXL_File_CS_Name", h, 0);
  std::thread other([&] { EXPECT_STREQ(gdal.AttrStr("PXL_File_CS_Name", plain, 0), "unknown"); });
  other.join();
  EXPECT_STREQ(mine, "Geographic (lat./long);WGS 84");
  gdal.Close(h);
  gdal.Close(plain);
}

} // namespace
