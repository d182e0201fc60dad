// Product configuration files: identity, sections, refusal of plain files,
// version texts, and the product configuration shipped with the build.
#include "CnfgTestUtil.h"

#include "found/os/DOs.h"

#include <cstdlib>
#include <filesystem>

namespace {

const char kFull[] = R"(<Product title="Vyr Studio" name="Studio" series="S7" company="Acme" version-display="9.1"
    iconId="12" iconIndx="3" url="https://acme.example" support-url="https://acme.example/help"
    configuration-file="Other.cfg" use-local-configuration-file="TRUE" gui-selection="false">
  <Nested><PCFFeatureState><PCFFeature name="F" state="visible"/></PCFFeatureState></Nested>
  <AppBitmaps about="a.bmp" splash="s.bmp" wallpaper="w.bmp" contrib="c.bmp" portal="p.bmp"/>
  <StartupMessage value="Hello"/>
  <SceneLimits><MaxSize sizeX="4000" sizeY="3000"/><Magnification value="0.25"/></SceneLimits>
  <Portals>
    <Portal name="First"/><Separator visible="false"/><Portal name=""/><Other name="x"/><Portal name="Second" visible="false"/>
  </Portals>
</Product>)";

} // namespace

TEST_F(CnfgTest, ProductFileSetsIdentityAndSections) {
  std::string path = Write("studio.cfg", kFull);
  ASSERT_TRUE(Ldr().LoadPrdctCnfg(path.c_str()));
  EXPECT_STREQ(Ldr().GetPrdctMdlName(), "Vyr Studio");
  EXPECT_STREQ(Ldr().GetPrdctTtl(), "Vyr Studio");
  EXPECT_STREQ(Ldr().GetPrdctName(), "Studio");
  EXPECT_STREQ(Ldr().GetPrdctSeries(), "S7");
  EXPECT_STREQ(Ldr().GetCompany(), "Acme");
  EXPECT_STREQ(Ldr().GetPrdctVrsnLong(), "9.1");
  EXPECT_STREQ(Ldr().GetPrdctVrsnShort(), "9");
  EXPECT_EQ(Ldr().GetIconId(), 12);
  EXPECT_EQ(Ldr().GetIconIndx(), 3);
  EXPECT_STREQ(Ldr().GetPrdctURL(), "https://acme.example");
  EXPECT_STREQ(Ldr().GetSupportURL(), "https://acme.example/help");
  EXPECT_STREQ(Ldr().GetSysCnfgFileName(), "Other.cfg");
  EXPECT_TRUE(Ldr().GetUseLclSysCnfgFile());
  EXPECT_STREQ(Ldr().GetModPath(), (dir.Path() + "/").c_str());
  EXPECT_STREQ(Ldr().GetBmpAbout(), "a.bmp");
  EXPECT_STREQ(Ldr().GetBmpPortal(), "p.bmp");
  EXPECT_STREQ(Ldr().GetStartupMsg(), "Hello");
  EXPECT_EQ(Ldr().GetMaxSizeX(), 4000);
  EXPECT_EQ(Ldr().GetMaxSizeY(), 3000);
  EXPECT_EQ(Ldr().GetAutoMagn(), 0.25);

  // Portals: named portals and separators in file order; nameless portals and other elements skipped.
  std::vector<std::tuple<std::string, bool, bool>> portals;
  for (auto* n = Ldr().GetPortals().GetFirst(); n; n = n->pNext)
    portals.emplace_back(n->value.sName.GetStr(), n->value.bSeparator, n->value.bVisible);
  std::vector<std::tuple<std::string, bool, bool>> expected{
      {"First", false, true}, {"", true, false}, {"Second", false, false}};
  EXPECT_EQ(portals, expected);
}

TEST_F(CnfgTest, ProductFileWithOnlyATitleTakesTheDefaults) {
  std::string path = Write("title.cfg", R"(<Any title="Only Title"><AppBitmaps splash="own.bmp"/><SceneLimits/></Any>)");
  Ldr().SetBmpAbout("changed.bmp");
  ASSERT_TRUE(Ldr().LoadPrdctCnfg(path.c_str()));
  EXPECT_STREQ(Ldr().GetPrdctTtl(), "Only Title");
  EXPECT_STREQ(Ldr().GetPrdctTtl(), Ldr().GetPrdctMdlName());
  EXPECT_STREQ(Ldr().GetPrdctName(), "");
  EXPECT_STREQ(Ldr().GetCompany(), "Morvantis");
  EXPECT_EQ(Ldr().GetIconId(), 49);
  EXPECT_EQ(Ldr().GetIconIndx(), 0);
  EXPECT_FALSE(Ldr().GetSupportURL().IsEmpty());
  EXPECT_STREQ(Ldr().GetSysCnfgFileName(), "Lumigrafix.cfg");
  EXPECT_FALSE(Ldr().GetUseLclSysCnfgFile());
  // Naming only "splash" resets the other bitmaps to their defaults.
  EXPECT_STREQ(Ldr().GetBmpSplash(), "own.bmp");
  EXPECT_STREQ(Ldr().GetBmpAbout(), "about.bmp");
  EXPECT_STREQ(Ldr().GetBmpWallpaper(), "wallpaper.bmp");
  EXPECT_EQ(Ldr().GetMaxSizeX(), 0);
}

