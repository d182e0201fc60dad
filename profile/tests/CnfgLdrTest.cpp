// Loader singleton, defaults, reset, the key setting, and the state queries.
#include "CnfgTestUtil.h"

#include "modules/io/DIOPluginMngr.h"

#include <type_traits>

// The driver check is what the driver managers take.
static_assert(std::is_same_v<decltype(&CnfgLdr::CnfgDrvrCheck_Callback), DIOPluginMngr::ConfigCheckFn>);

namespace {

const char kDefs[] = R"(<Defs>
  <PCFFeature name="Base"><algorithm name="algA"/><format name="fmtA"/><units name="unitsA"/><resource name="resA"/><driver name="drvA"/><connector name="conA"/></PCFFeature>
  <PCFFeature name="Old"><driver name="drvOld"/><connector name="conOld"/></PCFFeature>
  <algorithm name="algA" id="a"/><format name="fmtA" id="F"/><units name="unitsA" id="7"/><resource name="resA" id="100"/>
  <driver name="drvA" id="DRV"/><connector name="conA" id="CON"/><driver name="drvOld" id="OLD"/><connector name="conOld" id="COLD"/>
</Defs>)";

} // namespace

TEST_F(CnfgTest, FreshLoaderHasTheBuiltInDefaults) {
  EXPECT_FALSE(CnfgLdr::HasInstance());
  CnfgLdr* first = CnfgLdr::Instance();
  EXPECT_EQ(first, CnfgLdr::Instance());
  EXPECT_STREQ(Ldr().GetCompany(), "Morvantis");
  EXPECT_STREQ(Ldr().GetSysCnfgFileName(), "Lumigrafix.cfg");
  EXPECT_EQ(Ldr().GetIconId(), -1);
  EXPECT_EQ(Ldr().GetIconIndx(), 0);
  EXPECT_STREQ(Ldr().GetBmpSplash(), "splash.bmp");
  EXPECT_STREQ(Ldr().GetBmpPortal(), "portal.bmp");
  EXPECT_FALSE(Ldr().IsPresent());
  EXPECT_TRUE(Ldr().IsModeEnbld("anything"));

  // Answers for items that no feature mentions.
  EXPECT_EQ(Ldr().GetFrmtState("X"), CnfgLdr::FtrVisible);
  EXPECT_EQ(Ldr().GetAlgState("a"), CnfgLdr::FtrUnknown);
  EXPECT_EQ(Ldr().GetUnitsState(3), CnfgLdr::FtrDisabled);
  EXPECT_EQ(Ldr().GetCnctrState("c"), CnfgLdr::FtrUnknown);
  EXPECT_EQ(Ldr().GetDrvrState("d"), CnfgLdr::FtrUnknown);
  for (int id : {1, 59397, 59399, 59418, 59424}) EXPECT_EQ(Ldr().GetRsrcState(id), CnfgLdr::FtrDisabled) << id;
  for (int id : {59398, 59419, 59421, 59423}) EXPECT_EQ(Ldr().GetRsrcState(id), CnfgLdr::FtrVisible) << id;
  EXPECT_TRUE(CnfgLdr::CnfgDrvrCheck_Callback("any driver", nullptr));
  EXPECT_TRUE(CnfgLdr::CnfgCnctrCheck_Callback("any connector"));

  // A changed loader is replaced by a fresh one.
  Ldr().SetPrdctTtl("changed");
  CnfgLdr::DeleteInstance();
  EXPECT_FALSE(CnfgLdr::HasInstance());
  EXPECT_STREQ(Ldr().GetPrdctTtl(), "");
  EXPECT_EQ(Ldr().GetIconId(), -1);
}

