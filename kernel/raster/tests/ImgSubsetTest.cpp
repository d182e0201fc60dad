// Subsets and exports of an image layer container: scene rectangles in layer
// pixels, subset files per layer file, and one multi-channel export file that
// replaces an earlier file only when it is complete.
#include "ImgCntnrTestEnv.h"

#include "dataif/pxl/PXLDriver.h"
#include "kernel/layer/PXLChnl.h"
#include "kernel/raster/RstrMap.h"

#include <cstdio>
#include <filesystem>

using namespace imgtest;
using namespace layertest;

namespace {

class ImgSubsetTest : public ImgCntnrTest {
protected:
  PXLChnl* Add(const std::string& path, int channel) {
    NVXMoniker file = Moniker(path);
    PXLChnl* layer = cntnr->AddChnl(&file, channel, nullptr, "l", true, true, nullptr);
    EXPECT_NE(layer, nullptr) << cntnr->GetErrorMsg(true).GetStr();
    return layer;
  }
  // Entries of the sandbox, the memory managers' temporary files left aside.
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(sandbox.Path()))
      if (entry.path().extension() == ".tif" || entry.path().filename().string()[0] == '.')
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  PXLDriver* Tiff() { return PXLDriverMngr::Instance()->GetDriver("GDAL"); }
};

TEST_F(ImgSubsetTest, SceneRectanglesInLayerPixels) {
  std::string path = sandbox / "ten.tif";
  WriteTiffBands(path, 10, 8, 1, GDT_Byte, [](int, int, int) { return 1; });
  Add(path, 0);
  struct {
    double sceneRes;
    DPoint origin;
    DSize size;
    bool noClip;
    bool ok;
    DPoint layerOrigin;
    DSize layerSize;
  } cases[] = {
      {2.5, {1, -1}, {2, 2}, true, true, {3, -3}, {5, 5}},    // halves round away from zero
      {2.0, {1, 1}, {3, 2}, true, true, {2, 2}, {6, 4}},      // s = 2 doubles origin and size
      {1.0, {-2, -3}, {20, 20}, true, true, {-2, -3}, {20, 20}}, // unclipped past the layer
      {1.0, {-2, -3}, {5, 5}, false, true, {0, 0}, {3, 2}},   // clipped to the layer
      {1.0, {8, 6}, {5, 5}, false, true, {8, 6}, {2, 2}},
      {1.0, {10, 0}, {2, 2}, false, false, {}, {}},           // wholly outside
      {0.5, {4, 4}, {8, 8}, false, true, {2, 2}, {4, 4}},
  };
  for (const auto& c : cases) {
    cntnr->SetGeoRes(c.sceneRes);
    DPoint origin(-99, -99);
    DSize size(-99, -99);
    EXPECT_EQ(cntnr->CalcSubsetRect(0, c.origin, c.size, &origin, &size, c.noClip), c.ok)
        << c.sceneRes << " " << c.origin.x << "," << c.origin.y;
    if (!c.ok) continue;
    EXPECT_EQ(origin, c.layerOrigin) << origin.x << "," << origin.y;
    EXPECT_EQ(size.cx, c.layerSize.cx);
    EXPECT_EQ(size.cy, c.layerSize.cy);
  }
  cntnr->SetGeoRes(1.0);
  DPoint origin;
  DSize size;
  EXPECT_FALSE(cntnr->CalcSubsetRect(0, {0, 0}, {2, 2}, &origin, nullptr, false));
  EXPECT_FALSE(cntnr->CalcSubsetRect(0, {0, 0}, {2, 2}, nullptr, &size, true));
  EXPECT_FALSE(cntnr->CalcSubsetRect(5, {0, 0}, {2, 2}, &origin, &size, false)); // the default layer is empty
}

