// The raster driver manager: loading with settings, lookups, opening with its
// messages, sharing, closing idle files, the watcher, and the ASCII grid end to end.
#include "PXLTest.h"

#include "dataif/pxl/PXLAttrKeys.h"

#include <chrono>
#include <thread>

using namespace pxltest;

namespace {

class PXLMngrTest : public PXLTestBase {
protected:
  TestMngr mngr;
  void LoadFakes() { mngr.LoadFiles({Fixture("fakeNoType"), Fixture("fakeA"), Fixture("fakeAccess"), AscGridModule()}); }
  std::string Error(DError& error) { return error.GetErrorMsg(true).GetStr(); }
};

TEST_F(PXLMngrTest, OpenFileMessages) {
  LoadFakes();
  EXPECT_EQ(mngr.GetNumPlugins(), 3); // the module without a data type is no raster driver
  PXLDriver* driver = nullptr;
  void* handle = nullptr;
  DError error;

  std::string missing = dir / "missing.fake";
  EXPECT_FALSE(mngr.OpenFile(Moniker(missing), &driver, &handle, nullptr, &error, nullptr));
  EXPECT_EQ(Error(error), "Image '" + missing + "' not found");

  std::string foreign = Fake("a.other", "8 8 1");
  EXPECT_FALSE(mngr.OpenFile(Moniker(foreign), &driver, &handle, nullptr, &error, nullptr));
  EXPECT_EQ(Error(error), "Can't open '" + foreign + "'.\nNo valid Driver found.");
  EXPECT_FALSE(mngr.OpenFile(Moniker(foreign), &driver, &handle, nullptr, &error, "NOSUCH")); // falls through
  EXPECT_EQ(Error(error), "Can't open '" + foreign + "'.\nNo valid Driver found.");

  // A named driver that fails, with and without a text of its own.
  EXPECT_FALSE(mngr.OpenFile(Moniker(foreign), &driver, &handle, nullptr, &error, "FAKEA"));
  std::string text = Error(error);
  EXPECT_EQ(text.rfind("Can't open '" + foreign + "' with Fake raster A (errorcode:", 0), 0u) << text;
  EXPECT_NE(text.find(", reschedule)"), std::string::npos);
  {
    vyrtest::EnvGuard last("FAKE_LAST_ERROR", "no such format");
    EXPECT_FALSE(mngr.OpenFile(Moniker(foreign), &driver, &handle, nullptr, &error, "FAKEA"));
    text = Error(error);
    EXPECT_EQ(text.rfind("Can't open '" + foreign + "' with Fake raster A: no such format (errorcode:", 0), 0u) << text;
  }

  // Without the driver out pointer nothing is said; without the handle pointer nothing opens.
  EXPECT_FALSE(mngr.OpenFile(Moniker(foreign), nullptr, &handle, nullptr, &error, nullptr));
  EXPECT_FALSE(error.IsError());
  std::string good = Fake("b.fake", "8 8 1");
  EXPECT_FALSE(mngr.OpenFile(Moniker(good), &driver, nullptr, nullptr, &error, nullptr));
  EXPECT_EQ(Error(error), "Can't open '" + good + "'.\nNo valid Driver found.");
  EXPECT_FALSE(mngr.OpenFile(Moniker(missing), &driver, &handle, nullptr, nullptr, nullptr));
}

TEST_F(PXLMngrTest, AccessCheckOfANamedDriver) {
  LoadFakes();
  PXLDriver* driver = nullptr;
  void* handle = nullptr;
  DError error;
  std::string good = Fake("c.fake", "8 8 1");
  ASSERT_TRUE(mngr.OpenFile(Moniker(good), &driver, &handle, nullptr, &error, "FAKEC"));
  EXPECT_EQ(driver->GetDriverId(), "FAKEC");
  EXPECT_GT(Counter(driver, "CheckFileAccess"), 0);
  driver->CloseFile(handle, false);
  std::string missing = dir / "gone.fake";
  EXPECT_FALSE(mngr.OpenFile(Moniker(missing), &driver, &handle, nullptr, &error, "FAKEC"));
  EXPECT_EQ(Error(error), "Image '" + missing + "' not found");
  EXPECT_EQ(mngr.CheckFileAccess(good.c_str(), "FAKEC", 1), 1);
  EXPECT_EQ(mngr.CheckFileAccess(good.c_str(), "FAKEA", 1), 3); // no entry point
  EXPECT_EQ(mngr.CheckFileAccess(good.c_str(), "NOSUCH", 1), 3);
  EXPECT_EQ(mngr.CheckFileAccess(good.c_str(), nullptr, 1), 3);
}

TEST_F(PXLMngrTest, SharedHandlesAndIdleFiles) {
  LoadFakes();
  std::string path = Fake("a.fake", "8 8 1 3");
  PXLDriver *d1 = nullptr, *d2 = nullptr, *d3 = nullptr;
  void *h1 = nullptr, *h2 = nullptr, *h3 = nullptr;
  ASSERT_TRUE(mngr.OpenFile(Moniker(path), &d1, &h1, "A", nullptr, nullptr));
  ASSERT_TRUE(mngr.OpenFile(Moniker(path), &d2, &h2, "A", nullptr, nullptr));
  ASSERT_TRUE(mngr.OpenFile(Moniker(path), &d3, &h3, "B", nullptr, nullptr));
  EXPECT_EQ(d1->GetDriverId(), "FAKEA");
  EXPECT_EQ(h1, h2);
  EXPECT_NE(h1, h3);

  DString id;
  EXPECT_EQ(mngr.FindOpenedFile(DString(path.c_str()), "B", id, PXLDriverMngr::DT_VIRTUAL), nullptr);
  void* found = mngr.FindOpenedFile(DString(path.c_str()), "B", id, PXLDriverMngr::DT_ALL);
  EXPECT_EQ(found, h3);
  EXPECT_EQ(id, "FAKEA");
  d3->CloseFile(found, true); // the find counted a use
  EXPECT_EQ(mngr.GetOpenedFile(DString(path.c_str()), "B", "FAKEC", PXLDriverMngr::DT_ALL), nullptr);

  d1->CloseFile(h1, true);
  d2->CloseFile(h2, true);
  d3->CloseFile(h3, true);
  EXPECT_EQ(Counter(d1, "Close"), 0);
  mngr.CleanOpenedFiles(false);
  EXPECT_EQ(Counter(d1, "Close"), 0);
  EXPECT_EQ(mngr.CleanOpenedFiles(true), 0);
  EXPECT_EQ(Counter(d1, "Close"), 2);

  EXPECT_EQ(mngr.GetNumChnl(Moniker(path), nullptr), 3);
  EXPECT_EQ(mngr.GetNumChnl(Moniker(dir / "none.fake"), nullptr), 0);
  double v[4];
  EXPECT_FALSE(mngr.GetChnlStatistics(d1, nullptr, 0, true, true, v, v + 1, v + 2, v + 3));
  EXPECT_FALSE(mngr.GetChnlStatistics(d1, d1, -1, true, true, v, v + 1, v + 2, v + 3));
}

TEST_F(PXLMngrTest, DriverLookups) {
  LoadFakes();
  EXPECT_EQ(mngr.GetDriver(nullptr), nullptr);
  EXPECT_EQ(mngr.GetDriver(""), nullptr);
  EXPECT_EQ(mngr.GetDriver("fakea"), nullptr);
  ASSERT_NE(mngr.GetDriver("FAKEA"), nullptr);
  EXPECT_EQ(mngr.GetDriver("fake", VMITypes::PXL_DT_FLOAT32, 1), mngr.GetDriver("FAKEA"));
  EXPECT_EQ(mngr.GetDriver("FAKE", VMITypes::PXL_DT_UINT16, 1), nullptr);
  EXPECT_EQ(mngr.GetDriver("FAKE2", VMITypes::PXL_DT_UINT16, 1), mngr.GetDriver("FAKEA"));
  EXPECT_EQ(mngr.GetDriver("ASC", VMITypes::PXL_DT_FLOAT32, 1), mngr.GetDriver("ESRI_ASCII"));
  EXPECT_EQ(mngr.GetDriver("TIFF", VMITypes::PXL_DT_UINT8, 1), nullptr);
}

TEST_F(PXLMngrTest, LoadOrderSettingsAndTheWatcher) {
  ConfigFile config(
      "<LoadOrder><PXL>"
      "<Load external_pyramids=\"On\" cache_extent=\"Pyramid\" use_image_server=\"always\" "
      "force_ips_overview=\"true\">fakeA</Load>"
      "<Load external_pyramids=\"AUTO\" cache_extent=\"complete\" use_image_server=\"never\">fakeRsmpl</Load>"
      "<Load external_pyramids=\"sometimes\" cache_extent=\"whatever\">fakeGdal</Load>"
      "<Load cache_extent=\"none\">fakeNoType</Load>"
      "</PXL></LoadOrder>");
  mngr.sCfgName = config.name;
  ASSERT_TRUE(mngr.SetAddinPath(VYR_PXL_FIXTURE_DIR));
  mngr.LoadAll();
  ASSERT_EQ(mngr.GetNumPlugins(), 3);
  struct Case {
    const char* id;
    int mode, extent, usage;
    bool force;
  } cases[] = {{"FAKEA", 2, 2, 2, true}, {"FAKER", 1, 3, 1, false}, {"GDAL", 3, 2, 0, false}};
  for (const Case& c : cases) {
    PXLDriver* driver = mngr.GetDriver(c.id);
    ASSERT_NE(driver, nullptr) << c.id;
    EXPECT_EQ(driver->GetExtImgPyramidMode(), c.mode) << c.id;
    EXPECT_EQ(driver->GetCacheExtent(), c.extent) << c.id;
    EXPECT_EQ(driver->GetIPSUsage(), c.usage) << c.id;
    EXPECT_EQ(driver->GetForceIPSOverview(), c.force) << c.id;
  }
  EXPECT_TRUE(mngr.IsWatching());
  mngr.LoadFiles({AscGridModule()}); // the folder scan after the load-order file
  EXPECT_EQ(mngr.GetNumPlugins(), 4);
  EXPECT_TRUE(mngr.IsWatching());

  // Unloading stops the watcher; loading again starts it.
  std::string path = Fake("a.fake", "8 8 1");
  PXLDriver* driver = nullptr;
  void* handle = nullptr;
  ASSERT_TRUE(mngr.OpenFile(Moniker(path), &driver, &handle, nullptr, nullptr, nullptr));
  driver->CloseFile(handle, true);
  mngr.UnLoadAll();
  EXPECT_FALSE(mngr.IsWatching());
  EXPECT_EQ(mngr.GetNumPlugins(), 0);
  mngr.LoadAll();
  EXPECT_TRUE(mngr.IsWatching());
}

// The watcher is joined when the singleton goes and never creates it again.
TEST_F(PXLMngrTest, WatcherNeverBringsTheSingletonBack) {
  PXLDriverMngr* single = PXLDriverMngr::Instance();
  single->LoadAll();
  EXPECT_TRUE(single->IsWatching());
  auto start = std::chrono::steady_clock::now();
  PXLDriverMngr::DeleteInstance();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(PXLDriverMngr::HasInstance());
}

TEST_F(PXLMngrTest, AsciiGridEndToEnd) {
  LoadFakes();
  PXLDriver* writer = mngr.GetDriver("ASC", VMITypes::PXL_DT_FLOAT32, 1);
  ASSERT_NE(writer, nullptr);
  std::string path = dir / "grid.asc";
  void* created = writer->CreateFileA(path.c_str(), 1, 8, 4, VMITypes::PXL_DT_FLOAT32, "ASC", -20.5, -30, 0.5,
                                      nullptr, 0, nullptr, false);
  ASSERT_NE(created, nullptr);
  for (int r = 0; r < 4; ++r) {
    float row[8];
    for (int c = 0; c < 8; ++c) row[c] = static_cast<float>(c + 10 * r) + 0.25f;
    ASSERT_TRUE(writer->WriteBlock(created, 0, 0, r, 8, 1, row));
  }
  writer->CloseFile(created, false);
  EXPECT_EQ(vyrtest::ReadFile(dir / "info/grid.asc.no_cache"), "");

  PXLDriver* driver = nullptr;
  void* handle = nullptr;
  ASSERT_TRUE(mngr.OpenFile(Moniker(path), &driver, &handle, nullptr, nullptr, nullptr));
  EXPECT_EQ(driver->GetDriverId(), "ESRI_ASCII");
  EXPECT_EQ(driver->GetChnlDataType(handle, 0), VMITypes::PXL_DT_FLOAT32);
  float out[4 * 2];
  ASSERT_TRUE(driver->ReadBlockRsmpl(handle, 0, 0, 0, 8, 4, out, 4, 2, 1, false));
  EXPECT_EQ(out[0], 11.25f); // column 1, row 1
  EXPECT_EQ(out[5], 33.25f); // column 3, row 3
  PXLGeoCoo geo;
  ASSERT_TRUE(driver->GetChnlGeoCode(handle, 0, &geo));
  EXPECT_EQ(geo.GetLLX(), -20.5);
  EXPECT_EQ(geo.GetLLY(), -30);
  EXPECT_EQ(geo.GetRes(), 0.5);
  EXPECT_TRUE(geo.IsCSUnknown());
  driver->CloseFile(handle, false);
}

} // namespace