TEST_F(CnfgTest, PlainOrBrokenProductFileIsRefusedAndChangesNothing) {
  std::string plain = Write("plain.cfg", kFull, true);
  std::string broken = dir / "broken.cfg";
  vyrtest::WriteFile(broken, "<Product title=\"x\"");
  std::string notCipher = dir / "tampered.cfg";
  vyrtest::WriteFile(notCipher, "<EncryptedData><CipherData>00112233</CipherData></EncryptedData>");
  for (const std::string& path : {plain, broken, notCipher, dir / "missing.cfg"}) {
    EXPECT_FALSE(Ldr().LoadPrdctCnfg(path.c_str())) << path;
    EXPECT_STREQ(Ldr().GetPrdctTtl(), "");
    EXPECT_STREQ(Ldr().GetCompany(), "Morvantis");
    EXPECT_EQ(Ldr().GetIconId(), -1);
    EXPECT_STREQ(Ldr().GetModPath(), "");
    EXPECT_STREQ(Ldr().GetStartupMsg(), "");
    EXPECT_TRUE(Ldr().GetPortals().IsEmpty());
  }
}

TEST_F(CnfgTest, SecondProductLoadAddsToTheFirst) {
  std::string first = Write("first.cfg", R"(<P title="One" configuration-file="One.cfg">
    <Portals><Portal name="A"/></Portals><Parameter><p name="k" value="first"/></Parameter>
    <Switches><Switch name="S" state="on"/></Switches></P>)");
  std::string second = Write("second.cfg", R"(<P title="Two">
    <Portals><Portal name="B"/></Portals><Parameter><p name="k" value="second"/></Parameter>
    <Switches><Switch name="S" state="off"/></Switches></P>)");
  ASSERT_TRUE(Ldr().LoadPrdctCnfg(first.c_str()));
  ASSERT_TRUE(Ldr().LoadPrdctCnfg(second.c_str()));
  EXPECT_STREQ(Ldr().GetPrdctTtl(), "Two");
  EXPECT_STREQ(Ldr().GetSysCnfgFileName(), "One.cfg");
  EXPECT_EQ(Ldr().GetPortals().GetSize(), 2);
  EXPECT_STREQ(Ldr().GetParamVal("k"), "first");
  EXPECT_TRUE(Ldr().IsSwitchOn("S"));
}

TEST_F(CnfgTest, ProductVersionComesFromTheEngineLibrary) {
  // Without the engine, the program's own version record.
  EXPECT_FALSE(Ldr().GetPrdctVrsnLong().IsEmpty());
  EXPECT_STREQ(Ldr().GetPrdctVrsnLong(), GetEngineProductVersion());
  const char* tests = VYR_PROFILE_TEST_DIR;
  ASSERT_TRUE(LoadDynLib((std::string(tests) + "/kernel_1_5_1/libVyrKernel.so").c_str())) << GetDynLibError().GetStr();
  EXPECT_STREQ(Ldr().GetPrdctVrsnLong(), "1.5.1");
  EXPECT_STREQ(Ldr().GetPrdctVrsnShort(), "1.5");
  // A display version takes precedence.
  std::string path = Write("shown.cfg", R"(<P version-display="2024 R2"/>)");
  ASSERT_TRUE(Ldr().LoadPrdctCnfg(path.c_str()));
  EXPECT_STREQ(Ldr().GetPrdctVrsnLong(), "2024 R2");
}

TEST_F(CnfgTest, EngineVersionWithoutCommaGivesEmptyVersions) {
  const char* tests = VYR_PROFILE_TEST_DIR;
  ASSERT_TRUE(LoadDynLib((std::string(tests) + "/kernel_nocomma/libVyrKernel.so").c_str())) << GetDynLibError().GetStr();
  EXPECT_STREQ(Ldr().GetPrdctVrsnLong(), "");
  EXPECT_STREQ(Ldr().GetPrdctVrsnShort(), "");
}

TEST_F(CnfgTest, ShippedEngineProductConfigurationLoads) {
  // Found as the engine finds it: a file with "Engine" in its name and the
  // product configuration extension in the product configuration folder.
  DString folder = CnfgLdr::GetPCFDir();
  std::string found;
  for (const auto& entry : std::filesystem::directory_iterator(folder.GetStr())) {
    std::string name = entry.path().filename().string();
    if (name.find("Engine") != std::string::npos && entry.path().extension() == CnfgLdr::GetPCFFileExt().GetStr())
      found = entry.path().string();
  }
  ASSERT_FALSE(found.empty()) << folder.GetStr();
  EXPECT_TRUE(vyrtest::ReadFile(found).find("EncryptedData") != std::string::npos);
  ASSERT_TRUE(Ldr().LoadPrdctCnfg(found.c_str()));
  EXPECT_FALSE(Ldr().GetPrdctTtl().IsEmpty());
  EXPECT_STREQ(Ldr().GetCompany(), "Morvantis");
  // The feature definitions beside it load too.
  EXPECT_TRUE(Ldr().LoadFtrDefFile(folder + "/platform.pfd"));
}

TEST_F(CnfgTest, ProductConfigurationFolderIsInTheInstallation) {
  const char* bin = VYR_PROFILE_BIN_DIR;
  std::string expected = std::filesystem::path(bin).parent_path().string() + "/pcfOrbel";
  EXPECT_STREQ(CnfgLdr::GetPCFDir(), expected.c_str());
  EXPECT_STREQ(CnfgLdr::GetPCFFileExt(), ".cfg");
}
