// Image-server routing: virtual drivers, virtual and local ids, opening through
// virtual drivers, the decision whether a file goes through the server, and what the
// routing costs an open when no server answers.
#include "PXLTest.h"

#include <arpa/inet.h>
#include <chrono>
#include <iostream>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

using namespace pxltest;

namespace {

// A loopback port: listening while the object lives when asked, else closed.
class LoopbackPort {
public:
  explicit LoopbackPort(bool listening) {
    fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.sin_port);
    if (listening) listen(fd, 64);
    else {
      close(fd);
      fd = -1;
    }
  }
  ~LoopbackPort() {
    if (fd >= 0) close(fd);
  }
  LoopbackPort(const LoopbackPort&) = delete;
  LoopbackPort& operator=(const LoopbackPort&) = delete;
  std::string Text() const { return std::to_string(port); }

private:
  int fd = -1;
  int port = 0;
};

class IPSRoutingTest : public PXLTestBase {
protected:
  vyrtest::EnvGuard servers{"FAKE_IPS_DRIVERS", "IMGSVR\\FAKEA,IMGSVR\\GDAL,IMGSVR\\FAKEC"};
  TestMngr mngr;
  PXLDriver* server = nullptr;
  PXLDriver* local = nullptr;

  void SetUp() override {
    IPSProxy::SetUseIPS(true);
    mngr.LoadFiles({Fixture("fakeA"), Fixture("fakeIps"), Fixture("fakeAccess")});
    server = mngr.GetFileServerDriver();
    local = mngr.GetDriver("FAKEA");
    ASSERT_NE(server, nullptr);
    ASSERT_NE(local, nullptr);
    ASSERT_TRUE(mngr.LoadVirtualDrivers());
  }
};

TEST_F(IPSRoutingTest, VirtualAndLocalIds) {
  EXPECT_EQ(server->GetDriverId(), "IMAGESERVER");
  EXPECT_GE(Counter(server, "Init"), 2); // at loading and before listing the server's drivers
  EXPECT_TRUE(PXLDriverMngr::IsVirtualDrvrId("IMGSVR\\X"));
  EXPECT_FALSE(PXLDriverMngr::IsVirtualDrvrId("imgsvr\\X"));
  EXPECT_FALSE(PXLDriverMngr::IsVirtualDrvrId("X IMGSVR\\"));
  EXPECT_FALSE(PXLDriverMngr::IsVirtualDrvrId(nullptr));
  EXPECT_EQ(mngr.GetVirtualDrvrId("FAKEA"), "IMGSVR\\FAKEA");
  EXPECT_EQ(mngr.GetVirtualDrvrId("IMGSVR\\GDAL"), "IMGSVR\\GDAL");
  EXPECT_TRUE(mngr.GetVirtualDrvrId("IMGSVR\\NOPE").IsEmpty());
  EXPECT_TRUE(mngr.GetVirtualDrvrId(nullptr).IsEmpty());
  EXPECT_EQ(mngr.GetLocalDrvrId("IMGSVR\\FAKEA"), "FAKEA");
  EXPECT_EQ(mngr.GetLocalDrvrId("FAKEA"), "FAKEA");
  EXPECT_TRUE(mngr.GetLocalDrvrId("IMGSVR\\GDAL").IsEmpty()); // not loaded here
  EXPECT_TRUE(mngr.GetLocalDrvrId("imgsvr\\FAKEA").IsEmpty());

  PXLDriver* virt = mngr.GetDriver("IMGSVR\\FAKEA");
  ASSERT_NE(virt, nullptr);
  EXPECT_TRUE(virt->IsVirtual());
  EXPECT_EQ(virt->GetDriverId(), "IMGSVR\\FAKEA");
  EXPECT_EQ(mngr.GetDriver("FAKE", VMITypes::PXL_DT_UINT8, 0), virt);
  EXPECT_EQ(mngr.GetDriver("FAKE", VMITypes::PXL_DT_UINT8, 1), local);

  // A virtual id's access check goes to the local driver.
  std::string path = Fake("a.fake", "8 8 1");
  EXPECT_EQ(mngr.CheckFileAccess(path.c_str(), "IMGSVR\\FAKEC", 1), 1);
  EXPECT_EQ(mngr.CheckFileAccess(path.c_str(), "IMGSVR\\NOPE", 1), 3);

  // A reload keeps the drivers the server still offers; the others stay alive until unloading.
  PXLDriver* gdal = mngr.GetDriver("IMGSVR\\GDAL");
  {
    vyrtest::EnvGuard fewer("FAKE_IPS_DRIVERS", "IMGSVR\\FAKEA");
    EXPECT_TRUE(mngr.LoadVirtualDrivers());
  }
  EXPECT_EQ(mngr.GetDriver("IMGSVR\\FAKEA"), virt);
  EXPECT_EQ(mngr.GetDriver("IMGSVR\\GDAL"), nullptr);
  EXPECT_EQ(gdal->GetDriverId(), "IMGSVR\\GDAL");
  mngr.UnloadVirtualDrivers();
  EXPECT_FALSE(mngr.HasVirtualDrivers());
  EXPECT_EQ(server->GetDriverId(), "IMAGESERVER");
}

