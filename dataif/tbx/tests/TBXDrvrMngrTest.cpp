// Table driver manager with fake drivers loaded through the real manager: look-ups
// by format, identifier and partner module, and the order in which OpenFile tries drivers.
#include "dataif/tbx/TBXDrvrMngr.h"

#include "dataif/nvx/NVXMoniker.h"
#include "dataif/tbx/tests/TbxTest.h"
#include "found/tests/MsgCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using tbxtest::Drivers;
using tbxtest::Fixture;
using tbxtest::Sandbox;

NVXMoniker Mon(const std::string& path) { return NVXMoniker(DFile(path.c_str())); }

} // namespace

TEST(TBXDrvrMngr, GetDrvrByFormatAndAccess) {
  Drivers drivers{"tbxNoOpenClose", "tbxNoClose", "tbxRead"};
  // The modules without open and close are no table drivers and leave no record.
  EXPECT_EQ(drivers->GetNumPlugins(), 1);
  DIOPluginMngr::FailItr failures(TBXDrvrMngr::Instance());
  failures.Frst();
  EXPECT_FALSE(failures.Cont());
  EXPECT_EQ(drivers->GetConfigRootTag(), "LoadOrder/TBX");
  EXPECT_STREQ(drivers->GetCnfgFrmtTypeName(), "DisplayTBXFormats");

  TBXDrvr* read = drivers.Get("TCSV");
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(drivers->GetDrvr("csv", 0), read);
  EXPECT_FALSE(drivers->IsError());
  EXPECT_EQ(drivers->GetDrvr("csv", 1), nullptr);
  EXPECT_EQ(drivers->GetErrorMsg(true), "No Driver for writing this format found");
  EXPECT_EQ(drivers->GetDrvr("xyz", eFrmtAccessRead), nullptr);
  EXPECT_EQ(drivers->GetErrorMsg(true), "No Driver for writing this format found");

  // Identifiers compare exactly.
  EXPECT_EQ(drivers.Get("tcsv"), nullptr);
  EXPECT_EQ(drivers.Get(""), nullptr);
  EXPECT_EQ(drivers.Get(nullptr), nullptr);

  drivers->LoadFromList(tbxtest::Drivers::Files({"tbxFull"}));
  TBXDrvr* full = drivers.Get("TFULL");
  ASSERT_NE(full, nullptr);
  EXPECT_EQ(drivers->GetDrvr("csv", 1), full);
  EXPECT_EQ(drivers->GetDrvr("CSV", 0), read);
}

TEST(TBXDrvrMngr, GetCmptDrvrPrefersThePartnersModule) {
  Drivers drivers{"tbxRead", "tbxFull"};
  TBXDrvr partner, stranger;
  DString message;
  ASSERT_EQ(partner.Create(DFile(Fixture("tbxFull").c_str()), DString(), message), eDrvrCreated);
  ASSERT_EQ(stranger.Create(DFile(Fixture("tbxTab").c_str()), DString(), message), eDrvrCreated);

  EXPECT_EQ(drivers->GetCmptDrvr("CSV", &partner, 0), drivers.Get("TFULL"));
  EXPECT_EQ(drivers->GetCmptDrvr("CSV", &stranger, 0), drivers.Get("TCSV"));
  EXPECT_EQ(drivers->GetCmptDrvr("CSV", nullptr, 1), drivers.Get("TFULL"));
  EXPECT_EQ(drivers->GetCmptDrvr("TAB", &stranger, 0), nullptr);
  EXPECT_FALSE(drivers->IsError());
}

TEST(TBXDrvrMngr, OpenFileOrderAndMessages) {
  Sandbox box;
  std::string csv = box / "t.csv", dat = box / "t.dat", bad = box / "bad.csv", missing = box / "none.csv";
  vyrtest::WriteFile(csv, tbxtest::SmallTable());
  vyrtest::WriteFile(dat, tbxtest::SmallTable());
  vyrtest::WriteFile(bad, "no header cells\n");
  // tbxTab reads any file but has no CSV format; tbxNoNumCol has CSV but cannot read.
  Drivers drivers{"tbxTab", "tbxNoNumCol", "tbxRead"};
  ASSERT_EQ(drivers->GetNumPlugins(), 3);

  struct Case {
    std::string path;
    const char* id;
    const char* opener; // null: fails
    std::string error;
  } cases[] = {
      {csv, "TCSV", "TCSV", ""},
      // The named driver only, although another one could read the file.
      {csv, "TNN", nullptr, "Can't open '" + csv + "' with Test table driver TNN 1.0."},
      // First the drivers with the extension as a format, then all in load order.
      {csv, nullptr, "TCSV", ""},
      {csv, "NOSUCH", "TCSV", ""},
      {dat, nullptr, "TTAB", ""},
      {bad, nullptr, nullptr, "TBX::OpenFile : Cannot open '" + bad + "'.\nA valid TBX driver was not found."},
      {missing, "TCSV", nullptr, "TBX::OpenFile : File '" + missing + "' not found"},
  };
  for (const Case& c : cases) {
    TBXDrvr* drvr = nullptr;
    void* table = nullptr;
    DError error;
    bool opened = drivers->OpenFile(Mon(c.path), &drvr, &table, nullptr, &error, c.id);
    EXPECT_EQ(opened, c.opener != nullptr) << c.path << " " << (c.id ? c.id : "-");
    EXPECT_EQ(error.GetErrorMsg(true), c.error.c_str());
    if (opened) {
      ASSERT_NE(drvr, nullptr);
      EXPECT_EQ(drvr->GetDriverId(), c.opener);
      EXPECT_NE(table, nullptr);
      drvr->CloseFile(table);
    }
    // Failed attempts leave no errors in the drivers.
    for (const char* id : {"TTAB", "TNN", "TCSV"}) EXPECT_FALSE(drivers.Get(id)->IsError()) << id;
  }

  // Without an error object the messages become warnings; a null place is silent.
  MsgCapture capture;
  TBXDrvr* drvr = nullptr;
  void* table = nullptr;
  EXPECT_FALSE(drivers->OpenFile(Mon(missing), &drvr, &table, nullptr, nullptr, nullptr));
  EXPECT_FALSE(drivers->OpenFile(Mon(csv), nullptr, &table, nullptr, nullptr, nullptr));
  EXPECT_EQ(capture.warnings, std::vector<std::string>{"TBX::OpenFile : File '" + missing + "' not found"});
  DError error;
  EXPECT_FALSE(drivers->OpenFile(Mon(csv), &drvr, nullptr, nullptr, &error, nullptr));
  EXPECT_EQ(error.GetErrorMsg(true), "TBX::OpenFile : parameter is NULL");
}
