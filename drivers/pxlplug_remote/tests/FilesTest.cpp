// Opening files on the image server, attributes, statistics, file access, closing,
// serialised calls on the shared connection and the local driver fallback.
#include "drivers/pxlplug_remote/tests/RemoteTest.h"

#include "dataif/pxl/PXLAttrKeys.h"
#include "dataif/pxl/PXLDriverMngr.h"
#include "found/file/DFile.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

using namespace remotetest;


TEST_F(FileTest, OpenReplyWithOneChannelGivesAHandle) {
  StartServer();
  char id[32] = "";
  void* h = drv.Open("/data/scene.tif", "opt=1", id);
  ASSERT_NE(h, nullptr);
  EXPECT_STREQ(id, "GTIFF");
  EXPECT_EQ(drv.NumChnl(h), 1);
  EXPECT_EQ(drv.SizeX(h, 0), 256);
  EXPECT_EQ(drv.SizeY(h, 0), 256);
  EXPECT_EQ(drv.DataType(h, 0), 1);
  for (int c : {-1, 1}) {
    EXPECT_EQ(drv.DataType(h, c), -1);
    EXPECT_EQ(drv.SizeX(h, c), 0);
  }
  // Answers of the open reply need no exchange.
  EXPECT_EQ(drv.AttrDbl(PXL_Chnl_GC_Resolution, h, 0), 0.5);
  EXPECT_EQ(drv.AttrDbl(PXL_Chnl_Magnification, h, -1), 20.0);
  EXPECT_STREQ(drv.AttrStr(PXL_File_FileName, h, 0), "scene.tif");
  EXPECT_STREQ(drv.AttrStr(PXL_Chnl_Description, h, 0), "red");
  EXPECT_EQ(drv.AttrInt(PXL_File_CS_Unit, h, 0), 2);
  EXPECT_EQ(drv.AttrInt(PXL_File_Ready, h, 0), 1);
  auto frames = FramesOf(0);
  ASSERT_EQ(frames.size(), 1u);

  // OpenFileEx: code 28, version 2, proxy flag 0, path, options, host, socket, process.
  srvr::WireIn in(frames[0].data(), frames[0].size());
  EXPECT_EQ(in.U32(), 28u);
  EXPECT_EQ(in.I32(), 2);
  EXPECT_EQ(in.I32(), 0);
  EXPECT_EQ(in.Block(), "/data/scene.tif");
  EXPECT_EQ(in.Block(), "opt=1");
  EXPECT_EQ(in.Block(), GetHostName().GetStr());
  in.I32();
  EXPECT_EQ(in.I32(), GetCurProcessId());
  EXPECT_TRUE(in.Ok());
  EXPECT_EQ(in.Pos(), frames[0].size());

  drv.Close(h);
  WaitClosed(1);
  frames = FramesOf(0);
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[1], srvr::CodeOnly(srvr::kClose));
  EXPECT_EQ(server->Closed(), base + 1);
}

TEST_F(FileTest, BrokenOpenRepliesGiveNull) {
  StartServer();
  served.channels.clear();
  char id[32] = "";
  EXPECT_EQ(drv.Open("/data/scene.tif", "", id), nullptr);
  EXPECT_TRUE(messages.Has("PXLSocket::OpenFileEx something is wrong - close connection"));
  EXPECT_FALSE(messages.Has("exception occured"));
  EXPECT_STREQ(id, "GTIFF") << "the identifier is copied before the count is looked at";
  WaitClosed(1);
  auto frames = FramesOf(0);
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[1], srvr::CodeOnly(srvr::kClose)) << "the server is told to close";

  // A count of two with the fields of one channel, and a huge count.
  for (int count : {2, 1 << 30}) {
    served.channels = {Chnl{}};
    server = std::make_unique<FakeServer>(FakeServer::KeepOpen{}, [this, count](int, const std::string& p) {
      return CodeOf(p) == srvr::kOpenFileEx ? OpenReply(served.channels, 1, "GTIFF", srvr::kOpenFileEx, count)
                                            : served.Answer(p);
    });
    Use(*server, 0);
    EXPECT_EQ(drv.Open("/data/scene.tif", ""), nullptr) << count;
    EXPECT_TRUE(messages.Has("ERROR: exception occured during processing of Image Proxy buffer")) << count;
  }
}

