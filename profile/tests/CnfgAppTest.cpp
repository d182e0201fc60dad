// Application configuration files: identity, sections, "%App" in text blocks,
// refusal of unreadable files and writing the identity back.
#include "CnfgTestUtil.h"

#include <filesystem>
#include <sys/stat.h>

namespace {

const char kDefs[] = R"(<D><PCFFeature name="F"><algorithm name="alg"/></PCFFeature><algorithm name="alg" id="a"/></D>)";

const char kProduct[] = R"(<P title="Prod">
  <Bitmaps>
    <Bitmap name="splash"><Block><Font/><Line>Welcome to %App</Line><Line>%App and %App</Line></Block></Bitmap>
    <Bitmap name="%AppOwn"><Block><Font/><Line>%App stays</Line></Block></Bitmap>
  </Bitmaps>
</P>)";

const char kApp[] = R"(<Application name="My App" version-appliction="2.0" icon="app.ico" bmpId="app.bmp" vendor="Acme"
    help-file="help.chm" help-name="Help" def-lib="lib.dax">
  <Layout><workspace-tree><col name="Name" width="120"/></workspace-tree></Layout>
  <AppBitmaps splash="appsplash.bmp"/>
  <PCFFeatureState><PCFFeature name="F" state="visible"/></PCFFeatureState>
  <Switches><Switch name="AppSwitch" state="on"/></Switches>
  <Kept><Something value="1"/></Kept>
</Application>)";

std::vector<std::string> Texts(const char* key) {
  std::vector<std::string> texts;
  for (CnfgLdr::ItrTextBlock it(key); it.Cont(); it.Next()) texts.emplace_back(it->sText.GetStr());
  return texts;
}

} // namespace

TEST_F(CnfgTest, ApplicationFileSetsIdentityAndReplacesAppInTexts) {
  std::string defs = Write("platform.pfd", kDefs);
  std::string prdct = Write("p.cfg", kProduct);
  std::filesystem::create_directory(dir / "app");
  std::string app = Write("app/My.asd", kApp);
  ASSERT_TRUE(Ldr().LoadPrdctCnfg(prdct.c_str()));
  ASSERT_TRUE(Ldr().LoadAppCnfg(defs.c_str(), app.c_str()));

  EXPECT_STREQ(Ldr().GetAppName(), "My App");
  EXPECT_STREQ(Ldr().GetAppVrsn(), "2.0");
  EXPECT_STREQ(Ldr().GetAppIcon(), "app.ico");
  EXPECT_STREQ(Ldr().GetAppBmp(), "app.bmp");
  EXPECT_STREQ(Ldr().GetVendor(), "Acme");
  EXPECT_STREQ(Ldr().GetHelpFile(), "help.chm");
  EXPECT_STREQ(Ldr().GetHelpName(), "Help");
  EXPECT_STREQ(Ldr().GetDefLib(), "lib.dax");
  EXPECT_STREQ(Ldr().GetAppDir(), (dir.Path() + "/app/").c_str());
  EXPECT_STREQ(Ldr().GetAppNameAndVrsn(), "My App 2.0");
  EXPECT_STREQ(Ldr().GetAppUserCnfg(), "Portal_My_App");
  EXPECT_STREQ(Ldr().GetAppHtmlHelpDir(), (dir.Path() + "/app/HtmlHelp").c_str());
  EXPECT_STREQ(Ldr().GetDfltWkspTreeLyt()->GetName(), "workspace-tree");
  ASSERT_NE(Ldr().GetDfltWkspTreeLyt()->GetChldNode("col", false), nullptr);
  EXPECT_STREQ(Ldr().GetBmpSplash(), "appsplash.bmp");
  EXPECT_STREQ(Ldr().GetBmpAbout(), "about.bmp");
  EXPECT_EQ(Ldr().GetAlgState("a"), CnfgLdr::FtrVisible);
  EXPECT_TRUE(Ldr().IsSwitchOn("AppSwitch"));

  EXPECT_EQ(Texts("splash"), (std::vector<std::string>{"Welcome to My App 2.0\r\nMy App 2.0 and My App 2.0"}));
  EXPECT_EQ(Texts("%AppOwn"), (std::vector<std::string>{"%App stays"}));

  // The definitions are gone after start-up.
  EXPECT_EQ(TerminatingError([&] { Ldr().SetFtrState("F", CnfgLdr::FtrHidden); }), "Feature F is not defined");
}

