// Raster subsets and the cache readers (zoom cache, image cache) against real files
// written through GDAL and read through the GDAL driver.
#include "PXLTest.h"

#include "dataif/pxl/ImageCacheDriverEx.h"
#include "dataif/pxl/PXLSubset.h"
#include "dataif/pxl/ZoomCacheDriver.h"
#include "pixkit/tests/CacheFixture.h"

#include <gdal.h>

using namespace pxltest;

namespace {

std::string GdalModule() { return std::string(VYR_DRIVER_DIR) + "/pxlplug_gdal.so"; }

int Value(int x, int y, int b) { return (x + 3 * y + 50 * b) % 256; }

// A GeoTIFF of the given size and bands with Value() pixels.
void WriteTiff(const std::string& path, int width, int height, int bands, GDALDataType type = GDT_Byte,
               double llx = 0, double lly = 0, double res = 1) {
  GDALAllRegister();
  GDALDatasetH ds = GDALCreate(GDALGetDriverByName("GTiff"), path.c_str(), width, height, bands, type, nullptr);
  ASSERT_NE(ds, nullptr);
  std::vector<double> row(width);
  for (int b = 0; b < bands; ++b)
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) row[x] = Value(x, y, b);
      ASSERT_EQ(GDALRasterIO(GDALGetRasterBand(ds, b + 1), GF_Write, 0, y, width, 1, row.data(), width, 1, GDT_Float64,
                             0, 0),
                CE_None);
    }
  double t[6] = {llx, res, 0, lly + height * res, 0, -res};
  GDALSetGeoTransform(ds, t);
  GDALClose(ds);
}

std::vector<double> ReadBand(const std::string& path, int band, int* bands = nullptr, double* transform = nullptr) {
  GDALDatasetH ds = GDALOpen(path.c_str(), GA_ReadOnly);
  EXPECT_NE(ds, nullptr) << path;
  if (!ds) return {};
  if (bands) *bands = GDALGetRasterCount(ds);
  if (transform) GDALGetGeoTransform(ds, transform);
  int w = GDALGetRasterXSize(ds), h = GDALGetRasterYSize(ds);
  std::vector<double> values(static_cast<size_t>(w) * h);
  EXPECT_EQ(GDALRasterIO(GDALGetRasterBand(ds, band), GF_Read, 0, 0, w, h, values.data(), w, h, GDT_Float64, 0, 0),
            CE_None);
  GDALClose(ds);
  return values;
}

class SubsetTest : public PXLTestBase {
protected:
  void SetUp() override {
    PXLTestBase::SetUp();
    DList<DFile> files;
    files.Add(DFile(GdalModule().c_str()));
    PXLDriverMngr::Instance()->LoadFromList(files);
  }
  void TearDown() override { PXLDriverMngr::DeleteInstance(); }
};

TEST_F(SubsetTest, SelectedChannelsInAscendingOrder) {
  std::string source = dir / "src.tif";
  WriteTiff(source, 40, 30, 3, GDT_Byte, 1000, 2000, 2);
  std::string target = dir / "part.TIF";
  {
    PXLSubset subset(Moniker(source), Moniker(target));
    subset.OnlyChnl(2);
    subset.OnlyChnl(0);
    ASSERT_TRUE(subset.CreateSubset(5, 20, 10, 10)); // reaches the bottom edge
  }
  int bands = 0;
  double t[6];
  std::vector<double> first = ReadBand(target, 1, &bands, t);
  std::vector<double> second = ReadBand(target, 2);
  EXPECT_EQ(bands, 2);
  EXPECT_EQ(t[0], 1010);
  EXPECT_EQ(t[3] - 10 * 2, 2000); // lower-left y of the source
  EXPECT_EQ(t[1], 2);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) {
      EXPECT_EQ(first[y * 10 + x], Value(5 + x, 20 + y, 0));
      EXPECT_EQ(second[y * 10 + x], Value(5 + x, 20 + y, 2));
    }
}

TEST_F(SubsetTest, NoSelectionCopiesAllChannels) {
  std::string source = dir / "f.tif";
  WriteTiff(source, 20, 20, 2, GDT_Float32);
  std::string target = dir / "all.tif";
  {
    PXLSubset subset(Moniker(source), Moniker(target));
    ASSERT_TRUE(subset.CreateSubset(0, 2, 20, 5));
  }
  int bands = 0;
  double t[6];
  std::vector<double> second = ReadBand(target, 2, &bands, t);
  EXPECT_EQ(bands, 2);
  EXPECT_EQ(t[3] - 5, 13); // (20 - 2 - 5) rows above the source's lower edge
  EXPECT_EQ(second[4 * 20 + 7], Value(7, 6, 1));
}

