// Routing of per-file operations to an attached cache reader, and drivers that throw
// while a file is opened.
#include "PXLTest.h"

#include "dataif/pxl/PXLAttrKeys.h"
#include "found/report/Report.h"
#include "testsupport/MsgCapture.h"

#include <cstring>

using namespace pxltest;

namespace {

class FakeReader final : public PXLFileReader {
public:
  static int deleted;
  static FakeReader* last;
  int reads = 0;
  int rsmpl[4] = {};

  bool ReadBlockRsmpl(int, int x, int y, int w, int h, void* buffer, int bufW, int bufH, int, bool) override {
    rsmpl[0] = x;
    rsmpl[1] = y;
    rsmpl[2] = w;
    rsmpl[3] = h;
    std::memset(buffer, 9, static_cast<size_t>(bufW) * bufH);
    return true;
  }
  bool ReadBlock(int, int, int, int w, int h, void* buffer, bool) override {
    ++reads;
    std::memset(buffer, 5, static_cast<size_t>(w) * h);
    return true;
  }
  void Delete() override {
    ++deleted;
    delete this;
  }
  int GetNumChnl() const override { return 4; }
  bool GetAttrInt(const char* key, int, int& value) override {
    if (std::strcmp(key, PXL_File_Ready) != 0) return false;
    value = 2;
    return true;
  }
};

int FakeReader::deleted = 0;
FakeReader* FakeReader::last = nullptr;

PXLFileReader* MakeReader(const DString&, PXLDriver*, void*) { return FakeReader::last = new FakeReader; }

// Records what the report writes; installed by the test itself.
struct CaptureDevice : vyrtest::MsgCapture {
  CaptureDevice() : MsgCapture(false) {}
};

class ReaderRoutingTest : public PXLTestBase {
protected:
  void TearDown() override { PXLDriver::pfnZoomCacheFactory = nullptr; }
};

TEST_F(ReaderRoutingTest, OperationsGoToTheReaderFirst) {
  PXLDriver::pfnZoomCacheFactory = MakeReader;
  auto driver = Bind(Fixture("fakeA"));
  std::string path = Fake("a.fake", "64 64 1");
  // The default mode never attaches a zoom cache.
  void* plain = driver->OpenFile(Moniker(path), "P", false);
  EXPECT_EQ(FakeReader::last, nullptr);
  driver->CloseFile(plain, false);

  driver->SetExtImgPyramidMode(PXLDriver::EXT_PYR_ON);
  void* unpyramided = driver->OpenFile(Moniker(path), "N", true);
  EXPECT_EQ(FakeReader::last, nullptr);
  driver->CloseFile(unpyramided, false);

  void* handle = driver->OpenFile(Moniker(path), nullptr, false);
  ASSERT_NE(FakeReader::last, nullptr);
  FakeReader* reader = FakeReader::last;
  EXPECT_EQ(driver->GetNumChnl(handle), 4);
  int moduleReads = Counter(driver.get(), "ReadBlock");
  unsigned char block[16] = {};
  ASSERT_TRUE(driver->ReadBlock(handle, 0, 0, 0, 4, 4, block, false));
  EXPECT_EQ(block[0], 5);
  EXPECT_EQ(reader->reads, 1);
  ASSERT_TRUE(driver->ReadBlockRsmpl(handle, 0, 2.7, 3.2, 10.9, 0.5, block, 4, 4, 1, false));
  EXPECT_EQ(block[15], 9);
  EXPECT_EQ(reader->rsmpl[0], 2);
  EXPECT_EQ(reader->rsmpl[1], 3);
  EXPECT_EQ(reader->rsmpl[2], 10);
  EXPECT_EQ(reader->rsmpl[3], 1); // at least 1
  EXPECT_EQ(Counter(driver.get(), "ReadBlock"), moduleReads);

  EXPECT_EQ(driver->GetAttrInt(PXL_File_Ready, handle, 0), 2);
  EXPECT_EQ(driver->GetAttrInt(PXL_Has_Overview, handle, -1), 0); // not answered by the reader
  EXPECT_EQ(driver->GetAttrDbl(PXL_Chnl_GC_LowerLeftX, handle, 0), 1e300);
  EXPECT_TRUE(driver->GetMetaInfoGlbl(handle, true).IsEmpty());
  double v[4];
  EXPECT_FALSE(driver->GetChnlStatistics(handle, 0, true, true, v, v + 1, v + 2, v + 3));
  // The direct variants still ask the module.
  EXPECT_EQ(driver->GetNumChnlDirect(handle), 1);
  EXPECT_TRUE(driver->ReadBlockDirect(handle, 0, 1, 0, 1, 1, block, false));
  EXPECT_EQ(block[0], 1);

  driver->CloseFile(handle, false);
  EXPECT_EQ(FakeReader::deleted, 1);
}

TEST_F(ReaderRoutingTest, AnExceptionWhileOpeningIsReported) {
  auto driver = Bind(Fixture("fakeA"));
  std::string path = Fake("throw.fake", "8 8 1");
  auto* device = new CaptureDevice;
  DMsgDevice* old = Report::SetDeviceOut(device);
  Report::SetHasGUI(true);
  EXPECT_EQ(driver->OpenFile(Moniker(path), nullptr, false), nullptr);
  Report::SetHasGUI(false);
  std::string text = device->text;
  delete Report::SetDeviceOut(old);
  EXPECT_NE(text.find("PXLDriver::OpenFile: a serious error occured while attempting to access file " + path),
            std::string::npos)
      << text;

  // Without a user interface the process ends.
  int status = vyrtest::RunInChild([&] {
    Report::SetHasGUI(false);
    driver->OpenFile(Moniker(path), nullptr, false);
    _exit(0);
  });
  EXPECT_NE(status, 0);
}

} // namespace
