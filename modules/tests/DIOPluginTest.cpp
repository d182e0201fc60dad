// Driver wrapper: loading real fixture modules, create results, formats, clean-up.
#include "modules/io/DIOPlugin.h"

#include "found/os/DOs.h"
#include "modules/tests/ModTest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using modtest::Fixture;
using modtest::TestPlugin;

// Reports capability bit 1 for format 0 and bit 2 for the others.
class CapsPlugin : public TestPlugin {
public:
  unsigned GetFrmtCaps(int format, int) override { return format == 0 ? 1u : 2u; }
};

struct RejectId : ICheck<DString> {
  explicit RejectId(const char* id) : sId(id) {}
  bool IsEnabled(const DString& value) const override { return value != sId; }
  DString sId;
};

std::vector<std::string> Ids(DList<DFileFrmt*>& list) {
  std::vector<std::string> ids;
  DListItr<DFileFrmt*> it(&list);
  for (it.Frst(); it.Cont(); it.Next()) ids.push_back((*it)->GetID().GetStr());
  for (it.Frst(); it.Cont(); it.Next()) delete *it;
  list.RmvAll();
  return ids;
}

} // namespace

TEST(DIOPlugin, CreateResults) {
  vyrtest::TempDir dir;
  vyrtest::WriteFile(dir / "notalib.so", "this is no library\n");
  std::string missing = Fixture("vyr-no-such-driver");
  const struct {
    std::string path;
    tpfDrvrCreateErrCode result;
    std::string message;
    int prepared;
  } cases[] = {
      {missing, eDrvrNotExist, "DLL: '" + missing + "' Does Not Exist ", 0},
      {dir / "notalib.so", eDrvrLoadFailed, "Error loading library '" + (dir / "notalib.so") + "'", 1},
      {Fixture("drvFail"), eDrvrInitFailed, "drvFail: no licence for this driver", 1},
      {Fixture("drvMute"), eDrvrInitFailed, "", 1},
      {Fixture("noEntry"), eDrvrCreated, "untouched", 1},
      {Fixture("drvA"), eDrvrCreated, "untouched", 1},
  };
  for (const auto& c : cases) {
    TestPlugin plugin;
    DString message("untouched");
    EXPECT_EQ(plugin.Create(DFile(c.path.c_str()), DString(), message), c.result) << c.path;
    EXPECT_EQ(message.GetStr(), c.message) << c.path;
    EXPECT_EQ(plugin.iPrepared, c.prepared) << c.path;
    EXPECT_EQ(plugin.GetDllPath().GetStr(), c.prepared ? c.path : std::string()) << c.path;
  }
}

TEST(DIOPlugin, InitReceivesItsArgumentsOrTheDriverFolder) {
  TestPlugin plugin;
  DString message;
  ASSERT_EQ(plugin.Create(DFile(Fixture("drvA").c_str()), DString(), message), eDrvrCreated);
  EXPECT_EQ(plugin.InitArgs(), modtest::FixtureDir() + "/");
  EXPECT_NE(plugin.GetInstH(), nullptr);

  TestPlugin second;
  ASSERT_EQ(second.Create(DFile(Fixture("drvA").c_str()), "a=1", message), eDrvrCreated);
  EXPECT_EQ(second.InitArgs(), "a=1");
}

TEST(DIOPlugin, DestroyCleansUpOnceAndUnloads) {
  modtest::FixtureLog log;
  {
    TestPlugin plugin;
    DString message;
    ASSERT_EQ(plugin.Create(DFile(Fixture("drvA").c_str()), DString(), message), eDrvrCreated);
    plugin.CleanUp();
    plugin.Destroy();
    EXPECT_EQ(plugin.GetInstH(), nullptr);
    EXPECT_EQ(plugin.GetFrmt(0), nullptr);
    plugin.Destroy();
  }
  {
    // A driver that refused its init is cleaned up when the wrapper goes.
    TestPlugin plugin;
    DString message;
    ASSERT_EQ(plugin.Create(DFile(Fixture("drvFail").c_str()), DString(), message), eDrvrInitFailed);
  }
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{"init DRVA " + modtest::FixtureDir() + "/", "cleanup DRVA",
                                                   "cleanup DRVA", "init DRVF " + modtest::FixtureDir() + "/",
                                                   "cleanup DRVF"}));
  EXPECT_EQ(DIOPlugin::tCurrOperStartTime, 0);
}