TEST_F(SubsetTest, Failures) {
  std::string source = dir / "s.tif";
  WriteTiff(source, 10, 10, 1);
  {
    PXLSubset missing(Moniker(dir / "missing.tif"), Moniker(dir / "m.tif"));
    EXPECT_FALSE(missing.CreateSubset(0, 0, 1, 1));
  }
  EXPECT_FALSE(DFile((dir / "m.tif").c_str()).Exist());
  {
    PXLSubset noWriter(Moniker(source), Moniker(dir / "out.gif"));
    EXPECT_FALSE(noWriter.CreateSubset(0, 0, 5, 5));
    PXLSubset outside(Moniker(source), Moniker(dir / "o.tif"));
    EXPECT_FALSE(outside.CreateSubset(6, 0, 5, 5));
    // A selected channel that does not exist stops the copy with a failure.
    PXLSubset badChannel(Moniker(source), Moniker(dir / "b.tif"));
    badChannel.OnlyChnl(0);
    badChannel.OnlyChnl(7);
    EXPECT_FALSE(badChannel.CreateSubset(0, 0, 5, 5));
  }
  EXPECT_FALSE(DFile((dir / "out.gif").c_str()).Exist());
}

class ZoomCacheTest : public SubsetTest {
protected:
  PXLDriver* Gdal() { return PXLDriverMngr::Instance()->GetDriver("GDAL"); }
};

TEST_F(ZoomCacheTest, LevelChoice) {
  struct Case {
    int w, h, bufW, bufH, level;
  } cases[] = {{1000, 1000, 300, 300, 1}, {6400, 6400, 100, 100, 5}, {400, 100, 100, 100, 0}, {299, 299, 300, 300, 0}};
  for (const Case& c : cases) {
    int x = 0, y = 0, w = c.w, h = c.h;
    EXPECT_EQ(ZoomCacheDriver::ChooseLevel(x, y, w, h, c.bufW, c.bufH), c.level) << c.w;
  }
  EXPECT_EQ(ZoomCacheDriver::Create("", Gdal(), nullptr), nullptr);
}

TEST_F(ZoomCacheTest, TilesBuiltOnDemandAndReused) {
  std::string path = dir / "big.tif";
  WriteTiff(path, 3300, 1300, 1);
  PXLDriver* gdal = Gdal();
  ASSERT_NE(gdal, nullptr);
  gdal->SetExtImgPyramidMode(PXLDriver::EXT_PYR_ON);
  PXLDriver* driver = nullptr;
  void* handle = nullptr;
  ASSERT_TRUE(PXLDriverMngr::Instance()->OpenFile(Moniker(path), &driver, &handle, nullptr, nullptr, nullptr));
  ASSERT_EQ(driver, gdal);

  std::vector<unsigned char> buffer(800 * 600, 0);
  ASSERT_TRUE(driver->ReadBlockRsmpl(handle, 0, 1600, 0, 1600, 1200, buffer.data(), 800, 600, 0, false));
  std::string tile = dir / "_zoom_cache/big-1-800-0.tif";
  EXPECT_TRUE(DFile(tile.c_str()).Exist());
  // The level-1 tile at (800, 0) holds the file's columns 1600 to 3199 and rows 0 to 1199.
  for (int j : {0, 17, 599})
    for (int i : {0, 3, 799}) EXPECT_EQ(buffer[j * 800 + i], Value(1600 + 2 * i + 1, 2 * j + 1, 0)) << i << "," << j;

  // The tile's part beyond the image edge (level width 1650) stays zero.
  ASSERT_TRUE(driver->ReadBlockRsmpl(handle, 0, 3200, 0, 400, 400, buffer.data(), 200, 200, 0, false));
  EXPECT_EQ(buffer[0], Value(3201, 1, 0));
  EXPECT_EQ(buffer[199], 0);

  // Only the tiles that were needed exist; no temporary file is left.
  int files = 0;
  for (const auto& e : ListDirEntries((dir / "_zoom_cache").c_str())) {
    if (e.bDir) continue; // the creation's marker folder
    EXPECT_EQ(e.sName.Find(".tmp"), -1) << e.sName.GetStr();
    EXPECT_EQ(e.sName.Left(4) == "pxl-", false) << e.sName.GetStr();
    ++files;
  }
  EXPECT_EQ(files, 2);
  driver->CloseFile(handle, false);
}

