// The GDAL driver's format table, opening, channels, data types, block reads with
// palettes, resampled reads and statistics.
#include "GdalTest.h"

#include <cstring>

using namespace gdaltest;

namespace {

class GdalReadTest : public GdalTestBase {};

TEST_F(GdalReadTest, FormatTable) {
  const char* ids[] = {"TIF", "STD_TIF", "INTRN_TIF", "IMG",      "CEOS", "GIF",        "JPG",
                       "JP2", "PNG",     "8BIT_PNG",  "BMP",      "NTF",  "PREVIEW_TIF"};
  for (int i = 0; i < 13; ++i) {
    ASSERT_NE(gdal.FormatID(i), nullptr) << i;
    EXPECT_STREQ(gdal.FormatID(i), ids[i]);
  }
  EXPECT_EQ(gdal.FormatID(13), nullptr);
  EXPECT_EQ(gdal.FormatID(-1), nullptr);
  EXPECT_EQ(gdal.FormatCaps(12, 0), 0xFFFFFFFFu);
  EXPECT_EQ(gdal.FormatCaps(5, 1), 0u);
  EXPECT_EQ(gdal.FormatCaps(0, 2), 0u);
  EXPECT_EQ(gdal.FormatCaps(13, 0), 0u);
  auto cmpt = reinterpret_cast<const char* (*)(const char*)>(GetDynLibProc(gdal.module, "PXL_DRIVER_GetCmptTBXFormat"));
  EXPECT_STREQ(cmpt("IMG"), "IMG");
  EXPECT_EQ(cmpt("img"), nullptr);
  EXPECT_STREQ(cmpt(nullptr), "");
  // The GDAL drivers behind the table exist in this GDAL.
  for (const char* name : {"GTiff", "HFA", "AIG", "GIF", "JPEG", "JP2OpenJPEG", "PNG", "BMP", "NITF", "MEM"})
    EXPECT_NE(GDALGetDriverByName(name), nullptr) << name;
}

TEST_F(GdalReadTest, OpenRefusalsAndOptions) {
  std::string tif = Make("a.tif", Image{});
  for (const char* name : {"x.AUX", "x.rrd", "x.svs", "x.vpr", "x.ndpi", "x.jp2", "x.mrxs", "x.scn"}) {
    std::string path = dir / name;
    vyrtest::WriteFile(path, "x");
    EXPECT_EQ(gdal.Open(path.c_str(), ""), nullptr) << name;
  }
  EXPECT_EQ(gdal.Open((dir / "missing.tif").c_str(), ""), nullptr);
  EXPECT_NE(gdal.Error().find("missing.tif"), std::string::npos) << gdal.Error();

  void* update = gdal.Open(tif.c_str(), "update");
  ASSERT_NE(update, nullptr);
  EXPECT_EQ(gdal.Str("PXL_File_Options", update), "update");
  unsigned char px = 7;
  EXPECT_EQ(gdal.WriteBlock(update, 0, 0, 0, 1, 1, &px), 0);
  gdal.Close(update);
  for (const char* options : {"read", ""}) {
    void* h = gdal.Open(tif.c_str(), options);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(gdal.Str("PXL_File_Options", h), options);
    unsigned char value = 0;
    EXPECT_EQ(gdal.ReadBlock(h, 0, 0, 0, 1, 1, &value, false), 0);
    EXPECT_EQ(value, 7);
    EXPECT_NE(gdal.WriteBlock(h, 0, 0, 0, 1, 1, &px), 0) << options; // read-only
    gdal.Close(h);
  }
}

TEST_F(GdalReadTest, RgbPaletteGivesThreeChannels) {
  Image image;
  for (int i = 0; i < 256; ++i)
    image.palette.push_back({static_cast<short>(i), static_cast<short>(255 - i), static_cast<short>(i / 2), 255});
  void* h = gdal.Open(Make("pal.tif", image).c_str(), "");
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(gdal.NumChnl(h), 3);
  std::vector<unsigned char> with(16 * 8), without(16 * 8);
  ASSERT_EQ(gdal.ReadBlock(h, 1, 0, 0, 16, 8, with.data(), true), 0);
  ASSERT_EQ(gdal.ReadBlock(h, 1, 0, 0, 16, 8, without.data(), false), 0);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) {
      int index = Image::Value(x, y, 0);
      EXPECT_EQ(without[y * 16 + x], index);
      EXPECT_EQ(with[y * 16 + x], 255 - index);
    }
  // The same through the resampled read with a line stride.
  std::vector<unsigned char> strided(20 * 4, 0xAA);
  ASSERT_EQ(gdal.ReadRsmplExt(h, 2, 0, 0, 16, 8, strided.data(), 8, 4, 20, true), 0);
  EXPECT_EQ(strided[0], Image::Value(1, 1, 0) / 2); // nearest: the centre of each 2 x 2 cell
  EXPECT_EQ(strided[8], 0xAA); // beyond the row
  gdal.Close(h);
}

