// Switches, option defaults, parameters, default folders and menu
// substitutions, and how a product and an application file combine.
#include "CnfgTestUtil.h"

TEST_F(CnfgTest, SwitchesAreJoinedByOr) {
  XMLNode section;
  ASSERT_TRUE(section.Load(R"(<Switches><Switch name="A" state="on"/><Switch name="A" state="off"/>
      <Switch name="B" state="On"/><Switch name="C" state="off"/><Switch name="C" state="on"/><Other name="D" state="on"/></Switches>)",
                           nullptr));
  ASSERT_TRUE(Ldr().LoadSwtchs(&section));
  EXPECT_TRUE(Ldr().IsSwitchOn("A"));
  EXPECT_FALSE(Ldr().IsSwitchOn("B"));
  EXPECT_TRUE(Ldr().IsSwitchOn("C"));
  EXPECT_FALSE(Ldr().IsSwitchOn("D"));
  EXPECT_FALSE(Ldr().IsSwitchOn("a"));
  Ldr().SetSwitchState("A", false);
  EXPECT_FALSE(Ldr().IsSwitchOn("A"));
  EXPECT_FALSE(Ldr().LoadSwtchs(nullptr));
}

TEST_F(CnfgTest, ProductAndApplicationTablesCombine) {
  std::string defs = Write("platform.pfd", "<D/>");
  std::string prdct = Write("p.cfg", R"(<P>
    <DefaultOptionValues><Option name="opt" group="grp" value="product"/><Option name="empty" group="g" value=""/>
      <Option name="a_b" group="c" value="first"/><Option name="a" group="b_c" value="second"/><NotOption name="x" group="y" value="z"/></DefaultOptionValues>
    <Parameter><p name="par" value="product"/><q name="par" value="again"/><p value="nameless"/></Parameter>
    <DefaultFolders><ImageFolders path="/data/images"/><ImageFolders path="/other"/><RulesetFolders path="\data\rules"/></DefaultFolders>
    <MenuSubstitution><m original="10" substitute="20"/><m original="10" substitute="30"/><m original="11" substitute="0"/><m original="12"/></MenuSubstitution>
    <Switches><Switch name="S" state="off"/></Switches>
  </P>)");
  std::string app = Write("a.asd", R"(<A>
    <Switches><Switch name="S" state="on"/><Switch name="T" state="off"/></Switches>
    <DefaultOptionValues><Option name="opt" group="grp" value="app"/></DefaultOptionValues>
    <Parameter><p name="par" value="app"/><p name="appPar" value="x"/></Parameter>
    <MenuSubstitution><m original="10" substitute="40"/><m original="13" substitute="14"/></MenuSubstitution>
  </A>)");
  ASSERT_TRUE(Ldr().LoadPrdctCnfg(prdct.c_str()));
  ASSERT_TRUE(Ldr().LoadAppCnfg(defs.c_str(), app.c_str()));

  EXPECT_TRUE(Ldr().IsSwitchOn("S"));
  EXPECT_FALSE(Ldr().IsSwitchOn("T"));

  // Options: the later file replaces; an empty value is still a value; colliding keys share an entry.
  EXPECT_STREQ(Ldr().GetOptnVal("opt", "grp"), "app");
  EXPECT_TRUE(Ldr().HasOptnVal("empty", "g"));
  EXPECT_STREQ(Ldr().GetOptnVal("empty", "g"), "");
  EXPECT_FALSE(Ldr().HasOptnVal("unset", "g"));
  EXPECT_STREQ(Ldr().GetOptnVal("unset", "g"), "");
  EXPECT_FALSE(Ldr().HasOptnVal("x", "y"));
  EXPECT_STREQ(Ldr().GetOptnVal("a_b", "c"), "second");
  Ldr().SetOptnVal("opt", "grp", nullptr);
  EXPECT_TRUE(Ldr().HasOptnVal("opt", "grp"));
  EXPECT_STREQ(Ldr().GetOptnVal("opt", "grp"), "");

  // Parameters, default folders and menu substitutions: the first entry stays.
  EXPECT_STREQ(Ldr().GetParamVal("par"), "product");
  EXPECT_STREQ(Ldr().GetParamVal("appPar"), "x");
  EXPECT_STREQ(Ldr().GetParamVal(""), "nameless");
  EXPECT_STREQ(Ldr().GetDfltFldr("ImageFolders", "dflt"), "/data/images");
  EXPECT_STREQ(Ldr().GetDfltFldr("RulesetFolders", nullptr), "/data/rules");
  EXPECT_STREQ(Ldr().GetDfltFldr("ProjectFolders", "dflt"), "dflt");
  EXPECT_STREQ(Ldr().GetDfltFldr("ProjectFolders", nullptr), "");

  struct Case {
    int id;
    bool subst;
    int substitute;
    bool visible;
  } cases[] = {{10, true, 20, true}, {11, true, 0, false}, {12, true, -1, true}, {13, true, 14, true}, {99, false, 0, true}};
  for (const Case& c : cases) {
    EXPECT_EQ(Ldr().IsMenuSubst(c.id), c.subst) << c.id;
    EXPECT_EQ(Ldr().GetMenuSubst(c.id), c.substitute) << c.id;
    EXPECT_EQ(Ldr().IsMenuVsbl(c.id), c.visible) << c.id;
  }
}
