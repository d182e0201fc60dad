// The driver wrapper: binding, identity, virtual copies, shared opened files,
// serialised calls, attributes, geo-coding, statistics and creation.
#include "PXLTest.h"

#include "dataif/pxl/PXLAttrKeys.h"

#include <atomic>
#include <cstdio>
#include <thread>

using namespace pxltest;

namespace {

class PXLDriverTest : public PXLTestBase {};

TEST_F(PXLDriverTest, BindingRefusesModulesWithoutMandatoryEntryPoints) {
  struct Case {
    const char* module;
    tpfDrvrCreateErrCode expected;
  } cases[] = {{"fakeNoType", eDrvrNotOfInterface},
               {"fakeNoAttrInt", eDrvrNotOfInterface},
               {"fakeNoOpen", eDrvrCreated},
               {"fakeA", eDrvrCreated}};
  for (const Case& c : cases) {
    tpfDrvrCreateErrCode code;
    auto driver = Bind(Fixture(c.module), &code);
    EXPECT_EQ(code, c.expected) << c.module;
  }
  tpfDrvrCreateErrCode code;
  auto missing = Bind(Fixture("nothere"), &code);
  EXPECT_EQ(code, eDrvrNotExist);
}

TEST_F(PXLDriverTest, IdentityAndCapabilities) {
  auto driver = Bind(Fixture("fakeA"));
  EXPECT_EQ(Counter(driver.get(), "Register"), 1);
  EXPECT_EQ(driver->GetDriverId(), "FAKEA");
  EXPECT_EQ(driver->GetDriverInfo(), "Fake raster A");
  EXPECT_EQ(driver->GetFrmtCaps(0, 1), 0x21u);
  int calls = Counter(driver.get(), "GetFormatCaps");
  EXPECT_EQ(driver->GetFrmtCaps(2, 0), 0xFFFFFFFFu); // past the list: the module is not asked
  EXPECT_EQ(Counter(driver.get(), "GetFormatCaps"), calls);
  EXPECT_FALSE(driver->GetTBXFrmtCaps(0, 0));
  EXPECT_EQ(driver->CheckFileAccess("/x", 1), 3);
  EXPECT_FALSE(driver->IsIPSDriver());
  EXPECT_EQ(driver->GetServerDriverCount(), 0);
  EXPECT_TRUE(driver->FindVirtualDriver("FAKE", VMITypes::PXL_DT_UINT8, 0).IsEmpty());
}

TEST_F(PXLDriverTest, VirtualCopySharesTheModuleWithoutOwningIt) {
  auto server = Bind(Fixture("fakeIps"));
  ASSERT_TRUE(server->IsIPSDriver());
  EXPECT_EQ(server->GetDriverId(), "IMAGESERVER");
  EXPECT_EQ(server->FindVirtualDriver("FAKE", VMITypes::PXL_DT_UINT8, 0), "IMGSVR\\FAKEA");

  PXLDriver probe;
  EXPECT_FALSE(probe.Copy(nullptr, true, "GDAL"));
  auto* copy = new PXLDriver;
  ASSERT_TRUE(copy->Copy(server.get(), true, "GDAL"));
  EXPECT_TRUE(copy->IsVirtual());
  EXPECT_EQ(copy->GetDriverId(), "GDAL");
  EXPECT_EQ(copy->GetDriverInfo(), "Fake image server");
  copy->Destroy();
  delete copy;
  EXPECT_EQ(Counter(server.get(), "UnRegister"), 0);
  EXPECT_EQ(Counter(server.get(), "CleanUp"), 0);
  EXPECT_EQ(server->GetDriverId(), "IMAGESERVER"); // the module is still loaded

  // The image-server module's own wrapper never opens files.
  std::string file = Fake("a.fake", "8 8 1");
  EXPECT_EQ(server->OpenFile(Moniker(file), nullptr, false), nullptr);
}

TEST_F(PXLDriverTest, OpenedFilesAreSharedByPathAndOptions) {
  auto driver = Bind(Fixture("fakeA"));
  std::string path = Fake("a.fake", "8 8 1");
  void* a = driver->OpenFile(Moniker(path), "X=1", false);
  void* b = driver->OpenFile(Moniker(path), "X=1", false);
  void* c = driver->OpenFile(Moniker(path), "X=2", false);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  EXPECT_EQ(Counter(driver.get(), "Open"), 2);
  EXPECT_EQ(driver->GetFileOptions(c), "X=2");

  // Released with keep: open until a clean-up finds it idle for 10 s, or one that closes all.
  driver->CloseFile(a, true);
  driver->CloseFile(b, true);
  EXPECT_EQ(Counter(driver.get(), "Close"), 0);
  EXPECT_EQ(driver->CleanOpenedFiles(false), 2);
  EXPECT_EQ(Counter(driver.get(), "Close"), 0);
  driver->CloseFile(c, false); // the only user, without keeping: closed at once
  EXPECT_EQ(Counter(driver.get(), "Close"), 1);
  EXPECT_EQ(driver->CleanOpenedFiles(true), 0);
  EXPECT_EQ(Counter(driver.get(), "Close"), 2);
}

TEST_F(PXLDriverTest, ReleaseWithoutKeepingLeavesOtherUsersTheirFile) {
  auto driver = Bind(Fixture("fakeA"));
  std::string path = Fake("a.fake", "8 8 1");
  void* first = driver->OpenFile(Moniker(path), nullptr, false);
  void* second = driver->OpenFile(Moniker(path), nullptr, false);
  ASSERT_EQ(first, second);
  driver->CloseFile(first, false);
  EXPECT_EQ(driver->CleanOpenedFiles(true), 1); // the second user still holds it
  EXPECT_EQ(Counter(driver.get(), "Close"), 0);
  unsigned char pixel = 0;
  EXPECT_TRUE(driver->ReadBlock(second, 0, 3, 0, 1, 1, &pixel, false));
  EXPECT_EQ(pixel, 3);
  driver->CloseFile(second, true);
  EXPECT_EQ(Counter(driver.get(), "Close"), 1);
  EXPECT_EQ(driver->GetNumOpenedFiles(), 0);
}

TEST_F(PXLDriverTest, ThreadSafeHandlesAreNotSharedWhenMultithreaded) {
  TestMngr mngr;
  mngr.SetMultithreaded(true);
  auto driver = Bind(Fixture("fakeSafe"));
  driver->SetMngr(&mngr);
  std::string path = Fake("a.fake", "8 8 1");
  void* a = driver->OpenFile(Moniker(path), nullptr, false);
  void* b = driver->OpenFile(Moniker(path), nullptr, false);
  EXPECT_NE(a, b);
  EXPECT_EQ(driver->GetNumOpenedFiles(), 0);
  driver->CloseFile(a, true); // not in the table: closed directly
  EXPECT_EQ(Counter(driver.get(), "Close"), 1);
  driver->CloseFile(b, true);
}

// Calls on a shared handle of a driver that is not thread-safe never overlap.
TEST_F(PXLDriverTest, CallsOnSharedHandlesAreSerialised) {
  vyrtest::EnvGuard slow("FAKE_SLOW_READ", "1");
  auto run = [](PXLDriver* driver, void* handle, bool direct) {
    std::atomic<int> failures{0};
    auto body = [&] {
      unsigned char block[16];
      for (int i = 0; i < 25; ++i) {
        bool ok = direct ? driver->ReadBlockDirect(handle, 0, 0, 0, 4, 4, block, false)
                         : driver->ReadBlockRsmpl(handle, 0, 0, 0, 4, 4, block, 4, 4, 0, false);
        if (!ok) ++failures;
        driver->GetAttrDbl(PXL_Chnl_GC_LowerLeftX, handle, 0);
      }
    };
    std::thread t1(body), t2(body), t3(body);
    t1.join();
    t2.join();
    t3.join();
    return failures.load();
  };

  auto shared = Bind(Fixture("fakeA"));
  void* handle = shared->OpenFile(Moniker(Fake("a.fake", "8 8 1")), nullptr, false);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(run(shared.get(), handle, false), 0);
  EXPECT_EQ(run(shared.get(), handle, true), 0);
  EXPECT_FALSE(Overlap(shared.get()));
  shared->CloseFile(handle, false);

  // The fake notices overlapping calls: a handle outside the table is not guarded.
  TestMngr mngr;
  mngr.SetMultithreaded(true);
  auto safe = Bind(Fixture("fakeSafe"));
  safe->SetMngr(&mngr);
  void* own = safe->OpenFile(Moniker(Fake("b.fake", "8 8 1")), nullptr, false);
  EXPECT_EQ(run(safe.get(), own, true), 0);
  EXPECT_TRUE(Overlap(safe.get()));
  safe->CloseFile(own, false);
}

TEST_F(PXLDriverTest, WrapperKeysAndForcedOverview) {
  auto driver = Bind(Fixture("fakeA"));
  void* handle = driver->OpenFile(Moniker(Fake("a.fake", "8 8 1 ovw")), nullptr, false);
  int calls = Counter(driver.get(), "GetAttrInt");
  EXPECT_EQ(driver->GetAttrInt("cache_extent", nullptr, 0), 1);
  EXPECT_EQ(driver->GetAttrInt("use_image_server", handle, 0), 1);
  EXPECT_EQ(driver->GetAttrInt("force_ips_overview", handle, 0), 0);
  EXPECT_EQ(driver->GetAttrInt(nullptr, handle, 0), 0);
  EXPECT_EQ(driver->GetAttrIntDirect(nullptr, handle, 0), 0);
  EXPECT_EQ(Counter(driver.get(), "GetAttrInt"), calls);

  EXPECT_EQ(driver->GetAttrInt(PXL_Has_Overview, handle, -1), 1);
  driver->SetForceIPSOverview(true);
  driver->SetIPSUsage(PXLDriver::IPS_NEVER);
  driver->SetCacheExtent(PXLDriver::CACHE_COMPLETE);
  EXPECT_EQ(driver->GetAttrInt(PXL_Has_Overview, handle, -1), 0);
  EXPECT_EQ(driver->GetAttrIntDirect(PXL_Can_Build_Overview, handle, -1), 0);
  EXPECT_EQ(driver->GetAttrInt("use_image_server", handle, 0), 0);
  EXPECT_EQ(driver->GetAttrInt("cache_extent", handle, 0), 3);
  EXPECT_EQ(driver->GetAttrInt("Cache_Extent", handle, 0), PXL_INT_NA); // keys match exactly
  driver->CloseFile(handle, false);
}

TEST_F(PXLDriverTest, ExternalPyramidModes) {
  auto driver = Bind(Fixture("fakeA"));
  void* plain = driver->OpenFile(Moniker(Fake("a.fake", "8 8 1")), nullptr, false);
  void* withOvw = driver->OpenFile(Moniker(Fake("b.fake", "8 8 1 ovw")), nullptr, false);
  struct Case {
    int mode;
    bool plain, withOvw;
  } cases[] = {{PXLDriver::EXT_PYR_AUTO, true, false}, {PXLDriver::EXT_PYR_ON, true, true},
               {PXLDriver::EXT_PYR_OFF, false, false}, {7, true, true}};
  for (const Case& c : cases) {
    driver->SetExtImgPyramidMode(c.mode);
    EXPECT_EQ(driver->UseExtImagePyramids(plain, -1), c.plain) << c.mode;
    EXPECT_EQ(driver->UseExtImagePyramids(withOvw, -1), c.withOvw) << c.mode;
  }
  driver->CloseFile(plain, false);
  driver->CloseFile(withOvw, false);
}

TEST_F(PXLDriverTest, GeoCodingAndStatistics) {
  auto driver = Bind(Fixture("fakeA"));
  void* plain = driver->OpenFile(Moniker(Fake("a.fake", "8 8 1")), nullptr, false);
  void* geo = driver->OpenFile(Moniker(Fake("b.fake", "8 8 1 geo")), nullptr, false);

  PXLGeoCoo record;
  EXPECT_FALSE(driver->GetChnlGeoCode(plain, 0, nullptr));
  EXPECT_FALSE(driver->GetChnlGeoCode(plain, 0, &record));
  EXPECT_EQ(record.GetSliceCount(), 1); // not known: 1
  EXPECT_EQ(record.GetFrameCount(), 3);
  EXPECT_EQ(record.GetSliceRes(), 1.0);

  ASSERT_TRUE(driver->GetChnlGeoCode(geo, 0, &record));
  EXPECT_STREQ(record.GetCSName(), "fake cs");
  EXPECT_STREQ(record.GetPrjStr(), "PROJ");
  EXPECT_EQ(record.GetCSUnit(), 2);
  EXPECT_EQ(record.GetLLX(), -20.5);
  EXPECT_EQ(record.GetLLY(), 300);
  EXPECT_EQ(record.GetRes(), 1.0); // answered with 1e300
  EXPECT_EQ(record.GetSliceRes(), 2.5);

  EXPECT_EQ(driver->GetChnlScanMagn(geo, 0), 1e300);
  EXPECT_EQ(driver->GetChnlDscr(geo, 0), "fake channel");
  EXPECT_TRUE(driver->GetMetaInfoGlbl(geo, false).IsEmpty());
  double mn = 0, mx = 0, mean = 0, sd = 0;
  EXPECT_TRUE(driver->GetChnlStatistics(geo, 0, true, false, &mn, &mx, &mean, &sd));
  EXPECT_EQ(mean, 1.5);
  EXPECT_EQ(driver->GetNumChnl(geo), 1);
  EXPECT_EQ(driver->GetChnlDataType(geo, 0), VMITypes::PXL_DT_UINT8);
  EXPECT_EQ(driver->GetChnlDataType(geo, 1), VMITypes::PXL_DT_NONE);
  EXPECT_EQ(driver->GetChnlSizeX(geo, 0), 8);
  driver->CloseFile(plain, false);
  driver->CloseFile(geo, false);
}

TEST_F(PXLDriverTest, CreationMarksTheFileAndRetriesNetworkFailures) {
  auto driver = Bind(Fixture("fakeA"));
  std::string out = dir / "out";
  ASSERT_EQ(mkdir(out.c_str(), 0755), 0);
  void* handle = driver->CreateFileA((out + "/x.fake").c_str(), 1, 4, 2, VMITypes::PXL_DT_UINT8, "FAKE", 0, 0, 1,
                                     nullptr, 0, nullptr, false);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(vyrtest::ReadFile(out + "/info/x.fake.no_cache"), "");
  unsigned char row[4] = {};
  EXPECT_TRUE(driver->WriteBlock(handle, 0, 0, 0, 4, 1, row));
  driver->CloseFile(handle, false); // not in the table: closed directly
  EXPECT_EQ(Counter(driver.get(), "Close"), 1);

  PXLDriver::iCreateRetryWaitMs = 10;
  int before = Counter(driver.get(), "Create");
  EXPECT_EQ(driver->CreateFileA((dir / "netfail.fake").c_str(), 1, 4, 2, VMITypes::PXL_DT_UINT8, "FAKE", 0, 0, 1,
                                nullptr, 0, nullptr, false),
            nullptr);
  EXPECT_EQ(Counter(driver.get(), "Create") - before, 3);
  before = Counter(driver.get(), "Create");
  EXPECT_EQ(driver->CreateFileA((dir / "fail.fake").c_str(), 1, 4, 2, VMITypes::PXL_DT_UINT8, "FAKE", 0, 0, 1,
                                nullptr, 0, nullptr, false),
            nullptr);
  EXPECT_EQ(Counter(driver.get(), "Create") - before, 1);
  EXPECT_EQ(driver->CreateFileA(nullptr, 1, 4, 2, VMITypes::PXL_DT_UINT8, "FAKE", 0, 0, 1, nullptr, 0, nullptr, false),
            nullptr);
  EXPECT_EQ(driver->CreateFile2((dir / "y.fake").c_str(), 1, 4, 2, VMITypes::PXL_DT_UINT8, "FAKE", 0, 0, 1, nullptr, 0,
                                nullptr, false, nullptr, nullptr),
            nullptr); // no Create2 entry point
  EXPECT_FALSE(driver->BuildOverview(nullptr, -1, false));
}

} // namespace
