// Wire layout of the requests, start-up from the configuration, server drivers and
// the short exchanges.
#include "drivers/pxlplug_remote/tests/RemoteTest.h"

using namespace remotetest;

namespace {

std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    if (!out.empty()) out += ' ';
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// A driver list reply with the identifiers.
std::string DriverList(const std::vector<std::string>& ids) {
  srvr::WireOut w;
  w.U32(srvr::kGetDriverList).I32(static_cast<int32_t>(ids.size()));
  for (const auto& id : ids) w.Field(id.c_str(), 32);
  return Reply(w.Str());
}

// A server that answers ping, driver list and find driver.
std::string Answer(const std::string& payload, const std::vector<std::string>& ids) {
  switch (CodeOf(payload)) {
  case srvr::kPing: return CodeReply(srvr::kPing);
  case srvr::kGetDriverList: return DriverList(ids);
  case srvr::kFindDriver: return Reply(srvr::WireOut().U32(srvr::kFindDriver).CText("GTIFF").Str());
  case srvr::kRequestThumbnails: return CodeReply(srvr::kRequestThumbnails);
  case srvr::kRequestChnlStatistics: return CodeReply(srvr::kRequestChnlStatistics);
  default: return CodeReply(0);
  }
}

} // namespace

TEST(RemoteWire, RequestLayouts) {
  std::string attr = srvr::AttrRequest(srvr::kGetAttrInt, "0123456789", -1);
  ASSERT_EQ(attr.size(), 27u);
  EXPECT_EQ(Hex(attr.substr(0, 16)), "04 00 00 00 10 00 00 00 0B 00 00 00 FF FF 00 00");
  EXPECT_EQ(attr.substr(16), std::string("0123456789", 11));

  EXPECT_EQ(Hex(srvr::WireOut().Text("").Str()), "01 00 00 00 00");
  EXPECT_EQ(Hex(srvr::WireOut().Text(nullptr).Str()), "01 00 00 00 00");

  std::string stats = srvr::RequestStatisticsRequest("abcd", "", "c", "d", "ef");
  ASSERT_EQ(stats.size(), 101u);
  srvr::WireIn in(stats.data(), stats.size(), 4);
  EXPECT_EQ(in.U32(), 92u);
  EXPECT_EQ(in.U32(), 4u);
  EXPECT_EQ(in.U32(), 97u);
  EXPECT_EQ(in.U32(), 0u);
  EXPECT_EQ(in.U32(), 98u);
  EXPECT_EQ(in.U32(), 2u);
  EXPECT_EQ(stats.substr(92), std::string("abcd\0\0ef\0", 9));
  EXPECT_EQ(srvr::RequestStatisticsRequest(nullptr, nullptr, nullptr, nullptr, nullptr).size(), 95u);

  const int box[8] = {1, 2, 3, 4, 5, 6, 7, 8}, layout[6] = {9, 10, 11, 12, 13, 14};
  struct {
    std::string body;
    size_t size;
  } sizes[] = {{srvr::ReadBlockRequest(0, 1, 2, 3, 4, true), 32},
               {srvr::ReadBlockRsmplRequest(0, 1, 2, 3, 4, 5, 6, false), 40},
               {srvr::Rsmpl3DRequest(2, box, layout, 0.5), 80},
               {srvr::StatisticsRequest(1, true, false), 12},
               {srvr::FindDriverRequest("GTIFF", 1, 0), 520},
               {srvr::ThumbnailsRequest("x"), 516}};
  for (const auto& s : sizes) EXPECT_EQ(s.body.size(), s.size) << Hex(s.body.substr(0, 4));
  std::string block = srvr::ReadBlockRequest(3, 1, 2, 3, 4, true);
  EXPECT_EQ(Hex(block.substr(20)), "00 00 00 00 01 00 00 00 03 00 00 00");
  std::string r3d = srvr::Rsmpl3DRequest(2, box, layout, 0.5);
  srvr::WireIn r(r3d.data(), r3d.size());
  EXPECT_EQ(r.F64At(8), 0.5);
  EXPECT_EQ(r.I32At(16), 1);
  EXPECT_EQ(r.I32At(44), 8);
  EXPECT_EQ(r.I32At(48), 9);
  EXPECT_EQ(r.I32At(68), 14);
  EXPECT_EQ(Hex(r3d.substr(72)), "02 00 00 00 00 00 00 00");
  std::string find = srvr::FindDriverRequest(std::string(600, 'f').c_str(), 0x102, 1);
  EXPECT_EQ(find.substr(4, 511), std::string(511, 'f'));
  EXPECT_EQ(Hex(find.substr(515)), "00 02 01 00 00") << "identifier cut to 511 characters, low bytes of type and selector";
}