TEST_F(IPSRoutingTest, VirtualOpenReadsThroughTheLocalDriver) {
  PXLDriver* virt = mngr.GetDriver("IMGSVR\\FAKEA");
  std::string path = Fake("a.fake", "8 8 16");
  void* handle = virt->OpenFile(Moniker(path), "BAND=1|PXLDRIVER=EVIL", false);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(LastOptions(server), "PXLDRIVER=IMGSVR\\FAKEA|BAND=1");
  EXPECT_EQ(Counter(local, "Open"), 1);
  int localReads = Counter(local, "ReadBlock");
  int pixel = 0;
  ASSERT_TRUE(virt->ReadBlock(handle, 0, 3, 2, 1, 1, &pixel, false));
  EXPECT_EQ(pixel, 203);
  ASSERT_TRUE(virt->ReadBlockRsmpl(handle, 0, 0, 0, 8, 8, &pixel, 1, 1, 0, false));
  EXPECT_EQ(Counter(local, "ReadBlock") - localReads, 2);
  EXPECT_EQ(virt->GetChnlSizeX(handle, 0), 8);

  // The file is open on the virtual driver and, inside, on the local one.
  DString id;
  void* found = mngr.FindOpenedFile(DString(path.c_str()), "BAND=1|PXLDRIVER=EVIL", id, PXLDriverMngr::DT_ALL);
  EXPECT_EQ(found, handle);
  EXPECT_EQ(id, "IMGSVR\\FAKEA");
  virt->CloseFile(found, true);
  found = mngr.FindOpenedFile(DString(path.c_str()), "BAND=1|PXLDRIVER=EVIL", id, PXLDriverMngr::DT_LOCAL);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(id, "FAKEA");
  local->CloseFile(found, true);
  virt->CloseFile(handle, false);
  EXPECT_EQ(Counter(server, "Close"), 1);
  EXPECT_EQ(mngr.CleanOpenedFiles(true), 0);
  EXPECT_EQ(Counter(local, "Close"), 1);

  // A local driver used only through the server gives no inner handle.
  local->SetIPSUsage(PXLDriver::IPS_ALWAYS);
  handle = virt->OpenFile(Moniker(path), nullptr, false);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(Counter(local, "Open"), 1);
  int serverReads = Counter(server, "ReadBlock");
  ASSERT_TRUE(virt->ReadBlock(handle, 0, 3, 2, 1, 1, &pixel, false));
  EXPECT_EQ(Counter(server, "ReadBlock") - serverReads, 1);
  virt->CloseFile(handle, false);
}

TEST_F(IPSRoutingTest, WhichFilesGoThroughTheServer) {
  std::string small = Fake("small.fake", "8 8 1");
  std::string edge = Fake("edge.fake", "4096 4096 1");
  std::string large = Fake("large.fake", "4097 4096 1");
  std::string withOvw = Fake("ovw.fake", "4097 4096 1 ovw");
  std::string foreign = Fake("x.other", "8 8 1");
  EXPECT_TRUE(mngr.CanOpenWithIPS(DString(), DString()));
  EXPECT_TRUE(mngr.CanOpenWithIPS(DString(small.c_str()), DString("IMGSVR\\FAKEA")));
  EXPECT_TRUE(mngr.CanOpenWithIPS(DString("small.fake"), DString()));
  EXPECT_FALSE(mngr.CanOpenWithIPS(DString(small.c_str()), DString()));
  EXPECT_FALSE(mngr.CanOpenWithIPS(DString(edge.c_str()), DString()));
  EXPECT_TRUE(mngr.CanOpenWithIPS(DString(large.c_str()), DString()));
  EXPECT_TRUE(mngr.CanOpenWithIPS(DString(large.c_str()), DString("FAKEA")));
  EXPECT_FALSE(mngr.CanOpenWithIPS(DString(withOvw.c_str()), DString()));
  EXPECT_TRUE(mngr.CanOpenWithIPS(DString(foreign.c_str()), DString()));

  // Zoom-cache tiles of the file keep it local; tiles of other files do not.
  ASSERT_EQ(mkdir((dir / "_zoom_cache").c_str(), 0755), 0);
  vyrtest::WriteFile(dir / "_zoom_cache/other_1_0_0.tif", "");
  EXPECT_TRUE(mngr.CanOpenWithIPS(DString(large.c_str()), DString()));
  vyrtest::WriteFile(dir / "_zoom_cache/large_1_0_0.tif", "");
  EXPECT_FALSE(mngr.CanOpenWithIPS(DString(large.c_str()), DString()));

  // The no-cache marker of the file without its query part.
  std::string big = Fake("big.fake", "5000 5000 1");
  std::string query = big + "?/meta/a";
  EXPECT_TRUE(mngr.CanOpenWithIPS(DString(query.c_str()), DString()));
  ASSERT_EQ(mkdir((dir / "info").c_str(), 0755), 0);
  vyrtest::WriteFile(dir / "info/big.fake.no_cache", "");
  EXPECT_FALSE(mngr.CanOpenWithIPS(DString(query.c_str()), DString()));

  // A file that a virtual driver has open (query included) goes through the server;
  // the look-up gives its use back.
  PXLDriver* virt = mngr.GetDriver("IMGSVR\\FAKEA");
  std::string other = Fake("other.fake", "8 8 1") + "?q";
  void* handle = virt->OpenFile(Moniker(other), nullptr, false);
  ASSERT_NE(handle, nullptr);
  EXPECT_TRUE(mngr.CanOpenWithIPS(DString(other.c_str()), DString()));
  int closes = Counter(server, "Close");
  virt->CloseFile(handle, false);
  EXPECT_EQ(Counter(server, "Close") - closes, 1);

  // The probes keep no file in use.
  EXPECT_EQ(mngr.CleanOpenedFiles(true), 0);
}

