// Pyramid pages of the object map: level layout and the fill of pyramid pages.
#include "kernel/core/RstrMapPyrmd.h"
#include "kernel/raster/tests/RstrTestEnv.h"

#include <algorithm>
#include <vector>

using RstrMapPyrmdTest = RstrTestEnv;

namespace {

// Opens the page access for the test.
class OpenPyrmd : public RstrMapPyrmd {
public:
  using RstrMapPyrmd::FetchPage;
};

Hndl32 Cell(int x, int y) { return Hndl32(reinterpret_cast<void*>(static_cast<uintptr_t>(y) * 100000 + x + 1)); }

} // namespace

TEST_F(RstrMapPyrmdTest, LevelsAreLaidOutAfterTheBasePages) {
  struct Case {
    int pagesX, pagesY;
    std::vector<int> starts, cols;
    int total;
  };
  const Case cases[] = {
      {20, 20, {400, 425}, {5, 2}, 429},
      {5, 5, {25}, {2}, 29},
      {3, 2, {6}, {1}, 7},
      {1, 1, {1}, {1}, 2},
      {17, 1, {17, 22}, {5, 2}, 24},
  };
  for (const Case& c : cases) {
    RstrMapPyrmd map;
    ASSERT_TRUE(map.Init(cache, c.pagesX * 1024, c.pagesY * 1024, nullptr));
    ASSERT_EQ(map.GetNumLvls(), static_cast<int>(c.starts.size())) << c.pagesX << " x " << c.pagesY;
    for (int k = 1; k <= map.GetNumLvls(); ++k) {
      EXPECT_EQ(map.GetLvlStart(k), c.starts[k - 1]) << c.pagesX << " x " << c.pagesY << " level " << k;
      EXPECT_EQ(map.GetLvlCols(k), c.cols[k - 1]) << c.pagesX << " x " << c.pagesY << " level " << k;
    }
    EXPECT_EQ(map.GetNumPages(), c.total) << c.pagesX << " x " << c.pagesY;
    EXPECT_EQ(map.GetLvlOf(c.starts[0] - 1), 0);
    EXPECT_EQ(map.GetLvlOf(c.starts[0]), 1);
  }
}

TEST_F(RstrMapPyrmdTest, PyramidPagesSampleTheNextFinerLevel) {
  // 17 x 1 base pages: level 1 has 5 x 1 pages, level 2 has 2 x 1.
  const int w = 17 * 1024, h = 100;
  OpenPyrmd map;
  ASSERT_TRUE(map.Init(cache, w, h, nullptr));
  ASSERT_EQ(map.GetNumLvls(), 2);
  std::vector<Hndl32> row(w);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) row[x] = Cell(x, y);
    map.WriteBlock(0, y, w, 1, row.data(), 0);
  }
  EXPECT_TRUE(map.GetValLvl(17, 33, -1) == Cell(17, 33));
  EXPECT_TRUE(map.GetValLvl(17, 33, 1) == Cell(17, 33));
  // A level-1 cell samples the centre offset (2, 2) of its 4 x 4 base block, a
  // level-2 cell that of its 4 x 4 level-1 block; positions past the raster's
  // last pixel are clamped to it.
  auto level1 = [&](int i, int j) { return Cell(std::min(4 * i + 2, w - 1), std::min(4 * j + 2, h - 1)); };
  auto level2 = [&](int i, int j) { return level1(std::min(16 * i + 8, w - 1) >> 2, std::min(16 * j + 8, h - 1) >> 2); };
  for (auto [x, y] : {std::pair{0, 0}, {17, 33}, {4099, 98}, {w - 1, h - 1}}) {
    EXPECT_TRUE(map.GetValLvl(x, y, 2) == level1(x >> 2, y >> 2)) << x << ", " << y;
    EXPECT_TRUE(map.GetValLvl(x, y, 4) == level2(x >> 4, y >> 4)) << x << ", " << y;
    EXPECT_TRUE(map.GetValLvl(x, y, 9) == map.GetValLvl(x, y, 4)); // no coarser than the last level
  }
  // Level 2 is 1088 x 7 cells: its first page is cut in height, its second
  // holds 64 columns; the bytes beyond the level are zero.
  const Hndl32* first = map.FetchPage(map.GetLvlStart(2));
  EXPECT_TRUE(first[5 * 1024 + 1023] == level2(1023, 5));
  EXPECT_TRUE(first[6 * 1024 + 1023] == level2(1023, 6));
  EXPECT_TRUE(first[7 * 1024].IsNull());
  EXPECT_TRUE(first[1024 * 1024 - 1].IsNull());
  const Hndl32* second = map.FetchPage(map.GetLvlStart(2) + 1);
  EXPECT_TRUE(second[6 * 1024 + 63] == level2(1087, 6));
  EXPECT_TRUE(second[6 * 1024 + 64].IsNull());
  EXPECT_TRUE(second[7 * 1024].IsNull());
}

TEST_F(RstrMapPyrmdTest, EdgePixelsOfAPartialBlockHaveACell) {
  // 10 rows: level 1 has 3 rows, the last one for base rows 8 and 9.
  RstrMapPyrmd map;
  ASSERT_TRUE(map.Init(cache, 2048, 10, nullptr));
  map.SetAll(Cell(1, 1));
  map.SetVal(2046, 9, Cell(7, 7));
  EXPECT_TRUE(map.GetValLvl(2047, 9, 2) == Cell(7, 7));
  EXPECT_TRUE(map.GetValLvl(2047, 7, 2) == Cell(1, 1));
}

TEST_F(RstrMapPyrmdTest, BasePagesWithoutContentReadTheFillValue) {
  RstrMapPyrmd map;
  ASSERT_TRUE(map.Init(cache, 2048, 10, nullptr));
  map.SetAll(Cell(1, 1));
  EXPECT_TRUE(map.GetVal(2047, 9) == Cell(1, 1));
  EXPECT_TRUE(map.GetValLvl(1000, 4, 2) == Cell(1, 1));
}