TEST(DIOPlugin, FormatQueries) {
  TestPlugin plugin;
  DString message;
  ASSERT_EQ(plugin.Create(DFile(Fixture("drvA").c_str()), DString(), message), eDrvrCreated);
  EXPECT_STREQ(plugin.GetFrmt(1), "JPG");
  EXPECT_EQ(plugin.GetFrmt(2), nullptr);
  EXPECT_EQ(plugin.GetFrmt(-1), nullptr);
  EXPECT_TRUE(plugin.HasFrmt("jpg"));
  EXPECT_FALSE(plugin.HasFrmt("PNG"));
  EXPECT_FALSE(plugin.HasFrmt(nullptr));

  const struct {
    const char* text;
    bool byPattern;
    int index;
  } cases[] = {
      {"tif", true, 0},       {"TIF", true, 0},  {"tif", false, 0},         {"jpg", false, 1},
      {"jpg", true, -1},      {"jpeg", true, -1}, {"jpg;*.jpeg", true, 1}, {"png", true, -1},
      {"GeoTIFF", false, -1}, {nullptr, true, -1}, {nullptr, false, -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(plugin.GetFrmtIndx(c.text, c.byPattern), c.index) << (c.text ? c.text : "null") << c.byPattern;

  EXPECT_EQ(plugin.GetFrmtName("jpg"), "JPEG");
  EXPECT_EQ(plugin.GetFrmtName("PNG"), "");
  EXPECT_EQ(plugin.GetFrmtName(nullptr), "");
  EXPECT_EQ(plugin.GetFrmtExtn(1), "*.jpg;*.jpeg");
  EXPECT_EQ(plugin.GetFrmtExtn(2), "");
  EXPECT_EQ(plugin.GetFrmtExtn(-1), "");
  EXPECT_EQ(plugin.GetFrmtCaps(7, 3), 0xFFFFFFFFu);
}

TEST(DIOPlugin, ModuleWithoutEntryPointsAnswersEmpty) {
  TestPlugin plugin;
  DString message;
  ASSERT_EQ(plugin.Create(DFile(Fixture("noEntry").c_str()), DString(), message), eDrvrCreated);
  EXPECT_EQ(plugin.GetFrmt(0), nullptr);
  EXPECT_FALSE(plugin.HasFrmt("TIF"));
  EXPECT_EQ(plugin.GetFrmtIndx("tif", true), -1);
  EXPECT_EQ(plugin.GetFrmtName("TIF"), "");
  EXPECT_EQ(plugin.GetFrmtExtn(0), "");
  EXPECT_STREQ(plugin.GetLastError(), "");
  DList<DFileFrmt*> list;
  plugin.BuildFrmtList(&list, 0, ~0u, nullptr);
  EXPECT_TRUE(Ids(list).empty());
  plugin.CleanUp();
}

TEST(DIOPlugin, BuildFrmtList) {
  CapsPlugin plugin;
  DString message;
  ASSERT_EQ(plugin.Create(DFile(Fixture("drvC").c_str()), DString(), message), eDrvrCreated);
  DList<DFileFrmt*> list;

  // The format without a pattern is left out.
  plugin.BuildFrmtList(&list, 0, ~0u, nullptr);
  {
    DListItr<DFileFrmt*> it(&list);
    it.Frst();
    ASSERT_TRUE(it.Cont());
    EXPECT_EQ((*it)->GetName(), "GeoTIFF");
    EXPECT_EQ((*it)->GetExtn(), "*.tif");
  }
  EXPECT_EQ(Ids(list), (std::vector<std::string>{"TIFC", "ANY"}));
  plugin.BuildFrmtList(&list, 0, 0, nullptr);
  EXPECT_TRUE(Ids(list).empty());
  plugin.BuildFrmtList(&list, 0, 2, nullptr);
  EXPECT_EQ(Ids(list), std::vector<std::string>{"ANY"});
  RejectId reject("ANY");
  plugin.BuildFrmtList(&list, 0, ~0u, &reject);
  EXPECT_EQ(Ids(list), std::vector<std::string>{"TIFC"});
  plugin.BuildFrmtList(nullptr, 0, ~0u, nullptr);
}

TEST(DIOPlugin, IsSameDllComparesPathTexts) {
  TestPlugin a, b, c;
  DString message;
  std::string other = modtest::FixtureDir() + "//drvA.so";
  ASSERT_EQ(a.Create(DFile(Fixture("drvA").c_str()), DString(), message), eDrvrCreated);
  ASSERT_EQ(b.Create(DFile(Fixture("drvA").c_str()), DString(), message), eDrvrCreated);
  ASSERT_EQ(c.Create(DFile(other.c_str()), DString(), message), eDrvrCreated);
  EXPECT_TRUE(DIOPlugin::IsSameDll(&a, &b));
  EXPECT_FALSE(DIOPlugin::IsSameDll(&a, &c));
  EXPECT_FALSE(DIOPlugin::IsSameDll(&a, nullptr));
  EXPECT_FALSE(DIOPlugin::IsSameDll(nullptr, nullptr));
}

TEST(DIOPlugin, TimeWrapperMarksTheCallInProgress) {
  EXPECT_STREQ(DIOPlugin::strPlgVersion, "5.0.5");
  int64_t before = GetEpochFileTime() / 10000000;
  {
    DIOPlugin::IOTimeWrapper outer;
    EXPECT_GE(DIOPlugin::tCurrOperStartTime, before);
    { DIOPlugin::IOTimeWrapper inner; }
    EXPECT_EQ(DIOPlugin::tCurrOperStartTime, 0);
  }
  EXPECT_EQ(DIOPlugin::tCurrOperStartTime, 0);
}

TEST(DIOPlugin, ModuleThatAnyUserMayWriteIsNotLoaded) {
  for (bool openFolder : {false, true}) {
    vyrtest::TempDir dir;
    fs::copy_file(Fixture("drvB"), dir / "drvB.so");
    ::chmod((openFolder ? dir.Path() : dir / "drvB.so").c_str(), openFolder ? 0777 : 0666);
    TestPlugin plugin;
    DString message;
    EXPECT_EQ(plugin.Create(DFile((dir / "drvB.so").c_str()), DString(), message), eDrvrLoadFailed);
    EXPECT_NE(std::string(message.GetStr()).find("may be written by any user"), std::string::npos) << message.GetStr();
    EXPECT_EQ(plugin.GetInstH(), nullptr);
    ::chmod(dir.Path().c_str(), 0700);
  }
}