TEST_F(CnfgTest, AppWithoutVersionAndNamesWithBlanks) {
  std::string defs = Write("platform.pfd", kDefs);
  std::string prdct = Write("p.cfg", kProduct);
  std::string app = Write("a.asd", R"(<A name="My App"/>)");
  ASSERT_TRUE(Ldr().LoadPrdctCnfg(prdct.c_str()));
  ASSERT_TRUE(Ldr().LoadAppCnfg(defs.c_str(), app.c_str()));
  EXPECT_EQ(Texts("splash"), (std::vector<std::string>{"Welcome to My App\r\nMy App and My App"}));
  Ldr().SetAppName("");
  EXPECT_STREQ(Ldr().GetAppUserCnfg(), "Portal_");
  Ldr().SetAppName("A b  c");
  Ldr().SetAppVrsn("1");
  EXPECT_STREQ(Ldr().GetAppUserCnfg(), "Portal_A_b__c");
  EXPECT_STREQ(Ldr().GetAppNameAndVrsn(), "A b  c 1");
}

TEST_F(CnfgTest, LaterApplicationFileClearsAbsentAttributes) {
  std::string defs = Write("platform.pfd", kDefs);
  std::string first = Write("first.asd", kApp);
  std::string second = Write("second.asd", R"(<A name="Second"/>)");
  ASSERT_TRUE(Ldr().LoadAppCnfg(defs.c_str(), first.c_str()));
  ASSERT_TRUE(Ldr().LoadAppCnfg(defs.c_str(), second.c_str()));
  EXPECT_STREQ(Ldr().GetAppName(), "Second");
  EXPECT_STREQ(Ldr().GetVendor(), "");
  EXPECT_STREQ(Ldr().GetAppVrsn(), "");
  EXPECT_EQ(Ldr().GetDfltWkspTreeLyt()->GetChldCount(), 0);
}

TEST_F(CnfgTest, UnreadableApplicationFileIsReportedAndStartUpCompletes) {
  std::string defs = Write("platform.pfd", kDefs);
  std::string prdct = Write("p.cfg", kProduct);
  std::string plain = Write("plain.asd", kApp, true);
  std::string missing = dir / "missing.asd";
  for (const std::string& app : {plain, missing}) {
    CnfgLdr::DeleteInstance();
    ASSERT_TRUE(Ldr().LoadPrdctCnfg(prdct.c_str()));
    CnfgMsgCapture capture;
    EXPECT_FALSE(Ldr().LoadAppCnfg(defs.c_str(), app.c_str()));
    EXPECT_EQ(capture.user, (std::vector<std::string>{"Failed to load application configuration file " + app}));
    EXPECT_STREQ(Ldr().GetAppName(), "");
    EXPECT_STREQ(Ldr().GetAppDir(), (dir.Path() + "/").c_str());
    EXPECT_EQ(Texts("splash"), (std::vector<std::string>{"Welcome to \r\n and "}));
    EXPECT_EQ(TerminatingError([&] { Ldr().SetFtrState("F", CnfgLdr::FtrHidden); }), "Feature F is not defined");
  }
}

