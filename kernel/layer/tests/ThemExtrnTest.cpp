// Paged thematic raster layers over GeoTIFFs of ids: rows at pixels and in
// blocks across tiles, no-data, rows stored by editing and written back as ids,
// float ids refused, and the export of ids.
#include "GdalLayerTest.h"

#include "dataif/tbx/CnvrTbl.h"
#include "found/file/DFile.h"
#include "kernel/layer/PXLChnlThemExtrn.h"
#include "kernel/raster/PXLChnlIntrn.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

using namespace layertest;

static_assert(!std::is_copy_constructible_v<PXLChnlExtrn<unsigned char>>);
static_assert(!std::is_copy_constructible_v<PXLChnlIntrn<float>>);
static_assert(!std::is_copy_constructible_v<PXLChnlThemExtrn<int64_t>>);

namespace {

// Ids -3, 0, 1 and 2 in squares of 100 pixels; 2 has no row.
int Id(int x, int y) { return (x / 100 + y / 100) % 4 - 1 == -1 ? -3 : (x / 100 + y / 100) % 4 - 1; }

class ThemExtrnTest : public GdalLayerTest {
protected:
  void SetUp() override {
    GdalLayerTest::SetUp();
    path = sandbox.Path() + "/them.tif";
    // 1500 x 1500 x 8 bytes: pages of 1024 x 1024 rows.
    WriteTiff(path, 1500, 1500, GDT_Int16, Id);
    table = new CnvrTbl;
    rows[0] = table->AddEntry("minus three", -3, 0);
    rows[1] = table->AddEntry("zero", 0, 0);
    rows[2] = table->AddEntry("one", 1, 0);
  }
  CnvrTblEntry* RowOf(int id) const { return id == -3 ? rows[0] : id == 0 ? rows[1] : id == 1 ? rows[2] : nullptr; }

  std::string path;
  CnvrTbl* table = nullptr; // owned by the layer
  CnvrTblEntry* rows[3] = {};
};

TEST_F(ThemExtrnTest, RowsAtPixelsAndInBlocksAcrossPages) {
  PXLChnlThemExtrn<int64_t> layer(nullptr, table);
  Bind(layer, path);
  ASSERT_TRUE(layer.InitAccess());
  ASSERT_TRUE(layer.HasTiles());
  EXPECT_EQ(layer.GetTileSizeX(), 1024);
  EXPECT_EQ(layer.GetTileSizeY(), 1024);
  EXPECT_TRUE(layer.IsThemChnl());
  for (auto [x, y] : {std::pair{0, 0}, {150, 0}, {250, 0}, {350, 0}, {1023, 1023}, {1024, 1024}, {1499, 1499}})
    EXPECT_EQ(layer.GetEntry(x, y), RowOf(Id(x, y))) << x << ", " << y;
  EXPECT_EQ(layer.GetEntry(-1, 0), nullptr);
  EXPECT_EQ(layer.GetEntry(0, 1500), nullptr);

  std::vector<CnvrTblEntry*> column(60);
  ASSERT_TRUE(layer.GetScnBlock(1010, 1000, 1, 60, column.data(), true));
  for (int i = 0; i < 60; ++i) EXPECT_EQ(column[i], RowOf(Id(1010, 1000 + i))) << i;

  layer.SetNoDataVal(NoDataInfo(-1));
  EXPECT_TRUE(layer.HasNoDataVal(MapPos(350, 0))); // id 2: no row
  EXPECT_FALSE(layer.HasNoDataVal(MapPos(0, 0)));  // id -3
  layer.SetNoDataVal(NoDataInfo(0.6));              // rounds to 1
  EXPECT_TRUE(layer.HasNoDataVal(MapPos(250, 0)));
  EXPECT_FALSE(layer.HasNoDataVal(MapPos(350, 0)));
}

TEST_F(ThemExtrnTest, StoredRowsGoBackToTheFileAsIds) {
  PXLChnlThemExtrn<int64_t> layer(nullptr, table);
  Bind(layer, path);
  layer.SetTempChnl(true);
  ASSERT_TRUE(layer.InitAccess());
  DString error;
  ASSERT_TRUE(layer.BeginEdit(error)) << error.GetStr();
  layer.SetEntry(10, 10, rows[2]);
  layer.SetEntry(1100, 1100, nullptr);
  EXPECT_EQ(layer.GetEntry(10, 10), rows[2]);
  EXPECT_TRUE(layer.IsTileDirty(0));
  ASSERT_TRUE(layer.EndEdit()) << layer.GetLastErr().GetStr();
  EXPECT_EQ(ReadTiff(path, 10, 10, 1, 1)[0], 1.0);
  EXPECT_EQ(ReadTiff(path, 1100, 1100, 1, 1)[0], -1.0); // no row in a signed 16-bit file
  EXPECT_EQ(ReadTiff(path, 11, 10, 1, 1)[0], Id(11, 10));

  // The export through the driver (another extension than the layer's file) writes ids too.
  std::string out = sandbox.Path() + "/out.tiff";
  ASSERT_TRUE(layer.ToFile(DFile(out.c_str()), "TIF", DFile((sandbox.Path() + "/out.csv").c_str()), "CSV", error,
                           false))
      << error.GetStr();
  EXPECT_EQ(ReadTiff(out, 10, 10, 1, 1)[0], 1.0);
  EXPECT_EQ(ReadTiff(out, 0, 0, 1, 1)[0], -3.0);
}

TEST_F(ThemExtrnTest, FloatIdsAreRefused) {
  std::string floats = sandbox.Path() + "/float.tif";
  WriteTiff(floats, 8, 8, GDT_Float32, [](int, int) { return 1.0; });
  PXLChnlThemExtrn<int64_t> layer(nullptr, table);
  Bind(layer, floats);
  layer.SetScnSize(1500, 1500);
  ASSERT_TRUE(layer.InitAccess());
  std::vector<int64_t> block(4, 5);
  EXPECT_FALSE(layer.GetImgBlock(0, 0, 2, 2, block.data(), false));
  EXPECT_EQ(layer.GetEntry(1, 1), nullptr);
  EXPECT_FALSE(layer.GetLastErr().IsEmpty());
}

} // namespace
