// The Lee despeckle filter on single windows, the pre-processing holder and a
// whole run from a GeoTIFF layer into a new GeoTIFF beside it.
#include "GdalLayerTest.h"

#include "dataif/nvx/NVXMoniker.h"
#include "dataif/pxl/PXLDriverMngr.h"
#include "found/exec/DPrgrsCntr.h"
#include "kernel/core/CacheMngr.h"
#include "kernel/core/MemMngr.h"
#include "kernel/layer/CDspcklLee.h"
#include "kernel/layer/PXLChnl.h"
#include "kernel/layer/PXLPreProc.h"
#include "testsupport/TestSupport.h"

#include <gdal.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace layertest;

namespace {

void SetMasks(CDspcklLee& f) {
  f.MakeFltrVrtcl(3, -1, 1, false);
  f.MakeFltrHrzntl(3, 1, -1, false);
  f.MakeFltrDiagUp(3, 1, -1, false);
  f.MakeFltrDiagDwn(3, -1, 1, false);
}

TEST(CDspcklLee, MasksOfTheFourDirections) {
  CDspcklLee f(7, 0.5);
  SetMasks(f);
  std::vector<double> expected[] = {{-1, 1, 1, -1, 1, 1, -1, 1, 1},
                                    {1, 1, 1, -1, -1, -1, -1, -1, -1},
                                    {-1, 1, 1, -1, -1, 1, -1, -1, -1},
                                    {-1, -1, 1, -1, 1, 1, 1, 1, 1}};
  for (int d = 0; d < 4; ++d) {
    const double* m = f.GetMsk(static_cast<CDspcklLee::EDirection>(d));
    EXPECT_EQ(std::vector<double>(m, m + 9), expected[d]) << d;
  }
  f.MakeFltrVrtcl(3, -1, 1, true); // exclusive: the middle column is 0
  EXPECT_EQ(f.GetMsk(CDspcklLee::eVrtcl)[1], 0);
}

TEST(CDspcklLee, UniformWindowSigmaZeroAndEdges) {
  CDspcklLee f(5, 0.5);
  double mean = 0, out = 0;
  EXPECT_FALSE(f.DoFltr(0, out)); // no masks yet
  SetMasks(f);
  for (int i = 0; i < 25; ++i) f.SetMskVal(i, 40);
  ASSERT_TRUE(f.CreateSubMsk(mean));
  EXPECT_EQ(mean, 40);
  ASSERT_TRUE(f.DoFltr(mean, out));
  EXPECT_EQ(out, 40);

  // A vertical edge: left 10, right 100, centre on the right: the right half is
  // taken; sigma 0 keeps the centre value.
  f.SetSgma(0);
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 5; ++c) f.SetMskVal(r * 5 + c, c < 2 ? 10 : 100 + r);
  ASSERT_TRUE(f.CreateSubMsk(mean));
  EXPECT_EQ(f.GetDirection(mean), CDspcklLee::eVrtcl);
  ASSERT_TRUE(f.DoFltr(mean, out));
  EXPECT_DOUBLE_EQ(out, 102);
  // With speckle assumed, the centre moves toward the right half's mean (102) only.
  f.SetSgma(1);
  ASSERT_TRUE(f.DoFltr(mean, out));
  EXPECT_DOUBLE_EQ(out, 102);
}

TEST(CDspcklLee, RowFilterRoundsIntegersAndLeavesBorders) {
  CDspcklLee f(5, 0);
  SetMasks(f);
  // Sigma 0 gives back each centre value.
  std::vector<int16_t> window(5 * 8);
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 8; ++c) window[r * 8 + c] = static_cast<int16_t>((r * 3 + c * 7) % 11 - 5);
  std::vector<int16_t> row(8, 99);
  ASSERT_EQ(f.FilterRow(window.data(), 8, row.data()), CDspcklLee::eRowOk);
  EXPECT_EQ(row[0], 99);
  EXPECT_EQ(row[1], 99);
  for (int c = 2; c < 6; ++c) EXPECT_EQ(row[c], window[2 * 8 + c]) << c;
  EXPECT_EQ(row[6], 99);
  EXPECT_EQ(row[7], 99);
}

TEST(PXLPreProc, MethodsAttributeNameAndCopies) {
  PXLPreProc p;
  EXPECT_EQ(p.GetNumMthds(), 1);
  EXPECT_EQ(p.GetMthdName(0), "Despeckle Lee");
  EXPECT_EQ(p.GetMthdName(1), "");
  EXPECT_EQ(p.GetMthdName(-1), "");
  EXPECT_STREQ(p.GetChnlAttr(), "");
  PXLPreProc copy(p);
  PXLPreProc assigned;
  assigned = copy;
  assigned = assigned;
  EXPECT_EQ(assigned.GetMthdName(0), "Despeckle Lee");
  EXPECT_FALSE(p.Calc(nullptr, 0, 1.0, 7)); // no layer
}

