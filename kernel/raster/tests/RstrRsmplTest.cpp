// Block resampling: the same results from the in-memory and the paged map.
#include "kernel/raster/RstrMap.h"
#include "kernel/raster/RstrMapRam.h"
#include "kernel/raster/tests/RstrTestEnv.h"

#include <functional>
#include <vector>

namespace {

// Counts the calls of the full form (the step forms read each row through it).
template <class M>
class Counted : public M {
public:
  using M::RsmplBlock;
  void RsmplBlock(int x, int y, int w, int h, int* dst, int dstW, int dstH, int pad, int lvl, int plane, int frameW,
                  int sliceH, int numSlices, double zRatio) override {
    ++reads;
    M::RsmplBlock(x, y, w, h, dst, dstW, dstH, pad, lvl, plane, frameW, sliceH, numSlices, zRatio);
  }
  int reads = 0;
};

template <class M>
class RstrRsmplTest : public RstrTestEnv {
protected:
  // A map of w x h values f(x, y).
  void Make(int w, int h, const std::function<int(int, int)>& f) {
    ASSERT_TRUE(map.Init(cache, w, h, nullptr));
    std::vector<int> values(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) values[y * w + x] = f(x, y);
    map.WriteBlock(0, 0, w, h, values.data(), 0);
  }
  std::vector<int> Full(int x, int y, int w, int h, int dstW, int dstH, int plane = 0, int frameW = 0, int sliceH = 0,
                        int numSlices = 1, double zRatio = 1.0) {
    std::vector<int> dst(static_cast<size_t>(dstW) * dstH, -1);
    map.RsmplBlock(x, y, w, h, dst.data(), dstW, dstH, 0, -1, plane, frameW, sliceH, numSlices, zRatio);
    return dst;
  }
  std::vector<int> Step(int x, int y, double stepX, double stepY, int dstW, int dstH) {
    std::vector<int> dst(static_cast<size_t>(dstW) * dstH, -1);
    map.RsmplBlock(x, y, stepX, stepY, dst.data(), dstW, dstH);
    return dst;
  }

  Counted<M> map;
};

using Maps = ::testing::Types<RstrMapRam<int>, RstrMap<int>>;
TYPED_TEST_SUITE(RstrRsmplTest, Maps);

using V = std::vector<int>;

} // namespace

TYPED_TEST(RstrRsmplTest, NearestNeighbourTakesThePixelUnderEachCentre) {
  this->Make(10, 2, [](int x, int) { return 100 + x; });
  std::vector<int> dst(4);
  this->map.RsmplBlock(0, 0, 8, 1, dst.data(), 4, 1, 0, -1);
  EXPECT_EQ(dst, (V{101, 103, 105, 107}));
  dst.resize(6);
  this->map.RsmplBlock(1, 0, 3, 1, dst.data(), 6, 1, 0, -1);
  EXPECT_EQ(dst, (V{101, 101, 102, 102, 103, 103}));
  // Positions past the last column repeat it.
  EXPECT_EQ(this->Full(6, 0, 6, 2, 3, 1), (V{107, 109, 109}));
  EXPECT_EQ(this->Full(8, 1, 2, 2, 2, 4), (V{108, 109, 108, 109, 108, 109, 108, 109}));
}

TYPED_TEST(RstrRsmplTest, UnscaledCopySkipsThePad) {
  this->Make(4, 3, [](int x, int y) { return 10 * y + x; });
  std::vector<int> dst(8, -1);
  this->map.RsmplBlock(1, 1, 3, 2, dst.data(), 3, 2, 1, -1);
  EXPECT_EQ(dst, (V{11, 12, 13, -1, 21, 22, 23, -1}));
  std::vector<int> all(12);
  this->map.GetBlock(0, 0, 4, 3, all.data());
  EXPECT_EQ(all[11], 23);
}

