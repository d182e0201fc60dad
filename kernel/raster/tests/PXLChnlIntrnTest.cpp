// Internal image layers: a layer without a file, the copy of a GeoTIFF with its
// statistics and progress, edit mode, and the ways preparing a layer fails.
#include "kernel/layer/tests/GdalLayerTest.h"

#include "found/exec/DPrgrsCntr.h"
#include "kernel/layer/PXLGeoPos.h"
#include "kernel/raster/PXLChnlIntrn.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace layertest;

namespace {

class PXLChnlIntrnTest : public GdalLayerTest {
protected:
  // The 4 x 3 byte file holding 0 ... 11 row by row.
  std::string Counting() {
    std::string path = sandbox.Path() + "/count.tif";
    WriteTiff(path, 4, 3, GDT_Byte, [](int x, int y) { return 4 * y + x; });
    return path;
  }
  static int64_t Steps() { return DPrgrsCntr::pCurrStep.load()->load(); }
};

TEST_F(PXLChnlIntrnTest, LayerWithoutFileReadsZerosAndWritesOnlyInEditMode) {
  PXLChnlIntrn<unsigned char> layer(nullptr);
  PXLGeoPos geo;
  SetGeo(geo, 0, 0, 1, 5, 4);
  layer.InitMem("temp", VMITypes::PXL_DT_UINT8, &geo, &mmGetCacheMngr());
  ASSERT_TRUE(layer.InitAccess());
  EXPECT_FALSE(layer.IsStatCalc(true));
  std::vector<unsigned char> block(20, 9);
  ASSERT_TRUE(layer.GetScnBlock(0, 0, 5, 4, block.data(), true));
  EXPECT_EQ(block, std::vector<unsigned char>(20, 0));

  EXPECT_FALSE(layer.SetScnPxlD(2, 1, 300.0));
  unsigned char ones[2] = {1, 1};
  EXPECT_FALSE(layer.WriteScnBlock(0, 0, 2, 1, ones, true));
  EXPECT_EQ(layer.GetScnPxlD(2, 1), 0.0);
  EXPECT_EQ(layer.GetScnPxlD(0, 0), 0.0);

  DString error;
  ASSERT_TRUE(layer.BeginEdit(error));
  EXPECT_TRUE(layer.SetScnPxlD(2, 1, 300.0));
  EXPECT_EQ(layer.GetScnPxlD(2, 1), 44.0); // low bits of the truncated value
  EXPECT_TRUE(layer.SetScnPxlD(3, 1, 7.9));
  EXPECT_EQ(layer.GetPixel(3, 1), 7);
  EXPECT_TRUE(layer.WriteScnBlock(0, 0, 2, 1, ones, true));
  EXPECT_EQ(layer.GetScnPxlD(1, 0), 1.0);
  EXPECT_TRUE(layer.EndEdit());
}

TEST_F(PXLChnlIntrnTest, CopyOfGeoTiffStepsProgressAndGivesExactStatistics) {
  std::string path = Counting();
  PXLChnlIntrn<unsigned char> layer(nullptr);
  Bind(layer, path);
  // Before the copy, reads go to the file.
  EXPECT_EQ(layer.GetScnPxlD(3, 2), 11.0);
  unsigned char row[4] = {};
  ASSERT_TRUE(layer.GetScnBlock(0, 1, 4, 1, row, true));
  EXPECT_EQ(row[3], 7);

  EXPECT_EQ(layer.InitSteps(), 3);
  {
    DPrgrsCntr level("load", 3);
    ASSERT_TRUE(layer.InitAccess());
    EXPECT_EQ(Steps(), 3);
  }
  ASSERT_TRUE(layer.IsStatCalc(false));
  EXPECT_FALSE(layer.IsStatAprox());
  EXPECT_EQ(layer.GetChnlSum(false), 66.0);
  EXPECT_EQ(layer.GetChnlSumSqr(false), 506.0);
  EXPECT_EQ(layer.GetChnlMinValExist(false), 0.0);
  EXPECT_EQ(layer.GetChnlMaxValExist(false), 11.0);
  // The pages went back to the cache; the pixels come back from the map's file.
  EXPECT_EQ(layer.GetRstrMap().GetPagesHeld(), 0);
  EXPECT_EQ(layer.GetScnPxlD(2, 2), 10.0);

  for (bool approx : {true, false}) {
    ASSERT_TRUE(layer.CalcStats(approx));
    EXPECT_FALSE(layer.IsStatAprox());
    EXPECT_EQ(layer.GetChnlSum(false), 66.0);
    EXPECT_EQ(layer.GetChnlSumSqr(false), 506.0);
  }

  // Edits change the copy, never the file.
  DString error;
  ASSERT_TRUE(layer.BeginEdit(error));
  ASSERT_TRUE(layer.SetScnPxlD(0, 0, 200));
  ASSERT_TRUE(layer.EndEdit());
  EXPECT_EQ(layer.GetScnPxlD(0, 0), 200.0);
  EXPECT_EQ(ReadTiff(path)[0], 0.0);

  // After EndAccess a new InitAccess reads the file again.
  layer.EndAccess();
  EXPECT_FALSE(layer.IsRstrInit());
  ASSERT_TRUE(layer.InitAccess());
  EXPECT_EQ(layer.GetScnPxlD(0, 0), 0.0);
}

TEST_F(PXLChnlIntrnTest, PreparingFailsWithoutRasterMapOnWrongTypeAndOnCancel) {
  std::string path = Counting();
  {
    // The cancel flag stops the copy at the end of a row: the statistics stay unknown.
    PXLChnlIntrn<unsigned char> layer(nullptr);
    Bind(layer, path);
    DPrgrsCntr level("load", 3);
    DPrgrsCntr::SetCancel(true);
    EXPECT_FALSE(layer.InitAccess());
    DPrgrsCntr::SetCancel(false);
    EXPECT_EQ(Steps(), 1);
    EXPECT_FALSE(layer.IsStatCalc(true));
    EXPECT_EQ(layer.GetScnPxlD(3, 0), 3.0); // the row read stays in the raster map
  }
  {
    // A 16-bit layer over a byte file would read past its rows.
    PXLChnlIntrn<unsigned short> layer(nullptr);
    Bind(layer, path);
    EXPECT_FALSE(layer.InitAccess());
    EXPECT_FALSE(layer.IsRstrInit());
  }
  {
    // No cache manager: no raster map.
    PXLChnlIntrn<float> layer(nullptr);
    PXLGeoPos geo;
    SetGeo(geo, 0, 0, 1, 3, 3);
    layer.InitMem("temp", VMITypes::PXL_DT_FLOAT32, &geo, nullptr);
    EXPECT_FALSE(layer.InitEmpty());
    EXPECT_FALSE(layer.InitAccess());
    EXPECT_FALSE(layer.CalcStats(false));
  }
  {
    // A file of 0 rows has nothing to scan.
    PXLChnlIntrn<unsigned char> layer(nullptr);
    Bind(layer, path);
    layer.SetScnSize(4, 0);
    EXPECT_FALSE(layer.InitAccess());
  }
}

} // namespace
