// Raster layers over real GeoTIFFs written through GDAL and read through the GDAL
// driver: scene reads, edit mode, histogram, indirect and thematic layers, export.
#include "GdalLayerTest.h"

#include "dataif/nvx/NVXMoniker.h"
#include "dataif/pxl/PXLDriver.h"
#include "dataif/pxl/PXLDriverMngr.h"
#include "dataif/tbx/CnvrTbl.h"
#include "dataif/tbx/TBXDrvrMngr.h"
#include "found/exec/DPrgrsCntr.h"
#include "found/file/DFile.h"
#include "kernel/core/CacheMngr.h"
#include "kernel/core/MemMngr.h"
#include "kernel/core/OptnCntnr.h"
#include "kernel/layer/PXLChnl.h"
#include "kernel/layer/PXLChnlIndirect.h"
#include "kernel/layer/PXLChnlThem.h"
#include "testsupport/TestSupport.h"

#include <gdal.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using namespace layertest;

namespace {

using RasterLayerTest = GdalLayerTest;

TEST_F(RasterLayerTest, SceneBlockHalfOutsideHasZerosOutsideAndLayerPixelsInside) {
  std::string path = sandbox / "ten.tif";
  WriteTiff(path, 10, 10, GDT_UInt16, [](int x, int y) { return 100 + 10 * y + x; });
  FileChnl layer;
  Bind(layer, path);
  EXPECT_EQ(layer.GetDataType(), VMITypes::PXL_DT_UINT16);
  std::vector<uint16_t> block(100, 7);
  ASSERT_TRUE(layer.GetScnBlock(-5, -5, 10, 10, block.data(), true));
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) {
      int expected = (x >= 5 && y >= 5) ? 100 + 10 * (y - 5) + (x - 5) : 0;
      EXPECT_EQ(block[y * 10 + x], expected) << x << "," << y;
    }
  // Entirely outside: true and all zero.
  std::vector<uint16_t> outside(4, 9);
  EXPECT_TRUE(layer.GetScnBlock(20, 20, 2, 2, outside.data(), true));
  EXPECT_EQ(outside, std::vector<uint16_t>(4, 0));
  // A zoomed read of the whole layer into 5 x 5 takes every other pixel's neighbourhood.
  std::vector<uint16_t> half(25);
  EXPECT_TRUE(layer.RsmplScnBlock(0, 0, 2.0, half.data(), 5, 5, true));
  layer.CloseFile(true);
}

TEST_F(RasterLayerTest, EditModeAndHistogramBounds) {
  std::string path = sandbox / "hist.tif";
  WriteTiff(path, 10, 10, GDT_UInt16, [](int x, int y) { return 10 * y + x; });
  FileChnl layer;
  Bind(layer, path);

  DString error;
  EXPECT_TRUE(layer.BeginEdit(error));
  EXPECT_FALSE(layer.BeginEdit(error));
  EXPECT_EQ(error, "layer is already in edit mode");
  EXPECT_TRUE(layer.IsInEditMode());
  EXPECT_TRUE(layer.EndEdit());
  EXPECT_FALSE(layer.IsInEditMode());

  struct {
    double in, out;
  } bounds[] = {{1000, 1024}, {1024, 1024}, {0.3, 1}, {0.75, 2}, {-3, -4}, {0, 0}, {0.5, 0.5}};
  for (auto b : bounds) {
    double v = b.in;
    layer.SetHstgMinVal(&v);
    EXPECT_EQ(v, b.out) << b.in;
    layer.SetHstgMaxVal(&b.in);
    EXPECT_EQ(layer.GetHstgMaxVal(), b.out) << b.in;
  }

  double lower = 0, upper = 1000;
  layer.SetHstgMinVal(&lower);
  layer.SetHstgMaxVal(&upper);
  ASSERT_TRUE(layer.RecalcHstg());
  EXPECT_EQ(layer.GetHstgMinVal(), 0);
  EXPECT_EQ(layer.GetHstgMaxVal(), 2048);
  int total = 0;
  for (int s = 0; s < PXLChnl::GetHstgNumSlot(); ++s) total += layer.GetHstgNumHits(s);
  EXPECT_EQ(total, 100);
  // Values 0 .. 99 over slots of (2048 + 1) / 256: all in slots 0 .. 12.
  EXPECT_EQ(layer.GetHstgNumHits(0), 9);
  EXPECT_EQ(layer.GetHstgNumHits(-1), 0);
  EXPECT_EQ(layer.GetHstgNumHits(256), 0);
  layer.SetHstgtSlotVal(300, 5); // ignored
  layer.SetHstgtSlotVal(-1, 5);
  EXPECT_EQ(layer.GetHstgNumHits(255), 0);

  // A cancelled pass leaves the histogram invalid.
  layer.SetHstgMaxVal(&upper);
  DPrgrsCntr::SetCancel(true);
  EXPECT_FALSE(layer.RecalcHstg());
  EXPECT_FALSE(layer.IsHstgAvail());
  layer.CloseFile(true);
}

