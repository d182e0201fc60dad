// Engine plug-in manager: real fixture plug-ins loaded from a temporary plug-in
// folder through a load-order file and the folder scan, component passes,
// look-ups and the legacy registry.
#include "kernel/plugin/EnginePluginMngr.h"

#include "found/cnfg/DInstallDir.h"
#include "testsupport/FixtureLog.h"
#include "testsupport/MsgCapture.h"
#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const char* const kGuidX = "6F1C2A3B-4D5E-4F60-8A7B-9C0D1E2F3A4B";
const char* const kGuidY = "7F1C2A3B-4D5E-4F60-8A7B-9C0D1E2F3A4B";
const char* const kLegacy = "ABCDEF00-0000-4000-8000-00000000000A";

// A plug-in folder holding copies of fixture plug-ins ("a" gives aOrbel.so).
struct PluginFolder {
  explicit PluginFolder(std::initializer_list<const char*> names) {
    for (const char* name : names) Add(name, name);
  }
  void Add(const std::string& fixture, const std::string& as) {
    fs::copy_file(std::string(VYR_ORBEL_FIXTURE_DIR) + "/" + fixture + "Orbel.so", dir / (as + "Orbel.so"));
  }
  std::string Path(const std::string& name) const { return dir / (name + "Orbel.so"); }
  vyrtest::TempDir dir;
};

// The engine's manager with a load-order file of its own.
class TestMngr : public EnginePluginMngr {
public:
  explicit TestMngr(const PluginFolder& folder, const std::string& config = "") {
    if (!config.empty()) cfg = std::make_unique<vyrtest::ConfigFile>("orbel", config);
    SetAddinFileExt(sFileExt);
    SetAddinPath(folder.dir.Path().c_str());
  }
  DString EngineConfigFileName() const { return EnginePluginMngr::GetConfigFileName(); }
  using EnginePluginMngr::GetConfigRootTag;
  using EnginePluginMngr::GetSearchPath;

protected:
  DString GetConfigFileName() const override {
    return cfg ? DString(cfg->name.c_str()) : DString("vyr-no-load-order.cfg");
  }

private:
  std::unique_ptr<vyrtest::ConfigFile> cfg;
};

using vyrtest::FixtureLog;

// "<GUID> <plug-in name>" of every description of a pass.
std::vector<std::string> Pass(EPIComponentInfo::ECompType type, const DVyrModules* mngr, bool unique) {
  std::vector<std::string> found;
  EnginePluginMngr::CompItr it(type, mngr, unique);
  for (it.Frst(); it.Cont(); it.Next())
    found.push_back(std::string(it->GetVersionGUID()) + " " + it.Crnt()->GetPlugin()->GetName());
  return found;
}

} // namespace

TEST(EnginePluginMngr, NamesAndFolders) {
  PluginFolder folder({});
  TestMngr mngr(folder);
  EXPECT_EQ(mngr.EngineConfigFileName(), "plugin_orbel.cfg");
  EXPECT_EQ(mngr.GetConfigRootTag(), "LoadOrder");
  EXPECT_EQ(mngr.GetSearchPath(), GetInstallBinDir(nullptr) + "plugins");
  EXPECT_EQ(mngr.GetAddinFileExt(), "Orbel.so");

  const struct {
    const char* given;
    const char* folder;
  } cases[] = {
      {"/opt/vyr/bin", "/opt/vyr/bin/plugins/Orbel"},
      {"/opt/vyr/bin/\\/", "/opt/vyr/bin/plugins/Orbel"},
      {"/", "/plugins/Orbel"},
      {"", "/Orbel"},
      {nullptr, "/Orbel"},
  };
  for (const auto& c : cases) EXPECT_EQ(EnginePluginMngr::GetPluginFolder(c.given), c.folder) << c.given;
}

TEST(EnginePluginMngr, LoadsTheLoadOrderThenTheFolder) {
  PluginFolder folder({"a", "b", "noMinor", "initFail", "noExports", "nullPlugin"});
  FixtureLog log;
  vyrtest::MsgCapture capture;
  TestMngr mngr(folder, "<LoadOrder><Load>noMinor</Load><Load>initFail</Load><Load>a</Load></LoadOrder>");

  mngr.LoadAll();
  EXPECT_EQ(capture.warnings,
            (std::vector<std::string>{"Could not find mandatory exports '" + folder.Path("noMinor") + "'\n",
                                      "Plugin " + folder.Path("initFail") + " Failed in EPIInit ''\n"}));
  // initFail is initialised once and never asked for its plug-in; the scan loads
  // b and fails silently on nullPlugin and noExports.
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{"init initFail ''", "init a ''", "getplugin a", "init b ''",
                                                   "getplugin b", "init nullPlugin ''", "getplugin nullPlugin"}));
  EXPECT_EQ(mngr.GetNumPlugins(), 2);
  EXPECT_TRUE(mngr.IsExcluded(DFile(folder.Path("noExports").c_str())));
  EXPECT_TRUE(mngr.IsExcluded(DFile(folder.Path("nullPlugin").c_str())));

  EnginePluginMngr::PluginItr it(&mngr);
  it.Frst();
  ASSERT_TRUE(it.Cont());
  EPIPlugin* a = dynamic_cast<EPIPlugin*>(it.PluginItrBase::Crnt());
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, it.Crnt());
  EXPECT_STREQ(a->GetName(), "a");
  EXPECT_EQ(mngr.GetDllPath(a), "aOrbel.so");
  std::vector<std::string> files;
  for (; it.Cont(); it.Next()) files.push_back(mngr.GetDllPath(*it).GetStr());
  EXPECT_EQ(files, (std::vector<std::string>{"aOrbel.so", "bOrbel.so"}));

  mngr.UnLoadAll();
  EXPECT_EQ(log.Lines().back(), "finalize b");
  EXPECT_EQ(mngr.GetNumPlugins(), 0);
}

