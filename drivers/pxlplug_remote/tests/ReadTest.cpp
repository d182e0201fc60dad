// Block replies: one block or tiles of a pyramid level, raw or compressed, placed
// and scaled into the caller's buffer; replies that do not fit their body.
#include "drivers/pxlplug_remote/tests/RemoteTest.h"

#include "pixkit/pack/VyrPack.h"

#include <numeric>

using namespace remotetest;

namespace {

class ReadTest : public FileTest {
protected:
  std::string reply; // the next block reply
  void* h = nullptr;

  void Open(std::vector<Chnl> channels = {Chnl{}}) {
    served.channels = std::move(channels);
    served.blocks = [this](const std::string& p) {
      uint32_t code = CodeOf(p);
      return code == srvr::kReadBlock || code == srvr::kReadBlockRsmpl || code == srvr::kRsmplBlock3D ? reply
                                                                                                      : CodeReply(0);
    };
    StartServer();
    h = drv.Open("/data/scene.tif", "");
    ASSERT_NE(h, nullptr);
  }
  void TearDown() override {
    if (h) drv.Close(h);
  }
};

// Values of a tile: byte (x + 3y + seed) of each pixel, row by row.
std::string Pixels(int w, int h, int seed = 0) {
  std::string out;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) out += static_cast<char>(x + 3 * y + seed);
  return out;
}

std::string Zlib(const std::string& raw) {
  ZLIBCompressor z;
  z.Initialize();
  std::string out(raw.size() + 64, '\0');
  long n = z.Compress(raw.data(), static_cast<int>(raw.size()), out.data(), static_cast<int>(out.size()));
  out.resize(static_cast<size_t>(n > 0 ? n : 0));
  return out;
}

} // namespace

TEST_F(ReadTest, SingleBlockRawAndUnknownKinds) {
  Open();
  std::string raw = Pixels(10, 10);
  reply = BlockReply(srvr::kReadBlock, 0, 10, 10, 0, 0, 0, 1, {Tile{0, 0, raw}});
  std::string buf(100, '\0');
  EXPECT_EQ(drv.ReadBlock(h, 0, 0, 0, 10, 10, buf.data()), 0);
  EXPECT_EQ(buf, raw);
  auto frames = FramesOf(0);
  EXPECT_EQ(frames.back(), srvr::ReadBlockRequest(0, 0, 0, 10, 10, false));

  reply = BlockReply(srvr::kReadBlock, 0, 10, 10, 0, 0, 0, 1, {Tile{0, 0, raw, 5}});
  EXPECT_EQ(drv.ReadBlock(h, 0, 0, 0, 10, 10, buf.data()), 1);
  EXPECT_TRUE(messages.Has("Unknown compression type 5"));
  reply = BlockReply(srvr::kReadBlock, 2, 10, 10, 0, 0, 0, 1, {Tile{0, 0, raw}});
  EXPECT_EQ(drv.ReadBlock(h, 0, 0, 0, 10, 10, buf.data()), 1);
  EXPECT_TRUE(messages.Has("Unknown block type type 2"));
  reply = CodeReply(11);
  EXPECT_EQ(drv.ReadBlock(h, 0, 0, 0, 10, 10, buf.data()), 1) << "a reply with another code";
  EXPECT_EQ(drv.ReadBlock(nullptr, 0, 0, 0, 10, 10, buf.data()), 1);
}