TEST(PXLPreProc, TargetNamesFormatSigmaAsTheWindowsRunTime) {
  struct {
    double sigma;
    const char* name;
  } cases[] = {{1.0, "/data/scene_Despeckle_Lee_7_1.0.tif"},
               {0.5, "/data/scene_Despeckle_Lee_7_0.50.tif"},
               {0.25, "/data/scene_Despeckle_Lee_7_0.250.tif"},
               {12, "/data/scene_Despeckle_Lee_7_12.0.tif"}};
  for (auto c : cases) EXPECT_EQ(PXLPreProc::MakeTrgtPath("/data/scene.img", "Despeckle Lee", c.sigma, 7), c.name);
}

class PreProcRun : public GdalLayerTest {
protected:
  void SetUp() override {
    GdalLayerTest::SetUp();
    // A 12 x 9 16-bit image: 50 on the left, 200 on the right.
    source = sandbox / "scene.tif";
    GDALAllRegister();
    GDALDatasetH ds = GDALCreate(GDALGetDriverByName("GTiff"), source.c_str(), 12, 9, 1, GDT_UInt16, nullptr);
    std::vector<uint16_t> values(12 * 9);
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 12; ++x) values[y * 12 + x] = x < 6 ? 50 : 200;
    GDALRasterIO(GDALGetRasterBand(ds, 1), GF_Write, 0, 0, 12, 9, values.data(), 12, 9, GDT_UInt16, 0, 0);
    GDALClose(ds);
    SetGeo(cntnr, 0, 0, 1, 12, 9);
    Bind(layer, source);
  }
  void TearDown() override {
    layer.CloseFile(true);
    GdalLayerTest::TearDown();
  }

  std::string source;
  TestCntnr cntnr;
  FileChnl layer{&cntnr};
};

TEST_F(PreProcRun, DespeckleWritesTheFilteredFileBesideTheSource) {
  PXLPreProc p;
  p.Init(&layer, "Layer 1 ", &cntnr);
  ASSERT_TRUE(p.Calc(nullptr, 0, 0.5, 5)) << p.GetErrorMsg().GetStr();
  std::string target = sandbox / "scene_Despeckle_Lee_5_0.50.tif";
  EXPECT_EQ(p.GetDataFile()->GetMoniker(), target.c_str());
  EXPECT_STREQ(p.GetChnlAttr(), "Layer 1 Despeckle Lee");
  GDALDatasetH ds = GDALOpen(target.c_str(), GA_ReadOnly);
  ASSERT_NE(ds, nullptr);
  std::vector<uint16_t> out(12 * 9);
  GDALRasterIO(GDALGetRasterBand(ds, 1), GF_Read, 0, 0, 12, 9, out.data(), 12, 9, GDT_UInt16, 0, 0);
  GDALClose(ds);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 12; ++x) {
      uint16_t v = out[y * 12 + x];
      if (y < 2 || y >= 7 || x < 2 || x >= 10) EXPECT_EQ(v, 0) << x << "," << y;
      // Windows inside a flat half keep its value; near the edge the value lies between.
      else if (x < 4) EXPECT_EQ(v, 50) << x << "," << y;
      else if (x >= 8) EXPECT_EQ(v, 200) << x << "," << y;
      else EXPECT_TRUE(v >= 50 && v <= 200) << x << "," << y;
    }
}

TEST_F(PreProcRun, ACancelledRunFailsAndForgetsTheFile) {
  PXLPreProc p;
  p.Init(&layer, "", &cntnr);
  DPrgrsCntr::SetCancel(true);
  EXPECT_FALSE(p.Calc(nullptr, 0, 1.0, 5));
  EXPECT_EQ(p.GetDataFile()->GetMoniker(), "");
  EXPECT_STREQ(p.GetChnlAttr(), ""); // an empty attribute name stays empty
  p.ClearError();
}

// A layer over the same file whose window reads fail.
class UnreadableChnl : public FileChnl {
public:
  using FileChnl::FileChnl;
  bool GetImgBlock(int, int, int, int, void*, bool) const override { return false; }
};

TEST_F(PreProcRun, AFailedWindowReadStopsTheRunNamingTheRead) {
  UnreadableChnl unreadable(&cntnr);
  Bind(unreadable, source);
  PXLPreProc p;
  p.Init(&unreadable, "", &cntnr);
  EXPECT_FALSE(p.Calc(nullptr, 0, 1.0, 5));
  EXPECT_EQ(p.GetDataFile()->GetMoniker(), "");
  EXPECT_NE(p.GetErrorMsg().Find("Could not read the source layer"), -1) << p.GetErrorMsg().GetStr();
  p.ClearError();
  unreadable.CloseFile(true);
}

} // namespace