TEST_F(CnfgTest, ResetKeepsDriverAndConnectorStatesOnly) {
  std::string defs = Write("defs.pfd", kDefs);
  std::string prdct = Write("p.cfg", R"(<P title="T"><PCFFeatureState><PCFFeature name="Base" state="hidden"/></PCFFeatureState>
    <Switches><Switch name="S" state="on"/></Switches><Parameter><p name="k" value="v"/></Parameter></P>)");
  std::string app = Write("a.asd", R"(<A name="App"/>)");
  ASSERT_TRUE(Ldr().LoadPrdctCnfg(prdct.c_str()));
  ASSERT_TRUE(Ldr().LoadAppCnfg(defs.c_str(), app.c_str()));
  ASSERT_EQ(Ldr().GetAlgState("a"), CnfgLdr::FtrHidden);

  Ldr().Reset();
  EXPECT_EQ(Ldr().GetAlgState("a"), CnfgLdr::FtrUnknown);
  EXPECT_EQ(Ldr().GetFrmtState("F"), CnfgLdr::FtrVisible);
  EXPECT_EQ(Ldr().GetUnitsState(7), CnfgLdr::FtrDisabled);
  EXPECT_EQ(Ldr().GetRsrcState(100), CnfgLdr::FtrDisabled);
  EXPECT_FALSE(Ldr().IsSwitchOn("S"));
  EXPECT_STREQ(Ldr().GetParamVal("k"), "");
  EXPECT_EQ(Ldr().GetDrvrState("DRV"), CnfgLdr::FtrHidden);
  EXPECT_EQ(Ldr().GetCnctrState("CON"), CnfgLdr::FtrHidden);
  EXPECT_STREQ(Ldr().GetPrdctTtl(), "T");
  EXPECT_STREQ(Ldr().GetAppName(), "App");
}

TEST_F(CnfgTest, KeyComesFromTheSettingsWithTheBuiltInDefault) {
  std::string builtIn = Write("builtin.cfg", R"(<P title="built-in"/>)");
  {
    vyrtest::EnvGuard k("VYR_CNFG_KEY", "00112233445566778899aabbccddeeff");
    vyrtest::EnvGuard v("VYR_CNFG_IV", "0F0E0D0C0B0A09080706050403020100");
    std::string own = Write("own.cfg", R"(<P title="own key"/>)");
    EXPECT_TRUE(Ldr().LoadPrdctCnfg(own.c_str()));
    EXPECT_STREQ(Ldr().GetPrdctTtl(), "own key");
    EXPECT_FALSE(Ldr().LoadPrdctCnfg(builtIn.c_str()));
    EXPECT_STREQ(Ldr().GetPrdctTtl(), "own key");
  }
  EXPECT_TRUE(Ldr().LoadPrdctCnfg(builtIn.c_str()));
  EXPECT_STREQ(Ldr().GetPrdctTtl(), "built-in");

  // A malformed setting means that no key can be made: every load fails.
  for (const char* bad : {"0011", "00112233445566778899aabbccddeeff00", "zz112233445566778899aabbccddeeff", "0"}) {
    vyrtest::EnvGuard k("VYR_CNFG_KEY", bad);
    EXPECT_EQ(CnfgLdr::CreateKeyInfo(2), nullptr) << bad;
    EXPECT_FALSE(Ldr().LoadPrdctCnfg(builtIn.c_str())) << bad;
  }
}

