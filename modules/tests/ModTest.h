// Helpers of the add-in manager tests: fixture paths, a test driver wrapper and
// manager, load-order files in the installation's config folder, the fixture log.
#pragma once

#include "found/cnfg/DInstallDir.h"
#include "found/os/DOs.h"
#include "modules/io/DIOPluginMngr.h"
#include "testsupport/FixtureLog.h"
#include "testsupport/TestSupport.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace modtest {

inline std::string FixtureDir() { return VYR_FIXTURE_DIR; }
inline std::string Fixture(const std::string& name) { return FixtureDir() + "/" + name + ".so"; }

// A wrapper of the test interface: entry points "TST_DRVR_...", identifier and
// description from "_GetDriverId" and "_GetDriverInfo"; a module without
// "_GetDriverId" is no driver of the interface.
class TestPlugin : public DIOPlugin {
public:
  TestPlugin() : DIOPlugin("TST_DRVR") {}
  tpfDrvrCreateErrCode Create(const DFile& file, const DString& initArgs, DString& message) override {
    tpfDrvrCreateErrCode result = DIOPlugin::Create(file, initArgs, message);
    if (bInterface && result == eDrvrCreated && !GetProc("_GetDriverId")) return eDrvrNotOfInterface;
    return result;
  }
  DString GetDriverId() override { return Text("_GetDriverId"); }
  DString GetDriverInfo() override { return Text("_GetDriverInfo"); }
  void PrepareCreation() override { ++iPrepared; }
  // The argument text that the module's init last received.
  std::string InitArgs() const { return Text("_GetInitArgs", "FIX").GetStr(); }
  int iPrepared = 0;
  bool bInterface = false; // answer 5 for modules without "_GetDriverId", as an interface's wrapper does

private:
  DString Text(const char* suffix, const char* prefix = nullptr) const {
    void* module = GetInstH();
    if (!module) return DString();
    DString name = DString(prefix ? prefix : GetPrefix().GetStr()) + suffix;
    auto fn = reinterpret_cast<const char* (*)()>(GetDynLibProc(module, name));
    return fn ? DString(fn()) : DString();
  }
};

// A driver manager of the test interface, reading its own load-order file.
class TestMngr : public DIOPluginMngr {
public:
  TestMngr() : DIOPluginMngr("TST_FRMT", "All test files") {}
  using DIOPluginMngr::GetSearchPath;
  DString BaseConfigFileName() const { return DIOPluginMngr::GetConfigFileName(); }
  DString sCfgName;

protected:
  DString GetConfigFileName() const override { return sCfgName; }
  DString GetConfigRootTag() const override { return "LoadOrder/PXL"; }
  DIOPlugin* CreatePlugin() override {
    auto* plugin = new TestPlugin;
    plugin->bInterface = true;
    return plugin;
  }
  const char* GetCnfgFrmtTypeName() const override { return "TST_FRMT"; }
};

// A load-order file of a unique name in the installation's config folder.
struct ConfigFile : vyrtest::ConfigFile {
  explicit ConfigFile(const std::string& text) : vyrtest::ConfigFile("modtest", text) {}
};

using vyrtest::FixtureLog;

inline DList<DFile> Files(const std::vector<std::string>& paths) {
  DList<DFile> files;
  for (const auto& p : paths) files.Add(DFile(p.c_str()));
  return files;
}

} // namespace modtest
