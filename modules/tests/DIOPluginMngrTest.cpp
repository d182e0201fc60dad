// Driver manager base: load-order files with real drivers, failure records, the
// merged format list, the configuration check and unloading.
#include "modules/io/DIOPluginMngr.h"

#include "found/file/DPath.h"
#include "found/os/DOs.h"
#include "testsupport/MsgCapture.h"
#include "modules/tests/ModTest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using modtest::ConfigFile;
using modtest::Fixture;
using modtest::FixtureDir;
using modtest::Files;
using modtest::TestMngr;

struct Frmt {
  std::string id, name, pattern;
  bool operator==(const Frmt&) const = default;
};

std::vector<Frmt> Take(DList<DFileFrmt*>& list) {
  std::vector<Frmt> formats;
  DListItr<DFileFrmt*> it(&list);
  for (it.Frst(); it.Cont(); it.Next()) {
    formats.push_back({(*it)->GetID().GetStr(), (*it)->GetName().GetStr(), (*it)->GetExtn().GetStr()});
    delete *it;
  }
  list.RmvAll();
  return formats;
}

std::vector<std::string> DriverIds(const TestMngr& mngr) {
  std::vector<std::string> ids;
  DIOPluginMngr::DriverItr it(&mngr);
  for (; it.Cont(); it.Next()) ids.push_back(it->GetDriverId().GetStr());
  return ids;
}

const char* rejected = nullptr;
bool RejectOne(const char* name, const char* extra) { return extra == nullptr && std::string(name) != rejected; }

} // namespace

TEST(DIOPluginMngr, LoadOrderFileWithRealDrivers) {
  modtest::FixtureLog log;
  ConfigFile config(
      "<LoadOrder><PXL><Load init_args=\"{:Drvr.Path}x\">drvA</Load><Ignore>drvB</Ignore><Load> drvA </Load></PXL>"
      "</LoadOrder>");
  TestMngr mngr;
  mngr.sCfgName = config.name.c_str();
  ASSERT_TRUE(mngr.SetAddinPath(FixtureDir().c_str()));
  mngr.LoadAll();

  EXPECT_EQ(mngr.GetNumPlugins(), 1);
  std::string dir = std::string(GetRealPath(FixtureDir().c_str()).GetStr()) + "/";
  // The second drvA is loaded, cleaned up and dropped; the module stays loaded for the first.
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{"init DRVA " + dir + "x", "init DRVA " + FixtureDir() + "/",
                                                   "cleanup DRVA"}));
  DIOPluginMngr::DriverItr it(&mngr);
  ASSERT_TRUE(it.Cont());
  EXPECT_EQ(it->GetFrmtIndx("tif", true), 0);

  // drvB was ignored: a list load skips it.
  mngr.LoadFromList(Files({Fixture("drvB")}));
  EXPECT_EQ(DriverIds(mngr), std::vector<std::string>{"DRVA"});
}

TEST(DIOPluginMngr, FileWithoutTheSectionWarns) {
  ConfigFile config("<LoadOrder><TBX><Load>drvA</Load></TBX></LoadOrder>");
  TestMngr mngr;
  mngr.sCfgName = config.name.c_str();
  mngr.SetAddinPath(FixtureDir().c_str());
  vyrtest::MsgCapture capture;
  mngr.LoadAll();
  EXPECT_EQ(capture.warnings,
            std::vector<std::string>{"Could not find XML node LoadOrder/PXL in file '" + config.path + "'\n"});
  EXPECT_EQ(mngr.GetNumPlugins(), 0);
}

TEST(DIOPluginMngr, FailuresAreRecorded) {
  vyrtest::TempDir dir;
  for (const char* name : {"drvFail", "drvMute", "noEntry"}) fs::copy_file(Fixture(name), dir / (std::string(name) + ".so"));
  vyrtest::WriteFile(dir / "notalib.so", "no library");
  TestMngr mngr;
  ASSERT_TRUE(mngr.SetAddinPath(dir.Path().c_str()));
  std::string missing = dir / "PxlPlug_3DHis.so";
  mngr.LoadFromList(Files({missing, dir / "drvFail.so", dir / "drvMute.so", dir / "notalib.so", dir / "noEntry.so"}));
  EXPECT_EQ(mngr.GetNumPlugins(), 0);

  std::vector<std::vector<std::string>> failures;
  DIOPluginMngr::FailItr it(&mngr);
  for (it.Frst(); it.Cont(); it.Next()) failures.push_back({it->sName.GetStr(), it->sDrvrID.GetStr(), it->sMsg.GetStr()});
  // The module without the interface's entry points leaves no trace.
  EXPECT_EQ(failures, (std::vector<std::vector<std::string>>{
                          {"PxlPlug_3DHis.so", "", "DLL: '" + missing + "' Does Not Exist "},
                          {"drvFail.so", "DRVF", "drvFail: no licence for this driver"},
                          {"Mute driver", "DRVM", "No Extra Failure Info"},
                          {"notalib.so", "", "Error loading library '" + (dir / "notalib.so") + "'"},
                      }));
  for (const char* name : {"drvFail.so", "notalib.so", "noEntry.so"})
    EXPECT_TRUE(mngr.IsExcluded(DFile((dir / name).c_str()))) << name;

  ASSERT_NE(mngr.GetDriverFailInfo("DRVF"), nullptr);
  EXPECT_EQ(mngr.GetDriverFailInfo("DRVF")->sName, "drvFail.so");
  ASSERT_NE(mngr.GetDriverFailInfo("MIRAX"), nullptr);
  EXPECT_EQ(mngr.GetDriverFailInfo("MIRAX")->sName, "PxlPlug_3DHis.so");
  EXPECT_EQ(mngr.GetDriverFailInfo("MIRAX_3"), nullptr);
  EXPECT_EQ(mngr.GetDriverFailInfo("XYZ"), nullptr);
  // A null identifier is the empty one: the missing file's record.
  it.Frst();
  EXPECT_EQ(mngr.GetDriverFailInfo(nullptr), &*it);

  DIOPluginMngr::FailItr none(nullptr);
  none.Frst();
  EXPECT_FALSE(none.Cont());
}

