// Module manager: add-in folder, argument tokens, load-order files, excluded files,
// unloading order and the refusal of unsafe module files.
#include "modules/addin/DVyrModules.h"

#include "found/cnfg/DInstallDir.h"
#include "found/os/DOs.h"
#include "testsupport/MsgCapture.h"
#include "found/xml/XMLNode.h"
#include "modules/tests/ModTest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using modtest::ConfigFile;

struct FakeAddin : DAddinBase {};

class FakeHolder : public DAddinHolder {
public:
  FakeHolder(const DString& name, std::vector<std::string>* log) : DAddinHolder(new FakeAddin, nullptr, name), pLog(log) {}
  void CleanUp() override {
    pLog->push_back(std::string("cleanup ") + sName.GetStr());
    delete pAddin;
  }

private:
  std::vector<std::string>* pLog;
};

// Records every Load; holds every existing file whose name has no "reject".
class RecordingMngr : public DVyrModules {
public:
  struct Call {
    std::string file, args, cwd;
    bool entry;
  };
  ~RecordingMngr() override { UnLoadAll(); }

  using DVyrModules::AddToList;
  using DVyrModules::GetCurrentDir;
  using DVyrModules::TranslateArgs;

  std::string searchPath = "/opt/vyr/bin/plugins";
  std::string configName = "plugins.cfg";
  std::vector<Call> calls;
  std::vector<std::string> log;

protected:
  DAddinHolder* Load(const DFile& file, const DString& args, XMLNode* entry) override {
    calls.push_back({file.GetMoniker().GetStr(), args.GetStr(), GetCwd().GetStr(), entry != nullptr});
    if (!file.Exist() || file.GetPhysFileName().Find("reject") >= 0) return nullptr;
    return new FakeHolder(file.GetPhysFileName(), &log);
  }
  DString GetSearchPath() const override { return searchPath.c_str(); }
  DString GetConfigFileName() const override { return configName.c_str(); }
  DString GetConfigRootTag() const override { return "LoadOrder/PXL"; }
};

// An add-in folder with empty module files.
struct AddinFolder {
  explicit AddinFolder(std::initializer_list<const char*> names) {
    for (const char* name : names) vyrtest::WriteFile(dir / name, "");
  }
  std::string Path(const char* name) const { return dir / name; }
  vyrtest::TempDir dir;
};

std::vector<std::string> CallFiles(const RecordingMngr& mngr) {
  std::vector<std::string> files;
  for (const auto& call : mngr.calls) files.push_back(call.file);
  return files;
}

} // namespace

TEST(DVyrModules, AddinPathFallsBackToTheDefaultFolderWithOneSlash) {
  const struct {
    const char* search;
    const char* expected;
  } cases[] = {
      {"/opt/vyr/bin/drivers", "/opt/vyr/bin/drivers/"},
      {"/opt/vyr/bin/drivers//\\", "/opt/vyr/bin/drivers/"},
      {"\\opt\\vyr\\drivers\\", "/opt/vyr/drivers/"},
      {"", "/"},
  };
  for (const auto& c : cases) {
    RecordingMngr mngr;
    mngr.searchPath = c.search;
    EXPECT_EQ(mngr.GetAddinPath(), c.expected) << c.search;
  }
}

TEST(DVyrModules, SetAddinPath) {
  vyrtest::TempDir base;
  fs::create_directories(base / "sub/dir");
  RecordingMngr mngr;
  mngr.searchPath = base.Path();

  EXPECT_TRUE(mngr.SetAddinPath((base / "sub").c_str()));
  EXPECT_EQ(mngr.GetAddinPath(), (base / "sub/").c_str());

  // Not beside the working folder: taken from the default folder.
  EXPECT_TRUE(mngr.SetAddinPath("\\sub\\dir\\"));
  EXPECT_EQ(mngr.GetAddinPath(), (base / "sub/dir/").c_str());
  EXPECT_FALSE(mngr.SetAddinPath("/vyr-missing/x/"));
  EXPECT_EQ(mngr.GetAddinPath(), (base / "vyr-missing/x/").c_str());

  EXPECT_TRUE(mngr.SetAddinPath(nullptr));
  EXPECT_EQ(mngr.GetAddinPath(), (base.Path() + "/").c_str());
}

