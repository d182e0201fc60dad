// Table files and the attribute table interface: writing and reading back through
// the real manager, errors taken from manager and driver, handle ownership, defaults.
#include "dataif/tbx/TBXFile.h"

#include "dataif/nvx/NVXMoniker.h"
#include "dataif/tbx/TBXDrvr.h"
#include "dataif/tbx/tests/TbxTest.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using tbxtest::Drivers;
using tbxtest::Fixture;
using tbxtest::OpenHandles;
using tbxtest::Sandbox;

std::string Error(IAttrData& table) { return table.GetErrorMsg(true).GetStr(); }

// Records what the defaults of the interface do.
class Recorder : public IAttrData {
public:
  bool InitTable(int, int) override { return true; }
  void Finish() override {}
  int GetNumCol(int) override { return static_cast<int>(defs.size()); }
  using IAttrData::AddCol;
  bool AddCol(const TBXColDef* def) override {
    defs.push_back(*def);
    return true;
  }
  void AddRow() override {}
  int ReadInt(int row, int col, int) override { return row * 10 + col; }
  bool WriteInt(int value) override {
    ints.push_back(value);
    return true;
  }
  bool WriteDouble(double) override { return true; }
  bool WriteString(const char*) override { return true; }
  EStyle Take() { return ApplyStyle(); }

  std::vector<TBXColDef> defs;
  std::vector<int> ints;
};

} // namespace