TEST_F(GdalReadTest, GreyAndShortPalettes) {
  Image grey;
  for (int i = 0; i < 256; ++i) grey.palette.push_back({static_cast<short>(i), static_cast<short>(i), static_cast<short>(i), 255});
  void* h = gdal.Open(Make("grey.tif", grey).c_str(), "");
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(gdal.NumChnl(h), 1);
  gdal.Close(h);

  Image shortPal;
  shortPal.width = 256;
  shortPal.height = 1;
  shortPal.driver = "HFA"; // a TIFF palette always has 256 entries
  for (int i = 0; i < 16; ++i) shortPal.palette.push_back({10, 20, 30, 40});
  h = gdal.Open(Make("short.img", shortPal).c_str(), "");
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(gdal.NumChnl(h), 3);
  for (int c = 0; c < 4; ++c) {
    std::vector<unsigned char> row(256);
    ASSERT_EQ(gdal.ReadBlock(h, c, 0, 0, 256, 1, row.data(), true), 0);
    EXPECT_EQ(row[200], 200) << c;
    EXPECT_EQ(row[5], c == 3 ? 40 : 10 * (c + 1)) << c;
  }
  gdal.Close(h);
}

TEST_F(GdalReadTest, DataTypes) {
  struct Case {
    GDALDataType type;
    int pxl;
  } cases[] = {{GDT_Byte, 1},  {GDT_UInt16, 2},  {GDT_Int16, 4},   {GDT_UInt32, 8},
               {GDT_Int32, 16}, {GDT_Float32, 32}, {GDT_Float64, -1}, {GDT_CInt16, 16}};
  for (const Case& c : cases) {
    Image image;
    image.type = c.type;
    std::string path = Make(std::string("t") + GDALGetDataTypeName(c.type) + ".tif", image);
    void* h = gdal.Open(path.c_str(), "");
    ASSERT_NE(h, nullptr) << path;
    EXPECT_EQ(gdal.DataType(h, 0), c.pxl) << GDALGetDataTypeName(c.type);
    EXPECT_EQ(gdal.DataType(h, -1), -1);
    EXPECT_EQ(gdal.DataType(h, 2), -1);
    EXPECT_EQ(gdal.SizeX(h, 0), 16);
    EXPECT_EQ(gdal.SizeY(h, 1), 8); // channel == count addresses band 1
    EXPECT_EQ(gdal.SizeX(h, 2), 0);
    // A band without a pixel data type is not read: its size per pixel is unknown to callers.
    std::vector<unsigned char> buffer(16 * 8 * 8, 0xAB);
    EXPECT_EQ(gdal.ReadBlock(h, 0, 0, 0, 16, 8, buffer.data(), false), c.pxl < 0 ? 1 : 0);
    if (c.pxl < 0) {
      EXPECT_EQ(buffer[0], 0xAB);
    }
    gdal.Close(h);
  }
  EXPECT_EQ(gdal.DataType(nullptr, 0), -1);
  EXPECT_EQ(gdal.NumChnl(nullptr), 0);
}

