// Block reads on a generated cache: level choice, tile assembly, decoding failures, bounds.
#include "CacheFixture.h"
#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace cachetest;
namespace fs = std::filesystem;

class CacheBlocks : public ::testing::Test {
protected:
  vyrtest::TempDir tmp;
  vyrtest::EnvGuard tmpdir{"TMPDIR", tmp.Path().c_str()};
  std::string dir = tmp / "index";
  Probe cache;

  void Open(const CacheLayout& layout) {
    fs::create_directories(dir);
    WriteCache(dir, layout);
    ASSERT_TRUE(cache.OpenIndex(dir.c_str(), true)) << cache.GetLastError().GetStr();
  }

  // Expects the buffer to hold the given level's pixels of the region.
  template <class T>
  static void ExpectLevel(const std::vector<T>& buf, int bw, int level, int x0, int y0, int w, int h, const char* what) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        ASSERT_EQ(buf[static_cast<size_t>(y) * bw + x], static_cast<T>(Pix(level, 0, x0 + x, y0 + y)))
            << what << " at " << x << "," << y;
  }
};

// Compression 0 and 3 alternate like a chessboard.
const auto kMixed = [](int, int, int col, int row) { return (col + row) % 2 ? 3 : 0; };

TEST_F(CacheBlocks, WholeImageIntoHalfSizeGivesLevelOne) {
  CacheLayout layout;
  layout.compression = kMixed;
  Open(layout);
  std::vector<uint8_t> buf(512 * 512, 0);
  ASSERT_TRUE(cache.ReadBlockRsmpl(0, 0, 0, 1024, 1024, buf.data(), 512, 512, 0, false));
  ExpectLevel(buf, 512, 1, 0, 0, 512, 512, "ReadBlockRsmpl");
  std::fill(buf.begin(), buf.end(), 0);
  ASSERT_TRUE(cache.ReadBlockRsmpl2(0, 0, 0, 1024, 1024, buf.data(), 512, 512, false)) << cache.GetLastError().GetStr();
  ExpectLevel(buf, 512, 1, 0, 0, 512, 512, "ReadBlockRsmpl2");

  // Full size uses level 0.
  std::vector<uint8_t> full(1024 * 1024, 0);
  ASSERT_TRUE(cache.ReadBlockRsmpl(0, 0, 0, 1024, 1024, full.data(), 1024, 1024, 0, false));
  ExpectLevel(full, 1024, 0, 0, 0, 1024, 1024, "level 0");
  std::vector<uint8_t> part(300 * 200, 0);
  ASSERT_TRUE(cache.ReadBlock(0, 200, 250, 300, 200, part.data(), false));
  ExpectLevel(part, 300, 0, 200, 250, 300, 200, "ReadBlock");
}

TEST_F(CacheBlocks, LevelZeroNeedsCacheModeThree) {
  CacheLayout layout;
  layout.mode = 2;
  Open(layout);
  std::vector<uint8_t> buf(1024 * 1024, 0);
  EXPECT_FALSE(cache.ReadBlockRsmpl(0, 0, 0, 1024, 1024, buf.data(), 1024, 1024, 0, false));
  EXPECT_FALSE(cache.ReadBlockRsmpl2(0, 0, 0, 1024, 1024, buf.data(), 1024, 1024, false));
  EXPECT_TRUE(cache.ReadBlockRsmpl(0, 0, 0, 1024, 1024, buf.data(), 512, 512, 0, false));
}

TEST_F(CacheBlocks, LevelChoice) {
  Open(CacheLayout());
  struct Case {
    double factor;
    int level;
  };
  for (Case c : {Case{0.5, 0}, Case{1, 0}, Case{1.5, 0}, Case{2, 1}, Case{3.9, 1}, Case{600, 1}}) {
    EXPECT_EQ(cache.FindLevel(0, c.factor), c.level) << c.factor;
  }
  EXPECT_EQ(cache.FindLevel(5, 4), 0) << "a channel outside the index";
}

TEST_F(CacheBlocks, LevelChoiceWithTenLevels) {
  CacheLayout layout;
  layout.width = layout.height = 4096;
  layout.tile = 512;
  layout.levels = 10;
  Open(layout);
  EXPECT_EQ(cache.FindLevel(0, 600), 9);
  EXPECT_EQ(cache.FindLevel(0, 511.9), 8);
  EXPECT_EQ(cache.FindLevel(0, 4.0), 2);
}

