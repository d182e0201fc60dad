// Helpers of the GDAL driver tests: the module bound by its entry points, and test
// images written through GDAL itself.
#pragma once

#include "found/os/DOs.h"
#include "testsupport/TestSupport.h"

#include <cpl_conv.h>
#include <ogr_srs_api.h>
#include <gdal.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gdaltest {

inline std::string ModulePath() { return std::string(VYR_DRIVER_DIR) + "/pxlplug_gdal.so"; }

struct Gdal {
  void* module = nullptr;
  bool (*Init)(const char*) = nullptr;
  int (*Register)(int) = nullptr;
  const char* (*FormatID)(int) = nullptr;
  unsigned (*FormatCaps)(int, int) = nullptr;
  void* (*Open)(const char*, const char*) = nullptr;
  void* (*Create)(const char*, int, int, int, int, const char*, double, double, double, const char*, int,
                  const char*, bool) = nullptr;
  void (*Close)(void*) = nullptr;
  int (*NumChnl)(void*) = nullptr;
  int (*DataType)(void*, int) = nullptr;
  int (*SizeX)(void*, int) = nullptr;
  int (*SizeY)(void*, int) = nullptr;
  int (*ReadBlock)(void*, int, int, int, int, int, void*, bool) = nullptr;
  int (*ReadRsmpl)(void*, int, int, int, int, int, void*, int, int, bool) = nullptr;
  int (*ReadRsmplExt)(void*, int, int, int, int, int, void*, int, int, int, bool) = nullptr;
  int (*WriteBlock)(void*, int, int, int, int, int, const void*) = nullptr;
  int (*Stats)(void*, int, bool, bool, double*, double*, double*, double*) = nullptr;
  int (*BuildOverview)(void*, int, bool) = nullptr;
  const char* (*LastError)() = nullptr;
  const char* (*AttrStr)(const char*, void*, int) = nullptr;
  double (*AttrDbl)(const char*, void*, int) = nullptr;
  int (*AttrInt)(const char*, void*, int) = nullptr;

  template <typename F> void Bind(F& fn, const char* name) {
    fn = reinterpret_cast<F>(GetDynLibProc(module, name));
    ASSERT_NE(fn, nullptr) << name;
  }
  Gdal() {
    module = LoadDynLib(ModulePath().c_str());
    EXPECT_NE(module, nullptr) << GetDynLibError().GetStr();
    if (!module) return;
    Bind(Init, "PXL_DRIVER_Init");
    Bind(Register, "PXL_DRIVER_Register");
    Bind(FormatID, "PXL_DRIVER_GetFormatID");
    Bind(FormatCaps, "PXL_DRIVER_GetFormatCaps");
    Bind(Open, "PXL_DRIVER_Open");
    Bind(Create, "PXL_DRIVER_Create");
    Bind(Close, "PXL_DRIVER_Close");
    Bind(NumChnl, "PXL_DRIVER_GetNumChnl");
    Bind(DataType, "PXL_DRIVER_GetDataType");
    Bind(SizeX, "PXL_DRIVER_GetSizeX");
    Bind(SizeY, "PXL_DRIVER_GetSizeY");
    Bind(ReadBlock, "PXL_DRIVER_ReadBlock");
    Bind(ReadRsmpl, "PXL_DRIVER_ReadBlockRsmpl");
    Bind(ReadRsmplExt, "PXL_DRIVER_ReadBlockRsmplExt");
    Bind(WriteBlock, "PXL_DRIVER_WriteBlock");
    Bind(Stats, "PXL_DRIVER_GetChnlStatistics");
    Bind(BuildOverview, "PXL_DRIVER_BuildOverview");
    Bind(LastError, "PXL_DRIVER_GetLastError");
    Bind(AttrStr, "PXL_DRIVER_GetAttrString");
    Bind(AttrDbl, "PXL_DRIVER_GetAttrDouble");
    Bind(AttrInt, "PXL_DRIVER_GetAttrInt");
    Init("");
    Register(0);
  }
  std::string Error() const { return LastError(); }
  std::string Str(const char* key, void* handle, int channel = 0) const {
    const char* text = AttrStr(key, handle, channel);
    return text ? text : "(null)";
  }
};

// A test image written through GDAL; the values are (x + 3 y + 50 b) mod 256.
struct Image {
  int width = 16;
  int height = 8;
  int bands = 1;
  GDALDataType type = GDT_Byte;
  const char* driver = "GTiff";
  std::vector<GDALColorEntry> palette;
  GDALPaletteInterp interp = GPI_RGB;
  std::vector<double> transform;
  std::string wkt;
  std::vector<std::string> options;
  std::vector<std::string> metadata;

  static int Value(int x, int y, int b) { return (x + 3 * y + 50 * b) % 256; }

  void Write(const std::string& path) const {
    GDALAllRegister();
    GDALDriverH target = GDALGetDriverByName(driver);
    ASSERT_NE(target, nullptr) << driver;
    // Drivers that only copy get the image from GDAL's in-memory driver.
    bool copy = GDALGetMetadataItem(target, GDAL_DCAP_CREATE, nullptr) == nullptr;
    GDALDriverH drv = copy ? GDALGetDriverByName("MEM") : target;
    std::vector<const char*> opts;
    for (const auto& o : options) opts.push_back(o.c_str());
    opts.push_back(nullptr);
    GDALDatasetH ds = GDALCreate(drv, path.c_str(), width, height, bands, type, const_cast<char**>(opts.data()));
    ASSERT_NE(ds, nullptr) << CPLGetLastErrorMsg();
    std::vector<double> row(width);
    for (int b = 0; b < bands; ++b)
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) row[x] = Value(x, y, b);
        ASSERT_EQ(GDALRasterIO(GDALGetRasterBand(ds, b + 1), GF_Write, 0, y, width, 1, row.data(), width, 1,
                               GDT_Float64, 0, 0),
                  CE_None);
      }
    if (!palette.empty()) {
      GDALColorTableH table = GDALCreateColorTable(interp);
      for (size_t i = 0; i < palette.size(); ++i) GDALSetColorEntry(table, static_cast<int>(i), &palette[i]);
      GDALSetRasterColorTable(GDALGetRasterBand(ds, 1), table);
      GDALDestroyColorTable(table);
    }
    if (!transform.empty()) GDALSetGeoTransform(ds, const_cast<double*>(transform.data()));
    if (!wkt.empty()) GDALSetProjection(ds, wkt.c_str());
    for (const auto& m : metadata) {
      size_t eq = m.find('=');
      GDALSetMetadataItem(ds, m.substr(0, eq).c_str(), m.substr(eq + 1).c_str(), nullptr);
    }
    if (copy) {
      GDALDatasetH out = GDALCreateCopy(target, path.c_str(), ds, TRUE, nullptr, nullptr, nullptr);
      ASSERT_NE(out, nullptr) << CPLGetLastErrorMsg();
      GDALClose(out);
    }
    GDALClose(ds);
  }
};

class GdalTestBase : public ::testing::Test {
protected:
  vyrtest::TempDir dir;
  vyrtest::EnvGuard data{"XDG_DATA_HOME", dir.Path().c_str()};
  vyrtest::EnvGuard common{"VYR_COMMON_APPDATA", dir.Path().c_str()};
  vyrtest::EnvGuard tmp{"TMPDIR", dir.Path().c_str()};
  Gdal gdal;

  std::string Make(const std::string& name, const Image& image) {
    std::string path = dir / name;
    image.Write(path);
    return path;
  }
};

} // namespace gdaltest
