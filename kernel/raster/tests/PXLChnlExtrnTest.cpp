// Driver-backed image layers over GeoTIFFs: the choice of storage and tile
// geometry, tile reads against GDAL, editing of temporary layers with write-back
// into the file, failed reads and writes, statistics and export.
#include "kernel/layer/tests/GdalLayerTest.h"

#include "found/exec/DPrgrsCntr.h"
#include "found/file/DFile.h"
#include "found/os/DOs.h"
#include "kernel/core/MemExcpt.h"
#include "kernel/raster/PXLChnlExtrn.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

using namespace layertest;

namespace {

// Pixel (x, y) of the large byte file.
int BigVal(int x, int y) { return (7 * x + 13 * y) & 255; }

class PXLChnlExtrnTest : public GdalLayerTest {
protected:
  // A byte GeoTIFF of 4096 x 4096 pixels (16 MiB: tiled, tiles of 4096 x 2048).
  std::string Big(const char* name = "big.tif") {
    std::string path = sandbox.Path() + "/" + name;
    WriteTiff(path, 4096, 4096, GDT_Byte, BigVal);
    return path;
  }
  // A bound layer prepared for access.
  template <class T>
  std::unique_ptr<PXLChnlExtrn<T>> Open(const std::string& path, bool temp = false) {
    auto layer = std::make_unique<PXLChnlExtrn<T>>(nullptr, true);
    Bind(*layer, path);
    layer->SetTempChnl(temp);
    EXPECT_TRUE(layer->InitAccess());
    return layer;
  }
};

struct StorageCase {
  GDALDataType type;
  int width, height;
  bool ram;
  int tileW, tileH;
};

template <class T>
void CheckStorage(PXLChnlExtrn<T>& layer, const StorageCase& c) {
  layer.EndAccess();
  layer.SetScnSize(c.width, c.height);
  ASSERT_TRUE(layer.InitAccess());
  EXPECT_EQ(layer.HasRamCopy(), c.ram);
  EXPECT_EQ(layer.HasTiles(), !c.ram);
  EXPECT_EQ(layer.GetTileSizeX(), c.tileW);
  EXPECT_EQ(layer.GetTileSizeY(), c.tileH);
  // The storage exists: a second set-up changes nothing.
  EXPECT_FALSE(layer.CreateData());
  EXPECT_EQ(layer.HasRamCopy(), c.ram);
}

TEST_F(PXLChnlExtrnTest, StorageFollowsTheSixteenMebibyteRuleAndTileGeometry) {
  const StorageCase cases[] = {
      {GDT_Byte, 4096, 4095, true, 0, 0},        {GDT_Byte, 4096, 4096, false, 4096, 2048},
      {GDT_Float32, 2048, 2048, false, 2048, 1024}, {GDT_Float32, 2048, 2047, true, 0, 0},
      {GDT_Byte, 10000, 3000, false, 4096, 2048}, {GDT_Float32, 10000, 3000, false, 2048, 1024},
      {GDT_Byte, 300, 60000, false, 512, 16384},
  };
  std::string bytes = sandbox.Path() + "/b.tif", floats = sandbox.Path() + "/f.tif";
  WriteTiff(bytes, 8, 8, GDT_Byte, [](int x, int y) { return x + y; });
  WriteTiff(floats, 8, 8, GDT_Float32, [](int x, int y) { return x + y; });
  auto byteLayer = Open<unsigned char>(bytes);
  auto floatLayer = Open<float>(floats);
  for (const StorageCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    if (c.type == GDT_Byte) CheckStorage(*byteLayer, c);
    else CheckStorage(*floatLayer, c);
  }
  // A layer of another pixel type than the file's is refused.
  PXLChnlExtrn<short> wrong(nullptr, true);
  Bind(wrong, bytes);
  EXPECT_FALSE(wrong.InitAccess());
}

TEST_F(PXLChnlExtrnTest, ColumnAcrossTileBoundaryMatchesPixelsAndGdal) {
  std::string path = Big();
  auto layer = Open<unsigned char>(path);
  ASSERT_TRUE(layer->HasTiles());
  ASSERT_EQ(layer->GetTileSizeY(), 2048);
  const int x = 17, y = 2030, n = 40;
  std::vector<unsigned char> column(n);
  ASSERT_TRUE(layer->GetScnBlock(x, y, 1, n, column.data(), true));
  std::vector<double> gdal = ReadTiff(path, x, y, 1, n);
  for (int i = 0; i < n; ++i) {
    EXPECT_EQ(column[i], layer->GetScnPxlD(x, y + i)) << i;
    EXPECT_EQ(column[i], gdal[i]) << i;
  }
  // A block across the boundary is read row by row from both tiles.
  std::vector<unsigned char> block(3 * 20);
  ASSERT_TRUE(layer->GetScnBlock(4093, 2040, 3, 20, block.data(), true));
  gdal = ReadTiff(path, 4093, 2040, 3, 20);
  for (size_t i = 0; i < block.size(); ++i) EXPECT_EQ(block[i], gdal[i]) << i;
  EXPECT_EQ(layer->GetNumLoadedTiles(), 2);
}

TEST_F(PXLChnlExtrnTest, EditedTemporaryTiledLayerIsWrittenIntoItsFile) {
  std::string path = Big();
  auto layer = Open<unsigned char>(path, true);
  ASSERT_TRUE(layer->HasTiles());
  DString error;
  ASSERT_TRUE(layer->BeginEdit(error)) << error.GetStr();
  EXPECT_TRUE(layer->SetScnPxlD(5, 2050, 300.0));
  EXPECT_EQ(layer->GetScnPxlD(5, 2050), 44.0);
  unsigned char values[6] = {1, 2, 3, 4, 5, 6};
  ASSERT_TRUE(layer->WriteScnBlock(100, 2046, 2, 3, values, true)); // across the tile boundary
  EXPECT_TRUE(layer->IsTileDirty(0));
  EXPECT_TRUE(layer->IsTileDirty(1));
  ASSERT_TRUE(layer->EndEdit()) << layer->GetLastErr().GetStr();
  EXPECT_FALSE(layer->IsTileDirty(0));
  EXPECT_FALSE(layer->IsInEditMode());

  EXPECT_EQ(ReadTiff(path, 5, 2050, 1, 1)[0], 44.0);
  std::vector<double> written = ReadTiff(path, 100, 2046, 2, 3);
  EXPECT_EQ(written, (std::vector<double>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(ReadTiff(path, 6, 2050, 1, 1)[0], BigVal(6, 2050));
  // The layer reads its own edits from the reopened file too.
  layer->InvalidateCache();
  EXPECT_EQ(layer->GetScnPxlD(101, 2048), 6.0);
}

TEST_F(PXLChnlExtrnTest, PermanentLayersRefuseEditsAndInvalidationDropsUnwrittenEdits) {
  std::string path = Big();
  auto permanent = Open<unsigned char>(path);
  unsigned char one = 1;
  EXPECT_FALSE(permanent->WriteScnBlock(0, 0, 1, 1, &one, true));
  DString error = "untouched";
  EXPECT_FALSE(permanent->BeginEdit(error));
  EXPECT_EQ(error, "untouched");

  for (bool tiled : {true, false}) {
    SCOPED_TRACE(tiled);
    std::string small = sandbox.Path() + "/small.tif";
    WriteTiff(small, 64, 64, GDT_Byte, BigVal);
    auto layer = Open<unsigned char>(tiled ? path : small, true);
    ASSERT_EQ(layer->HasTiles(), tiled);
    ASSERT_TRUE(layer->SetScnPxlD(5, 5, 99.0));
    EXPECT_EQ(layer->GetScnPxlD(5, 5), 99.0);
    layer->InvalidateCache();
    EXPECT_EQ(layer->GetScnPxlD(5, 5), BigVal(5, 5));
  }

  // Tiles would go back at their scene position, not the file's.
  auto shifted = std::make_unique<PXLChnlExtrn<unsigned char>>(nullptr, true);
  Bind(*shifted, path);
  shifted->SetTempChnl(true);
  shifted->SetMap(1.0, 1.0, 3.0, 0.0);
  ASSERT_TRUE(shifted->InitAccess());
  error = "";
  EXPECT_FALSE(shifted->BeginEdit(error));
  EXPECT_EQ(error, "Cannot edit layer: its scene mapping has a zoom or an offset");
}

TEST_F(PXLChnlExtrnTest, DirtyTilesReachTheFileOrFailLoudly) {
  std::string path = Big();
  auto layer = Open<unsigned char>(path, true);
  DString error;
  ASSERT_TRUE(layer->BeginEdit(error));
  ASSERT_TRUE(layer->SetScnPxlD(1, 1, 5.0));
  // The cache takes the dirty tile with write-back.
  mmGetCacheMngr().FreeAll();
  EXPECT_EQ(layer->GetNumLoadedTiles(), 0);
  EXPECT_FALSE(layer->IsTileDirty(0));
  ASSERT_TRUE(layer->EndEdit());
  EXPECT_EQ(ReadTiff(path, 1, 1, 1, 1)[0], 5.0);

  // Outside edit mode the file is read-only: the write fails and is raised.
  ASSERT_TRUE(layer->SetScnPxlD(2, 2, 6.0));
  EXPECT_THROW(mmGetCacheMngr().FreeAll(), MemExcpt);
  EXPECT_EQ(layer->GetNumLoadedTiles(), 0);
  EXPECT_EQ(ReadTiff(path, 2, 2, 1, 1)[0], BigVal(2, 2));

  // A tile that cannot be written at the end of editing stays dirty, in edit mode.
  ASSERT_TRUE(layer->BeginEdit(error));
  ASSERT_TRUE(layer->SetScnPxlD(3, 3, 7.0));
  layer->CloseFile(false);
  EXPECT_FALSE(layer->EndEdit());
  EXPECT_TRUE(layer->IsTileDirty(0));
  EXPECT_TRUE(layer->IsInEditMode());
  EXPECT_FALSE(layer->GetLastErr().IsEmpty());
  ASSERT_TRUE(layer->OpenFile());
  layer->InvalidateCache(); // drops the edit; nothing is written at destruction either
}

TEST_F(PXLChnlExtrnTest, UnreadableTilesReadAsZerosAndFail) {
  std::string path = Big();
  std::string small = sandbox.Path() + "/small.tif";
  WriteTiff(small, 64, 64, GDT_Byte, [](int, int) { return 9; });
  auto tiled = Open<unsigned char>(path);
  auto ram = Open<unsigned char>(small);
  ASSERT_EQ(truncate(path.c_str(), 4096), 0);
  ASSERT_EQ(truncate(small.c_str(), 1024), 0);
  for (PXLChnlExtrn<unsigned char>* layer : {tiled.get(), ram.get()}) {
    for (int attempt = 0; attempt < 2; ++attempt) { // also after the retry is used up
      std::vector<unsigned char> block(10 * 3, 77);
      EXPECT_FALSE(layer->GetScnBlock(0, 40, 10, 3, block.data(), true));
      EXPECT_EQ(block, std::vector<unsigned char>(30, 0));
      EXPECT_EQ(layer->GetScnPxlD(1, 41), 0.0);
    }
    EXPECT_FALSE(layer->GetLastErr().IsEmpty());
    EXPECT_FALSE(layer->CalcStats(false));
    EXPECT_FALSE(layer->IsStatCalc(true));
  }
}

TEST_F(PXLChnlExtrnTest, StatisticsFromDriverOrScan) {
  std::string path = sandbox.Path() + "/count.tif";
  WriteTiff(path, 4, 3, GDT_Byte, [](int x, int y) { return 4 * y + x; });
  std::string big = Big();
  for (const std::string& file : {path, big}) {
    auto layer = Open<unsigned char>(file);
    // The GDAL driver answers approximate requests.
    ASSERT_TRUE(layer->CalcStats(true));
    EXPECT_TRUE(layer->IsStatAprox());
    // Exact: the layer is scanned (in memory or tile by tile).
    DPrgrsCntr::SetCancel(false);
    ASSERT_TRUE(layer->CalcStats(false));
    EXPECT_FALSE(layer->IsStatAprox());
    if (file == path) {
      EXPECT_EQ(layer->GetChnlSum(false), 66.0);
      EXPECT_EQ(layer->GetChnlSumSqr(false), 506.0);
      EXPECT_EQ(layer->GetChnlMaxValExist(false), 11.0);
    } else {
      EXPECT_EQ(layer->GetChnlMinValExist(false), 0.0);
      EXPECT_EQ(layer->GetChnlMaxValExist(false), 255.0);
      // A cancelled scan leaves the statistics unknown.
      DPrgrsCntr::SetCancel(true);
      EXPECT_FALSE(layer->CalcStats(false));
      DPrgrsCntr::SetCancel(false);
      EXPECT_FALSE(layer->IsStatCalc(true));
    }
  }
  auto empty = Open<unsigned char>(path);
  empty->SetScnSize(0, 3);
  EXPECT_FALSE(empty->CalcStats(false));
}

TEST_F(PXLChnlExtrnTest, ToFileLeavesOwnFileAloneAndCopiesTemporaryFileWithEdits) {
  std::string path = Big();
  auto layer = Open<unsigned char>(path, true);
  DString error;
  // The same file spelled otherwise: nothing is written, not even through a driver.
  std::string dotted = sandbox.Path() + "/./big.tif";
  EXPECT_TRUE(layer->ToFile(DFile(dotted.c_str()), "NOSUCHFORMAT", DFile(), nullptr, error, false));

  ASSERT_TRUE(layer->BeginEdit(error));
  ASSERT_TRUE(layer->SetScnPxlD(9, 9, 1.0));
  std::string target = sandbox.Path() + "/copy.tif";
  ASSERT_TRUE(layer->ToFile(DFile(target.c_str()), "GTiff", DFile(), nullptr, error, true)) << error.GetStr();
  EXPECT_EQ(ReadTiff(target, 9, 9, 1, 1)[0], 1.0); // the dirty tile went first
  EXPECT_EQ(layer->GetFileInfo().GetMoniker(), DString(target.c_str()));
  EXPECT_EQ(layer->GetScnPxlD(9, 9), 1.0);
  ASSERT_TRUE(layer->EndEdit());
}

} // namespace
