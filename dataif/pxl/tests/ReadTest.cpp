// Block reads through the wrapper: exact reads, the driver's resampling, the built-in
// nearest-neighbour resampler and reads past the last row.
#include "PXLTest.h"

#include "found/exec/DPrgrsCntr.h"

#include <cstring>
#include <vector>

using namespace pxltest;

namespace {

class PXLReadTest : public PXLTestBase {
protected:
  std::unique_ptr<PXLDriver> driver;
  void* handle = nullptr;

  void Open(const char* module, const std::string& header) {
    driver = Bind(Fixture(module));
    handle = driver->OpenFile(Moniker(Fake("img.fake", header)), nullptr, false);
    ASSERT_NE(handle, nullptr);
  }
  void TearDown() override {
    if (driver && handle) driver->CloseFile(handle, false);
  }
};

TEST_F(PXLReadTest, ShrinkingSamplesTheMiddleOfEachStep) {
  Open("fakeA", "64 16 16");
  std::vector<int> out(16 * 4, -1);
  ASSERT_TRUE(driver->ReadBlockRsmpl(handle, 0, 0, 0, 64, 16, out.data(), 16, 4, 0, false));
  for (int j = 0; j < 16; ++j) EXPECT_EQ(out[j] % 100, 2 + 4 * j) << j; // columns 2, 6, 10, ...
  for (int i = 0; i < 4; ++i) EXPECT_EQ(out[i * 16] / 100, 2 + 4 * i) << i; // rows likewise
}

TEST_F(PXLReadTest, EveryDataTypeResamples) {
  for (int type : {1, 2, 4, 8, 16, 32}) {
    SCOPED_TRACE(type);
    Open("fakeA", "40 20 " + std::to_string(type));
    std::vector<unsigned char> out(10 * 5 * 4, 0xAB);
    ASSERT_TRUE(driver->ReadBlockRsmpl(handle, 0, 0, 0, 40, 20, out.data(), 10, 5, 0, false));
    // Output (1, 2) takes source column 6, row 10: 6 + 100 * 10.
    size_t index = 2 * 10 + 1;
    switch (type) {
    case 1: EXPECT_EQ(out[index], static_cast<unsigned char>(1006)); break;
    case 2: EXPECT_EQ(reinterpret_cast<uint16_t*>(out.data())[index], 1006); break;
    case 4: EXPECT_EQ(reinterpret_cast<int16_t*>(out.data())[index], 1006); break;
    case 8: EXPECT_EQ(reinterpret_cast<uint32_t*>(out.data())[index], 1006u); break;
    case 16: EXPECT_EQ(reinterpret_cast<int32_t*>(out.data())[index], 1006); break;
    case 32: EXPECT_EQ(reinterpret_cast<float*>(out.data())[index], 1006.0f); break;
    }
    driver->CloseFile(handle, false);
    handle = nullptr;
  }
}

TEST_F(PXLReadTest, WhoResamples) {
  struct Case {
    const char* module;
    double x, y, w, h;
    int bufW, bufH;
    unsigned flags;
    bool byDriver;
  } cases[] = {
      {"fakeRsmpl", 0, 0, 64, 16, 16, 4, 1, true},     // allowed
      {"fakeRsmpl", 0, 0, 64, 16, 16, 4, 0, false},    // not allowed
      {"fakeGdal", 0, 0, 64, 16, 16, 4, 1, false},     // GDAL needs bit 1 too
      {"fakeGdal", 0, 0, 64, 16, 16, 4, 3, true},
      {"fakeRsmpl", 10.5, 2, 4, 4, 8, 8, 1, false},    // enlarging from a fractional position
      {"fakeRsmpl", 10, 2, 4, 4, 8, 8, 1, true},
      {"fakeA", 0, 0, 64, 16, 16, 4, 1, false},        // no resampling entry point
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.module) + " " + std::to_string(c.x) + " flags " + std::to_string(c.flags));
    Open(c.module, "64 16 1");
    int before = Counter(driver.get(), "ReadBlockRsmpl");
    std::vector<unsigned char> out(static_cast<size_t>(c.bufW) * c.bufH, 0);
    ASSERT_TRUE(driver->ReadBlockRsmpl(handle, 0, c.x, c.y, c.w, c.h, out.data(), c.bufW, c.bufH, c.flags, false));
    EXPECT_EQ(Counter(driver.get(), "ReadBlockRsmpl") - before, c.byDriver ? 1 : 0);
    driver->CloseFile(handle, false);
    handle = nullptr;
  }
}

