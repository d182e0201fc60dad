// In-memory raster maps: set-up, value operations and whole-block copies.
#include "kernel/raster/RstrMapRam.h"
#include "kernel/raster/tests/RstrTestEnv.h"

#include <cmath>
#include <limits>
#include <vector>

using RstrMapRamTest = RstrTestEnv;

TEST_F(RstrMapRamTest, InitRefusesASecondBlockAndBlocksBeyondTwoGiB) {
  RstrMapRam<int> map;
  ASSERT_TRUE(map.Init(cache, 10, 5, nullptr));
  map.SetVal(3, 2, 77);
  EXPECT_FALSE(map.Init(cache, 20, 20, nullptr));
  EXPECT_EQ(map.GetSizeX(), 10);
  EXPECT_EQ(map.GetVal(3, 2), 77);
  map.FreeMem();
  EXPECT_FALSE(map.IsAlloc());
  EXPECT_EQ(map.GetSizeX(), 0);

  // 65536 x 8192 four-byte values are 2 GiB: a 32-bit product would wrap to 0.
  RstrMapRam<float> big;
  EXPECT_FALSE(big.Init(cache, 65536, 8192, nullptr));
  EXPECT_FALSE(big.IsAlloc());
  RstrMapRam<Hndl32> handles;
  EXPECT_FALSE(handles.Init(cache, 32768, 16384, nullptr)); // 4 GiB of words
  EXPECT_FALSE(handles.Init(cache, -1, 10, nullptr));
}

TEST_F(RstrMapRamTest, ValueOperationsWorkOnTheBlock) {
  RstrMapRam<short> map;
  ASSERT_TRUE(map.Init(cache, 6, 4, nullptr));
  map.SetAll(1);
  map.SetVal(1, 1, 3, 2, 5); // block
  map.SetVal(0, 3, 1, 1, 9); // a single pixel as a block
  map.ReplaceVal(0, 0, 6, 2, 5, 8);
  std::vector<short> got(24);
  map.GetBlock(0, 0, 6, 4, got.data());
  std::vector<short> want = {1, 1, 1, 1, 1, 1, //
                             1, 8, 8, 8, 1, 1, //
                             1, 5, 5, 5, 1, 1, //
                             9, 1, 1, 1, 1, 1};
  EXPECT_EQ(got, want);
  EXPECT_EQ(*map.GetPtr(1, 2), 5);

  map.Apply([](short* v) { *v = static_cast<short>(*v * 10); });
  EXPECT_EQ(map.GetVal(0, 3), 90);
  EXPECT_EQ(map.GetVal(5, 0), 10);
}

TEST_F(RstrMapRamTest, ReplacingNaNChangesNothing) {
  RstrMapRam<float> map;
  ASSERT_TRUE(map.Init(cache, 3, 1, nullptr));
  float nan = std::numeric_limits<float>::quiet_NaN();
  map.SetVal(0, 0, nan);
  map.SetVal(1, 0, 2.f);
  map.SetVal(2, 0, 2.f);
  map.ReplaceVal(0, 0, 3, 1, nan, 7.f);
  EXPECT_TRUE(std::isnan(map.GetVal(0, 0)));
  map.ReplaceVal(0, 0, 3, 1, 2.f, 7.f);
  EXPECT_EQ(map.GetVal(2, 0), 7.f);
}

TEST_F(RstrMapRamTest, WholeAndPaddedBlockWritesReadBack) {
  RstrMapRam<int64_t> map;
  ASSERT_TRUE(map.Init(cache, 5, 3, nullptr));
  std::vector<int64_t> whole(15);
  for (int i = 0; i < 15; ++i) whole[i] = int64_t{1} << (i + 32);
  map.WriteBlock(0, 0, 5, 3, whole.data(), 0);
  std::vector<int64_t> got(15);
  map.GetBlock(0, 0, 5, 3, got.data());
  EXPECT_EQ(got, whole);

  // Two rows of two values, one value skipped after each row.
  int64_t padded[] = {1, 2, -1, 3, 4, -1};
  map.WriteBlock(2, 1, 2, 2, padded, 1);
  EXPECT_EQ(map.GetVal(2, 1), 1);
  EXPECT_EQ(map.GetVal(3, 2), 4);
  EXPECT_EQ(map.GetVal(4, 1), whole[9]);
}

TEST_F(RstrMapRamTest, AnswersNoPagesAndNoFile) {
  RstrMapRam<unsigned char> map;
  ASSERT_TRUE(map.Init(cache, 4, 4, nullptr));
  IRstrMap<unsigned char>& any = map;
  EXPECT_EQ(any.GetNumPages(), 0);
  EXPECT_EQ(any.GetPageSizeX(), 0);
  EXPECT_EQ(any.GetPageSizeY(), 0);
  EXPECT_FALSE(any.SaveToFile(nullptr));
  EXPECT_FALSE(any.LoadFromFile(nullptr, nullptr, 0));
}
