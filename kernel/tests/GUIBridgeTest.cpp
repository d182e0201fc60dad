// The GUI bridge registration and flag word, attribute-table column descriptions,
// and the GUI filter's lists with their "gui_filter" XML.
#include "kernel/core/GUIBridge.h"

#include "found/xml/XMLNode.h"
#include "testsupport/StubBridge.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using NullBridge = vyrtest::StubBridge;

TEST(GUIBridge, RegistrationFollowsConstructionAndAnyDestructionClearsIt) {
  EXPECT_EQ(GUIBridge::GetBridge(), nullptr);
  auto older = std::make_unique<NullBridge>();
  EXPECT_EQ(GUIBridge::GetBridge(), older.get());
  auto newer = std::make_unique<NullBridge>();
  EXPECT_EQ(GUIBridge::GetBridge(), newer.get());
  // Destroying the older bridge clears the newer one's registration.
  older.reset();
  EXPECT_EQ(GUIBridge::GetBridge(), nullptr);

  GUIBridge::SetBridge(newer.get());
  EXPECT_EQ(GUIBridge::GetBridge(), newer.get());
  // Through a base pointer the derived part is destroyed too (virtual destructor).
  std::unique_ptr<GUIBridge> base(std::move(newer));
  base.reset();
  EXPECT_EQ(GUIBridge::GetBridge(), nullptr);

  NullBridge host;
  GUIBridge::SetBridge(nullptr);
  EXPECT_EQ(GUIBridge::GetBridge(), nullptr);
  GUIBridge::SetBridge(&host);
}

TEST(GUIBridge, FlagWordAndCopies) {
  NullBridge bridge;
  EXPECT_FALSE(bridge.IsFlagOn(1));
  bridge.SwitchFlag(1 | 4, true);
  EXPECT_TRUE(bridge.IsFlagOn(1));
  EXPECT_TRUE(bridge.IsFlagOn(1 | 4));
  EXPECT_FALSE(bridge.IsFlagOn(1 | 2)); // all given bits must be set
  bridge.SwitchFlag(4, false);
  EXPECT_TRUE(bridge.IsFlagOn(1));
  EXPECT_FALSE(bridge.IsFlagOn(4));

  // A copy takes the flag word and leaves the registration alone.
  NullBridge copy(bridge);
  EXPECT_TRUE(copy.IsFlagOn(1));
  EXPECT_EQ(GUIBridge::GetBridge(), &bridge);
  NullBridge other;
  other = bridge;
  EXPECT_TRUE(other.IsFlagOn(1));
  EXPECT_EQ(GUIBridge::GetBridge(), &other);
}

TEST(GUIBridgeColInfo, TypeTextsAndUserText) {
  struct {
    const char* text;
    TBXColType type;
  } types[] = {{"integer", eTBXColInt}, {"double", eTBXColDouble}, {"string", eTBXColString},
               {"Integer", eTBXColNone}, {"", eTBXColNone},         {"<auto>", eTBXColNone}};
  for (auto t : types) EXPECT_EQ(GUIBridge::ColInfo::StrToType(t.text), t.type) << t.text;
  EXPECT_EQ(GUIBridge::ColInfo::TypeToStr(eTBXColNone), "<auto>");
  EXPECT_EQ(GUIBridge::ColInfo::TypeToStr(eTBXColString), "string");
  EXPECT_EQ(GUIBridge::ColInfo::TypeToStr(static_cast<TBXColType>(7)), "");

  GUIBridge::ColInfo column;
  EXPECT_EQ(column.pProp, nullptr);
  EXPECT_EQ(column.eType, eTBXColNone);
  EXPECT_EQ(column.iLenOrPrec, -1);
  EXPECT_EQ(column.iScale, -1);
  struct {
    TBXColType type;
    int len, scale;
    const char* text;
  } users[] = {
      {eTBXColNone, -1, -1, "Area"},
      {eTBXColNone, 8, 2, "Area; precision=8; scale=2"},
      {eTBXColString, 20, 3, "Area; type=string; length=20"},
      {eTBXColDouble, 0, 0, "Area; type=double; precision=0; scale=0"},
      {eTBXColInt, -1, 4, "Area; type=integer"},
  };
  column.sName = "Area";
  for (auto u : users) {
    column.eType = u.type;
    column.iLenOrPrec = u.len;
    column.iScale = u.scale;
    EXPECT_EQ(column.ToStrUser(), u.text);
  }
}

TEST(GUIBridgeColInfo, ValidColumnNames) {
  struct {
    const char* in;
    const char* out;
  } names[] = {
      {"Mean Layer 1 (Pxl)", "Mean_Layer"},
      {"a(b)c", "abc"},
      {"Length/Width", "LengthWidt"},
      {"\xC1rea", "Area"}, // a byte above 127 loses 128
      {"", ""},
  };
  for (auto n : names) EXPECT_EQ(GUIBridge::ColInfo::ValidColName(n.in), n.out) << n.in;
}