TEST_F(PXLReadTest, ExactSizeIsReadOnce) {
  Open("fakeRsmpl", "200 100 1");
  std::vector<unsigned char> out(100 * 50);
  int reads = Counter(driver.get(), "ReadBlock");
  ASSERT_TRUE(driver->ReadBlockRsmpl(handle, 0, 3, 4, 100.0000001, 50, out.data(), 100, 50, 1, false));
  EXPECT_EQ(Counter(driver.get(), "ReadBlock") - reads, 1);
  EXPECT_EQ(Counter(driver.get(), "ReadBlockRsmpl"), 0);
  EXPECT_EQ(out[0], static_cast<unsigned char>(3 + 400));
}

TEST_F(PXLReadTest, RowsPastTheLastAreZero) {
  Open("fakeA", "16 8 16");
  // Exact size: rows 4 to 7 exist, 8 to 11 do not.
  std::vector<int> exact(4 * 8, -1);
  ASSERT_TRUE(driver->ReadBlockRsmpl(handle, 0, 0, 4, 4, 8, exact.data(), 4, 8, 0, false));
  EXPECT_EQ(exact[3 * 4 + 1], 1 + 700);
  for (int i = 16; i < 32; ++i) EXPECT_EQ(exact[i], 0) << i;

  // Shrinking: output rows take source rows 5, 7, 9, 11; the last two are past the image.
  std::vector<int> shrunk(8 * 4, -1);
  ASSERT_TRUE(driver->ReadBlockRsmpl(handle, 0, 0, 4, 16, 8, shrunk.data(), 8, 4, 0, false));
  EXPECT_EQ(shrunk[0], 1 + 500);
  EXPECT_EQ(shrunk[8], 1 + 700);
  for (int i = 16; i < 32; ++i) EXPECT_EQ(shrunk[i], 0) << i;

  // One output column.
  std::vector<int> column(4, -1);
  ASSERT_TRUE(driver->ReadBlockRsmpl(handle, 0, 0, 4, 8, 8, column.data(), 1, 4, 0, false));
  EXPECT_EQ(column[0], 4 + 500);
  EXPECT_EQ(column[1], 4 + 700);
  EXPECT_EQ(column[2], 0);
  EXPECT_EQ(column[3], 0);
}

TEST_F(PXLReadTest, RefusalsAndCancel) {
  Open("fakeA", "16 8 16");
  std::vector<int> out(4, -1);
  EXPECT_FALSE(driver->ReadBlockRsmpl(handle, 0, 0, 0, 8, 8, out.data(), 0, 2, 0, false));
  EXPECT_FALSE(driver->ReadBlockRsmpl(handle, 0, 0, 0, 8, 8, out.data(), 2, -1, 0, false));
  EXPECT_EQ(out[0], -1);
  EXPECT_FALSE(driver->ReadBlockRsmpl(handle, 0, 4, 0, 16, 8, out.data(), 2, 2, 0, false)); // past the right edge
  EXPECT_FALSE(driver->ReadBlock(handle, 0, 0, 0, 17, 1, out.data(), false));

  DPrgrsCntr::SetCancel(true);
  EXPECT_FALSE(driver->ReadBlockRsmpl(handle, 0, 0, 0, 8, 8, out.data(), 2, 2, 0, false));
  DPrgrsCntr::SetCancel(false);
  EXPECT_TRUE(driver->ReadBlockRsmpl(handle, 0, 0, 0, 8, 8, out.data(), 2, 2, 0, false));
}

TEST_F(PXLReadTest, SeveralChannelsFillOnePlaneEach) {
  Open("fakeA", "16 8 16 3");
  std::vector<int> planes(2 * 4 * 2, -1);
  ASSERT_TRUE(driver->ReadBlockRsmplDrct(handle, 1, 2, 0, 0, 16, 8, planes.data(), 4, 2, 0, false));
  EXPECT_EQ(planes[0], 10000 + 2 + 200);
  EXPECT_EQ(planes[8], 20000 + 2 + 200);
  std::vector<int> exact(2 * 16 * 8);
  ASSERT_TRUE(driver->ReadBlockRsmplDrct(handle, 0, 2, 0, 0, 16, 8, exact.data(), 16, 8, 0, false));
  EXPECT_EQ(exact[16 * 8 + 5], 10005);
  EXPECT_TRUE(driver->ReadBlockRsmplDrct(handle, 0, 0, 0, 0, 16, 8, exact.data(), 8, 4, 1, false));
}

} // namespace
