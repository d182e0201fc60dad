// Raster bit fields: byte layout and bit operations.
#include "kernel/core/RstrBitFld.h"
#include "kernel/raster/tests/RstrTestEnv.h"

using RstrBitFldTest = RstrTestEnv;

TEST_F(RstrBitFldTest, BitsLieInBytesLeastSignificantFirst) {
  RstrBitFld field;
  ASSERT_TRUE(field.Create(cache, 17, 4));
  EXPECT_EQ(field.GetBytesPerRow(), 3u);
  EXPECT_EQ(field.GetHeight(), 4u);
  field.RmvAll();
  field.SetBit(16, 0);
  EXPECT_EQ(field.GetRstr().GetVal(2, 0), 1);
  EXPECT_TRUE(field.GetBit(16, 0));
  EXPECT_FALSE(field.GetBit(15, 0));
  field.SetBit(9, 3);
  EXPECT_EQ(field.GetRstr().GetVal(1, 3), 2);

  field.SetAll();
  field.RmvBit(3, 2);
  EXPECT_FALSE(field.GetBit(3, 2));
  EXPECT_TRUE(field.GetBit(2, 2));
  EXPECT_TRUE(field.GetBit(16, 3));
  EXPECT_EQ(field.GetRstr().GetVal(0, 2), 0xF7);
}

TEST_F(RstrBitFldTest, DestroyResetsTheSizes) {
  RstrBitFld never;
  never.Destroy();
  EXPECT_EQ(never.GetBytesPerRow(), 0u);

  RstrBitFld field;
  ASSERT_TRUE(field.Create(cache, 64, 2));
  field.RmvAll();
  field.SetBit(63, 1);
  field.Destroy();
  EXPECT_EQ(field.GetBytesPerRow(), 0u);
  EXPECT_EQ(field.GetHeight(), 0u);
  EXPECT_FALSE(field.GetRstr().IsInit());
}