TEST_F(CnfgTest, DriverAndConnectorChecksFollowTheStates) {
  std::string defs = Write("defs.pfd", kDefs);
  std::string prdct = Write("p.cfg", R"(<P><PCFFeatureState><PCFFeature name="Base" state="visible"/><PCFFeature name="Old" state="legacy"/></PCFFeatureState></P>)");
  std::string app = Write("a.asd", R"(<A/>)");
  ASSERT_TRUE(Ldr().LoadPrdctCnfg(prdct.c_str()));
  ASSERT_TRUE(Ldr().LoadAppCnfg(defs.c_str(), app.c_str()));

  EXPECT_TRUE(CnfgLdr::CnfgDrvrCheck_Callback("DRV", nullptr));
  EXPECT_TRUE(CnfgLdr::CnfgDrvrCheck_Callback("unmentioned", nullptr));
  EXPECT_FALSE(CnfgLdr::CnfgDrvrCheck_Callback("OLD", nullptr));
  EXPECT_TRUE(CnfgLdr::CnfgCnctrCheck_Callback("CON"));
  EXPECT_FALSE(CnfgLdr::CnfgCnctrCheck_Callback("COLD"));

  // Setters overwrite, also downwards.
  Ldr().SetAlgState("a", CnfgLdr::FtrDisabled);
  EXPECT_EQ(Ldr().GetAlgState("a"), CnfgLdr::FtrDisabled);
  Ldr().SetFrmtState("F", CnfgLdr::FtrLegacy);
  EXPECT_EQ(Ldr().GetFrmtState("F"), CnfgLdr::FtrLegacy);
  Ldr().SetUnitsState(7, CnfgLdr::FtrHidden);
  EXPECT_EQ(Ldr().GetUnitsState(7), CnfgLdr::FtrHidden);
  Ldr().SetRsrcState(100, CnfgLdr::FtrHidden);
  EXPECT_EQ(Ldr().GetRsrcState(100), CnfgLdr::FtrHidden);
  Ldr().SetRsrcState(59398, CnfgLdr::FtrDisabled);
  EXPECT_EQ(Ldr().GetRsrcState(59398), CnfgLdr::FtrVisible);
}

TEST_F(CnfgTest, DriverIsEnabledOnlyWhenVisibleOrUnmentioned) {
  std::string defs = Write("defs.pfd", R"(<Defs>
    <PCFFeature name="Dis"><driver name="d1"/><connector name="c1"/></PCFFeature>
    <PCFFeature name="Leg"><driver name="d2"/><connector name="c2"/></PCFFeature>
    <PCFFeature name="Vis"><driver name="d3"/><connector name="c3"/></PCFFeature>
    <PCFFeature name="Hid"><driver name="d4"/><connector name="c4"/></PCFFeature>
    <PCFFeature name="Sw" switch-dependency="true"><driver name="d5"/><connector name="c5"/></PCFFeature>
    <driver name="d1" id="D1"/><driver name="d2" id="D2"/><driver name="d3" id="D3"/><driver name="d4" id="D4"/><driver name="d5" id="D5"/>
    <connector name="c1" id="C1"/><connector name="c2" id="C2"/><connector name="c3" id="C3"/><connector name="c4" id="C4"/><connector name="c5" id="C5"/>
  </Defs>)");
  std::string app = Write("a.asd", R"(<A><PCFFeatureState>
    <PCFFeature name="Dis" state="disabled"/><PCFFeature name="Leg" state="legacy"/><PCFFeature name="Vis" state="visible"/>
    <PCFFeature name="Hid" state="hidden"/><PCFFeature name="Sw" state="visible"/></PCFFeatureState>
    <Switches><Switch name="Sw" state="on"/></Switches></A>)");
  ASSERT_TRUE(Ldr().LoadAppCnfg(defs.c_str(), app.c_str()));
  struct Case {
    const char* driver;
    const char* connector;
    CnfgLdr::FtrState state;
    bool enabled;
  } cases[] = {{"D0", "C0", CnfgLdr::FtrUnknown, true}, {"D1", "C1", CnfgLdr::FtrDisabled, false},
               {"D2", "C2", CnfgLdr::FtrLegacy, false}, {"D3", "C3", CnfgLdr::FtrVisible, true},
               {"D4", "C4", CnfgLdr::FtrHidden, false}, {"D5", "C5", CnfgLdr::FtrSwitchDep, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(Ldr().GetDrvrState(c.driver), c.state) << c.driver;
    EXPECT_EQ(Ldr().GetCnctrState(c.connector), c.state) << c.connector;
    EXPECT_EQ(Ldr().IsDrvrEnbld(c.driver), c.enabled) << c.driver;
    EXPECT_EQ(CnfgLdr::CnfgDrvrCheck_Callback(c.driver, nullptr), c.enabled) << c.driver;
    EXPECT_EQ(Ldr().IsCnctrEnbld(c.connector), c.enabled) << c.connector;
    EXPECT_EQ(CnfgLdr::CnfgCnctrCheck_Callback(c.connector), c.enabled) << c.connector;
  }
}