TEST(RemoteWire, ReaderRefusesReadsPastTheBody) {
  std::string body = srvr::WireOut().I32(5).Str() + "abc";
  srvr::WireIn in(body.data(), body.size());
  EXPECT_EQ(in.Block(), "");
  EXPECT_FALSE(in.Ok()) << "a block of 5 bytes in a body with 3 left";
  std::string text;
  srvr::WireIn t(body.data(), body.size());
  EXPECT_FALSE(t.TextAt(4, 100, text)) << "no zero byte before the end";
  EXPECT_FALSE(t.TextAt(7, 100, text));
  EXPECT_FALSE(t.TextAt(-1, 100, text));
  EXPECT_TRUE(t.TextAt(4, 2, text));
  EXPECT_EQ(text, "ab");
}

TEST_F(RemoteTest, StartUpReadsTheConfiguredServer) {
  for (const char* url : {"imgsrv", ":9000", ""}) {
    Configure(url, 0);
    EXPECT_EQ(drv.FileServer(), "") << url;
    EXPECT_EQ(drv.FileServerPort(), 8381) << url;
    EXPECT_EQ(drv.DriverCount(), 0) << url;
  }
  Configure("127.0.0.1:9000", 0);
  EXPECT_EQ(drv.FileServer(), "127.0.0.1");
  EXPECT_EQ(drv.FileServerPort(), 9000);
  EXPECT_EQ(drv.DriverCount(), 0);
  Configure("imgsrv", 0);
  EXPECT_EQ(drv.FileServer(), "127.0.0.1") << "an address without a colon leaves the host as it was";
  EXPECT_EQ(drv.FileServerPort(), 8381);
  EXPECT_FALSE(messages.Has("connecting")) << "the start-up reports nothing";
}

TEST_F(RemoteTest, LocalPortFollowsTheServerUnlessConfigured) {
  FakeServer local([](const std::string& p) { return Answer(p, {}); });
  Configure("127.0.0.1:" + std::to_string(local.Port()), 0);
  EXPECT_TRUE(drv.Thumbnails("scene")) << "the local port is the server's port";
  EXPECT_TRUE(drv.IsAlive(true));

  Configure("127.0.0.1:" + std::to_string(FakeServer::UnusedPort()), local.Port());
  EXPECT_TRUE(drv.Thumbnails("scene")) << "the configured local port wins";
  EXPECT_FALSE(drv.IsAlive(false));
  auto received = local.Received();
  ASSERT_FALSE(received.empty());
  EXPECT_EQ(received.back().size(), 8u + 516u);
}

TEST_F(RemoteTest, ThumbnailsWithoutLocalPortReportTheConnection) {
  Configure("", 0);
  EXPECT_FALSE(drv.Thumbnails("scene"));
  EXPECT_TRUE(messages.Has("ERROR (code")) << "the failed connection is reported";
  EXPECT_TRUE(messages.Has("connecting to server 127.0.0.1:0."));
}

