// Image cache index: validity, loading of every table, attribute queries, readiness poll.
#include "CacheFixture.h"
#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

using namespace cachetest;
namespace fs = std::filesystem;

class CacheIndex : public ::testing::Test {
protected:
  vyrtest::TempDir tmp;
  vyrtest::EnvGuard tmpdir{"TMPDIR", tmp.Path().c_str()};
  std::string dir = tmp / "index";
  void SetUp() override { fs::create_directories(dir); }
};

TEST_F(CacheIndex, LoadsEveryTable) {
  CacheLayout layout;
  layout.channels = 3;
  layout.dataType = 2;
  WriteCache(dir, layout);
  Write(dir + "/vfs_int_atts", vyrtest::ReadFile(dir + "/vfs_int_atts") + IntAtt("SX", -1, 77) + IntAtt("Bands", -1, 3) +
                                   IntAtt("Bands", -1, 4) + IntAtt("Far", 9, 1));
  Write(dir + "/vfs_str_atts", vyrtest::ReadFile(dir + "/vfs_str_atts") + StrAtt("DESCR", -1, "file") +
                                   StrAtt("Name", 1, "second"));
  Write(dir + "/vfs_dbl_atts", DblAtt("Res", -1, 0.5) + DblAtt("Res", 0, 2.5));

  Probe cache;
  ASSERT_TRUE(cache.OpenIndex(dir.c_str(), true)) << cache.GetLastError().GetStr();
  EXPECT_EQ(cache.GetNumChnl(), 3);
  EXPECT_EQ(cache.GetCacheState(), 4);
  EXPECT_EQ(cache.GetCacheMode(), 3);
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(cache.GetSizeX(c), 1024) << "SX of the file does not set a channel width";
    EXPECT_EQ(cache.GetSizeY(c), 1024);
    EXPECT_EQ(cache.GetDataType(c), VMITypes::PXL_DT_UINT16);
    EXPECT_EQ(cache.GetNumLevels(c), 2);
  }
  EXPECT_EQ(cache.GetDataType(3), VMITypes::PXL_DT_NONE);
  EXPECT_EQ(cache.GetSizeX(-1), 0);

  DString text;
  EXPECT_TRUE(cache.GetAttrString("DESCR", 2, text));
  EXPECT_EQ(text, "Layer 3");
  EXPECT_TRUE(cache.GetAttrString("DESCR", 7, text));
  EXPECT_EQ(text, "file") << "a channel beyond the count asks the file";
  EXPECT_TRUE(cache.GetAttrString("Name", 1, text));
  EXPECT_FALSE(cache.GetAttrString("Name", 2, text));
  EXPECT_FALSE(cache.GetAttrString("name", 1, text)) << "keys are case-sensitive";
  int value = 0;
  EXPECT_TRUE(cache.GetAttrInt("Bands", 0, value));
  EXPECT_EQ(value, 4) << "the later record wins";
  EXPECT_FALSE(cache.GetAttrInt("Far", 0, value));
  EXPECT_FALSE(cache.GetAttrInt(nullptr, 0, value));
  double d = 0;
  EXPECT_TRUE(cache.GetAttrDbl("Res", 0, d));
  EXPECT_EQ(d, 2.5);
  EXPECT_TRUE(cache.GetAttrDbl("Res", 1, d));
  EXPECT_EQ(d, 0.5);

  ASSERT_EQ(cache.bufStats.iSize, 3u);
  EXPECT_EQ(cache.bufStats.pData[2].bytes[0], 3);
  EXPECT_EQ(vyrtest::ReadFile(dir + "/vfs_access"), std::string(4, '\0'));
  EXPECT_EQ(cache.GetIndexFilePath("vfs_scene_geo"), DString((dir + "/vfs_scene_geo").c_str()));
  EXPECT_TRUE(cache.GetIndexFilePath("vfs_other").IsEmpty());

  Probe copy(cache);
  cache.CloseIndex();
  EXPECT_EQ(cache.GetNumChnl(), 0);
  EXPECT_FALSE(cache.GetAttrString("DESCR", 2, text));
  EXPECT_TRUE(copy.GetAttrString("DESCR", 2, text)) << "a copy keeps its own tables";
  ImageCacheDriver::TileInfo tile;
  EXPECT_TRUE(copy.GetTileInfo(0, tile));
}