TEST_F(CnfgTest, UpdateASDFileWritesTheIdentityAndKeepsTheRest) {
  std::string defs = Write("platform.pfd", kDefs);
  std::filesystem::create_directory(dir / "app");
  std::string app = Write("app/My.asd", kApp);
  ASSERT_TRUE(Ldr().LoadAppCnfg(defs.c_str(), app.c_str()));
  Ldr().SetAppName("Renamed");
  Ldr().SetAppVrsn("3.1");
  Ldr().SetVendor("");
  Ldr().SetAppBmp("ignored.bmp");
  Ldr().SetBmpAbout("newabout.bmp");
  chmod(app.c_str(), 0444);
  ASSERT_TRUE(Ldr().UpdateASDFile());
  EXPECT_NE(vyrtest::ReadFile(app).find("EncryptedData"), std::string::npos);

  std::unique_ptr<XMLNode> doc = CnfgLdr::ReadCnfgFile(app.c_str(), nullptr);
  ASSERT_TRUE(doc);
  EXPECT_STREQ(doc->GetAttrStr("name"), "Renamed");
  EXPECT_STREQ(doc->GetAttrStr("version-appliction"), "3.1");
  EXPECT_TRUE(doc->HasAttr("vendor"));
  EXPECT_STREQ(doc->GetAttrStr("vendor"), "");
  EXPECT_STREQ(doc->GetAttrStr("bmpId"), "app.bmp");
  EXPECT_STREQ(doc->GetAttrStr("def-lib"), "lib.dax");
  XMLNode* bitmaps = doc->GetChldNode("AppBitmaps", true);
  ASSERT_TRUE(bitmaps);
  EXPECT_STREQ(bitmaps->GetAttrStr("about"), "newabout.bmp");
  EXPECT_STREQ(bitmaps->GetAttrStr("splash"), "appsplash.bmp");
  EXPECT_STREQ(bitmaps->GetAttrStr("portal"), "portal.bmp");
  ASSERT_TRUE(doc->GetChldNode("Kept", false));
  EXPECT_STREQ(doc->GetChldNode("Something", true)->GetAttrStr("value"), "1");
  EXPECT_TRUE(doc->GetChldNode("workspace-tree", true));
  EXPECT_TRUE(doc->GetChldNode("PCFFeatureState", true));

  // A file without "AppBitmaps" gets one.
  CnfgLdr::DeleteInstance();
  std::string bare = Write("app/Bare.asd", R"(<A name="Bare"><Other/></A>)");
  ASSERT_TRUE(Ldr().LoadAppCnfg(defs.c_str(), bare.c_str()));
  ASSERT_TRUE(Ldr().UpdateASDFile());
  doc = CnfgLdr::ReadCnfgFile(bare.c_str(), nullptr);
  ASSERT_TRUE(doc);
  EXPECT_STREQ(doc->GetChldAt(doc->GetChldCount() - 1)->GetName(), "AppBitmaps");
}

TEST_F(CnfgTest, UpdateASDFileNeverOverwritesWhatItCannotRead) {
  std::string defs = Write("platform.pfd", kDefs);
  std::string app = Write("My.asd", kApp);
  ASSERT_TRUE(Ldr().LoadAppCnfg(defs.c_str(), app.c_str()));
  Ldr().SetAppName("Renamed");

  struct Case {
    const char* name;
    std::string content;
  } cases[] = {
      {"plain", "<Application name=\"Plain\" vendor=\"Acme\"/>\n"},
      {"broken", "<Application name=\"Broken\""},
      {"tampered", "<EncryptedData><CipherData>0011</CipherData></EncryptedData>\n"},
  };
  for (const Case& c : cases) {
    vyrtest::WriteFile(app, c.content);
    EXPECT_FALSE(Ldr().UpdateASDFile()) << c.name;
    EXPECT_EQ(vyrtest::ReadFile(app), c.content) << c.name;
  }
  // Enciphered with another key.
  {
    vyrtest::EnvGuard k("VYR_CNFG_KEY", "ffeeddccbbaa99887766554433221100");
    Write("My.asd", kApp);
  }
  std::string other = vyrtest::ReadFile(app);
  EXPECT_FALSE(Ldr().UpdateASDFile());
  EXPECT_EQ(vyrtest::ReadFile(app), other);

  std::filesystem::remove(app);
  EXPECT_FALSE(Ldr().UpdateASDFile());
  EXPECT_FALSE(std::filesystem::exists(app));

  // Nothing loaded: nothing to write.
  CnfgLdr::DeleteInstance();
  EXPECT_FALSE(Ldr().UpdateASDFile());
}
