// Feature definition files, includes, feature states and their errors.
#include "CnfgTestUtil.h"

#include <filesystem>

namespace {

const char kDefs[] = R"(<PCFDefinitions>
  <PCFFeature name="F"><algorithm name="algA"/><driver name="drvA"/><format name="fmtA"/><resource name="resA"/></PCFFeature>
  <PCFFeature name="Outer"><PCFFeature name="Inner"/><units name="unitsA"/></PCFFeature>
  <PCFFeature name="Inner"><connector name="conA"/><resource name="resB"/></PCFFeature>
  <PCFFeature name="Sw" switch-dependency="Yes"><algorithm name="algS"/><format name="fmtS"/><units name="unitsS"/>
    <driver name="drvS"/><connector name="conS"/><resource name="resS"/><PCFFeature name="SwInner"/></PCFFeature>
  <PCFFeature name="SwInner"><resource name="resT"/></PCFFeature>
  <PCFFeature name="Other"><resource name="resA"/><resource name="resS"/></PCFFeature>
  <algorithm name="algA" id="a"/><driver name="drvA" id="DRV"/><format name="fmtA" id="FMT"/><resource name="resA" id="100"/>
  <units name="unitsA" id="0"/><connector name="conA" id="CON"/><resource name="resB" id="101"/>
  <algorithm name="algS" id="s"/><format name="fmtS" id="FS"/><units name="unitsS" id="5"/><driver name="drvS" id="DS"/>
  <connector name="conS" id="CS"/><resource name="resS" id="200"/><resource name="resT" id="201"/>
  <algorithm name="" id="ignored"/><unknownTag name="algA" id="nothing"/>
</PCFDefinitions>)";

std::string StateList(const std::string& entries) { return "<PCFFeatureState>" + entries + "</PCFFeatureState>"; }

} // namespace

TEST_F(CnfgTest, VisibleInProductAndHiddenInApplicationHides) {
  std::string defs = Write("platform.pfd", kDefs);
  struct Order {
    const char* product;
    const char* app;
  } orders[] = {{"visible", "hidden"}, {"hidden", "visible"}};
  for (const Order& order : orders) {
    CnfgLdr::DeleteInstance();
    std::string prdct = Write("p.cfg", std::string("<P>") + StateList(std::string("<PCFFeature name=\"F\" state=\"") +
                                                                     order.product + "\"/>") + "</P>");
    std::string app = Write("a.asd", std::string("<A>") + StateList(std::string("<PCFFeature name=\"F\" state=\"") +
                                                                    order.app + "\"/>") + "</A>");
    ASSERT_TRUE(Ldr().LoadPrdctCnfg(prdct.c_str()));
    ASSERT_TRUE(Ldr().LoadAppCnfg(defs.c_str(), app.c_str()));
    EXPECT_EQ(Ldr().GetAlgState("a"), CnfgLdr::FtrHidden) << order.product;
    EXPECT_EQ(Ldr().GetFrmtState("FMT"), CnfgLdr::FtrHidden);
    EXPECT_EQ(Ldr().GetRsrcState(100), CnfgLdr::FtrHidden);
    EXPECT_EQ(Ldr().GetDrvrState("DRV"), CnfgLdr::FtrHidden);
    EXPECT_FALSE(CnfgLdr::CnfgDrvrCheck_Callback("DRV", nullptr));
  }
}