TEST_F(ReadTest, RepliesThatDoNotFitFailWithoutACrash) {
  Open();
  std::vector<char> buf(100 + 16, '\x55');
  char* inner = buf.data() + 8;
  std::string raw = Pixels(10, 10);
  struct Case {
    const char* name;
    std::string reply;
  } cases[] = {
      {"tile offset outside the body", BlockReply(srvr::kReadBlock, 1, 10, 10, 10, 10, 0, 1, {Tile{0, 0, raw, 0, 1 << 20}})},
      {"block offset outside the body", BlockReply(srvr::kReadBlock, 0, 10, 10, 0, 0, 0, 1, {Tile{0, 0, raw, 0, 1 << 20}})},
      {"block larger than the buffer", BlockReply(srvr::kReadBlock, 0, 20, 20, 0, 0, 0, 1, {Tile{0, 0, Pixels(20, 20)}})},
      {"block sides whose product overflows", BlockReply(srvr::kReadBlock, 0, 0x7fffffff, 0x7fffffff, 0, 0, 0, 255, {Tile{0, 0, raw}})},
      {"negative block side", BlockReply(srvr::kReadBlock, 0, -0x7fffffff, 0x7fffffff, 0, 0, 0, 255, {Tile{0, 0, raw}})},
      {"raw block shorter than its size", BlockReply(srvr::kReadBlock, 0, 10, 10, 0, 0, 0, 1, {Tile{0, 0, raw.substr(0, 50)}})},
      {"raw tile of the wrong length", BlockReply(srvr::kReadBlock, 1, 10, 10, 10, 10, 0, 1, {Tile{0, 0, raw.substr(1)}})},
      {"tile outside the level", BlockReply(srvr::kReadBlock, 1, 10, 10, 10, 10, 0, 1, {Tile{5, 0, raw}})},
      {"bytes per value other than the channel's", BlockReply(srvr::kReadBlock, 1, 5, 10, 10, 10, 0, 2, {Tile{0, 0, raw}})},
      {"header cut short", Reply(std::string("\x0A\0\0\0\x28\0\0\0", 8))},
      {"zlib data that is not zlib", BlockReply(srvr::kReadBlock, 1, 10, 10, 10, 10, 0, 1, {Tile{0, 0, raw, 3}})},
  };
  for (const auto& c : cases) {
    reply = c.reply;
    EXPECT_EQ(drv.ReadBlock(h, 0, 0, 0, 10, 10, inner), 1) << c.name;
    EXPECT_EQ(std::string(buf.data(), 8), std::string(8, '\x55')) << c.name;
    EXPECT_EQ(std::string(buf.data() + 108, 8), std::string(8, '\x55')) << c.name;
  }
  EXPECT_TRUE(messages.Has("does not fit (tile data outside the reply)"));

  // A table that claims more entries than the body holds.
  std::string body = BlockReply(srvr::kReadBlock, 1, 10, 10, 10, 10, 0, 1, {Tile{0, 0, raw}}).substr(8);
  body[28] = 100;
  reply = Reply(body);
  EXPECT_EQ(drv.ReadBlock(h, 0, 0, 0, 10, 10, inner), 1);
  EXPECT_TRUE(messages.Has("tile table outside the reply"));
}

TEST_F(ReadTest, ZlibTilesDecodeToTheSamePixelsAsRawOnes) {
  Open({Chnl{32, 32, 1}});
  std::vector<Tile> rawTiles, zlibTiles;
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 2; ++c) {
      std::string px = Pixels(16, 16, 40 * (2 * r + c));
      rawTiles.push_back(Tile{c, r, px});
      zlibTiles.push_back(Tile{c, r, Zlib(px), 3});
      ASSERT_FALSE(zlibTiles.back().data.empty());
      ASSERT_LT(zlibTiles.back().data.size(), px.size());
    }
  std::string fromRaw(32 * 32, '\0'), fromZlib(32 * 32, '\0');
  reply = BlockReply(srvr::kReadBlock, 1, 16, 16, 32, 32, 0, 1, rawTiles);
  ASSERT_EQ(drv.ReadBlock(h, 0, 0, 0, 32, 32, fromRaw.data()), 0);
  reply = BlockReply(srvr::kReadBlock, 1, 16, 16, 32, 32, 0, 1, zlibTiles);
  ASSERT_EQ(drv.ReadBlock(h, 0, 0, 0, 32, 32, fromZlib.data()), 0);
  EXPECT_EQ(fromZlib, fromRaw);
  EXPECT_EQ(fromRaw[17 * 32 + 18], static_cast<char>(2 + 3 * 1 + 120)) << "tile (1, 1) pixel (2, 1)";

  // A zlib block of type 0.
  std::string block = Pixels(32, 32);
  reply = BlockReply(srvr::kReadBlock, 0, 32, 32, 0, 0, 0, 1, {Tile{0, 0, Zlib(block), 3}});
  ASSERT_EQ(drv.ReadBlock(h, 0, 0, 0, 32, 32, fromZlib.data()), 0);
  EXPECT_EQ(fromZlib, block);
}

