// File access checks: a named raster driver decides when it can, else the file itself.
#include "store/model/DUtils.h"

#include "dataif/nvx/NVXMoniker.h"
#include "dataif/pxl/PXLDriverMngr.h"
#include "found/file/DFile.h"
#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

TEST(DUtils, CheckFileAccessAsksTheNamedDriverFirst) {
  vyrtest::Sandbox sandbox;
  DList<DFile> modules;
  modules.Add(DFile((std::string(VYR_PXL_FIXTURE_DIR) + "/fakeAccess.so").c_str()));
  PXLDriverMngr::Instance()->LoadFromList(modules);
  ASSERT_NE(PXLDriverMngr::Instance()->GetDriver("FAKEC"), nullptr);

  std::string present = sandbox / "a.fake", undecided = sandbox / "undecided.fake";
  std::ofstream(present) << "4 4 1\n";
  std::ofstream(undecided) << "4 4 1\n";
  std::string missing = sandbox / "gone.fake", missingUndecided = sandbox / "undecided-gone.fake";
  struct {
    std::string path;
    const char* driver;
    int mode;
    bool ok;
  } cases[] = {
      {present, "FAKEC", 2, true},
      {missing, "FAKEC", 2, false},
      {missing, "FAKEC", 1, false},
      {undecided, "FAKEC", 2, true},         // the driver cannot tell: the file is readable
      {missingUndecided, "FAKEC", 1, false}, // nor does it exist
      {present, "NOSUCH", 1, true},          // no such driver: the file exists
      {present, nullptr, 2, true},
      {present, "", 1, true},
      {missing, nullptr, 2, false},
      {missing, nullptr, 1, false},
  };
  for (const auto& c : cases) {
    NVXMoniker file(DFile(c.path.c_str()));
    EXPECT_EQ(DUtils::CheckFileAccess(file, c.driver, c.mode), c.ok)
        << c.path << " " << (c.driver ? c.driver : "(none)") << " " << c.mode;
  }
  PXLDriverMngr::DeleteInstance();
}

} // namespace
