// PltLayt: well marks, positions outside the plate, and the "plate-layout" element.
#include "store/model/PltLayt.h"

#include "found/xml/XMLNode.h"

#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <vector>

namespace {

using Mark = std::tuple<int, int, int>;

std::vector<Mark> Written(const PltLayt& layout) {
  std::unique_ptr<XMLNode> node(layout.ToXMLNode());
  std::vector<Mark> marks;
  XMLNode::ChldItr it(node.get());
  for (it.Frst(); it.Cont(); it.Next())
    marks.emplace_back(it->GetAttrInt("row"), it->GetAttrInt("col"), it->GetAttrInt("mark-id"));
  return marks;
}

} // namespace

TEST(PltLayt, MarksAreWrittenRowByRow) {
  PltLayt plate(16, 24);
  plate.SetMark(0, 0, PltLayt::eMarkPositive);
  plate.SetMark(1, 0, PltLayt::eMarkNegative);
  plate.SetMark(0, 23, PltLayt::eMarkInactive);
  EXPECT_EQ(Written(plate), (std::vector<Mark>{{0, 0, 1}, {0, 23, 3}, {1, 0, 2}}));
  EXPECT_EQ(plate.GetMark(5, 5), PltLayt::eMarkNone);

  plate.SetMark(1, 0, PltLayt::eMarkNone); // stays listed with mark 0
  EXPECT_EQ(Written(plate), (std::vector<Mark>{{0, 0, 1}, {0, 23, 3}, {1, 0, 0}}));

  PltLayt copy = plate;
  copy.SetMark(0, 0, PltLayt::eMarkInactive);
  EXPECT_EQ(plate.GetMark(0, 0), PltLayt::eMarkPositive);
}

TEST(PltLayt, PositionsOutsideThePlateAreIgnored) {
  PltLayt plate(16, 24);
  plate.SetMark(0, 24, PltLayt::eMarkPositive); // would be well (1, 0)
  plate.SetMark(-1, 5, PltLayt::eMarkPositive);
  plate.SetMark(16, 0, PltLayt::eMarkPositive);
  EXPECT_EQ(plate.GetMark(1, 0), PltLayt::eMarkNone);
  EXPECT_EQ(plate.GetMark(0, 24), PltLayt::eMarkNone);
  EXPECT_TRUE(Written(plate).empty());

  PltLayt noCols(4, 0);
  noCols.SetMark(0, 0, PltLayt::eMarkPositive);
  EXPECT_EQ(noCols.GetMark(0, 0), PltLayt::eMarkNone);
  EXPECT_TRUE(Written(noCols).empty());
}

TEST(PltLayt, ReadingReplacesTheLayout) {
  XMLNode node("plate-layout");
  node.AddAttr("rows", 8);
  node.AddAttr("cols", 12);
  struct Child {
    const char* name;
    int col, mark;
  } children[] = {{"grid-mark", 4, 2}, {"GRID-MARK", 3, 2}, {"well", 5, 9}, {"grid-mark", 4, 1}};
  // Case does not matter, other names are ignored, the last mark of a well wins.
  for (const Child& c : children) {
    XMLNode* child = node.AddChld(c.name);
    child->AddAttr("row", 2);
    child->AddAttr("col", c.col);
    child->AddAttr("mark-id", c.mark);
  }
  node.AddChld("grid-mark")->AddAttr("row", 7); // missing column and mark read as 0

  PltLayt plate(2, 2);
  plate.SetMark(1, 1, PltLayt::eMarkInactive);
  plate.FromXMLNode(&node);
  EXPECT_EQ(plate.GetNumRows(), 8);
  EXPECT_EQ(plate.GetNumCols(), 12);
  EXPECT_EQ(Written(plate), (std::vector<Mark>{{2, 3, 2}, {2, 4, 1}, {7, 0, 0}}));

  XMLNode big("plate-layout");
  big.AddAttr("rows", 100000);
  big.AddAttr("cols", 100000);
  XMLNode* far = big.AddChld("grid-mark");
  far->AddAttr("row", 99999);
  far->AddAttr("col", 5);
  far->AddAttr("mark-id", 1);
  plate.FromXMLNode(&big);
  EXPECT_EQ(plate.GetMark(99999, 5), PltLayt::eMarkNone);
  EXPECT_TRUE(Written(plate).empty());
}