TEST_F(CacheIndex, RequiredTablesDecideValidity) {
  struct Case {
    const char* removed;
    bool valid;
  };
  const Case cases[] = {{"vfs_tile", false},     {"vfs_file", false},     {"vfs_int_atts", false},
                        {"vfs_level", false},    {"vfs_str_atts", true},  {"vfs_dbl_atts", true},
                        {"vfs_stst", true},      {"vfs_cache", true}};
  for (const Case& c : cases) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    WriteCache(dir, CacheLayout());
    fs::remove(dir + "/" + c.removed);
    EXPECT_EQ(ImageCacheDriver::IsValidIndex(dir.c_str()), c.valid) << c.removed;
    Probe cache;
    bool opened = cache.OpenIndex(dir.c_str(), true);
    if (!c.valid) {
      EXPECT_FALSE(opened) << c.removed;
      EXPECT_TRUE(cache.GetIndexFilePath("vfs_file").IsEmpty()) << c.removed;
    } else if (std::string(c.removed) == "vfs_cache") {
      EXPECT_FALSE(opened) << "the tile load needs the cache table";
    } else {
      EXPECT_TRUE(opened) << c.removed;
    }
  }
  EXPECT_FALSE(ImageCacheDriver::IsValidIndex((tmp / "missing").c_str()));
  EXPECT_FALSE(ImageCacheDriver::IsValidIndex(nullptr));
}

TEST_F(CacheIndex, ShortAndBadFileInformation) {
  WriteCache(dir, CacheLayout());
  Write(dir + "/vfs_file", std::string("\x01", 1));
  Probe cache;
  EXPECT_TRUE(cache.OpenIndex(dir.c_str(), false)) << "one byte is enough";
  EXPECT_EQ(cache.GetNumChnl(), 0);
  EXPECT_FALSE(cache.OpenIndex(dir.c_str(), true)) << "no channels, no levels";

  Write(dir + "/vfs_file", FileRecord(4, -3, 3));
  EXPECT_FALSE(cache.OpenIndex(dir.c_str(), false));
  EXPECT_NE(std::string(cache.GetLastError()).find("Invalid channel count -3"), std::string::npos);
  Write(dir + "/vfs_file", FileRecord(4, 2000000000, 3));
  EXPECT_FALSE(cache.OpenIndex(dir.c_str(), false));
}

TEST_F(CacheIndex, StrayRecordsAreSkipped) {
  WriteCache(dir, CacheLayout());
  std::string levels = vyrtest::ReadFile(dir + "/vfs_level");
  for (int v : {12, 0, 256, 256, 1024, 1024, 0}) Put(levels, v); // level beyond 9
  for (int v : {0, 5, 256, 256, 1024, 1024, 0}) Put(levels, v);  // channel beyond the count
  levels += "xyz";                                                 // trailing part of a record
  Write(dir + "/vfs_level", levels);
  std::string tiles = vyrtest::ReadFile(dir + "/vfs_tile");
  const int firstExtra = static_cast<int>(tiles.size() / 40);
  tiles += TileRecord(0, 3, 0, 10, 0, 0, 0, 2, 0);  // channel beyond the count
  tiles += TileRecord(0, 0, 0, 10, 7, 0, 0, 2, 0);  // level without a level record
  tiles += TileRecord(0, 0, 0, 10, 0, 99, 0, 2, 0); // column beyond the level
  tiles += TileRecord(0, 0, 0, 10, 0, -1, 0, 2, 0);
  Write(dir + "/vfs_tile", tiles);

  Probe cache;
  ASSERT_TRUE(cache.OpenIndex(dir.c_str(), true)) << cache.GetLastError().GetStr();
  EXPECT_EQ(cache.GetNumLevels(0), 2);
  ImageCacheDriver::TileInfo tile;
  for (int id = firstExtra; id < firstExtra + 4; ++id) EXPECT_FALSE(cache.GetTileInfo(id, tile)) << id;
  EXPECT_TRUE(cache.GetTileInfo(firstExtra - 1, tile));
}

TEST_F(CacheIndex, TextFieldsWithoutZeroByteEndAtTheirWidth) {
  WriteCache(dir, CacheLayout());
  // The last record of the table, key and value filled to their widths.
  std::string strs = vyrtest::ReadFile(dir + "/vfs_str_atts");
  std::string record = std::string(128, 'K');
  Put(record, 0);
  Write(dir + "/vfs_str_atts", strs + record + std::string(1024, 'v'));
  Probe cache;
  ASSERT_TRUE(cache.OpenIndex(dir.c_str(), true)) << cache.GetLastError().GetStr();
  DString value;
  ASSERT_TRUE(cache.GetAttrString(std::string(128, 'K').c_str(), 0, value));
  EXPECT_EQ(value, std::string(1024, 'v').c_str());
}

