// Table driver wrapper with fake table drivers: binding, capabilities, reading
// with fallbacks, writing, the open and create checks and driver exceptions.
#include "dataif/tbx/TBXDrvr.h"

#include "dataif/nvx/NVXMoniker.h"
#include "dataif/tbx/tests/TbxTest.h"
#include "found/report/Report.h"
#include "found/tests/MsgCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using tbxtest::Fixture;
using tbxtest::OpenHandles;
using tbxtest::Sandbox;

// A driver bound directly from its module.
struct Bound {
  explicit Bound(const char* module) {
    DString message;
    result = drvr.Create(DFile(Fixture(module).c_str()), DString(), message);
  }
  ~Bound() { drvr.ClearError(); }
  TBXDrvr drvr;
  tpfDrvrCreateErrCode result;
};

NVXMoniker Mon(const std::string& path) { return NVXMoniker(DFile(path.c_str())); }

} // namespace

TEST(TBXDrvr, BindingRefusesModulesWithoutTheMandatoryEntryPoints) {
  struct {
    const char* module;
    tpfDrvrCreateErrCode result;
  } cases[] = {
      {"tbxRead", eDrvrCreated},           {"tbxFull", eDrvrCreated},     {"tbxNoOpenClose", eDrvrNotOfInterface},
      {"tbxNoClose", eDrvrNotOfInterface}, {"tbxNoNumCol", eDrvrCreated}, {"nothing", eDrvrNotExist}};
  for (const auto& c : cases) EXPECT_EQ(Bound(c.module).result, c.result) << c.module;

  Bound read("tbxRead"), full("tbxFull");
  EXPECT_EQ(read.drvr.GetDriverId(), "TCSV");
  EXPECT_EQ(read.drvr.GetDriverInfo(), "Test table driver TCSV 1.0");
  EXPECT_EQ(read.drvr.GetFrmtCaps(0, eFrmtAccessRead), 1u);
  EXPECT_EQ(read.drvr.GetFrmtCaps(0, eFrmtAccessWrite), 0u);
  EXPECT_EQ(read.drvr.GetFrmtCaps(1, eFrmtAccessRead), 0u); // past the last format
  EXPECT_EQ(read.drvr.GetFrmtCaps(-1, eFrmtAccessRead), 0u);
  EXPECT_EQ(full.drvr.GetFrmtCaps(0, eFrmtAccessWrite), 1u); // low 8 bits of 0x101
  TBXDrvr unbound;
  EXPECT_EQ(unbound.GetFrmtCaps(0, 0), 0u);
  EXPECT_EQ(unbound.GetDriverId(), "");
}

TEST(TBXDrvr, ReadingWithRangeChecksAndColourFallbacks) {
  Sandbox box;
  std::string path = box / "t.csv";
  vyrtest::WriteFile(path, tbxtest::SmallTable());
  Bound bound("tbxRead");
  TBXDrvr& drvr = bound.drvr;
  void* table = drvr.OpenFile(Mon(path), nullptr);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(drvr.GetNumRow(table, 0), 2);
  EXPECT_EQ(drvr.GetNumCol(table, 0), 3);
  EXPECT_STREQ(drvr.GetColName(table, 2, 0), "area");
  EXPECT_EQ(drvr.GetColType(table, 0, 0), eTBXColInt);
  EXPECT_EQ(drvr.GetColType(table, 2, 0), eTBXColDouble);
  // The column count bounds the index: the driver is not asked.
  EXPECT_EQ(drvr.GetColName(table, 3, 0), nullptr);
  EXPECT_EQ(drvr.GetColType(table, 3, 0), eTBXColNone);
  EXPECT_FALSE(drvr.IsRowValid(table, -1, 0));
  EXPECT_TRUE(drvr.IsRowValid(table, 1, 0));
  EXPECT_FALSE(drvr.IsRowValid(table, 2, 0));

  EXPECT_EQ(drvr.ReadInt(table, 1, 0, 0), 200);
  EXPECT_DOUBLE_EQ(drvr.ReadDouble(table, 1, 2, 0), -3.25);
  EXPECT_STREQ(drvr.ReadString(table, 0, 1, 0), "seven");
  for (int row = -1; row <= 2; ++row)
    for (int col = 0; col <= 3; ++col) {
      int value = drvr.ReadInt(table, row, col, 0);
      EXPECT_EQ(drvr.ReadRed(table, row, col, 0), value);
      EXPECT_EQ(drvr.ReadGreen(table, row, col, 0), value);
      EXPECT_EQ(drvr.ReadBlue(table, row, col, 0), value);
    }

  // Null handles are answered with nothing.
  EXPECT_EQ(drvr.GetNumRow(nullptr, 0), 0);
  EXPECT_EQ(drvr.GetColName(nullptr, 0, 0), nullptr);
  EXPECT_EQ(drvr.ReadString(nullptr, 0, 0, 0), nullptr);
  EXPECT_FALSE(drvr.WriteInt(nullptr, 1)); // no write entry point
  drvr.CloseFile(nullptr);
  drvr.CloseFile(table);
  EXPECT_EQ(OpenHandles(&drvr), 0);
}