TEST_F(ZoomCacheTest, CorruptTileIsBuiltAgain) {
  std::string path = dir / "c.tif";
  WriteTiff(path, 1000, 700, 1);
  PXLDriver* gdal = Gdal();
  void* handle = gdal->OpenFileDirect(path.c_str(), "");
  ASSERT_NE(handle, nullptr);
  auto* zoom = static_cast<ZoomCacheDriver*>(ZoomCacheDriver::Create(path.c_str(), gdal, handle));
  ASSERT_NE(zoom, nullptr);
  std::string tile = zoom->GetTilePath(1, 0, 0).GetStr();
  EXPECT_EQ(tile, dir / "_zoom_cache/c-1-0-0.tif");
  ASSERT_TRUE(DirCreateAll((dir / "_zoom_cache").c_str()));
  vyrtest::WriteFile(tile, "not an image");
  std::vector<unsigned char> buffer(100 * 70);
  ASSERT_TRUE(zoom->ReadBlockRsmpl(0, 0, 0, 1000, 700, buffer.data(), 100, 70, 0, false));
  // Level 3, each level built from the one below by nearest sampling.
  EXPECT_EQ(buffer[0], Value(7, 7, 0));
  EXPECT_NE(vyrtest::ReadFile(tile), "not an image");
  EXPECT_GE(zoom->GetNumOpenTiles(), 2);
  EXPECT_FALSE(zoom->ReadBlockRsmpl(0, 0, 0, 10, 10, buffer.data(), 0, 10, 0, false));

  // Full resolution past the last row: the rows that exist, then 0 (no stale pixels).
  std::vector<unsigned char> edge(100 * 100, 0xAB);
  ASSERT_TRUE(zoom->ReadBlockRsmpl(0, 0, 650, 100, 100, edge.data(), 100, 100, 0, false));
  EXPECT_EQ(edge[49 * 100 + 3], Value(3, 699, 0));
  for (int i = 50 * 100; i < 100 * 100; ++i) ASSERT_EQ(edge[i], 0) << i;
  zoom->Delete();
  gdal->CloseFileDirect(handle);
}

TEST_F(ZoomCacheTest, TileFormatsByTypeAndChannels) {
  struct Case {
    int bands;
    GDALDataType type;
    const char* extn;
  } cases[] = {{3, GDT_Byte, "jpg"}, {1, GDT_Byte, "tif"}, {4, GDT_Byte, "tif"}, {3, GDT_UInt16, "tif"}};
  int n = 0;
  for (const Case& c : cases) {
    std::string path = dir / ("t" + std::to_string(n++) + ".tif");
    WriteTiff(path, 1700, 1300, c.bands, c.type);
    void* handle = Gdal()->OpenFileDirect(path.c_str(), "");
    ASSERT_NE(handle, nullptr);
    auto* zoom = static_cast<ZoomCacheDriver*>(ZoomCacheDriver::Create(path.c_str(), Gdal(), handle));
    std::string tile = zoom->GetTilePath(1, 800, 600).GetStr();
    EXPECT_EQ(tile.substr(tile.size() - 3), c.extn) << c.bands;
    std::vector<uint16_t> buffer(400 * 300);
    ASSERT_TRUE(zoom->ReadBlockRsmpl(c.bands - 1, 1600, 1200, 800, 600, buffer.data(), 400, 300, 0, false));
    EXPECT_TRUE(DFile(tile.c_str()).Exist()) << tile;
    zoom->Delete();
    Gdal()->CloseFileDirect(handle);
  }
}

