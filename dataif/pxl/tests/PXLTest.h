// Helpers of the raster interface tests: fixture modules, fake raster files, wrappers
// bound to a module, a manager with its own load-order file, the fixture counters.
#pragma once

#include "dataif/nvx/NVXMoniker.h"
#include "dataif/pxl/PXLDriver.h"
#include "dataif/pxl/PXLDriverMngr.h"
#include "found/cnfg/DInstallDir.h"
#include "found/file/DFile.h"
#include "found/os/DOs.h"
#include "pixkit/ips/IPSProxy.h"
#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace pxltest {

inline std::string Fixture(const std::string& name) { return std::string(VYR_PXL_FIXTURE_DIR) + "/" + name + ".so"; }
inline std::string AscGridModule() { return std::string(VYR_DRIVER_DIR) + "/pxlplug_ascgrid.so"; }

inline NVXMoniker Moniker(const std::string& path) { return NVXMoniker(DFile(path.c_str())); }

// A wrapper bound to a module, outside any manager.
inline std::unique_ptr<PXLDriver> Bind(const std::string& module, tpfDrvrCreateErrCode* result = nullptr) {
  auto driver = std::make_unique<PXLDriver>();
  DString message;
  tpfDrvrCreateErrCode code = driver->Create(DFile(module.c_str()), DString(), message);
  if (result) *result = code;
  return driver;
}

// A counter of the fake module behind a wrapper.
inline int Counter(PXLDriver* driver, const char* name) {
  auto fn = reinterpret_cast<int (*)(const char*)>(GetDynLibProc(driver->GetInstH(), "FAKE_Counter"));
  return fn ? fn(name) : -1;
}

inline std::string LastOptions(PXLDriver* driver) {
  auto fn = reinterpret_cast<const char* (*)()>(GetDynLibProc(driver->GetInstH(), "FAKE_LastOptions"));
  return fn ? fn() : "";
}

inline bool Overlap(PXLDriver* driver) {
  auto fn = reinterpret_cast<bool (*)()>(GetDynLibProc(driver->GetInstH(), "FAKE_Overlap"));
  return fn && fn();
}

// A manager that reads its own load-order file.
class TestMngr : public PXLDriverMngr {
public:
  std::string sCfgName = "none.cfg";
  using PXLDriverMngr::CreateVirtualDriver;
  void LoadFiles(const std::vector<std::string>& paths) {
    DList<DFile> files;
    for (const auto& p : paths) files.Add(DFile(p.c_str()));
    LoadFromList(files);
  }

protected:
  DString GetConfigFileName() const override { return sCfgName.c_str(); }
};

// A load-order file of a unique name in the installation's config folder.
struct ConfigFile : vyrtest::ConfigFile {
  explicit ConfigFile(const std::string& text) : vyrtest::ConfigFile("pxltest", text) {}
};

// A folder for the test's files, with the application-data variables pointed into it.
class PXLTestBase : public ::testing::Test {
protected:
  vyrtest::TempDir dir;
  vyrtest::EnvGuard data{"XDG_DATA_HOME", dir.Path().c_str()};
  vyrtest::EnvGuard common{"VYR_COMMON_APPDATA", dir.Path().c_str()};
  vyrtest::EnvGuard tmp{"TMPDIR", dir.Path().c_str()};

  void SetUp() override { IPSProxy::SetUseIPS(false); }

  // A fake raster file "<w> <h> <type> [words]".
  std::string Fake(const std::string& name, const std::string& header) {
    std::string path = dir / name;
    vyrtest::WriteFile(path, header + "\n");
    return path;
  }
};

} // namespace pxltest