TEST(EnginePluginMngr, ScanSkipsNamesAlreadyLoadedInAnyCase) {
  PluginFolder folder({"a", "nullPlugin"});
  folder.Add("a", "A"); // AOrbel.so: the name of a loaded module in other letter case
  FixtureLog log;
  vyrtest::MsgCapture capture;
  TestMngr mngr(folder, "<LoadOrder><Load>a</Load><Load>nullPlugin</Load><Load>gone</Load></LoadOrder>");
  mngr.LoadAll();
  EXPECT_EQ(mngr.GetNumPlugins(), 1);
  EXPECT_EQ(capture.warnings,
            (std::vector<std::string>{"Plugin Class-Interface could not be created '" + folder.Path("nullPlugin") + "'\n",
                                      "Could not load the plug-in '" + folder.Path("gone") + "'\n"}));
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{"init a ''", "getplugin a", "init nullPlugin ''",
                                                   "getplugin nullPlugin"}));
}

TEST(EnginePluginMngr, ComponentPassesOfTheEngineManager) {
  PluginFolder folder({"b", "a"});
  EXPECT_FALSE(EnginePluginMngr::HasInstance());
  EnginePluginMngr* mngr = EnginePluginMngr::Instance();
  EXPECT_TRUE(EnginePluginMngr::HasInstance());
  mngr->SetAddinFileExt(EnginePluginMngr::sFileExt);
  ASSERT_TRUE(mngr->SetAddinPath(folder.dir.Path().c_str()));
  mngr->LoadAll(); // found by the scan, in name order: a, then b
  ASSERT_EQ(mngr->GetNumPlugins(), 2);

  std::string x = kGuidX, y = kGuidY;
  EXPECT_EQ(Pass(EPIComponentInfo::eCompPropDscr, nullptr, true), (std::vector<std::string>{x + " a", y + " b"}));
  EXPECT_EQ(Pass(EPIComponentInfo::eCompPropDscr, nullptr, false),
            (std::vector<std::string>{x + " a", x + " b", y + " b"}));
  EXPECT_EQ(Pass(EPIComponentInfo::eCompProcAlgr, nullptr, false).size(), 1u);
  EXPECT_EQ(mngr->FindPluginByComp(EPIComponentInfo::eCompPropDscr, kGuidX), "aOrbel.so");
  EXPECT_EQ(mngr->FindPluginByComp(EPIComponentInfo::eCompPropDscr, kGuidY), "bOrbel.so");
  EXPECT_EQ(mngr->FindPluginByComp(EPIComponentInfo::eCompProcAlgr, kGuidX), "");
  EXPECT_EQ(mngr->FindPluginByComp(EPIComponentInfo::eCompPropDscr, DString(kGuidX).MakeLower()), "");

  // A copy of an iterator goes on with its own list of returned GUIDs.
  EnginePluginMngr::CompItr it(EPIComponentInfo::eCompPropDscr, nullptr, true);
  it.Frst();
  EnginePluginMngr::CompItr copy = it;
  copy.Next();
  ASSERT_TRUE(copy.Cont());
  EXPECT_STREQ(copy->GetVersionGUID(), kGuidY);

  // Legacy GUIDs are compared byte for byte.
  EXPECT_TRUE(mngr->IsLegacyComp(kLegacy));
  EXPECT_FALSE(mngr->IsLegacyComp(DString(kLegacy).MakeLower()));
  mngr->SetLegacyFlag(kGuidY);
  mngr->ClearLegacyFlag(kLegacy);
  EXPECT_TRUE(mngr->IsLegacyComp(kGuidY));
  EXPECT_FALSE(mngr->IsLegacyComp(kLegacy));
  mngr->InitLegacyList();
  EXPECT_FALSE(mngr->IsLegacyComp(kGuidY));
  EXPECT_TRUE(mngr->IsLegacyComp(kLegacy));

  struct Stranger : EPIPlugin {
    EPIComponentInfo** GetComponentList() const override { return nullptr; }
    const char* GetName() const override { return "stranger"; }
    int GetVersionMajor() const override { return 0; }
    int GetVersionMinor() const override { return 1; }
  } stranger;
  EXPECT_EQ(mngr->GetDllPath(&stranger), "");

  EnginePluginMngr::DeleteInstance();
  EXPECT_FALSE(EnginePluginMngr::HasInstance());
}

TEST(EnginePluginMngr, NullComponentListEndsEveryPass) {
  PluginFolder folder({"a", "nullList", "b"});
  TestMngr mngr(folder, "<LoadOrder><Load>a</Load><Load>nullList</Load><Load>b</Load></LoadOrder>");
  mngr.LoadAll();
  ASSERT_EQ(mngr.GetNumPlugins(), 3);
  EXPECT_EQ(Pass(EPIComponentInfo::eCompPropDscr, &mngr, false), std::vector<std::string>{std::string(kGuidX) + " a"});
  EXPECT_EQ(Pass(EPIComponentInfo::eCompProcDomain, &mngr, false).size(), 1u);
  EXPECT_EQ(mngr.FindPluginByComp(EPIComponentInfo::eCompPropDscr, kGuidY), "");
  EXPECT_EQ(mngr.FindPluginByComp(EPIComponentInfo::eCompPropDscr, kGuidX), "aOrbel.so");
}