TEST_F(RasterLayerTest, BuffersAndResamplingOptions) {
  void* block = PXLChnl::AllocBuffer(10, 10, VMITypes::PXL_DT_UINT16);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(static_cast<uint8_t*>(block), static_cast<uint8_t*>(block) + 200),
            std::vector<uint8_t>(200, 0));
  PXLChnl::FreeBuffer(block);
  // A type from a file that has no pixel size: no block, no end of the program.
  EXPECT_EQ(PXLChnl::AllocBuffer(10, 10, static_cast<VMITypes::PXLDataType>(3)), nullptr);
  FileChnl layer;
  EXPECT_EQ(layer.AllocBuffer(4, 4), nullptr); // no type yet

  GlblOptns::DeleteInstance();
  EXPECT_EQ(PXLChnl::GetResamplOptns(), 1u);
  EXPECT_FALSE(PXLChnl::UseLgcyRsmpl());
  auto* method = new OptnItemCombo("Current resampling method", "Center of Pixel", "Project Settings",
                                   GlblOptns::Instance());
  method->ChngComboEntryList()->Add("Center of Pixel");
  method->ChngComboEntryList()->Add("Upper left corner of pixel");
  auto* lgcy = new OptnItemCombo("Resampling compatibility mode", "None", "Project Settings", GlblOptns::Instance());
  lgcy->ChngComboEntryList()->Add("None");
  lgcy->ChngComboEntryList()->Add("Up to vZT 1.1");
  EXPECT_EQ(PXLChnl::GetResamplOptns(), 3u);
  PXLChnl::SetResamplOptns(2, 0);
  EXPECT_EQ(method->GetVal(), "Upper left corner of pixel");
  EXPECT_EQ(PXLChnl::GetResamplOptns(), 1u);
  PXLChnl::SetResamplOptnsToDflt();
  EXPECT_EQ(PXLChnl::GetResamplOptns(), 3u);
  PXLChnl::SetLgcyRsmpl(1);
  EXPECT_TRUE(PXLChnl::UseLgcyRsmpl());
  EXPECT_EQ(lgcy->GetVal(), "Up to vZT 1.1");
  // The global container does not own its items.
  delete method;
  delete lgcy;
  GlblOptns::DeleteInstance();
}