TEST_F(ReadTest, JpegBlockDecodes) {
  Open({Chnl{16, 16, 1}});
  std::string grey(16 * 16, '\x80');
  JpegLibCompressor jpeg;
  jpeg.Initialize(95);
  std::string data(4096, '\0');
  long n = jpeg.Compress(grey.data(), static_cast<int>(grey.size()), data.data(), static_cast<int>(data.size()), 16,
                         16, 1);
  ASSERT_GT(n, 0);
  data.resize(static_cast<size_t>(n));
  reply = BlockReply(srvr::kReadBlock, 0, 16, 16, 0, 0, 0, 1, {Tile{0, 0, data, 2}});
  std::string buf(256, '\0');
  ASSERT_EQ(drv.ReadBlock(h, 0, 0, 0, 16, 16, buf.data()), 0);
  for (char c : buf) EXPECT_NEAR(static_cast<unsigned char>(c), 128, 2);
}

TEST_F(ReadTest, LevelTilesAreScaledIntoTheBuffer) {
  Open({Chnl{512, 512, 1}});
  // Level 1 of a 512 x 512 image in tiles of 128: a 512 read into 256 copies one to one.
  std::vector<Tile> tiles;
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 2; ++c) tiles.push_back(Tile{c, r, Pixels(128, 128, 7 * (2 * r + c))});
  reply = BlockReply(srvr::kReadBlockRsmpl, 1, 128, 128, 512, 512, 1, 1, tiles);
  std::string buf(256 * 256, '\0');
  ASSERT_EQ(drv.ReadRsmpl(h, 0, 0, 0, 512, 512, buf.data(), 256, 256), 0);
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 2; ++c) {
      std::string expect = tiles[2 * r + c].data;
      for (int y = 0; y < 128; ++y)
        ASSERT_EQ(buf.substr((r * 128 + y) * 256 + c * 128, 128), expect.substr(y * 128, 128)) << r << c << y;
    }
  EXPECT_EQ(FramesOf(0).back(), srvr::ReadBlockRsmplRequest(0, 0, 0, 512, 512, 256, 256, false));
  EXPECT_TRUE(messages.Has("ReadBlockRsmpl processing time: "));

  // A tile wholly outside the request is skipped, however broken its data.
  std::vector<Tile> withFar = {Tile{0, 0, Pixels(128, 128)}, Tile{1, 1, "broken", 3}};
  reply = BlockReply(srvr::kReadBlockRsmpl, 1, 128, 128, 512, 512, 1, 1, withFar);
  std::string small(128 * 128, '\0');
  ASSERT_EQ(drv.ReadRsmpl(h, 0, 0, 0, 256, 256, small.data(), 128, 128), 0);
  EXPECT_EQ(small, Pixels(128, 128));

  // Upsampling with the level's start left of the request: clipped to the buffer.
  std::vector<char> guarded(16 + 4 * 4, '\x55');
  reply = BlockReply(srvr::kReadBlockRsmpl, 1, 128, 128, 512, 512, 1, 1, {Tile{0, 0, Pixels(128, 128)}});
  ASSERT_EQ(drv.ReadRsmpl(h, 0, 1, 1, 4, 4, guarded.data() + 8, 4, 4), 0);
  EXPECT_EQ(std::string(guarded.data(), 8), std::string(8, '\x55'));
  EXPECT_EQ(std::string(guarded.data() + 24, 8), std::string(8, '\x55'));
  EXPECT_EQ(guarded[8], 0) << "level pixel (0, 0)";
  EXPECT_EQ(guarded[8 + 2 * 4 + 2], static_cast<char>(1 + 3 * 1)) << "buffer (2, 2) is level pixel (1, 1)";
}

TEST_F(ReadTest, OneColumnTakesItsScaleFromTheHeights) {
  Open({Chnl{1, 100, 1}});
  std::string column;
  for (int y = 0; y < 100; ++y) column += static_cast<char>(y);
  reply = BlockReply(srvr::kReadBlockRsmpl, 1, 1, 100, 1, 100, 0, 1, {Tile{0, 0, column}});
  std::string buf(50, '\0');
  ASSERT_EQ(drv.ReadRsmpl(h, 0, 0, 0, 1, 100, buf.data(), 1, 50), 0);
  for (int y = 0; y < 50; ++y) EXPECT_EQ(buf[y], static_cast<char>(2 * y)) << y;
}