TEST_F(IPSRoutingTest, OpenThroughAServer) {
  LoopbackPort port(true);
  vyrtest::EnvGuard serverPort("FAKE_IPS_PORT", port.Text().c_str());
  std::string large = Fake("large.fake", "5000 5000 1");
  PXLDriver* driver = nullptr;
  void* handle = nullptr;
  ASSERT_TRUE(mngr.OpenFile(Moniker(large), &driver, &handle, "Q=1", nullptr, nullptr));
  EXPECT_TRUE(driver->IsVirtual());
  EXPECT_EQ(driver->GetDriverId(), "IMGSVR\\FAKEA");
  EXPECT_EQ(LastOptions(server), "Q=1");
  // Opened again: found among the virtual drivers' files, no new request.
  PXLDriver* again = nullptr;
  void* second = nullptr;
  int requests = Counter(server, "OpenEx");
  ASSERT_TRUE(mngr.OpenFile(Moniker(large), &again, &second, "Q=1", nullptr, nullptr));
  EXPECT_EQ(second, handle);
  EXPECT_EQ(Counter(server, "OpenEx"), requests);
  again->CloseFile(second, true);
  driver->CloseFile(handle, false);

  // A server-side driver that no reload makes known: the file opens locally.
  vyrtest::EnvGuard owner("FAKE_IPS_OWNER", "IMGSVR\\UNKNOWN");
  int inits = Counter(server, "Init");
  ASSERT_TRUE(mngr.OpenFile(Moniker(large), &driver, &handle, "Q=2", nullptr, nullptr));
  EXPECT_EQ(driver, local);
  EXPECT_EQ(Counter(server, "Init") - inits, 1);
  driver->CloseFile(handle, false);
}

// With no server listening, routing costs each open one failed loopback connect.
TEST_F(IPSRoutingTest, AnUnreachableServerCostsOneConnectPerOpen) {
  LoopbackPort port(false);
  vyrtest::EnvGuard serverPort("FAKE_IPS_PORT", port.Text().c_str());
  std::string large = Fake("large.fake", "5000 5000 1");
  std::string small = Fake("small.fake", "8 8 1");
  const int opens = 50;
  int connects = Counter(server, "Connect");
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < opens; ++i) {
    PXLDriver* driver = nullptr;
    void* handle = nullptr;
    ASSERT_TRUE(mngr.OpenFile(Moniker(large), &driver, &handle, nullptr, nullptr, nullptr));
    EXPECT_EQ(driver, local);
    driver->CloseFile(handle, true);
  }
  double routed = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / opens;
  EXPECT_EQ(Counter(server, "Connect") - connects, opens);

  connects = Counter(server, "Connect");
  start = std::chrono::steady_clock::now();
  for (int i = 0; i < opens; ++i) {
    PXLDriver* driver = nullptr;
    void* handle = nullptr;
    ASSERT_TRUE(mngr.OpenFile(Moniker(small), &driver, &handle, nullptr, nullptr, nullptr));
    driver->CloseFile(handle, true);
  }
  double local = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / opens;
  EXPECT_EQ(Counter(server, "Connect"), connects); // a small image never asks the server
  std::cout << "open with an unreachable image server: " << routed << " us (large image, one failed connect), "
            << local << " us (small image, no connect)\n";
  RecordProperty("routed_open_us", std::to_string(routed));
  EXPECT_LT(routed, 50000.0);
}

} // namespace
