// System and user configuration files: lookup, warnings, saving, write-off, Reload;
// the image proxy and connection-file settings read from them.
#include "found/cnfg/DAppData.h"
#include "found/cnfg/DInstallDir.h"
#include "found/cnfg/DSrvSttngs.h"
#include "found/cnfg/DSysCnfg.h"
#include "testsupport/MsgCapture.h"
#include "found/xml/XMLNode.h"
#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class CnfgFiles : public ::testing::Test {
protected:
  vyrtest::TempDir dir;
  std::string userHome = dir / "user";
  std::string common = dir / "common";
  vyrtest::EnvGuard dataHome{"XDG_DATA_HOME", userHome.c_str()};
  vyrtest::EnvGuard commonData{"VYR_COMMON_APPDATA", common.c_str()};
  vyrtest::EnvGuard tmp{"TMPDIR", dir.Path().c_str()};
  // A file name of this test alone: the installation's config folder is shared.
  std::string name = "vyrtest-" + std::to_string(getpid()) + ".cfg";
  std::string localFile;
  std::string commonFile = common + "/Morvantis/" + name;
  std::string userFile = userHome + "/Morvantis/9.1/UserSettings.cfg";
  vyrtest::MsgCapture capture;

  void SetUp() override {
    DCnfg::Reload();
    DAppData::Instance()->SetVrsn("9.1");
    DAppData::SetSysCnfgFileName(name.c_str());
    localFile = std::string(GetInstallDir().GetStr()) + "config/" + name;
  }
  void TearDown() override {
    DCnfg::Reload();
    DAppData::DeleteInstance();
    std::error_code ec;
    fs::remove(localFile, ec);
  }
  void WriteSystem(const std::string& path, const std::string& body) {
    fs::create_directories(fs::path(path).parent_path());
    vyrtest::WriteFile(path, body);
  }
};

const char kGrid[] =
    "<Lumigrafix><profile name=\"VYRGRID\"><general>"
    "<key name=\"job scheduler\" string=\"host:8184\"></key>"
    "<key name=\"local image proxy port\" integer=\"8200\"></key>"
    "</general></profile></Lumigrafix>";

} // namespace

TEST_F(CnfgFiles, UserSettingsAreWrittenUnderTheProductProfile) {
  DCnfg::SetCnfgPrdctName("Studio");
  DCnfg::SetWriteToFile(true);
  {
    DUserCnfg c("View", true, DCnfg::eSttngPrdct);
    EXPECT_TRUE(c.WriteInt("zoom", 3));
    EXPECT_TRUE(c.WriteString("last", "caf\xC3\xA9"));
  }
  EXPECT_EQ(vyrtest::ReadFile(userFile),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<Lumigrafix>\n"
            "\t<profile name=\"Studio\">\n"
            "\t\t<View>\n"
            "\t\t\t<key name=\"zoom\" integer=\"3\"></key>\n"
            "\t\t\t<key name=\"last\" string=\"caf&#233;\"></key>\n"
            "\t\t</View>\n"
            "\t</profile>\n"
            "</Lumigrafix>");
  DCnfg::Reload();
  DUserCnfg again("View", false, DCnfg::eSttngPrdct);
  EXPECT_EQ(again.ReadInt("zoom", 0), 3);
  EXPECT_STREQ(again.ReadString("last", ""), "caf\xC3\xA9");
  DCnfg::SetCnfgPrdctName("NoAppName");
}

TEST_F(CnfgFiles, UserChangesAreWrittenOnlyWhenWritingIsOn) {
  { DUserCnfg c("G", true, DCnfg::eSttngNoApp); c.WriteInt("a", 1); }
  EXPECT_FALSE(fs::exists(userFile)) << "writing is off at the start";
  DCnfg::SetWriteToFile(true);
  { DUserCnfg c("G", true, DCnfg::eSttngNoApp); }
  EXPECT_FALSE(fs::exists(userFile)) << "the change made while writing was off is not written alone";
  { DUserCnfg c("G", false, DCnfg::eSttngNoApp); c.WriteInt("b", 2); }
  EXPECT_FALSE(fs::exists(userFile)) << "a cursor without save writes nothing";
  { DUserCnfg c("G2", true, DCnfg::eSttngNoApp); }
  ASSERT_TRUE(fs::exists(userFile)) << "a new group is a change";
  DCnfg::Reload();
  DUserCnfg c("G", false, DCnfg::eSttngNoApp);
  EXPECT_EQ(c.ReadInt("b", 0), 2);
  EXPECT_EQ(c.ReadInt("a", 0), 1) << "the change made while writing was off went with a later one";

  // Types: the portal before its name is set uses "NoAppName"; an unknown type stays on the root.
  DUserCnfg portal("G", false, DCnfg::eSttngPortal);
  EXPECT_EQ(portal.ReadInt("b", 0), 2);
  DUserCnfg root("G", false, static_cast<DCnfg::ESttngType>(7));
  EXPECT_TRUE(root.HasGrp("profile"));
}