TEST_F(RemoteTest, DriverListComesFromTheLocalServerWhenTheCentralOneHasNone) {
  FakeServer central([](const std::string& p) { return Answer(p, {}); });
  FakeServer local([](const std::string& p) { return Answer(p, {"GTIFF", "GDAL", "ASC"}); });
  Configure("127.0.0.1:" + std::to_string(central.Port()), local.Port());
  ASSERT_EQ(drv.DriverCount(), 3);
  EXPECT_STREQ(drv.DriverId(0), "GTIFF");
  EXPECT_STREQ(drv.DriverId(2), "ASC");
  EXPECT_EQ(drv.DriverId(3), nullptr);
  EXPECT_EQ(drv.DriverId(-1), nullptr);
  ASSERT_EQ(central.Received().size(), 1u);
  EXPECT_EQ(central.Received()[0], FakeServer::Frame(srvr::CodeOnly(15)));
}

TEST_F(RemoteTest, DriverListThatDoesNotFitItsReplyIsRefused) {
  FakeServer central([](const std::string& p) {
    if (CodeOf(p) != srvr::kGetDriverList) return CodeReply(0);
    return Reply(srvr::WireOut().U32(srvr::kGetDriverList).I32(3).Field("GTIFF", 32).Str()); // one field of three
  });
  Configure("127.0.0.1:" + std::to_string(central.Port()), 0);
  EXPECT_EQ(drv.DriverCount(), 0);
  EXPECT_TRUE(messages.Has("does not fit"));
}

TEST_F(RemoteTest, SetFileServerResolvesAndReplacesTheDrivers) {
  FakeServer server([](const std::string& p) { return Answer(p, {"GTIFF", "GDAL"}); });
  FakeServer empty([](const std::string& p) { return Answer(p, {}); });
  Configure("", 0);
  EXPECT_FALSE(drv.SetFileServer("localhost", 0));
  EXPECT_FALSE(drv.SetFileServer("", server.Port()));
  EXPECT_FALSE(drv.SetFileServer("localhost", FakeServer::UnusedPort())) << "no answer to the ping";
  EXPECT_FALSE(drv.SetFileServer("localhost", empty.Port())) << "no drivers";
  EXPECT_EQ(drv.FileServerPort(), 8381);
  EXPECT_TRUE(drv.SetFileServer("localhost", server.Port()));
  EXPECT_EQ(drv.FileServer(), "127.0.0.1");
  EXPECT_EQ(drv.FileServerPort(), server.Port());
  EXPECT_EQ(drv.DriverCount(), 2);
  EXPECT_TRUE(drv.IsAlive(false));

  char buffer[32] = "unchanged";
  EXPECT_TRUE(drv.FindDriver("GTiff", 1, 0, buffer));
  EXPECT_STREQ(buffer, "GTIFF");
}

TEST_F(RemoteTest, FormatIdentity) {
  EXPECT_STREQ(drv.FormatId(0), "IMAGESERVER");
  EXPECT_EQ(drv.FormatId(1), nullptr);
  EXPECT_EQ(drv.FormatId(-1), nullptr);
  EXPECT_EQ(drv.FormatCaps(0, 0), 1u);
  EXPECT_EQ(drv.FormatCaps(0, 1), 0u);
  EXPECT_EQ(drv.FormatCaps(0, 2), 0u);
  EXPECT_EQ(drv.FormatCaps(1, 0), 0u);
  EXPECT_STREQ(drv.AttrStr("PXL_Drvr_Id", nullptr, -1), "IMAGESERVER");
  EXPECT_STREQ(drv.AttrStr("PXL_Drvr_Info", nullptr, -1), "Image Server Driver v1.0");
}

TEST_F(RemoteTest, RequestChnlStatisticsAsksTheCentralServer) {
  FakeServer server([](const std::string& p) { return Answer(p, {"GTIFF"}); });
  Configure("127.0.0.1:" + std::to_string(server.Port()), 0);
  EXPECT_EQ(drv.RequestStats(nullptr, "", "abc", nullptr, nullptr), 0);
  auto received = server.Received();
  EXPECT_EQ(received.back().size(), 8u + 95u);
  EXPECT_EQ(received.back().substr(8 + 28, 4), std::string("abc\0", 4));
}
