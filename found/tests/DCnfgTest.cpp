// DCnfg: profile and group selection, typed keys, change marking, string lists,
// child elements, and the behaviour without a document.
#include "found/cnfg/DCnfg.h"
#include "found/xml/XMLNode.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

class TestCnfg : public DCnfg {
public:
  TestCnfg(XMLNode* root, const char* profile, const char* group) : DCnfg(root) { Init(profile, group); }
  void SetDrty() override { ++iDirty; }
  using DCnfg::GetCrnt;
  using DCnfg::SlctGroup;
  int iDirty = 0;
};

std::string Body(const XMLNode& node) {
  std::string text = node.Save().GetStr();
  return text.substr(text.find('\n') + 1);
}

} // namespace

TEST(DCnfg, SelectionCreatesProfileAndGroupOnce) {
  XMLNode root("Lumigrafix");
  TestCnfg c(&root, "P", "G");
  EXPECT_EQ(c.iDirty, 2);
  EXPECT_EQ(Body(root), "<Lumigrafix><profile name=\"P\"><G></G></profile></Lumigrafix>");
  TestCnfg again(&root, "P", "G");
  EXPECT_EQ(again.iDirty, 0);
  EXPECT_EQ(again.GetCrnt(), c.GetCrnt());

  // The first of two equal profiles is taken; groups are direct children only.
  XMLNode doc;
  ASSERT_TRUE(doc.Load("<r><profile name=\"P\"><x><G></G></x></profile><profile name=\"P\"></profile><G></G></r>", nullptr));
  TestCnfg first(&doc, "P", "G");
  EXPECT_EQ(first.GetCrnt()->GetPrnt(), doc.GetChldAt(0));
  EXPECT_EQ(doc.GetChldAt(0)->GetChldCount(), 2) << "a new group below the first profile";
  TestCnfg noProfile(&doc, "", "G");
  EXPECT_EQ(noProfile.GetCrnt(), doc.GetChldAt(2));
  EXPECT_EQ(noProfile.iDirty, 0);
}

TEST(DCnfg, TypedKeysAndChangeMarking) {
  XMLNode root("r");
  TestCnfg c(&root, "", "");
  EXPECT_TRUE(c.WriteInt("i", -5));
  EXPECT_TRUE(c.WriteUInt("u", 4000000000u));
  EXPECT_TRUE(c.WriteFloat("f", 0.5));
  EXPECT_TRUE(c.WriteBool("b", true));
  EXPECT_TRUE(c.WriteString("s", "a&amp;<b>"));
  EXPECT_EQ(c.iDirty, 5);
  EXPECT_EQ(Body(root), "<r><key name=\"i\" integer=\"-5\"></key><key name=\"u\" unsigned=\"4000000000\"></key>"
                        "<key name=\"f\" float=\"0.5\"></key><key name=\"b\" boolean=\"true\"></key>"
                        "<key name=\"s\" string=\"a&amp;amp;&lt;b>\"></key></r>");

  // Read back through a saved document.
  XMLNode loaded;
  ASSERT_TRUE(loaded.Load(root.Save(), nullptr));
  TestCnfg l(&loaded, "", "");
  EXPECT_EQ(l.ReadInt("i", 0), -5);
  EXPECT_EQ(l.ReadUInt("u", 0), 4000000000u) << "unsigned values above the signed range";
  EXPECT_EQ(l.ReadFloat("f", 0), 0.5);
  EXPECT_TRUE(l.ReadBool("b", false));
  EXPECT_STREQ(l.ReadString("s", ""), "a&amp;<b>") << "strings as stored";

  // Writing what is stored changes nothing.
  int before = c.iDirty;
  std::string body = Body(root);
  EXPECT_TRUE(c.WriteInt("i", -5));
  EXPECT_TRUE(c.WriteUInt("u", 4000000000u));
  EXPECT_TRUE(c.WriteFloat("f", 0.5));
  EXPECT_TRUE(c.WriteBool("b", true));
  EXPECT_TRUE(c.WriteString("s", "a&amp;<b>"));
  EXPECT_EQ(c.iDirty, before);
  EXPECT_EQ(Body(root), body);

  // Another type replaces the key element, which moves to the end.
  EXPECT_TRUE(c.WriteInt("s", 7));
  EXPECT_STREQ(c.ReadString("s", "dflt"), "dflt");
  EXPECT_EQ(c.ReadInt("s", 0), 7);
  EXPECT_STREQ(root.GetChldAt(root.GetChldCount() - 1)->GetAttrVal("name"), "s");
  EXPECT_EQ(root.GetChldCount(), 5);

  // Values that the plus-one default cannot tell apart are stored all the same.
  EXPECT_TRUE(c.WriteFloat("big", 1e20));
  EXPECT_EQ(c.ReadFloat("big", 0), 1e20);
  EXPECT_TRUE(c.WriteInt("max", INT_MAX));
  EXPECT_EQ(c.ReadInt("max", 0), INT_MAX);

  EXPECT_TRUE(c.HasKey("i"));
  before = c.iDirty;
  c.RmvKey("i");
  c.RmvKey("i");
  EXPECT_FALSE(c.HasKey("i"));
  EXPECT_EQ(c.iDirty, before + 1);
  EXPECT_EQ(c.ReadInt("i", 42), 42);
}