TEST_F(ZoomCacheTest, ImageCacheModeDecidesTheSource) {
  std::string cache = dir / "cache";
  ASSERT_TRUE(DirCreateAll(cache.c_str()));
  cachetest::CacheLayout layout;
  layout.mode = 2;
  cachetest::WriteCache(cache, layout);
  std::string local = dir / "local.tif";
  WriteTiff(local, 1024, 1024, 1);
  void* handle = Gdal()->OpenFileDirect(local.c_str(), "");
  ASSERT_NE(handle, nullptr);
  PXLFileReader* reader = ImageCacheDriverEx::Create(cache.c_str(), Gdal(), handle);
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(reader->GetChnlDataType(0), VMITypes::PXL_DT_NONE);
  EXPECT_EQ(reader->GetChnlSizeX(0), 0);
  std::vector<unsigned char> fromCache(200 * 200), fromLocal(200 * 200);
  ASSERT_TRUE(reader->ReadBlockRsmpl(0, 0, 0, 400, 400, fromCache.data(), 200, 200, 0, false));
  ASSERT_TRUE(reader->ReadBlockRsmpl(0, 0, 0, 300, 300, fromLocal.data(), 200, 200, 0, false));
  EXPECT_EQ(fromCache[0], static_cast<unsigned char>(cachetest::Pix(1, 0, 0, 0)));
  EXPECT_EQ(fromLocal[0], Value(0, 0, 0));
  EXPECT_EQ(fromLocal[1], Value(2, 0, 0)); // GDAL's nearest of a 1.5 reduction
  std::vector<unsigned char> block(4);
  ASSERT_TRUE(reader->ReadBlock(0, 10, 10, 2, 2, block.data(), false));
  EXPECT_EQ(block[0], Value(10, 10, 0));
  reader->Delete();
  EXPECT_EQ(ImageCacheDriverEx::Create((dir / "nocache").c_str(), Gdal(), handle), nullptr);
  Gdal()->CloseFileDirect(handle);
}

} // namespace

namespace {

// At most 100 tiles stay open; the least recently used are given back first.
TEST_F(ZoomCacheTest, OpenTilesAreLimited) {
  std::string path = dir / "wide.tif";
  {
    const char* sparse[] = {"TILED=YES", "SPARSE_OK=TRUE", nullptr};
    GDALAllRegister();
    GDALDatasetH ds = GDALCreate(GDALGetDriverByName("GTiff"), path.c_str(), 2 * 800 * 11, 2 * 600 * 10, 1, GDT_Byte,
                                 const_cast<char**>(sparse));
    ASSERT_NE(ds, nullptr);
    GDALClose(ds);
  }
  void* handle = Gdal()->OpenFileDirect(path.c_str(), "");
  ASSERT_NE(handle, nullptr);
  auto* zoom = static_cast<ZoomCacheDriver*>(ZoomCacheDriver::Create(path.c_str(), Gdal(), handle));
  ASSERT_TRUE(DirCreateAll((dir / "_zoom_cache").c_str()));
  // The level-1 tiles exist already, each filled with its own number.
  const char* packed[] = {"COMPRESS=DEFLATE", nullptr};
  std::vector<unsigned char> plane(800 * 600);
  for (int ty = 0; ty < 10; ++ty)
    for (int tx = 0; tx < 11; ++tx) {
      std::string tile = zoom->GetTilePath(1, tx * 800, ty * 600).GetStr();
      GDALDatasetH ds = GDALCreate(GDALGetDriverByName("GTiff"), tile.c_str(), 800, 600, 1, GDT_Byte,
                                   const_cast<char**>(packed));
      std::fill(plane.begin(), plane.end(), static_cast<unsigned char>(ty * 11 + tx));
      ASSERT_EQ(GDALRasterIO(GDALGetRasterBand(ds, 1), GF_Write, 0, 0, 800, 600, plane.data(), 800, 600, GDT_Byte, 0,
                             0),
                CE_None);
      GDALClose(ds);
    }
  std::vector<unsigned char> buffer(800 * 600);
  for (int n = 0; n < 110; ++n) {
    int tx = n % 11, ty = n / 11;
    ASSERT_TRUE(zoom->ReadBlockRsmpl(0, tx * 1600, ty * 1200, 1600, 1200, buffer.data(), 800, 600, 0, false));
    EXPECT_EQ(buffer[0], n);
    EXPECT_EQ(zoom->GetNumOpenTiles(), std::min(n + 1, 100));
  }
  // A tile given back opens again.
  ASSERT_TRUE(zoom->ReadBlockRsmpl(0, 0, 0, 1600, 1200, buffer.data(), 800, 600, 0, false));
  EXPECT_EQ(buffer[0], 0);
  EXPECT_EQ(zoom->GetNumOpenTiles(), 100);
  zoom->Delete();
  Gdal()->CloseFileDirect(handle);
}

} // namespace