TEST_F(RasterLayerTest, IndirectLayerReadsTheSourceShiftedByRoundedOffsets) {
  std::string path = sandbox / "src.tif";
  WriteTiff(path, 20, 4, GDT_Byte, [](int x, int) { return x; });
  auto* source = new FileChnl;
  Bind(*source, path);
  source->AddRef();
  struct {
    double off;
    int shift;
  } cases[] = {{2.5, 3}, {-2.5, -3}, {0, 0}};
  for (auto c : cases) {
    PXLChnlIndirect layer(nullptr, source);
    layer.SetScnSize(20, 4);
    layer.SetMap(1.0, 1.0, -c.off, 0); // the source's x offset minus this one's is c.off
    ASSERT_TRUE(layer.InitAccess());
    EXPECT_FALSE(layer.IsSameGeo());
    std::vector<uint8_t> row(4);
    ASSERT_TRUE(layer.GetScnBlock(8, 0, 4, 1, row.data(), true));
    EXPECT_EQ(row[0], 8 + c.shift) << c.off;
    EXPECT_EQ(layer.GetScnPxlD(8, 0), source->GetScnPxlD(8 + c.shift, 0));
  }
  {
    // Same geometry: the source's statistics; a copy holds its own reference.
    PXLChnlIndirect layer(nullptr, source);
    layer.Copy(*source);
    ASSERT_TRUE(layer.InitAccess());
    EXPECT_TRUE(layer.IsSameGeo());
    EXPECT_EQ(source->GetNumRef(), 2);
    {
      PXLChnlIndirect copy(layer);
      EXPECT_EQ(source->GetNumRef(), 3);
    }
    EXPECT_EQ(source->GetNumRef(), 2);
  }
  EXPECT_EQ(source->GetNumRef(), 1);
  source->CloseFile(true);
  source->Release();
}

// A source layer that reads rows of 5 until reads fail.
class RowChnl : public PXLChnl {
public:
  RowChnl() : PXLChnl(nullptr, nullptr, eRstrChnl) {
    SetDataType(VMITypes::PXL_DT_UINT8);
    SetSize(3, 3);
    SetScnSize(3, 3);
  }
  int InitSteps() override { return 1; }
  bool InitAccess() override { return true; }
  void EndAccess() override {}
  bool GetScnBlock(int, int, int width, int height, void* buffer, bool) const override {
    if (!bReadOk) return false;
    std::memset(buffer, 5, static_cast<size_t>(width) * height);
    return true;
  }
  bool bReadOk = true;
};

TEST_F(RasterLayerTest, IndirectStatisticsOverOwnGeometry) {
  auto* source = new RowChnl;
  source->AddRef();
  {
    PXLChnlIndirect layer(nullptr, source);
    layer.SetScnSize(3, 3);
    layer.SetMap(1.0, 1.0, 1.0, 0);
    ASSERT_TRUE(layer.InitAccess());
    EXPECT_EQ(layer.GetChnlSum(false), 45);
    EXPECT_EQ(layer.GetChnlMinValExist(false), 5);
    EXPECT_EQ(layer.GetChnlMaxValExist(false), 5);
    EXPECT_EQ(layer.GetChnlVar(false), 0);
    EXPECT_TRUE(layer.IsStatCalc(false));
    // A failed read leaves the statistics not calculated.
    source->bReadOk = false;
    EXPECT_FALSE(layer.CalcStats(false));
    EXPECT_FALSE(layer.IsStatCalc(false));
  }
  source->Release();
}