TEST_F(CacheIndex, TileNumberingAndEdgeTiles) {
  CacheLayout layout;
  layout.width = 600;
  layout.height = 300;
  layout.tileState = [](int level, int, int col, int row) { return level == 0 && col == 0 && row == 1 ? 1 : 2; };
  WriteCache(dir, layout);
  Probe cache;
  ASSERT_TRUE(cache.OpenIndex(dir.c_str(), true));
  ImageCacheDriver::TileInfo tile;
  EXPECT_FALSE(cache.GetTileInfo(1, tile)) << "state 1 makes no tile";
  ASSERT_TRUE(cache.GetTileInfo(2, tile)) << "but the next record keeps its id";
  EXPECT_EQ(tile.x, 256);
  EXPECT_EQ(tile.y, 0);
  ASSERT_TRUE(cache.GetTileInfo(5, tile));
  EXPECT_EQ(tile.x, 512);
  EXPECT_EQ(tile.y, 256);
  EXPECT_EQ(tile.iWidth, 88) << "cut at the level width";
  EXPECT_EQ(tile.iHeight, 44);
  EXPECT_EQ(cache.GetTileId(0, 0, 2, 1), 5);
  EXPECT_EQ(cache.GetTileId(0, 0, 3, 0), -1) << "one column beyond the last";
  EXPECT_EQ(cache.GetTileId(0, 0, 0, 2), -1);
  EXPECT_EQ(cache.GetTileId(0, 1, 0, 0), -1);
  EXPECT_EQ(cache.GetTileId(1, 0, 0, 0), 6);
}

TEST_F(CacheIndex, ReadinessPollRereadsUntilReady) {
  CacheLayout layout;
  layout.state = 3;
  WriteCache(dir, layout);
  Probe cache;
  ASSERT_TRUE(cache.OpenIndex(dir.c_str(), true));
  int value = 0;
  EXPECT_TRUE(cache.GetAttrInt("PXL_File_Ready", 5, value));
  EXPECT_EQ(value, 2);
  std::vector<unsigned char> buf(512 * 512, 9);
  EXPECT_FALSE(cache.ReadBlockRsmpl(0, 0, 0, 1024, 1024, buf.data(), 512, 512, 0, false)) << "not ready";

  // The server finishes: one more tile and state 4.
  std::string tiles = vyrtest::ReadFile(dir + "/vfs_tile");
  tiles += TileRecord(0, 0, 0, 10, 0, 0, 0, 2, 0);
  Write(dir + "/vfs_tile", tiles);
  Write(dir + "/vfs_file", FileRecord(4, 1, 3));
  EXPECT_TRUE(cache.GetAttrInt("PXL_File_Ready", 0, value));
  EXPECT_EQ(value, 1);
  ImageCacheDriver::TileInfo tile;
  EXPECT_TRUE(cache.GetTileInfo(static_cast<int>(tiles.size() / 40) - 1, tile)) << "the tile table was reread";
}

TEST_F(CacheIndex, MovedCacheFileIsFoundInTheIndexFolder) {
  CacheLayout layout;
  layout.cachePath = "C:\\server\\caches\\tiles.dat";
  WriteCache(dir, layout);
  Probe cache;
  ASSERT_TRUE(cache.OpenIndex(dir.c_str(), true));
  DString path;
  EXPECT_TRUE(cache.GetCahePath(0, path));
  EXPECT_EQ(path, DString((dir + "/tiles.dat").c_str()));
  EXPECT_FALSE(cache.GetCahePath(1, path));
  path = "keep";
  EXPECT_FALSE(cache.GetCahePath(-1, path));
  EXPECT_EQ(path, "keep");
}

TEST_F(CacheIndex, StatisticsOfAnotherChannelCountAreIgnored) {
  CacheLayout layout;
  layout.statCount = 2;
  WriteCache(dir, layout);
  Probe cache;
  EXPECT_TRUE(cache.OpenIndex(dir.c_str(), true));
  EXPECT_EQ(cache.bufStats.iSize, 0u);
}

TEST_F(CacheIndex, AccessStampDoesNotFollowALink) {
  WriteCache(dir, CacheLayout());
  std::string outside = tmp / "outside.txt";
  vyrtest::WriteFile(outside, "precious");
  ASSERT_EQ(symlink(outside.c_str(), (dir + "/vfs_access").c_str()), 0);
  Probe cache;
  ASSERT_TRUE(cache.OpenIndex(dir.c_str(), true));
  EXPECT_EQ(vyrtest::ReadFile(outside), "precious");
}
