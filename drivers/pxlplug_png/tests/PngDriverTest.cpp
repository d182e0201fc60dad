// The 16-bit PNG writer: forwarding to the GDAL driver, clipping to 16 bits, loading
// without the GDAL driver beside it, and writing through the raster driver manager.
#include "dataif/nvx/NVXMoniker.h"
#include "dataif/pxl/PXLDriverMngr.h"
#include "found/file/DFile.h"
#include "found/os/DOs.h"
#include "testsupport/TestSupport.h"

#include <cpl_conv.h>
#include <gdal.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace {

std::string Module(const char* name) { return std::string(VYR_DRIVER_DIR) + "/" + name + ".so"; }

struct Png {
  void* module = nullptr;
  bool (*Init)(const char*) = nullptr;
  bool (*CleanUp)() = nullptr;
  unsigned (*FormatCaps)(int, int) = nullptr;
  void* (*Create)(const char*, int, int, int, int, const char*, double, double, double, const char*, int,
                  const char*, bool) = nullptr;
  int (*WriteBlock)(void*, int, int, int, int, int, const void*) = nullptr;
  void (*Close)(void*) = nullptr;
  const char* (*AttrStr)(const char*, void*, int) = nullptr;
  double (*AttrDbl)(const char*, void*, int) = nullptr;
  int (*AttrInt)(const char*, void*, int) = nullptr;

  template <typename F> void Bind(F& fn, const char* name) {
    fn = reinterpret_cast<F>(GetDynLibProc(module, name));
    ASSERT_NE(fn, nullptr) << name;
  }
  explicit Png(const std::string& path) {
    module = LoadDynLib(path.c_str());
    EXPECT_NE(module, nullptr) << GetDynLibError().GetStr();
    if (!module) return;
    Bind(Init, "PXL_DRIVER_Init");
    Bind(CleanUp, "PXL_DRIVER_CleanUp");
    Bind(FormatCaps, "PXL_DRIVER_GetFormatCaps");
    Bind(Create, "PXL_DRIVER_Create");
    Bind(WriteBlock, "PXL_DRIVER_WriteBlock");
    Bind(Close, "PXL_DRIVER_Close");
    Bind(AttrStr, "PXL_DRIVER_GetAttrString");
    Bind(AttrDbl, "PXL_DRIVER_GetAttrDouble");
    Bind(AttrInt, "PXL_DRIVER_GetAttrInt");
    EXPECT_EQ(GetDynLibProc(module, "PXL_DRIVER_Open"), nullptr);
  }
};

class PngTest : public ::testing::Test {
protected:
  vyrtest::TempDir dir;
  vyrtest::EnvGuard data{"XDG_DATA_HOME", dir.Path().c_str()};
  vyrtest::EnvGuard common{"VYR_COMMON_APPDATA", dir.Path().c_str()};
  vyrtest::EnvGuard tmp{"TMPDIR", dir.Path().c_str()};

  static std::vector<uint16_t> ReadBack(const std::string& path, int count) {
    GDALDatasetH ds = GDALOpen(path.c_str(), GA_ReadOnly);
    EXPECT_NE(ds, nullptr) << path;
    std::vector<uint16_t> values(count);
    if (!ds) return values;
    EXPECT_EQ(GDALGetRasterDataType(GDALGetRasterBand(ds, 1)), GDT_UInt16);
    EXPECT_EQ(GDALRasterIO(GDALGetRasterBand(ds, 1), GF_Read, 0, 0, count, 1, values.data(), count, 1, GDT_UInt16, 0,
                           0),
              CE_None);
    GDALClose(ds);
    return values;
  }
};

TEST_F(PngTest, WritesSixteenBitValuesClipped) {
  Png png(Module("pxlplug_png"));
  ASSERT_TRUE(png.Init(""));
  GDALAllRegister(); // the raster manager registers GDAL's drivers in the program
  EXPECT_EQ(png.FormatCaps(0, 1), 8u);
  EXPECT_EQ(png.FormatCaps(0, 0), 0u);
  EXPECT_EQ(png.FormatCaps(1, 0), 0xFFFFFFFFu);
  EXPECT_STREQ(png.AttrStr("PXL_Drvr_Info", nullptr, 0), "VYR 16-bit png v0.1");
  EXPECT_STREQ(png.AttrStr("PXL_Drvr_Id", nullptr, 0), "16BIT_PNG");
  EXPECT_DOUBLE_EQ(png.AttrDbl("PXL_Drvr_Info", nullptr, 0), 0.1);
  EXPECT_EQ(png.AttrInt("PXL_File_CS_Unit", nullptr, 0), 0);
  EXPECT_EQ(png.AttrInt(nullptr, nullptr, 0), 0x7FFFFFFF);

  std::string path = dir / "out.png";
  EXPECT_EQ(png.Create(path.c_str(), 1, 4, 1, 2, "16BIT_PNG", 0, 0, 1, nullptr, 0, nullptr, false), nullptr);
  void* h = png.Create(path.c_str(), 1, 4, 1, 8, "16BIT_PNG", 0, 0, 1, nullptr, 0, nullptr, false);
  ASSERT_NE(h, nullptr);
  const uint32_t values[4] = {0, 65535, 65536, 4294967295u};
  EXPECT_EQ(png.WriteBlock(h, 0, 0, 0, 4, 1, values), 0);
  EXPECT_EQ(png.WriteBlock(h, 0, 1, 0, 4, 1, values), 1); // beyond the width
  EXPECT_FALSE(DFile(path.c_str()).Exist());              // copied at closing
  png.Close(h);
  EXPECT_EQ(ReadBack(path, 4), (std::vector<uint16_t>{0, 65535, 65535, 65535}));
  EXPECT_TRUE(png.CleanUp());
  EXPECT_EQ(png.Create(path.c_str(), 1, 4, 1, 8, "16BIT_PNG", 0, 0, 1, nullptr, 0, nullptr, false), nullptr);
}

TEST_F(PngTest, InitFailsWithoutTheGdalDriver) {
  std::string alone = dir / "pxlplug_png.so";
  std::filesystem::copy_file(Module("pxlplug_png"), alone);
  Png png(alone);
  EXPECT_FALSE(png.Init(""));
}

TEST_F(PngTest, WritesThroughTheManager) {
  PXLDriverMngr& mngr = *PXLDriverMngr::Instance();
  DList<DFile> files;
  files.Add(DFile(Module("pxlplug_gdal").c_str()));
  files.Add(DFile(Module("pxlplug_png").c_str()));
  mngr.LoadFromList(files);
  PXLDriver* driver = mngr.GetDriver("16BIT_PNG", VMITypes::PXL_DT_UINT32, 1);
  ASSERT_NE(driver, nullptr);
  EXPECT_EQ(driver->GetDriverId(), "16BIT_PNG");
  EXPECT_EQ(mngr.GetDriver("16BIT_PNG", VMITypes::PXL_DT_UINT16, 1), nullptr);
  std::string path = dir / "m.png";
  void* h = driver->CreateFileA(path.c_str(), 1, 3, 1, VMITypes::PXL_DT_UINT32, "16BIT_PNG", 0, 0, 1, nullptr, 0,
                                nullptr, false);
  ASSERT_NE(h, nullptr);
  uint32_t values[3] = {7, 70000, 65534};
  EXPECT_TRUE(driver->WriteBlock(h, 0, 0, 0, 3, 1, values));
  driver->CloseFile(h, false);
  EXPECT_EQ(ReadBack(path, 3), (std::vector<uint16_t>{7, 65535, 65534}));
  PXLDriverMngr::DeleteInstance();
}

} // namespace