TEST_F(ImgSubsetTest, OneSubsetFilePerLayerFile) {
  std::string a = sandbox / "a.tif", b = sandbox / "b.tif", c = sandbox / "c.tif";
  WriteTiffBands(a, 6, 5, 3, GDT_Byte, [](int band, int x, int y) { return 100 * band + 10 * y + x; });
  WriteTiffBands(b, 2, 2, 1, GDT_Byte, [](int, int, int) { return 5; });
  WriteTiffBands(c, 2, 2, 1, GDT_Byte, [](int, int, int) { return 6; });
  Add(a, 2);
  Add(a, 0);
  Add(b, 0);
  DMap<int, int> channels;
  EXPECT_EQ(cntnr->FindAndMapChnlIds(DString(a.c_str()), channels), 0);
  EXPECT_EQ(channels, (DMap<int, int>{{0, 2}, {1, 0}}));
  EXPECT_EQ(cntnr->FindAndMapChnlIds(DString(c.c_str()), channels), -1);

  // b lies wholly outside the rectangle and c has no layer: only a is cut.
  DMap<DString, DString> files;
  for (const char* name : {"a", "b", "c"})
    files[DString((sandbox / name + ".tif").c_str())] = DString((sandbox / name + "_sub.tif").c_str());
  ASSERT_TRUE(cntnr->SubsetData(files, DPoint(3, 2), DSize(2, 3), false));
  EXPECT_EQ(TiffSize(sandbox / "a_sub.tif"), std::make_pair(2, 3));
  // The subset holds the layers' channels in file order.
  EXPECT_EQ(ReadTiffBand(sandbox / "a_sub.tif", 0), (std::vector<double>{23, 24, 33, 34, 43, 44}));
  EXPECT_EQ(ReadTiffBand(sandbox / "a_sub.tif", 1), (std::vector<double>{223, 224, 233, 234, 243, 244}));
  EXPECT_FALSE(std::filesystem::exists(sandbox / "b_sub.tif"));
  EXPECT_FALSE(std::filesystem::exists(sandbox / "c_sub.tif"));

  // A subset that cannot be written stops the list there; those made before stay.
  std::remove((sandbox / "a_sub.tif").c_str());
  files[DString(b.c_str())] = DString((sandbox / "no/such/folder/b.tif").c_str());
  EXPECT_FALSE(cntnr->SubsetData(files, DPoint(0, 0), DSize(2, 2), false));
  EXPECT_TRUE(std::filesystem::exists(sandbox / "a_sub.tif"));
}

TEST_F(ImgSubsetTest, ExportRefusesMixedBitDepthsAndEmptyScenes) {
  std::string bytes = sandbox / "u8.tif", words = sandbox / "u16.tif";
  WriteTiffBands(bytes, 4, 4, 1, GDT_Byte, [](int, int, int) { return 1; });
  WriteTiffBands(words, 4, 4, 1, GDT_UInt16, [](int, int, int) { return 2; });
  std::string target = sandbox / "out.tif";
  BBoxTmpl<MapPos> box(MapPos(0, 0), MapPos(3, 3));
  DString error;
  EXPECT_FALSE(cntnr->SaveSubsetToFile(Tiff(), DFile(target.c_str()), box, "TIF", nullptr, 0, 0, 1, false, nullptr,
                                       error));
  EXPECT_EQ(error, "Scene is empty.");
  EXPECT_FALSE(cntnr->SaveSubsetToFile(nullptr, DFile(target.c_str()), box, "TIF", nullptr, 0, 0, 1, false,
                                       nullptr, error));
  Add(bytes, 0);
  Add(words, 0);
  cntnr->SlctMaxSize();
  EXPECT_FALSE(cntnr->SaveSubsetToFile(Tiff(), DFile(target.c_str()), box, "TIF", nullptr, 0, 0, 1, false, nullptr,
                                       error));
  EXPECT_EQ(error, "Scene contains several layers of different bit depth. Cannot export in single image file");
  EXPECT_EQ(Files(), (std::vector<std::string>{"u16.tif", "u8.tif"}));
}