// The written element without the XML declaration line.
std::string Body(const XMLNode& node) {
  std::string text = node.Save().GetStr();
  size_t end = text.find('\n');
  return end == std::string::npos ? text : text.substr(end + 1);
}

class GUIFltrTest : public ::testing::Test {
protected:
  void SetUp() override { GUIFltr::DeleteInstance(); }
  void TearDown() override { GUIFltr::DeleteInstance(); }
};

TEST_F(GUIFltrTest, FeatureAndTemplateListsAndTheirXml) {
  EXPECT_FALSE(GUIFltr::HasInstance());
  GUIFltr* filter = GUIFltr::Instance();
  EXPECT_TRUE(GUIFltr::HasInstance());
  EXPECT_EQ(GUIFltr::Instance(), filter);

  // Templates without feature items: every template is enabled.
  XMLNode file;
  ASSERT_TRUE(file.Load("<gui_filter><prop_dscr_template><item guid=\"{T1}\"/></prop_dscr_template></gui_filter>",
                        "gui_filter"));
  filter->PropFltrFromXMLNode(&file);
  EXPECT_FALSE(filter->IsPropFltr());
  EXPECT_TRUE(filter->IsPropTmplEnbld("{T1}"));
  EXPECT_TRUE(filter->IsPropTmplEnbld("{T9}"));

  // Element names of the root and items are not compared; items come back sorted bytewise.
  XMLNode other;
  ASSERT_TRUE(other.Load("<x><prop_dscr_template><a guid=\"{T2}\"/><b guid=\"{T1}\"/></prop_dscr_template>"
                         "<prop_dscr><i id=\"b|1\"/><i id=\"B|2\"/></prop_dscr></x>",
                         "x"));
  filter->PropFltrFromXMLNode(&other);
  EXPECT_TRUE(filter->IsPropFltr());
  EXPECT_TRUE(filter->IsPropTmplEnbld("{T2}"));
  EXPECT_FALSE(filter->IsPropTmplEnbld("{T9}"));
  std::unique_ptr<XMLNode> written(filter->PropFltrToXMLNode());
  EXPECT_EQ(Body(*written), "<gui_filter><prop_dscr_template><item guid=\"{T1}\"></item><item guid=\"{T2}\"></item>"
                           "</prop_dscr_template><prop_dscr><item id=\"B|2\"></item><item id=\"b|1\"></item>"
                           "</prop_dscr></gui_filter>");
  filter->PropFltrFromXMLNode(nullptr); // nothing happens
  EXPECT_TRUE(filter->IsPropFltr());

  filter->ClearPropFltrNoTmpl();
  EXPECT_FALSE(filter->IsPropFltr());
  EXPECT_EQ(filter->GetTmplList().size(), 2u);
  filter->AddPropTmplFltr("{T3}");
  EXPECT_EQ(filter->GetTmplList().size(), 3u);
  filter->ClearPropFltr();
  EXPECT_TRUE(filter->GetTmplList().empty());

  // Reading again replaces both lists.
  filter->PropFltrFromXMLNode(&file);
  EXPECT_EQ(filter->GetTmplList().size(), 1u);
  EXPECT_TRUE(filter->GetPropList().empty());

  filter->SetCrntFile(DFile("/data/FeatureFilter.xml"));
  EXPECT_EQ(filter->GetCrntFile().GetPhysFile(), "/data/FeatureFilter.xml");
  GUIFltr::DeleteInstance();
  EXPECT_FALSE(GUIFltr::HasInstance());
  EXPECT_TRUE(GUIFltr::Instance()->GetTmplList().empty());
}

TEST_F(GUIFltrTest, ClassFilterIsSetByItsListOrItsFlag) {
  GUIFltr* filter = GUIFltr::Instance();
  EXPECT_FALSE(filter->IsClssFltr());
  filter->SetClssFltr(nullptr, true);
  EXPECT_TRUE(filter->IsClssFltr());
  DList<DString> names;
  names.Add("water");
  names.Add("forest");
  filter->SetClssFltr(&names, false);
  EXPECT_TRUE(filter->IsClssFltr());
  EXPECT_EQ(filter->GetClssList().size(), 2u);
  EXPECT_EQ(*filter->GetClssList().begin(), "forest");
  DList<DString> none;
  filter->SetClssFltr(&none, false);
  EXPECT_FALSE(filter->IsClssFltr());
  // The class list is not written with the feature filter.
  filter->SetClssFltr(&names, true);
  std::unique_ptr<XMLNode> written(filter->PropFltrToXMLNode());
  EXPECT_EQ(Body(*written), "<gui_filter><prop_dscr_template></prop_dscr_template><prop_dscr></prop_dscr></gui_filter>");
}

} // namespace
