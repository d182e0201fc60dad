// VyrDespeckle as a user runs it: a three-band GeoTIFF in, the statistics of its
// layers and the filtered layer out; bad arguments and files end with a reason.
#include "kernel/layer/tests/GdalLayerTest.h"

#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct ToolRun {
  std::string out;
  int status = 0;
};

ToolRun Despeckle(const std::string& args) {
  ToolRun run;
  run.out = vyrtest::RunCommand(std::string(VYR_BIN_DIR) + "/VyrDespeckle " + args + " 2>&1", &run.status);
  return run;
}

} // namespace

TEST(VyrDespeckle, FiltersOneLayerAndReportsEveryLayer) {
  vyrtest::Sandbox box;
  const std::string image = box / "img.tif";
  layertest::WriteTiffBands(image, 40, 30, 3, GDT_Byte,
                            [](int b, int x, int y) { return (x * 7 + y * 13 + b * 50) % 200 + ((x + y) % 3) * 20; });
  ToolRun run = Despeckle("'" + image + "' 1 5 0.5");
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("40 x 30 pixels, 3 layers"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("img_Despeckle_Lee_5_0.50.tif [1]"), std::string::npos) << run.out;
  const std::vector<double> filtered = layertest::ReadTiff(box / "img_Despeckle_Lee_5_0.50.tif");
  EXPECT_EQ(filtered.size(), 1200u);
}

TEST(VyrDespeckle, BadArgumentsAndFilesEndWithAReason) {
  vyrtest::Sandbox box;
  const std::string image = box / "one.tif";
  layertest::WriteTiffBands(image, 8, 8, 1, GDT_Byte, [](int, int x, int y) { return x + y; });
  vyrtest::WriteFile(box / "notes.tif", "not an image");
  struct Case {
    std::string args;
    int status;
    const char* text;
  } cases[] = {
      {"", 2, "usage:"},
      {"'" + (box / "missing.tif") + "'", 1, "no such file"},
      {"'" + image + "' 1", 2, "the image has 1 layers; there is no layer 1"},
      {"'" + image + "' 0 4", 2, "usage:"},
      {"'" + image + "' 0 5 0", 2, "usage:"},
      {"'" + image + "' x", 2, "usage:"},
      {"'" + (box / "notes.tif") + "'", 1, "cannot be read as an image"},
  };
  for (const Case& c : cases) {
    ToolRun run = Despeckle(c.args);
    EXPECT_EQ(run.status, c.status) << c.args << "\n" << run.out;
    EXPECT_NE(run.out.find(c.text), std::string::npos) << c.args << "\n" << run.out;
  }
}
