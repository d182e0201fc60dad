// StitchInfo: the "stitch-info" element written and read back.
#include "store/model/StitchInfo.h"

#include "found/xml/XMLNode.h"

#include <gtest/gtest.h>

#include <memory>

TEST(StitchInfo, DefaultElement) {
  StitchInfo info;
  std::unique_ptr<XMLNode> node(info.ToXMLNode());
  EXPECT_STREQ(node->GetName(), "stitch-info");
  EXPECT_STREQ(node->GetAttrVal("type"), "Tiles");
  EXPECT_STREQ(node->GetAttrVal("ignore-failed"), "0");
  ASSERT_EQ(node->GetChldCount(), 2);
  XMLNode* classInfo = node->GetChldAt(0);
  EXPECT_STREQ(classInfo->GetName(), "class-info");
  EXPECT_EQ(classInfo->GetChldCount(), 0);
  EXPECT_FALSE(classInfo->HasAttr("class-id"));
  EXPECT_STREQ(node->GetChldAt(1)->GetName(), "subsets");
  EXPECT_EQ(node->GetChldAt(1)->GetChldCount(), 0);

  StitchInfo back;
  back.SetClssID(5);
  back.FromXMLNode(node.get());
  EXPECT_EQ(back.GetStitchType(), StitchInfo::eStitchTiles);
  EXPECT_FALSE(back.GetIgnoreFailed());
  EXPECT_EQ(back.GetClssID(), -1);
  EXPECT_STREQ(back.GetClssHrchyXML(), "");
}

TEST(StitchInfo, RoundTripWithHierarchyAndSubsets) {
  StitchInfo info;
  info.SetStitchType(StitchInfo::eStitchUnion);
  info.SetIgnoreFailed(true);
  info.SetClssHrchyXML("<class-hierarchy-doc><class name=\"tumor\"/></class-hierarchy-doc>");
  info.SetClssID(3);
  DVectorSafe<StitchInfo::SubsetInfo> subsets;
  subsets.Add({DString("/data/tile1.vpr"), 0, 0});
  subsets.Add({DString("/data/tile2.vpr"), 512, 0});
  info.SetSubsetVctr(subsets);

  XMLNode parent("job");
  parent.AddChld(info.ToXMLNode());
  XMLNode reread;
  ASSERT_TRUE(reread.Load(parent.Save().GetStr(), nullptr));
  StitchInfo back;
  back.GetSubsetVctr().Add({DString("stale"), 1, 1});
  back.FromXMLNode(&reread);
  EXPECT_EQ(back.GetStitchType(), StitchInfo::eStitchUnion);
  EXPECT_TRUE(back.GetIgnoreFailed());
  EXPECT_EQ(back.GetClssID(), 3);
  XMLNode hierarchy;
  ASSERT_TRUE(hierarchy.Load(back.GetClssHrchyXML().GetStr(), nullptr));
  EXPECT_STREQ(hierarchy.GetName(), "class-hierarchy-doc");
  EXPECT_STREQ(hierarchy.GetChldAt(0)->GetAttrVal("name"), "tumor");
  ASSERT_EQ(back.GetSubsetVctr().GetSize(), 2);
  EXPECT_STREQ(back.GetSubsetVctr()[1].sFile, "/data/tile2.vpr");
  EXPECT_EQ(back.GetSubsetVctr()[1].iX, 512);

  // A hierarchy text that does not parse leaves "class-hierarchy" empty.
  info.SetClssHrchyXML("<broken");
  std::unique_ptr<XMLNode> node(info.ToXMLNode());
  XMLNode* classInfo = node->GetChldAt(0);
  ASSERT_EQ(classInfo->GetChldCount(), 1);
  EXPECT_EQ(classInfo->GetChldAt(0)->GetChldCount(), 0);
}

TEST(StitchInfo, ReadingKeepsWhatIsMissing) {
  StitchInfo info;
  info.SetStitchType(StitchInfo::eStitchIntersection);
  info.SetClssHrchyXML("<h/>");
  info.SetClssID(7);

  XMLNode odd("stitch-info");
  odd.AddAttr("type", "union"); // names compare exactly
  info.FromXMLNode(&odd);
  EXPECT_EQ(info.GetStitchType(), StitchInfo::eStitchIntersection);
  EXPECT_STREQ(info.GetClssHrchyXML(), "<h/>");
  EXPECT_EQ(info.GetClssID(), 7);

  XMLNode bare("anything"); // used itself: no "stitch-info" child
  bare.AddChld("class-info");
  XMLNode* subsets = bare.AddChld("subsets");
  subsets->AddChld("entry")->AddAttr("File", "p.vpr");
  info.FromXMLNode(&bare);
  EXPECT_EQ(info.GetStitchType(), StitchInfo::eStitchTiles); // missing type reads "Tiles"
  EXPECT_STREQ(info.GetClssHrchyXML(), "");
  EXPECT_EQ(info.GetClssID(), -1);
  ASSERT_EQ(info.GetSubsetVctr().GetSize(), 1);
  EXPECT_EQ(info.GetSubsetVctr()[0].iY, 0);

  StitchInfo copy = info;
  copy.GetSubsetVctr().Clear();
  EXPECT_EQ(info.GetSubsetVctr().GetSize(), 1);
}