TEST_F(FileTest, FailedExchangeGivesUpTheConnection) {
  std::string next; // the reply to the next read: none, then a frame over the cap
  served.blocks = [&next](const std::string& p) { return CodeOf(p) == srvr::kReadBlock ? next : CodeReply(0); };
  StartServer();
  DSocket::SetTimeOut(300);
  std::vector<unsigned char> buf(100);
  for (const std::string& reply : {std::string(), Reply("").substr(0, 4) + FakeServer::Int32(0x7FFFFFFF) + "xx"}) {
    next = reply;
    void* h = drv.Open("/data/scene.tif", "");
    ASSERT_NE(h, nullptr);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(drv.ReadBlock(h, 0, 0, 0, 10, 10, buf.data()), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_TRUE(messages.Has("buffer receiving. Operation: ReadBlock"));
    // A late reply must not be taken for the answer to a later request.
    next = BlockReply(srvr::kReadBlock, 0, 10, 10, 0, 0, 0, 1, {Tile{0, 0, std::string(100, 'x')}});
    EXPECT_EQ(drv.ReadBlock(h, 0, 0, 0, 10, 10, buf.data()), 1);
    EXPECT_EQ(drv.AttrDbl("PXL_Chnl_X", h, 0), PXL_DBL_NA);
    drv.Close(h);
  }
  WaitClosed(2);
  EXPECT_EQ(server->Closed(), base + 2);
  EXPECT_EQ(CountCode(FramesOf(0), srvr::kReadBlock), 1);
  EXPECT_EQ(CountCode(FramesOf(0), srvr::kClose), 0);
}

TEST_F(FileTest, AttributesAskTheServerOnceAndCacheUnderTheChannel) {
  StartServer();
  void* h = drv.Open("/data/scene.tif", "");
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(drv.AttrInt("0123456789", h, -1), 42);
  EXPECT_EQ(drv.AttrInt("0123456789", h, 0), 42) << "channel -1 is stored under channel 0";
  EXPECT_EQ(drv.AttrInt("0123456789", h, 1), PXL_INT_NA) << "channel count";
  EXPECT_EQ(drv.AttrDbl("PXL_Chnl_X", h, 0), 2.5);
  EXPECT_STREQ(drv.AttrStr("PXL_File_X", h, 0), "WGS 84");
  EXPECT_EQ(drv.AttrInt(nullptr, h, 0), PXL_INT_NA);
  EXPECT_EQ(drv.AttrInt("PXL_Chnl_X", nullptr, 0), PXL_INT_NA);

  auto received = server->Received();
  ASSERT_EQ(received.size(), base + 1u);
  const std::string& bytes = received[base];
  auto frames = Frames(bytes);
  ASSERT_EQ(frames.size(), 4u);
  // The first attribute frame follows the open request.
  size_t at = 8 + frames[0].size();
  EXPECT_EQ(bytes.substr(at, 8), std::string("\xEE\xEE\xFF\xFF\x1B\x00\x00\x00", 8));
  ASSERT_EQ(frames[1].size(), 27u);
  srvr::WireIn in(frames[1].data(), frames[1].size());
  EXPECT_EQ(in.U32(), 4u);
  EXPECT_EQ(in.U32(), 16u);
  EXPECT_EQ(in.U32(), 11u);
  EXPECT_EQ(in.U16(), 0xFFFF) << "sent as channel 0xFFFF";
  EXPECT_EQ(CodeOf(frames[2]), 3u);
  EXPECT_EQ(CodeOf(frames[3]), 5u);
  drv.Close(h);
}

TEST_F(FileTest, AttributeRepliesThatDoNotFitAreRefused) {
  served.blocks = [](const std::string&) { return CodeReply(0); };
  FakeServer bad(FakeServer::KeepOpen{}, [this](int, const std::string& p) {
    switch (CodeOf(p)) {
    case srvr::kGetAttrStr: return Reply(srvr::WireOut().U32(5).I32(4000).CText("far").Str());
    case srvr::kGetAttrDbl: return Reply(srvr::WireOut().U32(3).I32(0).Str());
    case srvr::kGetAttrInt: return CodeReply(4);
    default: return served.Answer(p);
    }
  });
  Configure("127.0.0.1:" + std::to_string(bad.Port()), 0);
  void* h = drv.Open("/data/scene.tif", "");
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(drv.AttrStr("PXL_File_X", h, 0), nullptr);
  EXPECT_EQ(drv.AttrDbl("PXL_Chnl_X", h, 0), PXL_DBL_NA);
  EXPECT_EQ(drv.AttrInt("PXL_Chnl_X", h, 0), PXL_INT_NA);
  EXPECT_TRUE(messages.Has("does not fit (text offset). Operation: GetAttrStr"));
  EXPECT_TRUE(messages.Has("Operation: GetAttrDbl"));
  EXPECT_TRUE(messages.Has("Operation: GetAttrInt"));
  drv.Close(h);
}

TEST_F(FileTest, StatisticsWriteOnlyTheGivenValues) {
  StartServer();
  void* h = drv.Open("/data/scene.tif", "");
  ASSERT_NE(h, nullptr);
  double mn = -1, mean = -1;
  EXPECT_EQ(drv.Stats(h, 0, &mn, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(mn, 1.0);
  double mx = 0, sd = 0;
  EXPECT_EQ(drv.Stats(h, 0, nullptr, &mx, &mean, &sd), 0);
  EXPECT_EQ(mx, 200.0);
  EXPECT_EQ(mean, 90.0);
  EXPECT_EQ(sd, 12.0);
  auto frames = FramesOf(0);
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[1], srvr::StatisticsRequest(0, false, true));
  EXPECT_EQ(drv.Stats(nullptr, 0, &mn, nullptr, nullptr, nullptr), 1);
  drv.Close(h);
}

TEST_F(FileTest, CheckFileAccessAnswersThreeOnEveryFailure) {
  StartServer();
  EXPECT_EQ(drv.CheckAccess("/data/scene.tif", 2, "GTIFF"), 1);
  auto frames = FramesOf(0);
  ASSERT_EQ(frames.size(), 1u);
  srvr::WireIn in(frames[0].data(), frames[0].size());
  EXPECT_EQ(in.U32(), 32u);
  EXPECT_EQ(in.I32(), 1);
  EXPECT_EQ(in.Block(), "/data/scene.tif");
  EXPECT_EQ(in.Block(), "GTIFF");
  EXPECT_EQ(in.I32(), 2);

  FakeServer other([](const std::string&) { return Reply(Msg(31).I32(1).Str()); });
  FakeServer shortReply([](const std::string&) { return CodeReply(32); });
  Configure("127.0.0.1:" + std::to_string(other.Port()), 0);
  EXPECT_EQ(drv.CheckAccess("/data/scene.tif", 0, nullptr), 3);
  Configure("127.0.0.1:" + std::to_string(shortReply.Port()), 0);
  EXPECT_EQ(drv.CheckAccess("/data/scene.tif", 0, nullptr), 3);
  EXPECT_TRUE(messages.Has("Error checking file access"));
  Configure("127.0.0.1:" + std::to_string(FakeServer::UnusedPort()), 0);
  EXPECT_EQ(drv.CheckAccess("/data/scene.tif", 0, nullptr), 3);
}

TEST_F(FileTest, NetworkPathTriesTheLocalServerWithProxyFlagThenTheCentralOne) {
  std::atomic<int> localOpens{0};
  FakeServer local(FakeServer::KeepOpen{}, [&](int, const std::string& p) {
    if (CodeOf(p) == srvr::kOpenFileEx) ++localOpens;
    return CodeReply(0); // refuses
  });
  StartServer();
  Use(*server, local.Port());
  void* h = drv.Open("\\\\fs\\share\\scene.tif", "");
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(localOpens.load(), 1);
  auto localFrames = Frames(local.Received().back());
  srvr::WireIn li(localFrames[0].data(), localFrames[0].size(), 8);
  EXPECT_EQ(li.I32(), 1) << "proxy flag for the local server";
  EXPECT_EQ(li.Block(), "\\\\fs\\share\\scene.tif");
  auto frames = FramesOf(0);
  srvr::WireIn ci(frames[0].data(), frames[0].size(), 8);
  EXPECT_EQ(ci.I32(), 0);
  drv.Close(h);

  // The central server on this machine with the local port: opened once, flag 0.
  Use(*server, server->Port());
  h = drv.Open("\\\\fs\\share\\scene.tif", "");
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(localOpens.load(), 1);
  EXPECT_EQ(server->Connections(), base + 1);
  drv.Close(h);
}

TEST_F(FileTest, GMXRasterFileOpensOnTheLocalServerUnlessMarked) {
  StartServer();
  FS_GEOINFO geo{};
  geo.dLLX = 10;
  geo.iWidth = 300;
  std::string path = tmp / "roads.shp";
  void* h = drv.OpenGMX(path.c_str(), &geo, "further", "opts");
  ASSERT_NE(h, nullptr);
  EXPECT_TRUE(messages.Has("GMX: USE LOCAL SERVER: " + path));
  EXPECT_EQ(drv.SizeX(h, 0), 256);
  EXPECT_EQ(drv.AttrInt(PXL_File_CS_Unit, h, 0), 42) << "no unit in this reply: asked";
  auto frames = FramesOf(0);
  srvr::WireIn in(frames[0].data(), frames[0].size());
  EXPECT_EQ(in.U32(), 30u);
  EXPECT_EQ(in.I32(), 1);
  EXPECT_EQ(in.I32(), 0);
  EXPECT_EQ(in.Block(), path);
  EXPECT_EQ(in.Block(), "opts");
  in.Block();
  in.I32();
  in.I32();
  EXPECT_EQ(in.F64(), 10.0);
  for (int i = 0; i < 6; ++i) in.F64();
  in.I32();
  EXPECT_EQ(in.I32(), 300);
  for (int i = 0; i < 5; ++i) in.I32();
  EXPECT_EQ(in.Block(), "further");
  EXPECT_EQ(in.Pos(), frames[0].size());
  drv.Close(h);

  std::filesystem::create_directories(tmp / "info");
  vyrtest::WriteFile(tmp / "info/roads.shp.no_cache", "");
  int before = server->Connections();
  EXPECT_EQ(drv.OpenGMX(path.c_str(), &geo, "", ""), nullptr);
  EXPECT_EQ(server->Connections(), before);
}

TEST_F(FileTest, CallsOnOneConnectionDoNotOverlap) {
  served.blocks = [](const std::string& p) {
    if (CodeOf(p) != srvr::kReadBlock) return CodeReply(0);
    return BlockReply(srvr::kReadBlock, 0, 10, 10, 0, 0, 0, 1, {Tile{0, 0, std::string(100, '\x07')}});
  };
  StartServer();
  void* h = drv.Open("/data/scene.tif", "");
  ASSERT_NE(h, nullptr);
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      std::vector<unsigned char> buf(100);
      for (int i = 0; i < 25; ++i) {
        if (drv.ReadBlock(h, 0, 0, 0, 10, 10, buf.data()) != 0 || buf[99] != 7) ++failures;
        if (drv.AttrDbl("PXL_Chnl_X", h, 0) != 2.5) ++failures;
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(failures.load(), 0);
  auto frames = FramesOf(0);
  EXPECT_EQ(CountCode(frames, srvr::kReadBlock), 100);
  EXPECT_EQ(CountCode(frames, srvr::kGetAttrDbl), 1) << "asked once, then cached";
  drv.Close(h);
}

TEST_F(FileTest, FileNotServedYetIsReadThroughTheLocalDriver) {
  served.ready = 0;
  served.driver = "ESRI_ASCII";
  served.cacheReady = false;
  StartServer();
  std::string path = tmp / "grid.asc";
  vyrtest::WriteFile(path, "ncols 3\nnrows 2\nxllcorner 0\nyllcorner 0\ncellsize 1\n1 2 3\n4 5 6\n");
  DList<DFile> drivers;
  drivers.Add(DFile((std::string(VYR_DRIVER_DIR) + "/pxlplug_ascgrid.so").c_str()));
  PXLDriverMngr::Instance()->LoadFromList(drivers);
  ASSERT_NE(PXLDriverMngr::Instance()->GetDriver("ESRI_ASCII"), nullptr);

  void* h = drv.Open(path.c_str(), "");
  ASSERT_NE(h, nullptr);
  EXPECT_TRUE(messages.Has("Image Proxy is not ready to serve the file: switch to the native driver"));
  EXPECT_EQ(drv.AttrInt(PXL_File_Ready, h, 0), 2);
  int data[6] = {};
  EXPECT_EQ(drv.ReadBlock(h, 0, 0, 0, 3, 2, data), 0);
  EXPECT_EQ(data[0], 1);
  EXPECT_EQ(data[5], 6);
  EXPECT_EQ(drv.ReadBlock(h, 0, 0, 1, 3, 1, data), 0);
  EXPECT_EQ(data[0], 4);
  auto frames = FramesOf(0);
  EXPECT_EQ(CountCode(frames, srvr::kCheckCache), 3) << "one per read and one for the ready attribute";
  EXPECT_EQ(CountCode(frames, srvr::kReadBlock), 0);

  // Once the server serves the file, reads go to it again.
  served.cacheReady = true;
  served.blocks = [](const std::string&) {
    return BlockReply(srvr::kReadBlock, 0, 3, 1, 0, 0, 0, 1, {Tile{0, 0, std::string("\x09\x09\x09", 3)}});
  };
  unsigned char bytes[3] = {};
  EXPECT_EQ(drv.ReadBlock(h, 0, 0, 0, 3, 1, bytes), 0);
  EXPECT_EQ(bytes[2], 9);
  EXPECT_EQ(drv.AttrInt(PXL_File_Ready, h, 0), 1);
  drv.Close(h);
  PXLDriverMngr::DeleteInstance();
}
