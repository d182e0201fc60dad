// Fixtures of the layer tests that read real files through the raster drivers.
#pragma once

#include "LayerTestSupport.h"

#include "dataif/nvx/NVXMoniker.h"
#include "dataif/pxl/PXLDriverMngr.h"
#include "dataif/tbx/TBXDrvrMngr.h"
#include "found/exec/DPrgrsCntr.h"
#include "found/file/DFile.h"
#include "kernel/core/CacheMngr.h"
#include "kernel/core/MemMngr.h"
#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace layertest {

// The memory managers over a sandbox, the GDAL raster driver and the CSV table
// driver loaded, the cancel flag clear.
class GdalLayerTest : public ::testing::Test {
protected:
  void SetUp() override {
    mmSetTempFileDir(DString((sandbox.Path() + "/").c_str()), false);
    mmInit();
    DList<DFile> files;
    files.Add(DFile((std::string(VYR_DRIVER_DIR) + "/pxlplug_gdal.so").c_str()));
    PXLDriverMngr::Instance()->LoadFromList(files);
    DList<DFile> tables;
    tables.Add(DFile((std::string(VYR_DRIVER_DIR) + "/tbxplug_csv.so").c_str()));
    TBXDrvrMngr::Instance()->LoadFromList(tables);
    DPrgrsCntr::SetCancel(false);
  }
  void TearDown() override {
    DPrgrsCntr::SetCancel(false);
    mmGetCacheMngr().FreeAll();
    PXLDriverMngr::DeleteInstance();
    TBXDrvrMngr::DeleteInstance();
  }

  // Binds the layer to band 0 of the file, mapped 1:1 onto a scene of the file's size.
  void Bind(PXLChnl& layer, const std::string& path) {
    NVXMoniker file(DFile(path.c_str()));
    PXLDriver* driver = nullptr;
    void* handle = nullptr;
    ASSERT_TRUE(PXLDriverMngr::Instance()->OpenFile(file, &driver, &handle, nullptr, nullptr, nullptr));
    ASSERT_TRUE(layer.InitFile(&file, 0, driver, handle, &mmGetCacheMngr(), true));
    layer.SetScnSize(layer.GetSizeX(), layer.GetSizeY());
  }

  vyrtest::Sandbox sandbox;
};

} // namespace layertest