TEST(DVyrModules, FileSuffix) {
  RecordingMngr mngr;
  EXPECT_EQ(mngr.GetAddinFileExt(), ".so");
  mngr.SetAddinFileExt(".drv.so");
  EXPECT_EQ(mngr.GetAddinFileExt(), ".drv.so");
  mngr.SetAddinFileExt(nullptr);
  EXPECT_EQ(mngr.GetAddinFileExt(), ".so");
}

TEST(DVyrModules, TranslateArgs) {
  std::string appl = GetInstallBinDir(nullptr).GetStr();
  ASSERT_EQ(appl.back(), '/');
  const struct {
    const char* args;
    const char* driver;
    const char* used;
    std::string expected;
  } cases[] = {
      {"{:Drvr.Path}a;{:Drvr.Path}b", "/d/", "/u/", "/d/a;/d/b"},
      {"x={:Used.Path} y={:Appl.Path}", "/d/", "/u/", "x=/u/ y=" + appl},
      {"no tokens {:drvr.path}", "/d/", "/u/", "no tokens {:drvr.path}"},
      {"{:Drvr.Path}", "{:Used.Path}", "/u/", "/u/"},
      {"{:Drvr.Path}|{:Used.Path}", "", "", "|"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(RecordingMngr::TranslateArgs(c.args, c.driver, c.used).GetStr(), c.expected) << c.args;
}

TEST(DVyrModules, CurrentDirEndsWithOneSlash) {
  std::string cwd = GetCwd().GetStr();
  EXPECT_EQ(RecordingMngr::GetCurrentDir().GetStr(), cwd == "/" ? cwd : cwd + "/");
}

TEST(DVyrModules, LoadAllFollowsTheLoadOrderFile) {
  AddinFolder folder({"m1.so", "m2.so", "M1.so", "m3.so", "reject.so"});
  fs::create_directory(folder.dir / "work");
  ConfigFile config(
      "<LoadOrder><TBX><Load>m3</Load></TBX><PXL>\n"
      "  <Load use_path=\"work\" init_args=\"{:Drvr.Path}|{:Used.Path}\">\n  m1\t\n</Load>\n"
      "  <Ignore> m2 </Ignore>\n"
      "  <Load>m2</Load>\n"
      "  <Load>missing</Load>\n"
      "  <load>m3</load><Other>m3</Other>\n"
      "  <Load>M1</Load>\n"
      "  <Load>reject</Load>\n"
      "</PXL></LoadOrder>\n");
  RecordingMngr mngr;
  mngr.configName = config.name;
  mngr.searchPath = folder.dir.Path();
  std::string home = GetCwd().GetStr();
  std::string dir = std::string(GetRealPath(folder.dir.Path().c_str()).GetStr()) + "/";
  std::string path = folder.dir.Path() + "/";

  mngr.LoadAll();
  EXPECT_EQ(GetCwd().GetStr(), home);
  ASSERT_EQ(mngr.calls.size(), 5u);
  EXPECT_EQ(CallFiles(mngr), (std::vector<std::string>{path + "m1.so", path + "m2.so", path + "missing.so",
                                                          path + "M1.so", path + "reject.so"}));
  EXPECT_EQ(mngr.calls[0].args, dir + "|" + dir + "work/");
  EXPECT_EQ(mngr.calls[0].cwd, dir + "work");
  EXPECT_EQ(mngr.calls[1].cwd, dir.substr(0, dir.size() - 1));
  EXPECT_EQ(mngr.calls[2].args, "");
  EXPECT_EQ(mngr.calls[2].cwd, home);
  for (const auto& call : mngr.calls) EXPECT_TRUE(call.entry);

  // The second module named m1.so in any case is loaded, then cleaned up and dropped.
  EXPECT_EQ(mngr.GetNumPlugins(), 2);
  EXPECT_EQ(mngr.log, std::vector<std::string>{"cleanup M1.so"});
  EXPECT_TRUE(mngr.IsExcluded(DFile((path + "m2.so").c_str())));
  EXPECT_TRUE(mngr.IsExcluded(DFile((path + "missing.so").c_str())));
  EXPECT_TRUE(mngr.IsExcluded(DFile((path + "reject.so").c_str())));
  EXPECT_FALSE(mngr.IsExcluded(DFile((path + "M1.so").c_str())));

  // Later list loads skip excluded files and held names; the key is the exact path text.
  mngr.calls.clear();
  mngr.LoadFromList(modtest::Files({path + "m2.so", path + "missing.so", path + "M1.so", path + "m3.so",
                                    folder.dir.Path() + "//missing.so"}));
  EXPECT_EQ(CallFiles(mngr), (std::vector<std::string>{path + "m3.so", folder.dir.Path() + "//missing.so"}));
  EXPECT_EQ(mngr.calls[0].args, "");
  EXPECT_FALSE(mngr.calls[0].entry);
  EXPECT_EQ(mngr.GetNumPlugins(), 3);

  PluginItrBase it(&mngr);
  for (; it.Cont(); it.Next()) EXPECT_NE(*it, nullptr);

  mngr.log.clear();
  mngr.UnLoadAll();
  EXPECT_EQ(mngr.GetNumPlugins(), 0);
  EXPECT_EQ(mngr.log, (std::vector<std::string>{"cleanup m1.so", "cleanup m2.so", "cleanup m3.so"}));
  EXPECT_TRUE(mngr.IsExcluded(DFile((path + "missing.so").c_str())));

  // After unloading the manager loads again; excluded files stay excluded.
  mngr.calls.clear();
  mngr.LoadFromList(modtest::Files({path + "missing.so", path + "m1.so"}));
  EXPECT_EQ(CallFiles(mngr), std::vector<std::string>{path + "m1.so"});
}

TEST(DVyrModules, LoadAllWarnings) {
  AddinFolder folder({"m1.so"});
  RecordingMngr mngr;
  mngr.searchPath = folder.dir.Path();
  vyrtest::MsgCapture capture;

  mngr.configName = "vyr-no-such-file.cfg";
  mngr.LoadAll();
  EXPECT_TRUE(capture.warnings.empty());

  for (const char* text : {"<LoadOrder><TBX/></LoadOrder>", "<LoadOrder><PXL>", "not xml at all"}) {
    ConfigFile config(text);
    mngr.configName = config.name;
    capture.warnings.clear();
    mngr.LoadAll();
    ASSERT_EQ(capture.warnings.size(), 1u) << text;
    EXPECT_EQ(capture.warnings[0], "Could not find XML node LoadOrder/PXL in file '" + config.path + "'\n");
  }
  EXPECT_TRUE(mngr.calls.empty());

  ConfigFile config("<LoadOrder><PXL><Load use_path=\"nowhere\">m1</Load></PXL></LoadOrder>");
  mngr.configName = config.name;
  capture.warnings.clear();
  mngr.LoadAll();
  EXPECT_EQ(capture.warnings, std::vector<std::string>{"m1.so: invalid path: nowhere\nFile path provided is not correct"});
  ASSERT_EQ(mngr.calls.size(), 1u);
  std::string dir = GetRealPath(folder.dir.Path().c_str()).GetStr();
  EXPECT_EQ(mngr.calls[0].cwd, dir);
  EXPECT_EQ(mngr.GetNumPlugins(), 1);
}

TEST(DVyrModules, IteratorsWithoutHolders) {
  PluginItrBase none(nullptr);
  EXPECT_FALSE(none.Cont());
  RecordingMngr mngr;
  PluginItrBase empty(&mngr);
  EXPECT_FALSE(empty.Cont());
}

TEST(DVyrModules, AddToListKeepsTheFirstOfOneName) {
  RecordingMngr mngr;
  EXPECT_FALSE(mngr.AddToList(nullptr));
  auto* first = new FakeHolder("Mod.so", &mngr.log);
  EXPECT_TRUE(mngr.AddToList(first));
  EXPECT_FALSE(mngr.AddToList(new FakeHolder("mod.SO", &mngr.log)));
  EXPECT_EQ(mngr.log, std::vector<std::string>{"cleanup mod.SO"});
  PluginItrBase it(&mngr);
  ASSERT_TRUE(it.Cont());
  EXPECT_EQ(it.Crnt(), first->GetAddin());
}

TEST(DVyrModules, UnsafeModuleFilesAreRefused) {
  AddinFolder folder({"open.so", "good.so"});
  vyrtest::TempDir elsewhere;
  vyrtest::WriteFile(elsewhere / "stray.so", "");
  RecordingMngr mngr;
  mngr.searchPath = folder.dir.Path();
  vyrtest::MsgCapture capture;

  ::chmod(folder.Path("open.so").c_str(), 0666);
  mngr.LoadFromList(modtest::Files({folder.Path("open.so"), elsewhere / "stray.so", folder.Path("good.so")}));
  EXPECT_EQ(CallFiles(mngr), std::vector<std::string>{folder.Path("good.so")});
  ASSERT_EQ(capture.warnings.size(), 2u);
  EXPECT_EQ(capture.warnings[0], "Module '" + folder.Path("open.so") + "' not loaded: '" +
                                     GetRealPath(folder.Path("open.so").c_str()).GetStr() +
                                     "' may be written by any user");
  EXPECT_NE(capture.warnings[1].find("Module '" + (elsewhere / "stray.so") + "' not loaded: it lies outside"),
            std::string::npos);
  EXPECT_TRUE(mngr.IsExcluded(DFile(folder.Path("open.so").c_str())));
  EXPECT_TRUE(mngr.IsExcluded(DFile((elsewhere / "stray.so").c_str())));

  // A folder that any user may write is refused as a whole, also through a load-order file.
  ::chmod(folder.dir.Path().c_str(), 0777);
  ConfigFile config("<LoadOrder><PXL><Load>good</Load></PXL></LoadOrder>");
  mngr.configName = config.name;
  mngr.UnLoadAll();
  mngr.calls.clear();
  capture.warnings.clear();
  mngr.LoadAll();
  EXPECT_TRUE(mngr.calls.empty());
  ASSERT_EQ(capture.warnings.size(), 1u);
  EXPECT_NE(capture.warnings[0].find("may be written by any user"), std::string::npos);
  ::chmod(folder.dir.Path().c_str(), 0700);
}

TEST(DVyrModules, RelativeAddinFolderStillLoadsAfterTheFolderChange) {
  vyrtest::TempDir base;
  fs::create_directory(base / "mods");
  vyrtest::WriteFile(base / "mods/m1.so", "");
  ConfigFile config("<LoadOrder><PXL><Load>m1</Load></PXL></LoadOrder>");
  RecordingMngr mngr;
  mngr.configName = config.name;
  std::string home = GetCwd().GetStr();
  ASSERT_TRUE(SetCwd(base.Path().c_str()));
  EXPECT_TRUE(mngr.SetAddinPath("mods"));
  mngr.LoadAll();
  SetCwd(home.c_str());

  // The module's own folder is current while it loads; its path is absolute.
  ASSERT_EQ(mngr.calls.size(), 1u);
  EXPECT_EQ(mngr.calls[0].file, std::string(GetRealPath(base.Path().c_str()).GetStr()) + "/mods/m1.so");
  EXPECT_EQ(mngr.GetNumPlugins(), 1);
}