TEST(IAttrData, Defaults) {
  Recorder table;
  EXPECT_FALSE(table.IsInit());
  EXPECT_FALSE(table.IsRowValid(0, 0)); // no rows by default
  EXPECT_TRUE(table.AddCol("name", eTBXColString));
  ASSERT_EQ(table.defs.size(), 1u);
  EXPECT_STREQ(table.defs[0].pszName, "name");
  EXPECT_EQ(table.defs[0].eType, eTBXColString);
  EXPECT_EQ(table.defs[0].bNullsAllowed, 1);
  EXPECT_EQ(table.defs[0].nWidth, -1);
  EXPECT_EQ(table.defs[0].nPrecision, -1);
  EXPECT_TRUE(table.IsInit());

  EXPECT_EQ(table.ReadGreen(2, 3, 0), 23);
  EXPECT_TRUE(table.WriteRed(1) && table.WriteGreen(2) && table.WriteBlue(3));
  EXPECT_EQ(table.ints, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(table.GetColName(0, 0), nullptr);
  EXPECT_EQ(table.GetMode(), IAttrData::eModeDefault);

  // The style is handed out once.
  table.SetStyle(IAttrData::eStyleBold);
  EXPECT_EQ(table.Take(), IAttrData::eStyleBold);
  EXPECT_EQ(table.Take(), IAttrData::eStyleNone);
}

TEST(TBXFile, WriteThenReadBackThroughTheManager) {
  Sandbox box;
  std::string path = box / "out.csv";
  Drivers drivers{"tbxRead", "tbxFull"};
  {
    TBXFile out(DFile(path.c_str()), "csv", eFrmtAccessWrite, nullptr, nullptr);
    ASSERT_FALSE(out.IsError()) << out.GetErrorMsg().GetStr();
    EXPECT_EQ(out.GetDrvr(), drivers.Get("TFULL"));
    EXPECT_FALSE(out.IsInit());
    EXPECT_TRUE(out.InitTable(2, 3));
    EXPECT_TRUE(out.AddCol("id", eTBXColInt));
    EXPECT_TRUE(out.AddCol("name", eTBXColString));
    EXPECT_TRUE(out.AddCol("area", eTBXColDouble));
    out.AddRow();
    EXPECT_TRUE(out.WriteInt(1) && out.WriteString("one") && out.WriteDouble(0.5));
    out.AddRow();
    EXPECT_TRUE(out.WriteInt(2) && out.WriteString("two") && out.WriteDouble(-2.0));
    // A write past the last column fails with the driver's text.
    EXPECT_FALSE(out.WriteInt(3));
    EXPECT_EQ(Error(out), "write past the last column");
    EXPECT_FALSE(out.AddCol("", eTBXColInt));
    EXPECT_EQ(Error(out), "column without a name");
    out.Finish();
  } // closing completes the file

  TBXFile in{DFile(path.c_str())};
  ASSERT_FALSE(in.IsError()) << in.GetErrorMsg().GetStr();
  EXPECT_EQ(in.GetDrvr(), drivers.Get("TCSV"));
  EXPECT_TRUE(in.IsInit());
  EXPECT_EQ(in.GetNumRow(0), 2);
  EXPECT_EQ(in.GetNumCol(0), 3);
  EXPECT_STREQ(in.GetColName(1, 0), "name");
  EXPECT_EQ(in.GetColType(2, 0), eTBXColDouble);
  EXPECT_EQ(in.GetColType(3, 0), eTBXColNone);
  EXPECT_EQ(in.ReadInt(1, 0, 0), 2);
  EXPECT_STREQ(in.ReadString(0, 1, 0), "one");
  EXPECT_DOUBLE_EQ(in.ReadDouble(1, 2, 0), -2.0);
  EXPECT_EQ(in.ReadRed(0, 0, 0), 1);
  EXPECT_TRUE(in.IsRowValid(1, 0));
  EXPECT_FALSE(in.IsRowValid(2, 0));

  // Reading with the format's driver, preferring the partner's module.
  TBXDrvr partner;
  DString message;
  ASSERT_EQ(partner.Create(DFile(Fixture("tbxFull").c_str()), DString(), message), eDrvrCreated);
  TBXFile viaPartner(DFile(path.c_str()), "CSV", eFrmtAccessRead, &partner, nullptr);
  EXPECT_FALSE(viaPartner.IsError());
  EXPECT_EQ(viaPartner.GetDrvr(), drivers.Get("TFULL"));
  EXPECT_EQ(viaPartner.GetNumRow(0), 2);
}

TEST(TBXFile, AppendingDefinesNoColumns) {
  Sandbox box;
  Drivers drivers{"tbxFull"};
  TBXFile out(DFile((box / "a.csv").c_str()), drivers.Get("TFULL"));
  ASSERT_FALSE(out.IsError());
  out.SetAppend(true);
  EXPECT_TRUE(out.AddCol("id", eTBXColInt));
  EXPECT_EQ(out.GetNumCol(0), 0);
  EXPECT_FALSE(out.IsInit());
}

TEST(TBXFile, FailedConstructionsCarryTheirReason) {
  Sandbox box;
  std::string csv = box / "t.csv", missing = box / "missing.csv";
  vyrtest::WriteFile(csv, tbxtest::SmallTable());
  Drivers drivers{"tbxRead"};
  TBXDrvr* read = drivers.Get("TCSV");

  {
    TBXFile noWriter(DFile(csv.c_str()), "csv", eFrmtAccessWrite, nullptr, nullptr);
    EXPECT_EQ(noWriter.GetDrvr(), nullptr);
    EXPECT_EQ(Error(noWriter), "No Driver for writing this format found");
    EXPECT_FALSE(drivers->IsError()); // moved into the table
    // A table without a driver answers empty texts, not null.
    EXPECT_STREQ(noWriter.GetColName(0, 0), "");
    EXPECT_STREQ(noWriter.ReadString(0, 0, 0), "");
    EXPECT_FALSE(noWriter.WriteInt(1));
    EXPECT_FALSE(noWriter.InitTable(1, 1));
  }
  {
    // An unreadable file: no driver is asked.
    TBXFile unreadable(DFile(missing.c_str()), "csv", eFrmtAccessRead, nullptr, nullptr);
    EXPECT_EQ(unreadable.GetHandle(), nullptr);
    std::string error = Error(unreadable);
    EXPECT_EQ(error.rfind("Cannot open file '" + missing + "': File not found or not accessible.", 0), 0u) << error;
    EXPECT_FALSE(read->IsError());
  }
  {
    TBXFile badAccess(DFile(csv.c_str()), "csv", 2, nullptr, nullptr);
    EXPECT_EQ(badAccess.GetDrvr(), nullptr);
    EXPECT_EQ(Error(badAccess), "Internal error: TBX01: TBXFile::TBXFile() unknown eAccessMode");
  }
  {
    TBXFile noDriver(DFile(csv.c_str()), static_cast<TBXDrvr*>(nullptr));
    EXPECT_EQ(Error(noDriver), "Internal error: TBX02: TBXFile::TBXFile() missing tbxDrvr");
    TBXFile readOnly(DFile((box / "new.csv").c_str()), read);
    EXPECT_EQ(readOnly.GetDrvr(), nullptr);
    EXPECT_EQ(Error(readOnly), "Internal error: TBXDrvr::CreateFile() driver does not support operation");
  }
  {
    TBXDrvr stranger;
    DString message;
    ASSERT_EQ(stranger.Create(DFile(Fixture("tbxTab").c_str()), DString(), message), eDrvrCreated);
    TBXFile noPartner(DFile(csv.c_str()), "TAB", eFrmtAccessRead, &stranger, nullptr);
    EXPECT_EQ(noPartner.GetDrvr(), nullptr);
    EXPECT_EQ(Error(noPartner), "No Driver for writing this format found");
  }
  {
    TBXFile notThere{DFile(missing.c_str())};
    EXPECT_EQ(notThere.GetDrvr(), nullptr);
    EXPECT_EQ(Error(notThere), "TBX::OpenFile : File '" + missing + "' not found");
  }
}

TEST(TBXFile, OnlyAnOwningTableClosesTheHandle) {
  Sandbox box;
  std::string csv = box / "t.csv";
  vyrtest::WriteFile(csv, tbxtest::SmallTable());
  Drivers drivers{"tbxRead"};
  TBXDrvr* read = drivers.Get("TCSV");
  void* handle = read->OpenFile(NVXMoniker(DFile(csv.c_str())), nullptr);
  ASSERT_NE(handle, nullptr);
  { TBXFile borrowed(read, handle, false); }
  EXPECT_EQ(OpenHandles(read), 1);
  { TBXFile owner(read, handle, true); }
  EXPECT_EQ(OpenHandles(read), 0);
}

TEST(TBXFile, CloseAnswersWhetherTheDriverCompletedTheFile) {
  Sandbox box;
  Drivers drivers{"tbxFull"};
  std::string path = box / "t.csv";
  TBXFile out(DFile(path.c_str()), drivers.Get("TFULL"));
  ASSERT_FALSE(out.IsError());
  EXPECT_TRUE(out.AddCol("id", eTBXColInt));
  EXPECT_FALSE(out.WriteInt(1)); // no row: an earlier failure is not the close's
  out.GetErrorMsg(true);
  EXPECT_TRUE(out.Close());
  EXPECT_EQ(vyrtest::ReadFile(path), "id:i\n");
  EXPECT_FALSE(out.Close()); // nothing left to close
  EXPECT_FALSE(out.WriteInt(1));

  // The file's folder is gone by the time the driver writes it.
  std::string gone = box / "sub";
  ASSERT_EQ(MakeDir(gone.c_str()), 0);
  TBXFile lost(DFile((gone + "/t.csv").c_str()), drivers.Get("TFULL"));
  ASSERT_FALSE(lost.IsError());
  ASSERT_EQ(std::remove((gone + "/t.csv").c_str()), 0);
  ASSERT_EQ(RemoveDir(gone.c_str()), 0);
  EXPECT_FALSE(lost.Close());
  EXPECT_EQ(Error(lost), "cannot write " + gone + "/t.csv");
  EXPECT_EQ(OpenHandles(drivers.Get("TFULL")), 0);
}
