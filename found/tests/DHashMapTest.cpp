// DHashMapModulo: bucket choice with negative keys, head insertion, iteration order.
#include "found/base/DHashMap.h"

#include <gtest/gtest.h>

#include <vector>

TEST(DHashMapModulo, BucketsChainsAndOrder) {
  DHashMapModulo<const char*> map;
  map.InitBuckets(1009);
  EXPECT_EQ(map.GetBucketCount(), 1009);
  EXPECT_EQ(map.GetBucket(-3), 693); // 2147483645 % 1009
  map.Insert(2, "two");
  map.Insert(1, "one");
  map.Insert(1010, "ten-ten");
  map.Insert(-3, "minus");
  ASSERT_NE(map.Find(1010), nullptr);
  EXPECT_STREQ(map.Find(1010)->value, "ten-ten");
  EXPECT_EQ(map.Find(7), nullptr);
  EXPECT_EQ(map.Lookup(99999), nullptr);
  EXPECT_EQ(map.GetCount(), 4);

  std::vector<int> keys;
  DHashMapModulo<const char*>::Itr it(&map);
  for (it.Frst(); it.Cont(); it.Next()) keys.push_back(it.Key());
  // Buckets ascending, the newest of a chain first.
  EXPECT_EQ(keys, (std::vector<int>{1010, 1, 2, -3}));

  map.RmvAll();
  EXPECT_FALSE(map.HasBuckets());
  it.Frst();
  EXPECT_FALSE(it.Cont());
  // Find grows the bucket list to the bucket asked for.
  map.SetModulo(11);
  EXPECT_EQ(map.Find(5, 5), nullptr);
  EXPECT_EQ(map.GetBucketCount(), 6);
}