TEST_F(CnfgFiles, BrokenUserFileWarnsAndIsLeftAlone) {
  fs::create_directories(fs::path(userFile).parent_path());
  vyrtest::WriteFile(userFile, "");
  DCnfg::SetWriteToFile(true);
  {
    DUserCnfg c("G", true, DCnfg::eSttngNoApp);
    EXPECT_FALSE(c.WriteInt("a", 1));
    EXPECT_EQ(c.ReadInt("a", 5), 5);
  }
  DUserCnfg again("G", true, DCnfg::eSttngNoApp);
  ASSERT_EQ(capture.warnings.size(), 1u);
  EXPECT_EQ(capture.warnings[0], "Configuration file is emtpy!");
  EXPECT_EQ(vyrtest::ReadFile(userFile), "");
}

TEST_F(CnfgFiles, SystemFileLookup) {
  WriteSystem(commonFile, "<Lumigrafix><g><key name=\"k\" string=\"common\"></key></g></Lumigrafix>");
  WriteSystem(localFile, "<Lumigrafix><g><key name=\"k\" string=\"local\"></key></g></Lumigrafix>");
  EXPECT_STREQ(DSysCnfg("", "g").ReadString("k", ""), "common");
  EXPECT_STREQ(DSysCnfg::GetSysFilePath(), commonFile.c_str());

  DAppData::SetUseLclSysCnfgFile(true);
  EXPECT_STREQ(DSysCnfg("", "g").ReadString("k", ""), "common") << "fixed until Reload";
  DCnfg::Reload();
  EXPECT_STREQ(DSysCnfg("", "g").ReadString("k", ""), "local");
  DAppData::SetUseLclSysCnfgFile(false);

  fs::remove(commonFile);
  DCnfg::Reload();
  EXPECT_STREQ(DSysCnfg("", "g").ReadString("k", ""), "local") << "the installation's file when all users have none";

  fs::remove(localFile);
  DCnfg::Reload();
  EXPECT_STREQ(DSysCnfg("", "g").ReadString("k", "none"), "none");
  EXPECT_STREQ(DSysCnfg::GetSysFilePath(), localFile.c_str());
  EXPECT_STREQ(DSysCnfg::GetCnfgFilePath(), "");
  EXPECT_FALSE(DSysCnfg::SaveChanges());
  ASSERT_EQ(capture.warnings.size(), 1u);
  EXPECT_EQ(capture.warnings[0], "System configuration file not found!");
}

TEST_F(CnfgFiles, BrokenSystemFileWarnsOnce) {
  WriteSystem(commonFile, "<Lumigrafix><g></Lumigrafix>");
  DSysCnfg a("VYRGRID", "general");
  DSysCnfg b("", "g", "s");
  EXPECT_EQ(a.ReadInt("k", 4), 4);
  EXPECT_EQ(a.GetSysNode(), nullptr);
  ASSERT_EQ(capture.warnings.size(), 1u);
  EXPECT_EQ(capture.warnings[0], "Syntax errors in system configuration file!");
  EXPECT_STREQ(DSysCnfg::GetCnfgFilePath(), "");
  EXPECT_STREQ(DSysCnfg::GetSysFilePath(), commonFile.c_str());
}

TEST_F(CnfgFiles, SystemChangesAreSavedOnlyOnRequest) {
  WriteSystem(commonFile, "<Lumigrafix></Lumigrafix>");
  {
    DSysCnfg c("VYRGRID", "general", "sub");
    EXPECT_TRUE(c.WriteString("k", "v"));
  }
  EXPECT_EQ(vyrtest::ReadFile(commonFile), "<Lumigrafix></Lumigrafix>");
  ASSERT_TRUE(DSysCnfg::SaveChanges());
  EXPECT_EQ(vyrtest::ReadFile(commonFile),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Lumigrafix>\n\t<profile name=\"VYRGRID\">\n"
            "\t\t<general>\n\t\t\t<sub>\n\t\t\t\t<key name=\"k\" string=\"v\"></key>\n\t\t\t</sub>\n"
            "\t\t</general>\n\t</profile>\n</Lumigrafix>");

  // Another file name takes effect with Reload.
  std::string other = common + "/Morvantis/other-" + name;
  WriteSystem(other, "<Lumigrafix><g><key name=\"k\" integer=\"9\"></key></g></Lumigrafix>");
  DAppData::SetSysCnfgFileName(("other-" + name).c_str());
  DCnfg::Reload();
  EXPECT_EQ(DSysCnfg("", "g").ReadInt("k", 0), 9);
}