TEST_F(CacheBlocks, UnknownCompressionSkipsTheTileOrFailsTheStrictRead) {
  CacheLayout layout;
  layout.compression = [](int level, int, int col, int row) { return level == 1 && col == 1 && row == 0 ? 5 : 0; };
  Open(layout);
  std::vector<uint8_t> buf(512 * 512, 7);
  ASSERT_TRUE(cache.ReadBlockRsmpl(0, 0, 0, 1024, 1024, buf.data(), 512, 512, 0, false));
  EXPECT_EQ(cache.GetLastError(), "Unknown compression type 5");
  EXPECT_EQ(buf[300], 7) << "the skipped tile's area stays as it was";
  ExpectLevel(buf, 512, 1, 0, 0, 256, 512, "left column");

  EXPECT_FALSE(cache.ReadBlockRsmpl2(0, 0, 0, 1024, 1024, buf.data(), 512, 512, false));
  EXPECT_EQ(cache.GetLastError(), "Tile decoding error. Data received: 0, expected: 65536");
}

TEST_F(CacheBlocks, MissingTileFailsBeforeAnyTileIsRead) {
  CacheLayout layout;
  layout.tileState = [](int level, int, int col, int row) { return level == 1 && col == 1 && row == 1 ? 0 : 2; };
  Open(layout);
  std::vector<uint8_t> buf(512 * 512, 7);
  EXPECT_FALSE(cache.ReadBlockRsmpl(0, 0, 0, 1024, 1024, buf.data(), 512, 512, 0, false));
  EXPECT_FALSE(cache.ReadBlockRsmpl2(0, 0, 0, 1024, 1024, buf.data(), 512, 512, false));
  EXPECT_EQ(std::count(buf.begin(), buf.end(), 7), 512 * 512) << "no tile was written";
  // A block that needs only the present tiles reads.
  EXPECT_TRUE(cache.ReadBlockRsmpl(0, 0, 0, 512, 512, buf.data(), 256, 256, 0, false));
}

TEST_F(CacheBlocks, BlocksBeyondTheImage) {
  Open(CacheLayout());
  std::vector<uint8_t> buf(512 * 512, 7);
  ASSERT_TRUE(cache.ReadBlockRsmpl(0, 768, 0, 512, 512, buf.data(), 512, 512, 0, false));
  for (int y = 0; y < 512; ++y) {
    ASSERT_EQ(buf[y * 512 + 255], static_cast<uint8_t>(Pix(0, 0, 1023, y)));
    ASSERT_EQ(buf[y * 512 + 256], 7) << "beyond the image stays";
  }
  std::fill(buf.begin(), buf.end(), 7);
  EXPECT_TRUE(cache.ReadBlockRsmpl(0, 2048, 0, 512, 512, buf.data(), 512, 512, 0, false));
  EXPECT_TRUE(cache.ReadBlockRsmpl2(0, 0, 4096, 512, 512, buf.data(), 512, 512, false));
  EXPECT_EQ(std::count(buf.begin(), buf.end(), 7), 512 * 512);
  EXPECT_FALSE(cache.ReadBlockRsmpl(0, -256, 0, 512, 512, buf.data(), 512, 512, 0, false)) << "left of the image";
  EXPECT_FALSE(cache.ReadBlockRsmpl(1, 0, 0, 512, 512, buf.data(), 512, 512, 0, false)) << "no such channel";
  EXPECT_FALSE(cache.ReadBlockRsmpl(0, 0, 0, 512, 512, buf.data(), 0, 512, 0, false));
}

