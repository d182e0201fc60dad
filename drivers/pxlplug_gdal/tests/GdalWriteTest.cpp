// The GDAL driver's writing side: creation checks and options, geo-coding of new files,
// block writes, the in-memory JPEG, the copy at closing and the 8BIT_PNG conversion.
#include "GdalTest.h"

#include "found/file/DFile.h"

#include <sys/stat.h>

using namespace gdaltest;

namespace {

class GdalWriteTest : public GdalTestBase {
protected:
  void* Create(const std::string& path, int channels, int w, int h, int type, const char* format, double llx = 0,
               double lly = 0, double res = 1, const char* cs = nullptr, int unit = 0, const char* prj = nullptr) {
    return gdal.Create(path.c_str(), channels, w, h, type, format, llx, lly, res, cs, unit, prj, false);
  }
  static GDALDatasetH OpenGdal(const std::string& path) { return GDALOpen(path.c_str(), GA_ReadOnly); }
};

TEST_F(GdalWriteTest, GeoTransformOfANewFile) {
  std::string path = dir / "geo.tif";
  void* h = Create(path, 1, 100, 50, 1, "TIF", 1000, 2000, 2);
  ASSERT_NE(h, nullptr) << gdal.Error();
  gdal.Close(h);
  GDALDatasetH ds = OpenGdal(path);
  ASSERT_NE(ds, nullptr);
  double t[6];
  ASSERT_EQ(GDALGetGeoTransform(ds, t), CE_None);
  EXPECT_EQ(t[0], 1000);
  EXPECT_EQ(t[1], 2);
  EXPECT_EQ(t[3], 2100);
  EXPECT_EQ(t[5], -2);
  GDALClose(ds);
  // Read back through the driver: the lower-left corner and the resolution.
  h = gdal.Open(path.c_str(), "");
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(gdal.AttrDbl("PXL_Chnl_GC_LowerLeftX", h, 0), 1000);
  EXPECT_EQ(gdal.AttrDbl("PXL_Chnl_GC_LowerLeftY", h, 0), 2000);
  EXPECT_EQ(gdal.AttrDbl("PXL_Chnl_GC_Resolution", h, 0), 2);
  gdal.Close(h);
}

TEST_F(GdalWriteTest, CreationRefusals) {
  std::string jpg = dir / "wide.jpg";
  EXPECT_EQ(Create(jpg, 1, 65501, 10, 1, "jpg"), nullptr);
  EXPECT_EQ(gdal.Error(), "Image size (65501x10) is too large for jpg format.");
  EXPECT_EQ(Create(jpg, 3, 10, 70000, 1, "JPG"), nullptr);
  EXPECT_EQ(gdal.Error(), "Image size (10x70000) is too large for JPG format.");

  // An unknown format leaves an existing file intact and the last error as it was.
  std::string existing = dir / "keep.tif";
  vyrtest::WriteFile(existing, "old contents");
  EXPECT_EQ(Create(existing, 1, 10, 10, 1, "NOSUCH"), nullptr);
  EXPECT_EQ(gdal.Error(), "Image size (10x70000) is too large for JPG format.");
  EXPECT_EQ(vyrtest::ReadFile(existing), "old contents");

  std::string missing = dir / "no/such/folder/a.tif";
  EXPECT_EQ(Create(missing, 1, 10, 10, 1, "TIF"), nullptr);
  EXPECT_EQ(gdal.Error(), "Cannot create file '" + missing + "'");
  EXPECT_EQ(gdal.Create(nullptr, 1, 10, 10, 1, "TIF", 0, 0, 1, nullptr, 0, nullptr, false), nullptr);
  // Read-only formats have no GDAL writer behind them.
  EXPECT_EQ(Create(dir / "a.gif", 1, 10, 10, 1, "GIF"), nullptr);
}

TEST_F(GdalWriteTest, ExistingFileReplacedOnlyWhenComplete) {
  std::string path = dir / "replace.tif";
  vyrtest::WriteFile(path, "old contents");
  void* h = Create(path, 1, 4, 4, 1, "TIF");
  ASSERT_NE(h, nullptr) << gdal.Error();
  EXPECT_EQ(vyrtest::ReadFile(path), "old contents");
  unsigned char block[16] = {1, 2, 3};
  EXPECT_EQ(gdal.WriteBlock(h, 0, 0, 0, 4, 4, block), 0);
  gdal.Close(h);
  GDALDatasetH ds = OpenGdal(path);
  ASSERT_NE(ds, nullptr);
  EXPECT_EQ(GDALGetRasterXSize(ds), 4);
  GDALClose(ds);
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  // No temporary file is left beside it.
  int files = 0;
  for (const auto& e : ListDirEntries(dir.Path().c_str())) files += e.bDir ? 0 : 1;
  EXPECT_EQ(files, 1);
}

TEST_F(GdalWriteTest, BlockWrites) {
  void* h = Create(dir / "w.tif", 2, 10, 5, 2, "TIF");
  ASSERT_NE(h, nullptr);
  std::vector<uint16_t> block(10 * 5, 1234);
  struct Case {
    int channel, x, y, w, h, result;
  } cases[] = {{0, 0, 0, 10, 5, 0}, {1, 1, 0, 10, 1, 1}, {0, 0, 4, 1, 2, 1}, {0, -1, 0, 1, 1, 1},
               {0, 0, 0, 0, 1, 1},  {1, 9, 4, 1, 1, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(gdal.WriteBlock(h, c.channel, c.x, c.y, c.w, c.h, block.data()), c.result) << c.x << "," << c.y;
  EXPECT_EQ(gdal.WriteBlock(nullptr, 0, 0, 0, 1, 1, block.data()), 1);
  gdal.Close(h);
}

TEST_F(GdalWriteTest, CreationOptionsAndTypes) {
  struct Case {
    const char* format;
    int type;
    const char* interleave;
    const char* compression;
    GDALDataType gdalType;
  } cases[] = {{"STD_TIF", 1, "PIXEL", nullptr, GDT_Byte},
               {"INTRN_TIF", 2, "BAND", "DEFLATE", GDT_UInt16},
               {"PREVIEW_TIF", 32, "BAND", "DEFLATE", GDT_CInt16},
               {"tif", 16, "PIXEL", nullptr, GDT_Int32}};
  for (const Case& c : cases) {
    std::string path = dir / (std::string(c.format) + ".tif");
    void* h = Create(path, 3, 300, 300, c.type, c.format);
    ASSERT_NE(h, nullptr) << c.format << ": " << gdal.Error();
    gdal.Close(h);
    GDALDatasetH ds = OpenGdal(path);
    ASSERT_NE(ds, nullptr) << c.format;
    const char* interleave = GDALGetMetadataItem(ds, "INTERLEAVE", "IMAGE_STRUCTURE");
    EXPECT_STREQ(interleave, c.interleave) << c.format;
    const char* compression = GDALGetMetadataItem(ds, "COMPRESSION", "IMAGE_STRUCTURE");
    EXPECT_STREQ(compression, c.compression) << c.format;
    int bx = 0, by = 0;
    GDALGetBlockSize(GDALGetRasterBand(ds, 1), &bx, &by);
    EXPECT_EQ(bx != 300, c.compression != nullptr) << c.format; // tiled
    EXPECT_EQ(GDALGetRasterDataType(GDALGetRasterBand(ds, 1)), c.gdalType) << c.format;
    GDALClose(ds);
  }
  void* h = gdal.Open((dir / "PREVIEW_TIF.tif").c_str(), "");
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(gdal.DataType(h, 0), 16);
  gdal.Close(h);
}

TEST_F(GdalWriteTest, CoordinateSystemsOfNewFiles) {
  std::string geo = dir / "geo.tif";
  void* h = Create(geo, 1, 10, 10, 1, "TIF", 10, 50, 0.001, "WGS 84", 3, "");
  ASSERT_NE(h, nullptr);
  gdal.Close(h);
  h = gdal.Open(geo.c_str(), "");
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(gdal.AttrInt("PXL_File_CS_Unit", h, 0), 3);
  EXPECT_EQ(gdal.Str("PXL_File_CS_Name", h), "Geographic (lat./long);WGS 84");
  gdal.Close(h);

  std::string local = dir / "local.tif";
  h = Create(local, 1, 10, 10, 1, "TIF", 0, 0, 1, "Site grid", 2, nullptr);
  ASSERT_NE(h, nullptr);
  gdal.Close(h);
  h = gdal.Open(local.c_str(), "");
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(gdal.AttrInt("PXL_File_CS_Unit", h, 0), 2);
  EXPECT_EQ(gdal.Str("PXL_File_CS_Name", h), "Site grid");
  gdal.Close(h);
}

TEST_F(GdalWriteTest, JpegInMemoryAndThroughGdal) {
  struct Case {
    int channels, size;
  } cases[] = {{1, 2000}, {3, 64}, {3, 3000}};
  for (const Case& c : cases) {
    std::string path = dir / ("j" + std::to_string(c.channels) + "_" + std::to_string(c.size) + ".jpg");
    void* h = Create(path, c.channels, c.size, c.size, 1, "jpg");
    ASSERT_NE(h, nullptr) << gdal.Error();
    // The small records are the driver's own: no data type but 8 bit, no geo-coding.
    EXPECT_EQ(gdal.NumChnl(h), c.channels);
    EXPECT_EQ(gdal.SizeX(h, 0), c.size);
    std::vector<unsigned char> row(c.size);
    for (int ch = 0; ch < c.channels; ++ch)
      for (int y = 0; y < c.size; ++y) {
        for (int x = 0; x < c.size; ++x) row[x] = static_cast<unsigned char>(ch == 0 ? 200 : 40 * ch);
        ASSERT_EQ(gdal.WriteBlock(h, ch, 0, y, c.size, 1, row.data()), 0);
      }
    if (c.size < 3000) {
      EXPECT_EQ(gdal.WriteBlock(h, c.channels, 0, 0, 1, 1, row.data()), 1);
    }
    EXPECT_FALSE(DFile(path.c_str()).Exist());
    gdal.Close(h);
    GDALDatasetH ds = OpenGdal(path);
    ASSERT_NE(ds, nullptr) << path;
    EXPECT_STREQ(GDALGetDriverShortName(GDALGetDatasetDriver(ds)), "JPEG");
    EXPECT_EQ(GDALGetRasterCount(ds), c.channels);
    unsigned char px[3] = {0, 0, 0};
    for (int b = 0; b < c.channels; ++b)
      ASSERT_EQ(GDALRasterIO(GDALGetRasterBand(ds, b + 1), GF_Read, 5, 5, 1, 1, &px[b], 1, 1, GDT_Byte, 0, 0), CE_None);
    EXPECT_NEAR(px[0], 200, 3) << path;
    if (c.channels == 3) {
      EXPECT_NEAR(px[2], 80, 3) << path;
    }
    GDALClose(ds);
  }
}

TEST_F(GdalWriteTest, EightBitPngPalette) {
  std::string path = dir / "classes.png";
  void* h = Create(path, 3, 4, 2, 1, "8BIT_PNG");
  ASSERT_NE(h, nullptr) << gdal.Error();
  // Five colours, first seen in this order row by row.
  const unsigned char colours[5][3] = {{10, 20, 30}, {0, 0, 0}, {255, 0, 0}, {1, 2, 3}, {9, 9, 9}};
  const int layout[8] = {0, 1, 1, 2, 3, 0, 4, 2};
  for (int b = 0; b < 3; ++b) {
    unsigned char block[8];
    for (int i = 0; i < 8; ++i) block[i] = colours[layout[i]][b];
    ASSERT_EQ(gdal.WriteBlock(h, b, 0, 0, 4, 2, block), 0);
  }
  gdal.Close(h);
  GDALDatasetH ds = OpenGdal(path);
  ASSERT_NE(ds, nullptr);
  ASSERT_EQ(GDALGetRasterCount(ds), 1);
  GDALColorTableH table = GDALGetRasterColorTable(GDALGetRasterBand(ds, 1));
  ASSERT_NE(table, nullptr);
  ASSERT_GE(GDALGetColorEntryCount(table), 5);
  for (int i = 0; i < 5; ++i) {
    const GDALColorEntry* e = GDALGetColorEntry(table, i);
    EXPECT_EQ(e->c1, colours[i][0]);
    EXPECT_EQ(e->c3, colours[i][2]);
    EXPECT_EQ(e->c4, 255);
  }
  unsigned char indices[8];
  ASSERT_EQ(GDALRasterIO(GDALGetRasterBand(ds, 1), GF_Read, 0, 0, 4, 2, indices, 4, 2, GDT_Byte, 0, 0), CE_None);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(indices[i], layout[i]);
  GDALClose(ds);
}

TEST_F(GdalWriteTest, EightBitPngRefusesMoreThan256Colours) {
  std::string path = dir / "many.png";
  vyrtest::WriteFile(path, "previous");
  void* h = Create(path, 3, 300, 1, 1, "8BIT_PNG");
  ASSERT_NE(h, nullptr);
  std::vector<unsigned char> row(300);
  for (int i = 0; i < 300; ++i) row[i] = static_cast<unsigned char>(i % 256);
  std::vector<unsigned char> second(300);
  for (int i = 0; i < 300; ++i) second[i] = static_cast<unsigned char>(i / 256);
  ASSERT_EQ(gdal.WriteBlock(h, 0, 0, 0, 300, 1, row.data()), 0);
  ASSERT_EQ(gdal.WriteBlock(h, 1, 0, 0, 300, 1, second.data()), 0);
  gdal.Close(h);
  EXPECT_EQ(gdal.Error(), "Image '" + path + "' has more than 256 colours: can't write it as 8BIT_PNG");
  EXPECT_EQ(vyrtest::ReadFile(path), "previous");
}

} // namespace

namespace {

// Every writable entry of the format table gives a file that GDAL reads back.
TEST_F(GdalWriteTest, WritableFormatsRoundTrip) {
  struct Case {
    const char* format;
    const char* name;
    const char* gdalDriver;
  } cases[] = {{"TIF", "a.tif", "GTiff"}, {"IMG", "a.img", "HFA"},  {"JP2", "a.jp2", "JP2OpenJPEG"},
               {"PNG", "a.png", "PNG"},   {"BMP", "a.bmp", "BMP"},  {"NTF", "a.ntf", "NITF"},
               {"INTRN_TIF", "b.tif", "GTiff"}};
  for (const Case& c : cases) {
    std::string path = dir / c.name;
    void* h = Create(path, 1, 32, 16, 1, c.format);
    ASSERT_NE(h, nullptr) << c.format << ": " << gdal.Error();
    std::vector<unsigned char> block(32 * 16);
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<unsigned char>(i % 200);
    ASSERT_EQ(gdal.WriteBlock(h, 0, 0, 0, 32, 16, block.data()), 0) << c.format;
    gdal.Close(h);
    GDALDatasetH ds = OpenGdal(path);
    ASSERT_NE(ds, nullptr) << c.format;
    EXPECT_STREQ(GDALGetDriverShortName(GDALGetDatasetDriver(ds)), c.gdalDriver);
    unsigned char value = 0;
    ASSERT_EQ(GDALRasterIO(GDALGetRasterBand(ds, 1), GF_Read, 5, 1, 1, 1, &value, 1, 1, GDT_Byte, 0, 0), CE_None);
    if (std::string(c.format) != "JP2") { // lossy by GDAL's default
      EXPECT_EQ(value, 37) << c.format;
    }
    GDALClose(ds);
  }
}

} // namespace