TEST_F(CnfgFiles, ImageProxyUrl) {
  struct Case {
    const char* proxy;
    const char* scheduler;
    const char* url;
  } cases[] = {{nullptr, "host:8184", "host:8381"},
               {nullptr, "host", ""},
               {nullptr, ":8184", ""},
               {nullptr, nullptr, ""},
               {"ips:9000", "host:8184", "ips:9000"}};
  for (const auto& c : cases) {
    std::string keys;
    if (c.proxy) keys += std::string("<key name=\"image proxy\" string=\"") + c.proxy + "\"></key>";
    if (c.scheduler) keys += std::string("<key name=\"job scheduler\" string=\"") + c.scheduler + "\"></key>";
    WriteSystem(commonFile, "<Lumigrafix><profile name=\"VYRGRID\"><general>" + keys + "</general></profile></Lumigrafix>");
    DCnfg::Reload();
    EXPECT_STREQ(GetIPSUrl(), c.url) << keys;
  }
  WriteSystem(commonFile, kGrid);
  DCnfg::Reload();
  EXPECT_EQ(GetLocalIPSPort(), 8200);
  fs::remove(commonFile);
  DCnfg::Reload();
  EXPECT_STREQ(GetIPSUrl(), "");
  EXPECT_EQ(GetLocalIPSPort(), 0);
  EXPECT_TRUE(GetUseIPS());
}

TEST_F(CnfgFiles, UserChoiceOfImageProxyOverridesTheInstallation) {
  WriteSystem(commonFile,
              "<Lumigrafix><profile name=\"VYRGRID\"><general><key name=\"use image proxy\" boolean=\"true\"></key>"
              "</general></profile></Lumigrafix>");
  DCnfg::SetWriteToFile(true);
  EXPECT_TRUE(GetUseIPS());
  SetUseIPS(false);
  EXPECT_FALSE(GetUseIPS());
  DCnfg::Reload();
  EXPECT_FALSE(GetUseIPS()) << "the choice was written to the user's file";
  XMLNode* saved = XMLNode::Create(vyrtest::ReadFile(userFile).c_str(), nullptr);
  ASSERT_NE(saved, nullptr);
  EXPECT_NE(XMLNode::GetPath("Lumigrafix/profile/VYRGRID/key", saved), nullptr);
  delete saved;
  DUserCnfg("VYRGRID", true, DCnfg::eSttngNoApp).RmvKey("use image proxy");
  EXPECT_TRUE(GetUseIPS());
}

TEST_F(CnfgFiles, ConnectionFileFolder) {
  std::string base = userHome + "/Morvantis/9.1/";
  EXPECT_STREQ(GetConnFileDefaultDir(), (base + "./").c_str()) << "nothing configured";

  WriteSystem(commonFile,
              "<Lumigrafix><ArcSDE-settings><key name=\"connection file location\" string=\"conn\\sde\"></key>"
              "</ArcSDE-settings></Lumigrafix>");
  DCnfg::Reload();
  EXPECT_STREQ(GetConnFileDefaultDir(), (base + "conn/sde").c_str());
  EXPECT_TRUE(fs::is_directory(base + "conn/sde"));

  std::string own = dir / "mine/sde";
  DUserCnfg("VyrStore", false, DCnfg::eSttngPrdct).WriteString("connection file location", own.c_str());
  EXPECT_STREQ(GetConnFileDefaultDir(), own.c_str()) << "an absolute folder is taken as it is";
  EXPECT_TRUE(fs::is_directory(own));
}

TEST(DAppData, SingleObjectAndUserFolder) {
  vyrtest::TempDir dir;
  vyrtest::EnvGuard dataHome("XDG_DATA_HOME", dir.Path().c_str());
  EXPECT_FALSE(DAppData::HasInstance());
  DAppData* app = DAppData::Instance();
  EXPECT_EQ(DAppData::Instance(), app);
  EXPECT_FALSE(app->IsInit());
  EXPECT_STREQ(DAppData::GetSysCnfgFileName(), "Lumigrafix.cfg");
  EXPECT_FALSE(DAppData::GetUseLclSysCnfgFile());
  EXPECT_STREQ(app->GetPath(), (dir.Path() + "/Morvantis//").c_str());
  app->SetVrsn("2.0");
  EXPECT_TRUE(app->IsInit());
  EXPECT_STREQ(app->GetPath(), (dir.Path() + "/Morvantis/2.0/").c_str());
  EXPECT_TRUE(fs::is_directory(dir.Path() + "/Morvantis/2.0"));
  DAppData::DeleteInstance();
  EXPECT_FALSE(DAppData::HasInstance());

  DDataPath empty;
  EXPECT_TRUE(empty.IsEmpty());
  DDataPath p("/data/a.tif", "gdal");
  DDataPath q(p);
  EXPECT_STREQ(q.GetPath(), "/data/a.tif");
  EXPECT_STREQ(q.GetDrvr(), "gdal");
  q.Set(nullptr, nullptr);
  EXPECT_TRUE(q.IsEmpty());
  EXPECT_STREQ(q.GetDrvr(), "");
}
