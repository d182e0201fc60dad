// Helpers of the shape and dBase driver tests: the module loaded by name into the
// vector and table managers, its raw entry points, and read-back through OGR.
#pragma once

#include "dataif/gmx/GMXDrvrMngr.h"
#include "dataif/tbx/TBXDrvrMngr.h"
#include "found/os/DOs.h"
#include "testsupport/TestSupport.h"

#include <gdal_priv.h>
#include <ogrsf_frmts.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace shapetest {

inline std::string Module() { return std::string(VYR_DRIVER_DIR) + "/gmxplug_shape.so"; }

// The driver module loaded by both managers, as the export loads it.
class ShapeTest : public ::testing::Test {
protected:
  vyrtest::Sandbox box;
  GMXDrvr* vector = nullptr;
  TBXDrvr* table = nullptr;

  void SetUp() override {
    GDALAllRegister();
    DList<DFile> files;
    files.Add(DFile(Module().c_str()));
    GMXDrvrMngr::Instance()->LoadFromList(files);
    TBXDrvrMngr::Instance()->LoadFromList(files);
    vector = GMXDrvrMngr::Instance()->GetDrvr("SHP", GMX_ACCESS_WRITE);
    ASSERT_NE(vector, nullptr);
    table = TBXDrvrMngr::Instance()->GetCmptDrvr(vector->GetCmptTBXFormat("SHP"), vector, eFrmtAccessWrite);
    ASSERT_NE(table, nullptr);
  }

  // A raw entry point of the module.
  template <class F> F Entry(const char* name) {
    return reinterpret_cast<F>(GetDynLibProc(vector->GetInstH(), name));
  }
  // Closes through the wrapper; true when the driver's last error is empty afterwards.
  bool CloseShape(void* handle) {
    vector->CloseFile(handle);
    return !*vector->GetLastError();
  }
  bool CloseTable(void* handle) {
    table->CloseFile(handle);
    return !*table->GetLastError();
  }
};

// A geometry record over vectors that the test keeps.
struct Geom {
  std::vector<int> starts;
  std::vector<double> x, y, z;
  GMXGeom rec{};
  Geom(GMXGeomType type, std::vector<std::vector<std::pair<double, double>>> parts, int id = 0) {
    for (auto& part : parts) {
      starts.push_back(static_cast<int>(x.size()));
      for (auto& [px, py] : part) {
        x.push_back(px);
        y.push_back(py);
      }
    }
    InitGMXGeom(&rec);
    rec.iObjNum = id;
    rec.eType = type;
    rec.iNumParts = static_cast<int>(starts.size());
    rec.iNumPoints = static_cast<int>(x.size());
    rec.piPartStart = starts.data();
    rec.pdX = x.data();
    rec.pdY = y.data();
  }
  void WithZ(std::vector<double> values) {
    z = std::move(values);
    rec.pdZ = z.data();
  }
  GMXGeom* Get() { return &rec; }
};

struct DatasetClose {
  void operator()(GDALDataset* ds) const { GDALClose(ds); }
};
using Dataset = std::unique_ptr<GDALDataset, DatasetClose>;

inline Dataset OpenVector(const std::string& path) {
  return Dataset(GDALDataset::Open(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY));
}

inline std::string OgrInfo(const std::string& path) {
  int status = 0;
  std::string text = vyrtest::RunCommand("ogrinfo -ro -al '" + path + "' 2>&1", &status);
  EXPECT_EQ(status, 0) << text;
  return text;
}

} // namespace shapetest