TEST(DCnfg, BooleanTextsAndMissingAttributes) {
  XMLNode root;
  ASSERT_TRUE(root.Load("<r><key name=\"b\" boolean=\"TRUE\"></key><key name=\"e\"></key><x></x></r>", nullptr));
  TestCnfg c(&root, "", "");
  EXPECT_FALSE(c.ReadBool("b", true)) << "only the exact text true";
  EXPECT_TRUE(c.WriteBool("b", false));
  EXPECT_EQ(c.iDirty, 0);
  EXPECT_TRUE(c.ReadBool("e", true)) << "a key without the attribute gives the default";
  EXPECT_EQ(c.ReadInt("e", 3), 3);
  EXPECT_TRUE(c.HasKey("")) << "an element without a name counts as the empty name";
}

TEST(DCnfg, StringLists) {
  XMLNode root("r");
  TestCnfg c(&root, "", "");
  DVectorSafe<DString> out;
  out.Add("kept");
  EXPECT_FALSE(c.ReadStringVec("list", out));
  EXPECT_EQ(out.GetSize(), 1);

  DVectorSafe<DString> in;
  in.Add("a");
  in.Add("");
  in.Add("c\"d");
  EXPECT_TRUE(c.WriteStringVec("list", in));
  EXPECT_EQ(Body(root), "<r><key name=\"list\"><item string=\"a\"></item><item string=\"\"></item>"
                        "<item string=\"c&quot;d\"></item></key></r>");
  EXPECT_TRUE(c.ReadStringVec("list", out));
  ASSERT_EQ(out.GetSize(), 4);
  EXPECT_STREQ(out.GetAt(0), "kept");
  EXPECT_STREQ(out.GetAt(3), "c\"d");

  EXPECT_TRUE(c.WriteStringVec("list", DVectorSafe<DString>()));
  EXPECT_EQ(Body(root), "<r><key name=\"list\"></key></r>");
  DVectorSafe<DString> none;
  EXPECT_TRUE(c.ReadStringVec("list", none));
  EXPECT_EQ(none.GetSize(), 0);
}

TEST(DCnfg, ChildElements) {
  XMLNode root("r");
  TestCnfg c(&root, "", "");
  c.SlctGroup("top");
  XMLNode* a = c.AddCfgChldNode(new XMLNode("a"));
  ASSERT_NE(a, nullptr);
  a->AddChld("b");
  XMLNode nameless;
  EXPECT_EQ(c.AddCfgChldNode(&nameless), nullptr);
  EXPECT_EQ(c.GetCfgChldNode("a/b"), a->GetChldAt(0));
  EXPECT_EQ(c.GetCfgChldNode("b"), nullptr);
  EXPECT_TRUE(c.HasGrp("a"));
  EXPECT_FALSE(c.HasGrp(""));

  auto* replacement = new XMLNode("a");
  replacement->AddAttr("v", 2);
  c.ReplaceCfgChldNode(replacement);
  EXPECT_EQ(c.GetCfgChldNode("a"), replacement);
  EXPECT_EQ(c.GetCrnt()->GetChldCount(), 1);
  c.ReplaceCfgChldNode(replacement); // already there: stays
  EXPECT_EQ(c.GetCfgChldNode("a"), replacement);

  c.DelCfgChldNode("a/x");
  EXPECT_TRUE(c.HasGrp("a"));
  c.DelCfgChldNode("a");
  EXPECT_FALSE(c.HasGrp("a"));
  c.AddCfgChldNode(new XMLNode("g"));
  c.DelGrp("g");
  EXPECT_EQ(c.GetCrnt()->GetChldCount(), 0);
}

TEST(DCnfg, WithoutADocumentEverythingIsDefault) {
  TestCnfg c(nullptr, "P", "G");
  EXPECT_FALSE(c.HasKey("k"));
  EXPECT_EQ(c.ReadInt("k", 3), 3);
  EXPECT_STREQ(c.ReadString("k", "d"), "d");
  EXPECT_FALSE(c.WriteInt("k", 1));
  EXPECT_FALSE(c.WriteString("k", "x"));
  EXPECT_FALSE(c.WriteStringVec("k", DVectorSafe<DString>()));
  DVectorSafe<DString> v;
  EXPECT_FALSE(c.ReadStringVec("k", v));
  EXPECT_FALSE(c.HasGrp("G"));
  EXPECT_EQ(c.GetCfgChldNode("x"), nullptr);
  XMLNode node("n");
  EXPECT_EQ(c.AddCfgChldNode(&node), nullptr);
  c.RmvKey("k");
  c.DelGrp("G");
  c.ReplaceCfgChldNode(&node);
  EXPECT_EQ(c.iDirty, 0);
}

TEST(DCnfg, ProfileNames) {
  EXPECT_STREQ(DCnfg::sCnfgPrdctName, "NoAppName");
  EXPECT_STREQ(DCnfg::sCnfgPrdctPortalName, "NoAppName");
  DCnfg::SetCnfgPrdctName("Studio");
  DCnfg::SetCnfgPrdctPortalName(nullptr);
  EXPECT_STREQ(DCnfg::sCnfgPrdctName, "Studio");
  EXPECT_STREQ(DCnfg::sCnfgPrdctPortalName, "");
  DCnfg::SetCnfgPrdctName("");
  EXPECT_STREQ(DCnfg::sCnfgPrdctName, "");
}