TEST_F(CacheBlocks, VanishedCacheFileAndBrokenTilesLeaveTheBuffer) {
  CacheLayout layout;
  layout.compression = kMixed;
  Open(layout);
  std::vector<uint8_t> buf(512 * 512, 7);
  fs::resize_file(dir + "/tiles.dat", 100);
  EXPECT_TRUE(cache.ReadBlockRsmpl(0, 0, 0, 1024, 1024, buf.data(), 512, 512, 0, false));
  EXPECT_EQ(std::count(buf.begin(), buf.end(), 7), 512 * 512) << "truncated data is not decoded";
  EXPECT_FALSE(cache.ReadBlockRsmpl2(0, 0, 0, 1024, 1024, buf.data(), 512, 512, false));
  fs::remove(dir + "/tiles.dat");
  EXPECT_TRUE(cache.ReadBlockRsmpl(0, 0, 0, 1024, 1024, buf.data(), 512, 512, 0, false));
  EXPECT_EQ(std::count(buf.begin(), buf.end(), 7), 512 * 512);
  EXPECT_FALSE(cache.ReadBlockRsmpl2(0, 0, 0, 1024, 1024, buf.data(), 512, 512, false));
}

TEST_F(CacheBlocks, DataTypeWithoutSizeWritesNothing) {
  CacheLayout layout;
  layout.dataType = 0;
  Open(layout);
  std::vector<uint8_t> buf(512 * 512, 7);
  EXPECT_TRUE(cache.ReadBlockRsmpl(0, 0, 0, 1024, 1024, buf.data(), 512, 512, 0, false));
  EXPECT_TRUE(cache.ReadBlockRsmpl2(0, 0, 0, 1024, 1024, buf.data(), 512, 512, false));
  EXPECT_EQ(std::count(buf.begin(), buf.end(), 7), 512 * 512);
}

TEST_F(CacheBlocks, SixteenBitAndJpegTiles) {
  CacheLayout layout;
  layout.dataType = 2;
  layout.compression = kMixed;
  Open(layout);
  std::vector<uint16_t> buf(256 * 256, 0);
  // w = 2 bw at level 1: a direct copy.
  ASSERT_TRUE(cache.ReadBlockRsmpl(0, 512, 512, 512, 512, buf.data(), 256, 256, 0, false));
  ExpectLevel(buf, 256, 1, 256, 256, 256, 256, "16-bit");

  fs::remove_all(dir);
  CacheLayout jpeg;
  jpeg.compression = [](int, int, int, int) { return 2; };
  Open(jpeg);
  std::vector<uint8_t> grey(512 * 512, 0);
  ASSERT_TRUE(cache.ReadBlockRsmpl2(0, 0, 0, 1024, 1024, grey.data(), 512, 512, false)) << cache.GetLastError().GetStr();
  int far = 0;
  for (int y = 0; y < 512; ++y)
    for (int x = 0; x < 512; ++x)
      far += std::abs(int(grey[y * 512 + x]) - int(static_cast<uint8_t>(Pix(1, 0, x, y)))) > 40;
  EXPECT_LT(far, 512 * 512 / 50) << "JPEG tiles decode close to the source";
}

TEST_F(CacheBlocks, OddBlocksNeverWriteOutsideTheBuffer) {
  CacheLayout layout;
  layout.width = 1000;
  layout.height = 700;
  layout.dataType = 2;
  Open(layout);
  struct Case {
    int x, y, w, h, bw, bh;
  };
  const Case cases[] = {{1, 1, 999, 699, 333, 233},  {3, 5, 17, 9, 40, 30},      {511, 255, 490, 445, 123, 77},
                        {0, 0, 1000, 700, 1, 1},     {7, 7, 1, 1, 1, 1},         {900, 600, 300, 300, 150, 150},
                        {255, 0, 3, 700, 1, 700},    {0, 0, 1000, 700, 997, 1}};
  for (const Case& c : cases) {
    const int guard = 64;
    std::vector<uint16_t> buf(static_cast<size_t>(c.bw) * c.bh + 2 * guard, 0xABCD);
    uint16_t* inside = buf.data() + guard;
    cache.ReadBlockRsmpl(0, c.x, c.y, c.w, c.h, inside, c.bw, c.bh, 0, false);
    cache.ReadBlockRsmpl2(0, c.x, c.y, c.w, c.h, inside, c.bw, c.bh, false);
    for (int i = 0; i < guard; ++i) {
      ASSERT_EQ(buf[i], 0xABCD) << c.x << "," << c.y << " " << c.w << "x" << c.h << " into " << c.bw << "x" << c.bh;
      ASSERT_EQ(buf[buf.size() - 1 - i], 0xABCD) << c.x << "," << c.y << " " << c.w << "x" << c.h;
    }
  }
}
