// TMA grids: core positions, labels, location states, equality and the "GridLayout" element.
#include "store/model/TMAGridLayout.h"

#include "found/xml/XMLNode.h"

#include <gtest/gtest.h>

#include <memory>

using L = TMAGridLayout;

TEST(TMACoreInfo, ShortText) {
  TMACoreInfo core;
  EXPECT_FALSE(core.IsMatched());
  EXPECT_STREQ(core.ToSmallStr(), "-1;-1");
  struct Case {
    const char* text;
    int row, col;
  } cases[] = {{"7", -1, -1}, {"3;", 3, 0}, {"2;5", 2, 5}, {"", -1, -1}, {"x;4", 0, 4}};
  for (const Case& c : cases) {
    core.FromSmallStr(c.text);
    EXPECT_EQ(core.GetGridRow(), c.row) << c.text;
    EXPECT_EQ(core.GetGridCol(), c.col) << c.text;
  }
  core.FromSmallStr("2;5");
  EXPECT_TRUE(core.IsMatched());
  TMACoreInfo copy;
  copy.Copy(&core);
  copy.Copy(nullptr);
  EXPECT_STREQ(copy.ToSmallStr(), "2;5");
}

TEST(TMAGridLayout, Labels) {
  L layout;
  EXPECT_EQ(layout.GetNumRow(), 15);
  EXPECT_EQ(layout.GetNumCol(), 20);
  EXPECT_STREQ(layout.GetRowLabel(0), "A");
  EXPECT_STREQ(layout.GetRowLabel(14), "O");
  EXPECT_STREQ(layout.GetRowLabel(15), "?");
  EXPECT_STREQ(layout.GetColLabel(0), "1");
  EXPECT_STREQ(layout.GetColLabel(19), "20");
  EXPECT_STREQ(layout.GetColLabel(-1), "?");

  layout.SetNumCol(30);
  layout.SetColLabel(L::eLabelAlphaDesc);
  EXPECT_STREQ(layout.GetColLabel(0), "AD");
  EXPECT_STREQ(layout.GetColLabel(29), "A");
  layout.SetColLabel(L::eLabelNumDesc);
  EXPECT_STREQ(layout.GetColLabel(0), "30");

  layout.SetNumRow(60);
  struct Case {
    int index;
    const char* label;
  } letters[] = {{25, "Z"}, {26, "AA"}, {27, "AB"}, {51, "AZ"}, {52, "BA"}};
  for (const Case& c : letters) EXPECT_STREQ(layout.GetRowLabel(c.index), c.label) << c.index;
  layout.SetRowLabel(static_cast<L::ELabelType>(9));
  EXPECT_STREQ(layout.GetRowLabel(4), "5");
}

TEST(TMAGridLayout, LocationStates) {
  L layout("grid");
  layout.SetLocationState(2, 3, L::eLocPositive);
  layout.SetLocationState(2, 3, L::eLocNormal);
  layout.SetLocationState(4, 4, L::eLocNormal);
  EXPECT_EQ(layout.GetLocationStates().GetSize(), 0);

  layout.SetLocationState(1, 1, L::eLocEmpty);
  layout.SetLocationState(20, 0, L::eLocNegative);
  layout.SetLocationState(2, 2, L::eLocPositive);
  layout.SetLocationState(1, 1, L::eLocNegative);
  EXPECT_EQ(layout.GetLocationState(1, 1), L::eLocNegative);
  EXPECT_EQ(layout.GetLocationState(20, 0), L::eLocNegative); // not checked against the grid
  EXPECT_EQ(layout.GetLocationState(0, 0), L::eLocNormal);

  layout.SetLocationState(0, 5, L::eLocEmpty);
  EXPECT_FALSE(layout.IsMatchAllowed(0, 5));
  EXPECT_TRUE(layout.IsMatchAllowed(2, 2));
  EXPECT_FALSE(layout.IsMatchAllowed(-1, 0));
  EXPECT_FALSE(layout.IsMatchAllowed(20, 0));

  // Assignment keeps the entry outside the grid, Copy drops it.
  L assigned;
  assigned = layout;
  EXPECT_EQ(assigned.GetLocationStates().GetSize(), 4);
  L copied;
  copied.Copy(&layout);
  EXPECT_EQ(copied.GetLocationStates().GetSize(), 3);
  EXPECT_EQ(copied.GetLocationState(20, 0), L::eLocNormal);
  EXPECT_EQ(L(layout).GetLocationStates().GetSize(), 3);
}

TEST(TMAGridLayout, EqualityAndMatchInvalidation) {
  L a("grid");
  a.SetLocationState(3, 3, L::eLocEmpty);
  L b = a;
  b.SetID(9);
  EXPECT_TRUE(a.IsEqual(&b));
  EXPECT_FALSE(a.IsEqual(nullptr));
  EXPECT_FALSE(a.NeedInvalidateMatch(nullptr));

  b.SetLocationState(1, 2, L::eLocPositive);
  EXPECT_FALSE(a.IsEqual(&b));
  EXPECT_FALSE(a.NeedInvalidateMatch(&b));

  L c = a;
  c.SetLocationState(1, 2, L::eLocEmpty);
  EXPECT_FALSE(a.IsEqual(&c));
  EXPECT_TRUE(a.NeedInvalidateMatch(&c));
  EXPECT_TRUE(c.NeedInvalidateMatch(&a));

  L d = a;
  d.SetName("renamed");
  d.SetRowLabel(L::eLabelNumAsc);
  EXPECT_FALSE(a.IsEqual(&d));
  EXPECT_FALSE(a.NeedInvalidateMatch(&d));
  d.SetNumCol(21);
  EXPECT_TRUE(a.NeedInvalidateMatch(&d));
}

TEST(TMAGridLayout, XmlElement) {
  L layout("Slide 1");
  layout.SetID(4);
  layout.SetNumRow(8);
  layout.SetColLabel(L::eLabelAlphaAsc);
  layout.SetLocationState(0, 1, L::eLocEmpty);
  layout.SetLocationState(7, 2, L::eLocPositive);
  std::unique_ptr<XMLNode> node(layout.ToXMLNode());
  EXPECT_STREQ(node->GetName(), "GridLayout");
  EXPECT_EQ(node->GetAttrInt("num_row"), 8);
  ASSERT_EQ(node->GetChldCount(), 2);
  EXPECT_STREQ(node->GetChldAt(1)->GetName(), "location");
  EXPECT_EQ(node->GetChldAt(1)->GetAttrInt("state"), 2);

  L back;
  back.FromXMLNode(node.get());
  EXPECT_TRUE(back.IsEqual(&layout));
  EXPECT_EQ(back.GetID(), 4);

  // Read as stored: any child name, Normal entries and missing numbers kept.
  XMLNode raw("GridLayout");
  raw.AddChld("whatever")->AddAttr("state", 1);
  back.FromXMLNode(&raw);
  EXPECT_EQ(back.GetNumRow(), 0);
  EXPECT_STREQ(back.GetName(), "");
  ASSERT_EQ(back.GetLocationStates().GetSize(), 1);
  EXPECT_EQ(back.GetLocationState(0, 0), L::eLocNormal);
}