TEST_F(CnfgTest, NestedFeaturesAndTheHighestStateWin) {
  std::string defs = Write("platform.pfd", kDefs);
  ASSERT_TRUE(Ldr().LoadFtrDefFile(defs.c_str()));
  // Loading the same path again is a no-op.
  ASSERT_TRUE(Ldr().LoadFtrDefFile(defs.c_str()));
  XMLNode states;
  ASSERT_TRUE(states.Load(StateList(R"(<PCFFeature name="Outer" state="legacy"/><Ignored name="F" state="bogus"/>
      <PCFFeature name="F" state="disabled"/><PCFFeature name="Other" state="visible"/>)").c_str(), nullptr));
  ASSERT_TRUE(Ldr().LoadFtrState(&states));
  EXPECT_EQ(Ldr().GetUnitsState(0), CnfgLdr::FtrLegacy); // units id 0 is accepted
  EXPECT_EQ(Ldr().GetCnctrState("CON"), CnfgLdr::FtrLegacy);
  EXPECT_EQ(Ldr().GetRsrcState(101), CnfgLdr::FtrLegacy);
  EXPECT_EQ(Ldr().GetAlgState("a"), CnfgLdr::FtrDisabled);
  EXPECT_EQ(Ldr().GetRsrcState(100), CnfgLdr::FtrVisible); // raised by "Other"
  EXPECT_FALSE(Ldr().LoadFtrState(nullptr));
}

TEST_F(CnfgTest, SwitchDependentFeatureFollowsItsSwitch) {
  std::string defs = Write("platform.pfd", kDefs);
  ASSERT_TRUE(Ldr().LoadFtrDefFile(defs.c_str()));
  ASSERT_TRUE(Ldr().SetFtrState("Sw", CnfgLdr::FtrDisabled));
  EXPECT_EQ(Ldr().GetAlgState("s"), CnfgLdr::FtrSwitchDep);
  EXPECT_EQ(Ldr().GetFrmtState("FS"), CnfgLdr::FtrSwitchDep);
  EXPECT_EQ(Ldr().GetUnitsState(5), CnfgLdr::FtrSwitchDep);
  EXPECT_EQ(Ldr().GetDrvrState("DS"), CnfgLdr::FtrSwitchDep);
  EXPECT_EQ(Ldr().GetCnctrState("CS"), CnfgLdr::FtrSwitchDep);
  EXPECT_FALSE(CnfgLdr::CnfgDrvrCheck_Callback("DS", nullptr));

  // Resources resolve through the switch named like the feature (the nested feature's own name for its items).
  EXPECT_EQ(Ldr().GetRsrcState(200), CnfgLdr::FtrHidden);
  Ldr().SetSwitchState("Sw", true);
  EXPECT_EQ(Ldr().GetRsrcState(200), CnfgLdr::FtrVisible);
  EXPECT_EQ(Ldr().GetRsrcState(201), CnfgLdr::FtrHidden);
  Ldr().SetSwitchState("SwInner", true);
  EXPECT_EQ(Ldr().GetRsrcState(201), CnfgLdr::FtrVisible);
  Ldr().SetSwitchState("Sw", false);
  EXPECT_EQ(Ldr().GetRsrcState(200), CnfgLdr::FtrHidden);

  // A switch-dependent resource without a switch name is offered.
  Ldr().SetRsrcState(300, CnfgLdr::FtrSwitchDep);
  EXPECT_EQ(Ldr().GetRsrcState(300), CnfgLdr::FtrVisible);
}

TEST_F(CnfgTest, IncludesLoadOnceAndOwnDefinitionsWin) {
  std::filesystem::create_directory(dir / "sub");
  Write("sub/common.pfd", R"(<D><algorithm name="alg" id="fromCommon"/><format name="fmt" id="commonFmt"/></D>)");
  std::string first = Write("first.pfd", R"(<D><include file=""/><include file="sub\common.pfd"/>
      <PCFFeature name="F"><algorithm name="alg"/><format name="fmt"/></PCFFeature>
      <algorithm name="alg" id="fromFirst"/></D>)");
  std::string second = Write("second.pfd", R"(<D><include file="sub/common.pfd"/><PCFFeature name="G"><format name="fmt"/></PCFFeature></D>)");
  ASSERT_TRUE(Ldr().LoadFtrDefFile(first.c_str()));
  // The third file is not read again: its removal does not matter.
  std::filesystem::remove(dir / "sub/common.pfd");
  ASSERT_TRUE(Ldr().LoadFtrDefFile(second.c_str()));
  ASSERT_TRUE(Ldr().SetFtrState("F", CnfgLdr::FtrVisible));
  EXPECT_EQ(Ldr().GetAlgState("fromFirst"), CnfgLdr::FtrVisible);
  EXPECT_EQ(Ldr().GetAlgState("fromCommon"), CnfgLdr::FtrUnknown);
  EXPECT_EQ(Ldr().GetFrmtState("commonFmt"), CnfgLdr::FtrVisible);
  ASSERT_TRUE(Ldr().SetFtrState("G", CnfgLdr::FtrHidden));
  EXPECT_EQ(Ldr().GetFrmtState("commonFmt"), CnfgLdr::FtrHidden);
}

TEST_F(CnfgTest, IncludeLoopIsReportedNotFollowed) {
  std::filesystem::create_directory(dir / "sub");
  std::string self = Write("self.pfd", R"(<D><include file="self.pfd"/></D>)");
  std::string a = Write("a.pfd", R"(<D><include file="b.pfd"/></D>)");
  Write("b.pfd", R"(<D><include file="sub/../a.pfd"/></D>)");
  // Through a link the path texts never repeat.
  std::filesystem::create_directory_symlink(dir.Path(), dir / "sub/link");
  std::string viaLink = Write("link.pfd", R"(<D><include file="sub/link/link.pfd"/></D>)");
  for (const std::string& path : {self, a, viaLink}) {
    CnfgLdr::DeleteInstance();
    std::string error = TerminatingError([&] { Ldr().LoadFtrDefFile(path.c_str()); });
    EXPECT_NE(error.find("is included in a loop"), std::string::npos) << path << ": " << error;
  }
}

TEST_F(CnfgTest, DefinitionAndStateErrorsAreTerminating) {
  std::string defs = Write("platform.pfd", R"(<D>
    <PCFFeature name="NoName"><algorithm/></PCFFeature>
    <PCFFeature name="Dangling"><algorithm name="missing"/></PCFFeature>
    <PCFFeature name="Res0"><resource name="r0"/></PCFFeature><resource name="r0" id="0"/>
    <PCFFeature name="ResNone"><resource name="rn"/></PCFFeature><resource name="rn"/>
    <PCFFeature name="UnitsNone"><units name="un"/></PCFFeature><units name="un"/>
    <PCFFeature name="UnitsNeg"><units name="um"/></PCFFeature><units name="um" id="-2"/>
    <PCFFeature name="AlgNone"><algorithm name="an"/></PCFFeature><algorithm name="an" id=""/>
    <PCFFeature name="FmtNone"><format name="fn"/></PCFFeature><format name="fn"/>
    <PCFFeature name="DrvNone"><driver name="dn"/></PCFFeature><driver name="dn"/>
    <PCFFeature name="ConNone"><connector name="cn"/></PCFFeature><connector name="cn"/>
    <PCFFeature name="Loop"><PCFFeature name="Loop2"/></PCFFeature><PCFFeature name="Loop2"><PCFFeature name="Loop"/></PCFFeature>
  </D>)");
  struct Case {
    const char* state;
    const char* message;
  } cases[] = {
      {R"(<PCFFeature name="F" state="Visible"/>)", "Unknown state for feature F"},
      {R"(<PCFFeature name="F" state="unknown"/>)", "Unknown state for feature F"},
      {R"(<PCFFeature name="F"/>)", "Unknown state for feature F"},
      {R"(<PCFFeature name="Undefined" state="visible"/>)", "Feature Undefined is not defined"},
      {R"(<PCFFeature name="NoName" state="visible"/>)", "Feature without 'name' attribute"},
      {R"(<PCFFeature name="Dangling" state="visible"/>)", "Unresolved reference algorithm missing "},
      {R"(<PCFFeature name="Res0" state="visible"/>)", "resource r0 without id attribute"},
      {R"(<PCFFeature name="ResNone" state="visible"/>)", "resource rn without id attribute"},
      {R"(<PCFFeature name="UnitsNone" state="visible"/>)", "units un without id attribute"},
      {R"(<PCFFeature name="UnitsNeg" state="visible"/>)", "units um without id attribute"},
      {R"(<PCFFeature name="AlgNone" state="visible"/>)", "algorithm an without id attribute"},
      {R"(<PCFFeature name="FmtNone" state="visible"/>)", "format fn without id attribute"},
      {R"(<PCFFeature name="DrvNone" state="visible"/>)", "driver dn without id attribute"},
      {R"(<PCFFeature name="ConNone" state="visible"/>)", "connector cn without id attribute"},
      {R"(<PCFFeature name="Loop" state="visible"/>)", "Feature Loop contains itself"},
  };
  for (const Case& c : cases) {
    CnfgLdr::DeleteInstance();
    ASSERT_TRUE(Ldr().LoadFtrDefFile(defs.c_str()));
    XMLNode states;
    ASSERT_TRUE(states.Load(StateList(c.state).c_str(), nullptr));
    EXPECT_EQ(TerminatingError([&] { Ldr().LoadFtrState(&states); }), c.message) << c.state;
  }
}

TEST_F(CnfgTest, UnreadableDefinitionFilesAreTerminating) {
  std::string plain = Write("plain.pfd", R"(<D/>)", true);
  std::string broken = dir / "broken.pfd";
  vyrtest::WriteFile(broken, "<D><unclosed></D>");
  std::string missing = dir / "missing.pfd";
  EXPECT_EQ(TerminatingError([&] { Ldr().LoadFtrDefFile(plain.c_str()); }),
            "Cannot open feature definition file " + plain);
  EXPECT_EQ(TerminatingError([&] { Ldr().LoadFtrDefFile(broken.c_str()); }),
            "Cannot load file " + broken + ". Please check if it exists and is well-formed");
  EXPECT_EQ(TerminatingError([&] { Ldr().LoadFtrDefFile(missing.c_str()); }),
            "Cannot load file " + missing + ". Please check if it exists and is well-formed");
  // An include that cannot be read fails the including file too.
  std::string including = Write("including.pfd", R"(<D><include file="plain.pfd"/></D>)");
  EXPECT_EQ(TerminatingError([&] { Ldr().LoadFtrDefFile(including.c_str()); }),
            "Cannot open feature definition file " + plain);
}

TEST_F(CnfgTest, TerminatingErrorEndsTheProcess) {
  std::string defs = Write("platform.pfd", kDefs);
  std::string prdct = Write("p.cfg", "<P>" + StateList(R"(<PCFFeature name="F" state="Visible"/>)") + "</P>");
  std::string app = Write("a.asd", "<A/>");
  int status = vyrtest::RunInChild([&] {
    Report::SetExitType(Report::eErrorExitTerminate);
    Report::SetDeviceOut(nullptr);
    CnfgLdr::Instance()->LoadPrdctCnfg(prdct.c_str());
    CnfgLdr::Instance()->LoadAppCnfg(defs.c_str(), app.c_str());
  });
  EXPECT_EQ(status, 94);
}

TEST_F(CnfgTest, TagAndStateWords) {
  for (const char* tag : {"PCFFeature", "resource", "algorithm", "units", "format", "connector", "driver"})
    EXPECT_TRUE(CnfgLdr::IsFtrTag(tag)) << tag;
  for (const char* tag : {"include", "Resource", "", "feature"}) EXPECT_FALSE(CnfgLdr::IsFtrTag(tag)) << tag;
  EXPECT_FALSE(CnfgLdr::IsFtrTag(nullptr));
  struct Case {
    const char* word;
    CnfgLdr::FtrState state;
  } cases[] = {{"unknown", CnfgLdr::FtrUnknown}, {"disabled", CnfgLdr::FtrDisabled}, {"legacy", CnfgLdr::FtrLegacy},
               {"visible", CnfgLdr::FtrVisible}, {"hidden", CnfgLdr::FtrHidden},     {"Hidden", CnfgLdr::FtrUnknown},
               {nullptr, CnfgLdr::FtrUnknown}};
  for (const Case& c : cases) EXPECT_EQ(CnfgLdr::GetStateValueByName(c.word), c.state) << (c.word ? c.word : "null");
}