TEST(DIOPluginMngr, MergedFormatList) {
  TestMngr mngr;
  DList<DFileFrmt*> list;
  mngr.BuildFrmtList(&list, 0, ~0u, nullptr);
  EXPECT_EQ(Take(list), (std::vector<Frmt>{{"TST_FRMT", "All test files", ""}}));

  mngr.SetAddinPath(FixtureDir().c_str());
  mngr.LoadFromList(Files({Fixture("drvA"), Fixture("drvC")}));
  ASSERT_EQ(DriverIds(mngr), (std::vector<std::string>{"DRVA", "DRVC"}));

  // drvC's "GeoTIFF" "*.tif" is a duplicate of drvA's; "*.*" adds only its separator.
  mngr.BuildFrmtList(&list, 0, ~0u, nullptr);
  EXPECT_EQ(Take(list), (std::vector<Frmt>{{"TIF", "GeoTIFF", "*.tif"},
                                           {"JPG", "JPEG", "*.jpg;*.jpeg"},
                                           {"ANY", "Any file", "*.*"},
                                           {"TST_FRMT", "All test files", "*.tif;*.jpg;*.jpeg;"}}));
  mngr.BuildFrmtList(&list, 1, ~0u, nullptr);
  EXPECT_EQ(Take(list).size(), 3u);

  DFileFrmt format("ANY", "", "");
  EXPECT_TRUE(mngr.FindFrmtByID(format));
  EXPECT_EQ(format.GetName(), "Any file");
  EXPECT_EQ(format.GetExtn(), "*.*");
  DFileFrmt unknown("NOPE", "keep", "*.keep");
  EXPECT_FALSE(mngr.FindFrmtByID(unknown));
  EXPECT_EQ(unknown.GetName(), "keep");
  EXPECT_EQ(unknown.GetExtn(), "*.keep");
}

TEST(DIOPluginMngr, ConfigurationCheck) {
  modtest::FixtureLog log;
  TestMngr mngr;
  mngr.SetAddinPath(FixtureDir().c_str());
  mngr.SetConfigControlFunction(RejectOne);
  rejected = "DRVA";
  mngr.LoadFromList(Files({Fixture("drvA"), Fixture("drvB")}));
  EXPECT_EQ(DriverIds(mngr), std::vector<std::string>{"DRVB"});
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{"init DRVA " + FixtureDir() + "/", "cleanup DRVA",
                                                   "init DRVB " + FixtureDir() + "/"}));
  EXPECT_TRUE(mngr.IsExcluded(DFile(Fixture("drvA").c_str())));

  // The restricted module is not even tried while the configuration refuses it.
  std::string ham = FixtureDir() + "/pxlplug_ham.so";
  DIOPluginMngr::FailItr fails(&mngr);
  rejected = "VYR_HAM";
  mngr.LoadFromList(Files({ham}));
  fails.Frst();
  EXPECT_FALSE(fails.Cont());

  TestMngr open;
  open.SetAddinPath(FixtureDir().c_str());
  open.LoadFromList(Files({ham}));
  ASSERT_NE(open.GetDriverFailInfo(""), nullptr);
  EXPECT_EQ(open.GetDriverFailInfo("")->sName, "pxlplug_ham.so");
}

TEST(DIOPluginMngr, UnLoadAllCleansUpInLoadOrderAndKeepsFailures) {
  modtest::FixtureLog log;
  TestMngr mngr;
  mngr.SetAddinPath(FixtureDir().c_str());
  mngr.LoadFromList(Files({Fixture("drvC"), Fixture("drvA"), Fixture("drvFail"), Fixture("drvB")}));
  EXPECT_EQ(DriverIds(mngr), (std::vector<std::string>{"DRVC", "DRVA", "DRVB"}));
  size_t before = log.Lines().size();

  mngr.UnLoadAll();
  EXPECT_EQ(mngr.GetNumPlugins(), 0);
  std::vector<std::string> lines = log.Lines();
  EXPECT_EQ(std::vector<std::string>(lines.begin() + before, lines.end()),
            (std::vector<std::string>{"cleanup DRVC", "cleanup DRVA", "cleanup DRVB"}));
  ASSERT_NE(mngr.GetDriverFailInfo("DRVF"), nullptr);
  EXPECT_EQ(mngr.GetDriverFailInfo("DRVF")->sMsg, "drvFail: no licence for this driver");
}

TEST(DIOPluginMngr, DefaultFolderAndFileName) {
  TestMngr mngr;
  EXPECT_EQ(mngr.BaseConfigFileName(), "drivers.cfg");
  // Without the data library loaded, the folder "drivers" beside the program.
  std::string program = GetModulePath(nullptr).GetStr();
  std::string expected = std::string(StripFile(program.c_str()).GetStr()) + "drivers";
  EXPECT_EQ(mngr.GetSearchPath().GetStr(), expected);
  EXPECT_EQ(mngr.GetAddinPath().GetStr(), expected + "/");
}