TEST(TBXDrvr, WritingFollowsTheWriteSequence) {
  Sandbox box;
  std::string path = box / "w.csv";
  Bound bound("tbxFull");
  TBXDrvr& drvr = bound.drvr;
  void* table = drvr.CreateFile(path.c_str(), nullptr);
  ASSERT_NE(table, nullptr);
  drvr.InitTable(table, 1, 2);
  EXPECT_TRUE(drvr.AddCol(table, DString("colour"), eTBXColInt));
  EXPECT_TRUE(drvr.AddCol(table, DString("label"), eTBXColString));
  EXPECT_FALSE(drvr.AddCol(table, DString(""), eTBXColString));
  drvr.AddRow(table);
  EXPECT_TRUE(drvr.WriteBlue(table, 255)); // no colour entry point: written as an integer
  EXPECT_TRUE(drvr.WriteString(table, "sky"));
  EXPECT_FALSE(drvr.WriteDouble(table, 1.0));
  EXPECT_STREQ(drvr.GetLastError(), "write past the last column");
  drvr.CloseFile(table);

  void* again = drvr.OpenFile(Mon(path), nullptr);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(drvr.ReadInt(again, 0, 0, 0), 255);
  EXPECT_EQ(drvr.ReadBlue(again, 0, 0, 0), 255);
  EXPECT_STREQ(drvr.ReadString(again, 0, 1, 0), "sky");
  drvr.CloseFile(again);
}

TEST(TBXDrvr, OpenAndCreateChecks) {
  Sandbox box;
  std::string csv = box / "t.csv", bad = box / "bad.csv", missing = box / "missing.csv";
  vyrtest::WriteFile(csv, tbxtest::SmallTable());
  vyrtest::WriteFile(bad, "no header cells\n");
  Bound read("tbxRead"), full("tbxFull"), noNumCol("tbxNoNumCol");

  struct Case {
    TBXDrvr* drvr;
    std::string path;
    std::string error;
  } opens[] = {
      // The existence test comes first, also for a driver that cannot read.
      {&noNumCol.drvr, missing, "Attribute file '" + missing + "' is not accessible"},
      {&noNumCol.drvr, csv, "Internal error: TBXDrvr::OpenFile() driver does not support operation"},
      {&read.drvr, bad, "Could not open attribute file '" + bad + "'"},
  };
  for (Case& c : opens) {
    EXPECT_EQ(c.drvr->OpenFile(Mon(c.path), nullptr), nullptr) << c.path;
    EXPECT_EQ(c.drvr->GetErrorMsg(true), c.error.c_str());
  }
  // An http moniker goes to the driver without the existence test.
  EXPECT_EQ(read.drvr.OpenFile(NVXMoniker(DString("HTTP://host/t.csv"), nullptr), nullptr), nullptr);
  EXPECT_EQ(read.drvr.GetErrorMsg(true), "Could not open attribute file 'HTTP://host/t.csv'");

  std::string nowhere = box / "no/such/folder/x.csv";
  Case creates[] = {
      {&read.drvr, csv, "Internal error: TBXDrvr::CreateFile() driver does not support operation"},
      {&full.drvr, "", "Internal error: TBXDrvr::CreateFile() driver does not support operation"},
      {&full.drvr, nowhere, "Could not create attribute file '" + nowhere + "': cannot write " + nowhere},
  };
  for (Case& c : creates) {
    EXPECT_EQ(c.drvr->CreateFile(c.path.empty() ? nullptr : c.path.c_str(), nullptr), nullptr) << c.path;
    EXPECT_EQ(c.drvr->GetErrorMsg(true), c.error.c_str());
  }
  // Creating works without the reading entry points.
  void* created = noNumCol.drvr.CreateFile((box / "n.csv").c_str(), nullptr);
  EXPECT_NE(created, nullptr);
  noNumCol.drvr.CloseFile(created);
}

// A driver that throws while opening: the open fails with the error text set and
// the process goes on, with or without a user interface.
TEST(TBXDrvr, DriverExceptionFailsTheOpenWithOrWithoutGUI) {
  Sandbox box;
  std::string path = box / "throw.csv";
  vyrtest::WriteFile(path, tbxtest::SmallTable());
  std::string serious = "TBXDriver::OpenFile: a serious error occured while attempting to access file " + path;
  Bound bound("tbxRead");
  for (bool gui : {true, false}) {
    Report::SetHasGUI(gui);
    MsgCapture capture;
    EXPECT_EQ(bound.drvr.OpenFile(Mon(path), nullptr), nullptr);
    EXPECT_EQ(bound.drvr.GetErrorMsg(true), (serious + "\nCould not open attribute file '" + path + "'").c_str());
    EXPECT_EQ(capture.warnings, gui ? std::vector<std::string>{serious} : std::vector<std::string>{});
    Report::SetHasGUI(false);
  }
}