TYPED_TEST(RstrRsmplTest, StepFormsReadEachSourceRowOnce) {
  this->Make(4, 4, [](int x, int y) { return 10 * y + x; });
  std::vector<int> dst(16);
  this->map.reads = 0;
  this->map.RsmplBlock(0, 0, 0.5, dst.data(), 4, 4);
  EXPECT_EQ(dst, (V{0, 0, 1, 1, 0, 0, 1, 1, 10, 10, 11, 11, 10, 10, 11, 11}));
  EXPECT_EQ(this->map.reads, 2);

  struct Case {
    int x, y;
    double stepX, stepY;
    int dstW, dstH;
    V want;
  };
  const Case cases[] = {
      {1, 1, 2, 2, 2, 2, {11, 13, 31, 33}},     // every second value of every second row
      {0, 0, 2, 1, 2, 3, {0, 2, 10, 12, 20, 22}}, // half the width, every row
      {2, 3, 1, 1, 4, 2, {32, 33, 33, 33, 32, 33, 33, 33}}, // past the row: the last value read
      {4, 0, 1, 1, 2, 1, {0, 0}},                 // nothing to read
  };
  for (const Case& c : cases)
    EXPECT_EQ(this->Step(c.x, c.y, c.stepX, c.stepY, c.dstW, c.dstH), c.want) << c.x << ", " << c.y;
}

TYPED_TEST(RstrRsmplTest, PlanesThroughStackedSlices) {
  // A volume of 3 slices of 4 x 2: slice z holds raster rows (2 - z) * 2 .. + 1,
  // the last slice at the top, each slice's rows counted from its bottom.
  this->Make(4, 6, [](int x, int y) { return 10 * y + x; });
  auto raster = [](int col, int row) { return 10 * row + col; };

  // Unstretched xz plane: plane row u is slice row u / 3 of slice u % 3 (from the top).
  V xz = this->Full(0, 0, 4, 6, 4, 6, 1, 4, 2, 3, 0.0);
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_EQ(xz[i * 4 + j], raster(j, (i % 3) * 2 + i / 3)) << i << ", " << j;

  // Unstretched yz plane: y across from the bottom of the slice, kept inside it.
  V yz = this->Full(0, 0, 4, 6, 4, 6, 2, 4, 2, 3, 0.0);
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 4; ++j)
      EXPECT_EQ(yz[i * 4 + j], raster(i / 3, (i % 3 + 1) * 2 - 1 - std::min(j, 1))) << i << ", " << j;

  // Stretched xz plane, zRatio 2 and one destination pixel per source pixel:
  // every slice twice, the top slice first, at the top row of the slices.
  V twice = this->Full(0, 0, 4, 6, 4, 6, 1, 4, 2, 3, 2.0);
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_EQ(twice[i * 4 + j], raster(j, (i / 2) * 2)) << i << ", " << j;

  // A scaled read of one slice in the xy plane: slice 1 (raster rows 2, 3) enlarged by 2.
  V slice = this->Full(0, 2, 2, 2, 4, 4, 0, 4, 2, 3, 1.0);
  EXPECT_EQ(slice, (V{20, 20, 21, 21, 20, 20, 21, 21, 30, 30, 31, 31, 30, 30, 31, 31}));
}

namespace {

// Records every level read of the paged map.
class Bounded : public RstrMap<int> {
public:
  int GetValLvl(int x, int y, int lvl) override {
    if (x < 0 || y < 0 || x >= GetSizeX() || y >= GetSizeY()) ++outside;
    ++reads;
    return RstrMap<int>::GetValLvl(x, y, lvl);
  }
  int outside = 0;
  int reads = 0;
};

} // namespace

using RstrRsmplBoundsTest = RstrTestEnv;

TEST_F(RstrRsmplBoundsTest, PlaneReadsStayInsideTheRaster) {
  Bounded map;
  ASSERT_TRUE(map.Init(cache, 4, 6, nullptr));
  map.SetAll(1);
  std::vector<int> dst(40 * 40);
  struct Case {
    int x, y, w, h, dstW, dstH, plane;
    double zRatio;
  };
  const Case cases[] = {
      {0, 0, 4, 6, 12, 18, 2, 0.0}, {0, 0, 4, 6, 4, 6, 2, 0.0},  {3, 5, 8, 9, 16, 18, 1, 0.0},
      {0, 0, 4, 6, 40, 40, 1, 3.0}, {2, 4, 4, 6, 20, 30, 2, 2.5}, {0, 5, 4, 6, 8, 12, 0, 1.0},
      {0, 0, 9, 9, 3, 3, 0, 1.0},
  };
  for (const Case& c : cases) {
    map.outside = map.reads = 0;
    map.RsmplBlock(c.x, c.y, c.w, c.h, dst.data(), c.dstW, c.dstH, 0, 2, c.plane, 4, 2, 3, c.zRatio);
    EXPECT_GT(map.reads, 0);
    EXPECT_EQ(map.outside, 0) << "plane " << c.plane << " zRatio " << c.zRatio << " from " << c.x << ", " << c.y;
  }
}