TEST_F(RasterLayerTest, ThematicLayerRowsNoDataAndExport) {
  std::string path = sandbox / "them.tif";
  // ids: 1 on the left half, 3 on the right, 9 (no row) in the last row.
  WriteTiff(path, 6, 4, GDT_Byte, [](int x, int y) { return y == 3 ? 9 : (x < 3 ? 1 : 3); });
  auto* table = new CnvrTbl;
  CnvrTblEntry* one = table->AddEntry("one", 1, 0);
  CnvrTblEntry* three = table->AddEntry("three", 3, 0);
  PXLChnlThem layer(nullptr, table);
  Bind(layer, path);
  ASSERT_TRUE(layer.InitAccess());
  EXPECT_EQ(layer.GetEntry(0, 0), one);
  EXPECT_EQ(layer.GetEntry(5, 0), three);
  EXPECT_EQ(layer.GetEntry(2, 3), nullptr);
  EXPECT_EQ(layer.GetEntry(-1, 0), nullptr);
  std::vector<CnvrTblEntry*> block(4, one);
  ASSERT_TRUE(layer.GetScnBlock(5, 2, 2, 2, block.data(), true));
  EXPECT_EQ(block, (std::vector<CnvrTblEntry*>{three, nullptr, nullptr, nullptr}));

  layer.SetNoDataVal(NoDataInfo(-1));
  EXPECT_TRUE(layer.HasNoDataVal(MapPos(0, 3)));
  EXPECT_FALSE(layer.HasNoDataVal(MapPos(0, 0)));
  layer.SetNoDataVal(NoDataInfo(3));
  EXPECT_TRUE(layer.HasNoDataVal(MapPos(4, 1)));
  EXPECT_FALSE(layer.HasNoDataVal(MapPos(0, 3)));

  // Export: pixels without a row become 255 in an 8-bit file.
  std::string out = sandbox / "out.tif";
  DString error;
  ASSERT_TRUE(layer.ToFile(DFile(out.c_str()), "TIF", DFile((sandbox / "out.csv").c_str()), "CSV", error, false))
      << error.GetStr();
  std::vector<double> ids = ReadTiff(out);
  ASSERT_EQ(ids.size(), 24u);
  EXPECT_EQ(ids[0], 1);
  EXPECT_EQ(ids[5], 3);
  EXPECT_EQ(ids[18], 255);
  // A real id of 255 would read back as "no row": the export stops and names it.
  layer.SetEntry(0, 0, table->AddEntry("full", 255, 0));
  EXPECT_FALSE(layer.ToFile(DFile((sandbox / "bad.tif").c_str()), "TIF", DFile(), "CSV", error, false));
  EXPECT_NE(error.Find("Id 255"), -1) << error.GetStr();
  layer.EndAccess();
}

TEST_F(RasterLayerTest, ThematicLayerOfFloatIdsFailsAccess) {
  std::string path = sandbox / "float.tif";
  WriteTiff(path, 4, 4, GDT_Float32, [](int, int) { return 1.5; });
  PXLChnlThem layer(nullptr, nullptr);
  Bind(layer, path);
  EXPECT_FALSE(layer.InitAccess());
  std::vector<CnvrTblEntry*> block(4, reinterpret_cast<CnvrTblEntry*>(1));
  EXPECT_FALSE(layer.GetScnBlock(0, 0, 2, 2, block.data(), true));
  EXPECT_EQ(block, std::vector<CnvrTblEntry*>(4, nullptr));
}

TEST_F(RasterLayerTest, ExportWritesTheLayerAndFailsOnAFailedRead) {
  std::string path = sandbox / "exp.tif";
  WriteTiff(path, 7, 5, GDT_UInt16, [](int x, int y) { return 1000 + 7 * y + x; });
  FileChnl layer;
  Bind(layer, path);
  std::string out = sandbox / "copy.tif";
  DString error;
  ASSERT_TRUE(layer.ToFile(DFile(out.c_str()), "TIF", DFile(), "", error, true)) << error.GetStr();
  std::vector<double> values = ReadTiff(out);
  ASSERT_EQ(values.size(), 35u);
  EXPECT_EQ(values[34], 1034);
  EXPECT_EQ(layer.GetFileInfo().GetMoniker(), out.c_str());
  EXPECT_FALSE(layer.ToFile(DFile(out.c_str()), "NOPE", DFile(), "", error, false));
  EXPECT_EQ(error, "No plugin-driver for format 'NOPE' found.");

  // A failed export leaves the earlier file as it was and nothing beside it.
  RowChnl failing;
  failing.bReadOk = false;
  EXPECT_FALSE(failing.ToFile(DFile(out.c_str()), "TIF", DFile(), "", error, false));
  EXPECT_EQ(ReadTiff(out), values);
  EXPECT_FALSE(failing.ToFile(DFile((sandbox / "fail.tif").c_str()), "TIF", DFile(), "", error, false));
  EXPECT_FALSE(PathAccess((sandbox / "fail.tif").c_str(), eAccessExist));
  EXPECT_EQ(vyrtest::RunCommand("ls -A '" + sandbox.Path() + "' | grep -c '~'"), "0\n");
  layer.CloseFile(true);
}

} // namespace