TEST_F(ReadTest, SixteenBitAndFloatTiles) {
  Open({Chnl{4, 2, 2}, Chnl{4, 2, 32}});
  std::vector<uint16_t> shorts = {1, 2, 3, 4, 500, 600, 700, 65535};
  std::string raw(reinterpret_cast<const char*>(shorts.data()), 16);
  reply = BlockReply(srvr::kReadBlock, 1, 4, 2, 4, 2, 0, 2, {Tile{0, 0, raw}});
  std::vector<uint16_t> out(8);
  ASSERT_EQ(drv.ReadBlock(h, 0, 0, 0, 4, 2, out.data()), 0);
  EXPECT_EQ(out, shorts);
  std::vector<float> floats = {0.5f, -1.f, 3.25f, 1e30f, 7.f, 8.f, 9.f, -0.f};
  reply = BlockReply(srvr::kReadBlock, 1, 4, 2, 4, 2, 0, 4, {Tile{0, 0, std::string(reinterpret_cast<const char*>(floats.data()), 32)}});
  std::vector<float> fout(8);
  ASSERT_EQ(drv.ReadBlock(h, 1, 0, 0, 4, 2, fout.data()), 0);
  EXPECT_EQ(fout, floats);
}

TEST_F(ReadTest, TypeWithoutResizeReplicatesPixels) {
  Open({Chnl{2, 2, 3}});
  reply = BlockReply(srvr::kReadBlockRsmpl, 1, 2, 2, 2, 2, 0, 1, {Tile{0, 0, std::string("\x01\x02\x03\x04", 4)}});
  std::string buf(16, '\0');
  ASSERT_EQ(drv.ReadRsmpl(h, 0, 0, 0, 2, 2, buf.data(), 4, 4), 0);
  EXPECT_EQ(buf, std::string("\x01\x01\x02\x02\x01\x01\x02\x02\x03\x03\x04\x04\x03\x03\x04\x04", 16));
}

TEST_F(ReadTest, RsmplWithoutHandleReportsItsTime) {
  Open();
  std::string buf(4, '\0');
  EXPECT_EQ(drv.ReadRsmpl(nullptr, 0, 0, 0, 2, 2, buf.data(), 2, 2), 1);
  auto all = messages.All();
  ASSERT_FALSE(all.empty());
  EXPECT_EQ(all.back().rfind("ReadBlockRsmpl processing time: ", 0), 0u);
  EXPECT_EQ(all.back().substr(all.back().size() - 4), " (0)");
}

TEST_F(ReadTest, Block3DDataMustFitTheOutputBlock) {
  Open({Chnl{8, 8, 2}});
  auto reply3D = [](int length, int offset, const std::string& data) {
    return Reply(srvr::WireOut().U32(srvr::kRsmplBlock3D).I32(length).I32(offset).Str() + data);
  };
  std::vector<uint16_t> buf(4 * 4 * 2 + 4, 0xAAAA);
  std::string data(64, '\x11');
  reply = reply3D(64, 12, data);
  EXPECT_EQ(drv.Rsmpl3D(h, 0, buf.data(), 4, 4, 2, 1), 0);
  EXPECT_EQ(buf[31], 0x1111);
  EXPECT_EQ(buf[32], 0xAAAA);
  auto frames = FramesOf(0);
  EXPECT_EQ(frames.back().size(), 80u);

  struct {
    const char* name;
    std::string reply;
  } bad[] = {{"longer than the block", reply3D(80, 12, std::string(80, 'x'))},
             {"offset outside", reply3D(64, 100, data)},
             {"length past the end", reply3D(64, 40, data)},
             {"empty", reply3D(0, 12, data)}};
  for (const auto& b : bad) {
    reply = b.reply;
    buf.assign(buf.size(), 0xAAAA);
    EXPECT_EQ(drv.Rsmpl3D(h, 0, buf.data(), 4, 4, 2, 1), 1) << b.name;
    EXPECT_EQ(buf[32], 0xAAAA) << b.name;
  }
  reply = reply3D(64, 12, data);
  EXPECT_EQ(drv.Rsmpl3D(h, 0, nullptr, 4, 4, 2, 1), 1);
}