TEST_F(GdalReadTest, BlockBoundsAndResampling) {
  Image image;
  image.width = 1000;
  image.height = 1000;
  void* h = gdal.Open(Make("big.tif", image).c_str(), "");
  ASSERT_NE(h, nullptr);
  std::vector<unsigned char> buffer(1000 * 1000);
  struct Case {
    int x, y, w, h;
    int result;
  } cases[] = {{0, 0, 1000, 1000, 0}, {1, 0, 1000, 1, 1}, {0, 999, 1, 2, 1}, {-1, 0, 1, 1, 1},
               {0, 0, 0, 1, 1},       {999, 999, 1, 1, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(gdal.ReadBlock(h, 0, c.x, c.y, c.w, c.h, buffer.data(), false), c.result) << c.x << "," << c.y;
  EXPECT_EQ(gdal.ReadBlock(h, 0, 0, 0, 1, 1, nullptr, false), 1);

  std::vector<unsigned char> small(100 * 100, 0);
  ASSERT_EQ(gdal.ReadRsmpl(h, 0, 0, 0, 1000, 1000, small.data(), 100, 100, false), 0);
  EXPECT_EQ(small[1 * 100 + 1], Image::Value(15, 15, 0)); // nearest: centre of the 10 x 10 cell
  // A window beyond the image is a failure with GDAL's message, not a success.
  EXPECT_EQ(gdal.ReadRsmpl(h, 0, 900, 0, 200, 10, small.data(), 20, 1, false), 1);
  EXPECT_FALSE(gdal.Error().empty());
  EXPECT_EQ(gdal.ReadRsmpl(nullptr, 0, 0, 0, 1, 1, small.data(), 1, 1, false), 1);
  gdal.Close(h);
}

TEST_F(GdalReadTest, ChannelStatistics) {
  void* h = gdal.Open(Make("s.tif", Image{}).c_str(), "");
  ASSERT_NE(h, nullptr);
  double min = -5, max = -5, mean = -5, dev = -5;
  EXPECT_EQ(gdal.Stats(h, 0, false, true, &min, &max, &mean, &dev), 1);
  EXPECT_EQ(min, -5);
  EXPECT_EQ(gdal.Stats(h, 0, true, true, &min, &max, &mean, &dev), 0);
  EXPECT_EQ(min, 0);
  EXPECT_EQ(max, 15 + 21);
  EXPECT_EQ(gdal.Stats(h, -1, true, true, &min, &max, &mean, &dev), 1);
  gdal.Close(h);
}

TEST_F(GdalReadTest, DriverAttributes) {
  EXPECT_EQ(gdal.Str("PXL_Drvr_Info", nullptr), "VYR GDAL driver v1.8.2");
  EXPECT_EQ(gdal.Str("PXL_Drvr_Id", nullptr), "GDAL");
  EXPECT_EQ(gdal.Str("PXL_Chnl_GC_Resolution", nullptr), "PXL_Chnl_GC_Resolution");
  EXPECT_EQ(gdal.Str("PXL_File_CS_Name", nullptr), "(null)");
  EXPECT_EQ(gdal.Str("PXL_Chnl_Description", nullptr), "(null)");
  EXPECT_DOUBLE_EQ(gdal.AttrDbl("PXL_Drvr_Info", nullptr, 0), 1.82);
  EXPECT_EQ(gdal.AttrInt("PXL_ThreadSafe", nullptr, 0), 1);
  EXPECT_EQ(gdal.AttrInt("PXL_File_CS_Unit", nullptr, 0), 0x7FFFFFFF);
  EXPECT_EQ(gdal.AttrInt(nullptr, nullptr, 0), 0x7FFFFFFF);
  EXPECT_EQ(gdal.AttrDbl("PXL_Chnl_Mean", nullptr, 0), 1e300);
}

} // namespace

namespace {

TEST(GdalInit, DataFolderOnlyWhenItExists) {
  vyrtest::TempDir dir;
  CPLSetConfigOption("GDAL_DATA", "/gdal/own");
  Gdal gdal; // Init with an empty argument
  EXPECT_STREQ(CPLGetConfigOption("GDAL_DATA", nullptr), "/gdal/own");
  EXPECT_TRUE(gdal.Init("no_such_data_folder"));
  EXPECT_STREQ(CPLGetConfigOption("GDAL_DATA", nullptr), "/gdal/own");
  EXPECT_TRUE(gdal.Init("."));
  EXPECT_EQ(std::string(CPLGetConfigOption("GDAL_DATA", "")), std::string(VYR_DRIVER_DIR) + "/.");
  EXPECT_STREQ(CPLGetConfigOption("GDAL_PAM_ENABLED", nullptr), "NO");
}

} // namespace