TEST_F(ImgSubsetTest, ExportWritesEveryLayerOfTheBoxWithTheMask) {
  std::string words = sandbox / "u16.tif", shorts = sandbox / "s16.tif";
  WriteTiffBands(words, 5, 4, 2, GDT_UInt16, [](int band, int x, int y) { return 1000 * band + 10 * y + x; });
  WriteTiffBands(shorts, 5, 4, 1, GDT_Int16, [](int, int x, int y) { return -(10 * y + x); });
  Add(words, 1);
  Add(words, 0);
  Add(shorts, 0);
  cntnr->SlctMaxSize();
  ASSERT_TRUE(cntnr->InitAccess());

  RstrMap<unsigned char> mask;
  ASSERT_TRUE(mask.Init(&mmGetCacheMngr(), 3, 2, nullptr));
  mask.SetAll(255);
  mask.SetVal(1, 0, 0);
  std::string target = sandbox / "out.tif";
  BBoxTmpl<MapPos> box(MapPos(1, 2), MapPos(3, 3));
  DString error;
  ASSERT_TRUE(cntnr->SaveSubsetToFile(Tiff(), DFile(target.c_str()), box, "TIF", nullptr, 0, 0, 1, true, &mask,
                                      error))
      << error.GetStr();
  GDALDatasetH ds = GDALOpen(target.c_str(), GA_ReadOnly);
  ASSERT_NE(ds, nullptr);
  EXPECT_EQ(GDALGetRasterCount(ds), 3);
  EXPECT_EQ(GDALGetRasterDataType(GDALGetRasterBand(ds, 1)), GDT_UInt16); // the first layer's type
  GDALClose(ds);
  EXPECT_EQ(TiffSize(target), std::make_pair(3, 2));
  EXPECT_EQ(ReadTiffBand(target, 0), (std::vector<double>{1021, 0, 1023, 1031, 1032, 1033}));
  EXPECT_EQ(ReadTiffBand(target, 1), (std::vector<double>{21, 0, 23, 31, 32, 33}));
  // The short layer's bits go unchanged into the unsigned file.
  EXPECT_EQ(ReadTiffBand(target, 2),
            (std::vector<double>{65536 - 21, 0, 65536 - 23, 65536 - 31, 65536 - 32, 65536 - 33}));
  EXPECT_EQ(Files(), (std::vector<std::string>{"out.tif", "s16.tif", "u16.tif"}));

  // A mask smaller than the box is refused before anything is written.
  BBoxTmpl<MapPos> wide(MapPos(0, 0), MapPos(4, 3));
  EXPECT_FALSE(cntnr->SaveSubsetToFile(Tiff(), DFile(target.c_str()), wide, "TIF", nullptr, 0, 0, 1, false, &mask,
                                       error));
  EXPECT_EQ(ReadTiffBand(target, 0).size(), 6u);
}

TEST_F(ImgSubsetTest, AFailedExportLeavesTheEarlierFileAndNoOther) {
  std::string source = sandbox / "src.tif";
  WriteTiffBands(source, 4, 4, 1, GDT_Byte, [](int, int x, int) { return x; });
  Add(source, 0);
  cntnr->SlctMaxSize();
  std::string target = sandbox / "out.tif";
  std::ofstream(target) << "earlier";
  BBoxTmpl<MapPos> box(MapPos(0, 0), MapPos(3, 3));
  DString error;

  // The source is gone when the rows are read.
  std::filesystem::rename(source, sandbox / "away.bin");
  PXLDriverMngr::Instance()->CleanOpenedFiles(true);
  EXPECT_FALSE(cntnr->SaveSubsetToFile(Tiff(), DFile(target.c_str()), box, "TIF", nullptr, 0, 0, 1, false, nullptr,
                                       error));
  EXPECT_EQ(error, ("Error reading layer data for " + target + ".").c_str());
  EXPECT_EQ(ReadAll(target), "earlier");
  EXPECT_EQ(Files(), (std::vector<std::string>{"out.tif"}));

  // A folder that does not exist: nothing is created.
  std::string nowhere = sandbox / "none/out.tif";
  EXPECT_FALSE(cntnr->SaveSubsetToFile(Tiff(), DFile(nowhere.c_str()), box, "TIF", nullptr, 0, 0, 1, false, nullptr,
                                       error));
  EXPECT_EQ(std::string(error.GetStr()).rfind("Can't create file " + nowhere, 0), 0u) << error.GetStr();

  // Once the source is back and read again the export replaces the earlier file.
  std::filesystem::rename(sandbox / "away.bin", source);
  ASSERT_TRUE(cntnr->InitAccess());
  ASSERT_TRUE(cntnr->SaveSubsetToFile(Tiff(), DFile(target.c_str()), box, "TIF", nullptr, 0, 0, 1, false, nullptr,
                                      error))
      << error.GetStr();
  EXPECT_EQ(ReadTiffBand(target, 0), (std::vector<double>{0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3}));
  EXPECT_EQ(Files(), (std::vector<std::string>{"out.tif", "src.tif"}));
}

} // namespace
