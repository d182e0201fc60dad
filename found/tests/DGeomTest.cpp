// DHstg and the integer rectangle: slot spreading, lookups, intersections.
#include "found/geom/DGeom.h"
#include "found/geom/DHstg.h"

#include <gtest/gtest.h>

TEST(DHstg, SpreadsValuesAndPutsTheMaximumIntoTheLastSlot) {
  DHstg h(4);
  for (double v : {0.0, 1.0, 2.0, 3.0, 4.0}) h.AddData(v);
  h.Finish();
  const int counts[] = {1, 1, 1, 2};
  for (int i = 0; i < 4; ++i) {
    EXPECT_DOUBLE_EQ(h.GetSlotClss(i), i);
    EXPECT_EQ(h.GetSlotVal(i), counts[i]) << "slot " << i;
  }
  EXPECT_DOUBLE_EQ(h.GetMaxSlot(), 3);
  EXPECT_DOUBLE_EQ(h.GetModal(), 3.5);
  EXPECT_EQ(h.GetHstgSum(), 5);
  EXPECT_EQ(h.GetMaxVal(), 2);
  EXPECT_EQ(h.GetSlotIndx(99), 3);
  EXPECT_EQ(h.GetSlotIndx(-99), 0);

  DHstg copy(h);
  h.Clear();
  EXPECT_EQ(h.GetHstgSum(), 0);
  EXPECT_DOUBLE_EQ(h.GetSlotClss(3), 3) << "Clear keeps the classes";
  EXPECT_EQ(copy.GetSlotVal(3), 2) << "a copy owns its slots";
}

TEST(DHstg, EqualValuesAndNoValues) {
  DHstg same(3);
  for (int i = 0; i < 3; ++i) same.AddData(5.0);
  same.Finish();
  EXPECT_EQ(same.GetSlotVal(0), 3);
  for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(same.GetSlotClss(i), 5);

  DHstg none(4);
  EXPECT_EQ(none.GetSlotVal(0), 0) << "no slots before Finish";
  none.Finish();
  EXPECT_DOUBLE_EQ(none.GetMinClss(), 1e20);
  EXPECT_DOUBLE_EQ(none.GetMaxClss(), -1e20);
  EXPECT_EQ(none.GetHstgSum(), 0);
  EXPECT_DOUBLE_EQ(none.GetMaxSlot(), 0);

  DHstg zero(0);
  zero.AddData(1.0);
  zero.Finish();
  EXPECT_EQ(zero.GetHstgSum(), 0) << "a histogram without slots counts nothing";
}

TEST(DHstg, InitWithAnotherSlotCountDropsTheOldSlots) {
  DHstg h(2);
  for (double v : {0.0, 1.0, 2.0}) h.AddData(v);
  h.Finish();
  h.Init(64);
  EXPECT_EQ(h.GetHstgSum(), 0) << "the two old slots are not read as 64";
  EXPECT_EQ(h.GetMaxVal(), 0);
  EXPECT_EQ(h.GetSlotVal(63), 0);
  h.Clear();
  for (double v : {0.0, 1.0, 2.0}) h.AddData(v);
  h.Finish();
  EXPECT_EQ(h.GetHstgSum(), 3);
  EXPECT_EQ(h.GetSlotVal(63), 1);

  h.Init(64);
  EXPECT_EQ(h.GetHstgSum(), 3) << "the same slot count keeps the slots until Finish";
}

TEST(DRect, IntersectionsAndPoints) {
  DRect a(0, 0, 5, 5), b(5, 0, 10, 5);
  DRect r(1, 2, 3, 4);
  EXPECT_FALSE(r.IntersectRect(&a, &b));
  EXPECT_TRUE(r.IsRectNull());
  EXPECT_TRUE(r.IntersectRectStrict(a, b));
  EXPECT_EQ(r.left, 5);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.right, 5);
  EXPECT_EQ(r.bottom, 5);
  EXPECT_TRUE(r.IntersectRect(DRect(0, 0, 5, 5), DRect(2, 3, 9, 9)));
  EXPECT_EQ(r.Width(), 3);
  EXPECT_EQ(r.Height(), 2);
  EXPECT_FALSE(r.IntersectRectStrict(DRect(0, 0, 1, 1), DRect(2, 2, 3, 3)));
  EXPECT_TRUE(r.IsRectNull());

  EXPECT_TRUE(a.PtInRect(5, 5));
  EXPECT_FALSE(a.PtInRect(6, 5));
  EXPECT_EQ(a.Width(), 5);
  EXPECT_TRUE(DRect().IsRectNull());
  EXPECT_FALSE(DRect(0, 0, 0, 1).IsRectNull());
  DRect fromParts(DPoint(2, 3), DSize(4, 5));
  EXPECT_EQ(fromParts.right, 6);
  EXPECT_EQ(fromParts.bottom, 8);
  EXPECT_TRUE(DPoint(1, 2) == DPoint(1, 2));
  EXPECT_FALSE(DPoint(1, 2) == DPoint(2, 1));
}
