// NoDataInfo: set state, comparison, the "NoDataInfo" element and the text form.
#include "store/model/NoDataInfo.h"

#include "found/xml/XMLNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

TEST(NoDataInfo, StateAndComparison) {
  NoDataInfo none;
  EXPECT_FALSE(none.IsSet());
  EXPECT_TRUE(NoDataInfo(-1.0).IsSet());
  EXPECT_EQ(NoDataInfo(-1.0).GetApplyType(), NoDataInfo::eApplyOr);
  none.ApplyUnion(false);
  EXPECT_EQ(none.GetApplyType(), NoDataInfo::eApplyAnd);
  EXPECT_TRUE(none.IsSet());
  none.ResetVal();
  EXPECT_FALSE(none.IsSet());

  NoDataInfo a, b;
  a.SetVal(1.0, NoDataInfo::eApplyAnd);
  b.SetVal(1.0000005, NoDataInfo::eApplyAnd);
  EXPECT_TRUE(a == b);
  b.SetVal(1.000002, NoDataInfo::eApplyAnd);
  EXPECT_TRUE(a != b);
  b.SetVal(1.0, NoDataInfo::eApplyOr);
  EXPECT_FALSE(a == b);
  EXPECT_STREQ(NoDataInfo::s_ApplyType[3], "and not");
}

TEST(NoDataInfo, TextForm) {
  EXPECT_STREQ(NoDataInfo().ToRgstryString(), "0 : 0.000000");
  NoDataInfo half;
  half.SetVal(0.5, NoDataInfo::eApplyOr);
  EXPECT_STREQ(half.ToRgstryString(), "2 : 0.500000");

  NoDataInfo read;
  read.FromRgstryString("3:1.5");
  EXPECT_EQ(read.GetApplyType(), NoDataInfo::eApplyAndNot);
  EXPECT_EQ(read.GetVal(), 1.5);
  read.FromRgstryString(":2");
  EXPECT_EQ(read.GetApplyType(), NoDataInfo::eApplyNone);
  EXPECT_EQ(read.GetVal(), 2.0);
  read.FromRgstryString("4 1.0"); // no colon: unchanged
  read.FromRgstryString("");
  EXPECT_EQ(read.GetVal(), 2.0);

  NoDataInfo fine;
  fine.SetVal(-12.3456789, NoDataInfo::eApplyOrNot);
  NoDataInfo back;
  back.FromRgstryString(fine.ToRgstryString());
  EXPECT_EQ(back.GetApplyType(), NoDataInfo::eApplyOrNot);
  EXPECT_DOUBLE_EQ(back.GetVal(), -12.345679);
}

TEST(NoDataInfo, XmlElement) {
  NoDataInfo value;
  value.SetVal(-9999.5, NoDataInfo::eApplyAnd);
  XMLNode entry("data-inst");
  entry.AddChld(value.ToXMLNode());
  EXPECT_STREQ(entry.GetChldAt(0)->GetAttrVal("dVal"), "-9999.5");
  NoDataInfo back;
  back.FromXMLNode(&entry);
  EXPECT_TRUE(back == value);

  // A child whose name differs only in case does not count.
  XMLNode other("data-inst");
  other.AddChld("nodatainfo")->AddAttr("eApplyType", 2);
  NoDataInfo kept(3.0);
  kept.FromXMLNode(&other);
  EXPECT_TRUE(kept == NoDataInfo(3.0));

  XMLNode bare("NoDataInfo");
  bare.AddAttr("eApplyType", 7);
  NoDataInfo odd;
  odd.FromXMLNode(&bare);
  EXPECT_EQ(odd.GetApplyType(), 7);
  EXPECT_TRUE(odd.IsSet());
  EXPECT_TRUE(std::isinf(odd.GetVal()) && odd.GetVal() > 0); // matches no pixel
}
