// The driver inside the raster driver manager: binding, virtual drivers from the
// server's list, and files that a local "GDAL" driver serves better.
#include "drivers/pxlplug_remote/tests/RemoteTest.h"

#include "dataif/pxl/PXLAttrKeys.h"
#include "dataif/pxl/PXLDriverMngr.h"
#include "found/file/DFile.h"

using namespace remotetest;

namespace {

class ManagerTest : public FileTest {
protected:
  void Load(const std::vector<std::string>& modules) {
    DList<DFile> files;
    for (const auto& m : modules) files.Add(DFile(m.c_str()));
    PXLDriverMngr::Instance()->LoadFromList(files);
  }
  void TearDown() override { PXLDriverMngr::DeleteInstance(); }
  static std::string FakeGdal() { return std::string(VYR_PXL_FIXTURE_DIR) + "/fakeGdal.so"; }
  static std::string Remote() { return std::string(VYR_DRIVER_DIR) + "/pxlplug_remote.so"; }
};

} // namespace

TEST_F(ManagerTest, ServerDriversBecomeVirtualDrivers) {
  FakeServer central([](const std::string& p) {
    if (CodeOf(p) != srvr::kGetDriverList) return CodeReply(0);
    return Reply(srvr::WireOut().U32(srvr::kGetDriverList).I32(2).Field("IMGSVR\\GTIFF", 32).Field("IMGSVR\\ASC", 32).Str());
  });
  Configure("127.0.0.1:" + std::to_string(central.Port()), 0);
  Load({Remote()});
  PXLDriverMngr* mngr = PXLDriverMngr::Instance();
  PXLDriver* server = mngr->GetFileServerDriver();
  ASSERT_NE(server, nullptr) << "bound as the image-server driver";
  EXPECT_EQ(server->GetDriverId(), "IMAGESERVER");
  ASSERT_TRUE(mngr->LoadVirtualDrivers());
  EXPECT_EQ(server->GetServerDriverCount(), 2);
  EXPECT_EQ(mngr->GetVirtualDrvrId("GTIFF"), "IMGSVR\\GTIFF") << "the server's identifiers are used as given";
}

TEST_F(ManagerTest, ServedFileWithLocalOverviewsIsReadThroughGdal) {
  served.driver = "IMGSVR\\GDAL";
  served.blocks = [](const std::string&) { return CodeReply(0); };
  StartServer();
  Load({FakeGdal()});
  ASSERT_NE(PXLDriverMngr::Instance()->GetDriver("GDAL"), nullptr);

  std::string plain = tmp / "plain.fake", withOvw = tmp / "ovw.fake";
  vyrtest::WriteFile(plain, "8 8 1\n");
  vyrtest::WriteFile(withOvw, "8 8 1 1 ovw\n");

  void* h = drv.Open(withOvw.c_str(), "");
  ASSERT_NE(h, nullptr);
  WaitClosed(1);
  auto frames = FramesOf(0);
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[1], srvr::CodeOnly(srvr::kClose)) << "the connection is given up";
  std::vector<unsigned char> buf(64);
  EXPECT_EQ(drv.ReadBlock(h, 0, 0, 0, 8, 8, buf.data()), 0) << "read by the local driver";
  EXPECT_EQ(drv.AttrInt(PXL_File_Ready, h, 0), 2);
  EXPECT_EQ(server->Connections(), base + 1) << "no exchange without a connection";
  drv.Close(h);

  h = drv.Open(plain.c_str(), "");
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(drv.ReadBlock(h, 0, 0, 0, 8, 8, buf.data()), 1) << "asked of the server, which refuses";
  EXPECT_EQ(CountCode(FramesOf(1), srvr::kReadBlock), 1);
  EXPECT_EQ(drv.AttrInt(PXL_File_Ready, h, 0), 1);
  drv.Close(h);
}
