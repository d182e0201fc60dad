// The CSV table driver loaded by the table manager: files written through
// TBXFile and read back by Python's csv module and by the driver itself.
#include "dataif/tbx/TBXFile.h"
#include "dataif/tbx/TBXDrvr.h"
#include "dataif/tbx/tests/TbxModules.h"
#include "found/cnfg/DSysCnfg.h"
#include "testsupport/MsgCapture.h"
#include "testsupport/TestSupport.h"
#include "testsupport/UserCnfgSandbox.h"

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <functional>
#include <memory>
#include <cstdio>
#include <string>
#include <vector>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using OpenFn = void* (*)(const char*, const char*);
using ErrorFn = const char* (*)();

class CsvDriverTest : public ::testing::Test {
protected:
  vyrtest::UserCnfgSandbox box;
  tbxtest::TbxModules modules{VYR_DRIVER_DIR, {"tbxplug_csv"}};
  TBXDrvr* drvr = modules.Get("CSV");

  std::string Path(const std::string& name) const { return box.Path() + "/" + name; }
  static void Setting(const char* key, const char* value) {
    DUserCnfg("TBX", false, DCnfg::eSttngPrdct).WriteString(key, value);
  }
  static void LockSettings() {
    DUserCnfg user("TBX", false, DCnfg::eSttngPrdct);
    user.WriteInt("Lock Attempts", 2);
    user.WriteInt("Lock Interval", 10);
  }
  std::string Write(const std::string& name, const std::string& text) const {
    vyrtest::WriteFile(Path(name), text);
    return Path(name);
  }
  void* Open(const std::string& path, const char* options) const {
    return tbxtest::TbxModules::Entry<OpenFn>(drvr, "TBX_DRVR_Open")(path.c_str(), options);
  }
  std::string LastError() const { return tbxtest::TbxModules::Entry<ErrorFn>(drvr, "TBX_DRVR_GetLastError")(); }
  // The rows that Python's csv module reads, as JSON.
  static std::string PyRows(const std::string& path, char delimiter) {
    std::string command = "python3 -c 'import csv,json,sys; "
                          "print(json.dumps(list(csv.reader(open(sys.argv[1], newline=\"\"), delimiter=sys.argv[2]))))' '" +
                          path + "' '" + std::string(1, delimiter) + "'";
    std::string out = vyrtest::RunCommand(command);
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }
};

TEST_F(CsvDriverTest, WritesTheHeadingAndCellsWithTheUsersDelimiterAndSeparator) {
  ASSERT_NE(drvr, nullptr);
  Setting("Column Delimeter", ";x"); // only the first character counts
  Setting("Decimal Separator", ",");
  std::string path = Path("objects.csv");
  TBXFile out(DFile(path.c_str()), "CSV", eFrmtAccessWrite, nullptr, nullptr);
  ASSERT_FALSE(out.IsError()) << out.GetErrorMsg().GetStr();
  EXPECT_TRUE(out.InitTable(2, 3));
  EXPECT_TRUE(out.AddCol("ID", eTBXColInt));
  EXPECT_TRUE(out.AddCol("Area:m", eTBXColDouble));
  EXPECT_TRUE(out.AddCol("Name", eTBXColString));
  out.AddRow();
  EXPECT_TRUE(out.WriteInt(1) && out.WriteDouble(2.5) && out.WriteString("a;b"));
  out.AddRow();
  EXPECT_TRUE(out.WriteInt(2) && out.WriteDouble(HUGE_VAL) && out.WriteString("c"));
  // Nothing reaches the target before the close.
  EXPECT_FALSE(PathAccess(path.c_str(), eAccessExist));
  EXPECT_TRUE(out.Close()) << out.GetErrorMsg().GetStr();
  EXPECT_EQ(vyrtest::ReadFile(path), "id;Area m;Name\r\n1;2,5;\"a;b\"\r\n2;undefined;c");
  EXPECT_EQ(PyRows(path, ';'), R"([["id", "Area m", "Name"], ["1", "2,5", "a;b"], ["2", "undefined", "c"]])");

  TBXFile in{DFile(path.c_str())};
  ASSERT_FALSE(in.IsError()) << in.GetErrorMsg().GetStr();
  EXPECT_EQ(in.GetNumCol(0), 3);
  EXPECT_EQ(in.GetNumRow(0), 2);
  EXPECT_STREQ(in.GetColName(0, 0), "ID");
  EXPECT_STREQ(in.GetColName(1, 0), "Area m");
  EXPECT_EQ(in.GetColType(0, 0), eTBXColInt);
  EXPECT_EQ(in.GetColType(1, 0), eTBXColDouble);
  EXPECT_EQ(in.GetColType(2, 0), eTBXColString);
  EXPECT_DOUBLE_EQ(in.ReadDouble(0, 1, 0), 2.5);
  EXPECT_STREQ(in.ReadString(0, 2, 0), "a;b");
  EXPECT_EQ(in.ReadDouble(1, 1, 0), HUGE_VAL);
  EXPECT_EQ(in.ReadInt(1, 0, 0), 2);
  EXPECT_EQ(in.ReadString(2, 0, 0), nullptr);
  EXPECT_EQ(in.ReadInt(2, 0, 0), 0);
}

TEST_F(CsvDriverTest, QuotesAndNumbersRoundTrip) {
  const std::string tricky = "say \"hi\", ok";
  std::string path = Path("q.csv");
  {
    TBXFile out(DFile(path.c_str()), "CSV", eFrmtAccessWrite, nullptr, nullptr);
    out.InitTable(1, 4);
    out.AddCol("text", eTBXColString);
    out.AddCol("lines", eTBXColString);
    out.AddCol("third", eTBXColDouble);
    out.AddCol("big", eTBXColDouble);
    out.AddRow();
    EXPECT_TRUE(out.WriteString(tricky.c_str()) && out.WriteString("two\nlines") && out.WriteDouble(1.0 / 3.0) &&
                out.WriteDouble(-1.5e300));
    EXPECT_TRUE(out.Close());
  }
  EXPECT_EQ(vyrtest::ReadFile(path),
            "text,lines,third,big\r\n\"say \"\"hi\"\", ok\",\"two\nlines\",0.33333333333,-1.5e+300");
  EXPECT_EQ(PyRows(path, ','),
            R"([["text", "lines", "third", "big"], ["say \"hi\", ok", "two\nlines", "0.33333333333", "-1.5e+300"]])");

  TBXFile in{DFile(path.c_str())};
  ASSERT_FALSE(in.IsError()) << in.GetErrorMsg().GetStr();
  EXPECT_EQ(in.GetNumCol(0), 4);
  EXPECT_EQ(in.GetNumRow(0), 1);
  // Reading the later cells first: passing the quoted cells keeps the columns.
  EXPECT_DOUBLE_EQ(in.ReadDouble(0, 3, 0), -1.5e300);
  EXPECT_DOUBLE_EQ(in.ReadDouble(0, 2, 0), 0.33333333333);
  EXPECT_EQ(in.ReadString(0, 0, 0), tricky);
  EXPECT_STREQ(in.ReadString(0, 1, 0), "two\nlines");
}

TEST_F(CsvDriverTest, TransposedFilesAreWrittenOneLinePerColumnAndNeverRead) {
  Setting("Column Delimeter", ";");
  std::string path = Path("x.TCSV");
  TBXFile out(DFile(path.c_str()), "TCSV", eFrmtAccessWrite, nullptr, nullptr);
  ASSERT_FALSE(out.IsError()) << out.GetErrorMsg().GetStr();
  out.InitTable(3, 2);
  out.AddCol("ID", eTBXColInt);
  out.AddCol("Area", eTBXColDouble);
  out.AddRow();
  EXPECT_TRUE(out.WriteInt(1) && out.WriteDouble(2.5));
  out.AddRow();
  EXPECT_TRUE(out.WriteInt(2) && out.WriteDouble(3.5));
  EXPECT_TRUE(out.Close());
  EXPECT_EQ(vyrtest::ReadFile(path), "id; 1; 2\r\nArea; 2.5; 3.5");

  vyrtest::MsgCapture messages;
  EXPECT_EQ(Open(path, nullptr), nullptr);
  EXPECT_EQ(Open(path, "-nolock"), nullptr);
  TBXFile in(DFile(path.c_str()), "TCSV", eFrmtAccessRead, nullptr, nullptr);
  EXPECT_EQ(in.GetHandle(), nullptr);
  in.ClearError();
}

TEST_F(CsvDriverTest, ReadingFindsDelimiterNamesAndTypes) {
  Setting("Column Delimeter", ";");
  struct Case {
    const char* text;
    int cols;
    int rows;
    std::vector<const char*> names;
    std::vector<int> types;
  };
  const Case cases[] = {
      {"a,b,c\n1,2,3\n", 3, 1, {"a", "b", "c"}, {1, 1, 1}},
      {"id_x;val\n7;x\n", 2, 1, {"ID_x", "val"}, {1, 3}},
      {"a;b;c;d\n1;2.5;x;\n", 4, 1, {"a", "b", "c", "d"}, {1, 2, 3, 3}},
      {"a;b;c\n1.2.3;1e5;99999999999\n", 3, 1, {"a", "b", "c"}, {3, 2, 2}},
      {"a;b\r\n\r\n1;2\n\n\n3;4\r\n\r\n", 2, 2, {"a", "b"}, {1, 1}},
      {"only;heading", 2, 0, {"only", "heading"}, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string path = Write("t.csv", c.text);
    TBXFile in{DFile(path.c_str())};
    ASSERT_FALSE(in.IsError()) << in.GetErrorMsg().GetStr();
    EXPECT_EQ(in.GetNumCol(0), c.cols);
    EXPECT_EQ(in.GetNumRow(0), c.rows);
    for (size_t i = 0; i < c.names.size(); ++i) EXPECT_STREQ(in.GetColName(static_cast<int>(i), 0), c.names[i]);
    for (size_t i = 0; i < c.types.size(); ++i) EXPECT_EQ(in.GetColType(static_cast<int>(i), 0), c.types[i]) << i;
  }
  // The delimiter found is the one that reads the cells.
  TBXFile in{DFile(Write("c.csv", "a,b,c\n1,\"2,5\",x\n").c_str())};
  EXPECT_STREQ(in.ReadString(0, 1, 0), "2,5");
  EXPECT_STREQ(in.ReadString(0, 2, 0), "x");
  EXPECT_TRUE(in.IsRowValid(0, 0));
  EXPECT_FALSE(in.IsRowValid(1, 0));

  // Too long a first line for its fields is no table.
  std::string line(1500, 'x');
  EXPECT_EQ(Open(Write("long.csv", line + "\n1\n"), nullptr), nullptr);
  line[500] = line[1000] = ';';
  void* fields = Open(Write("fields.csv", line + "\n1;2;3\n"), nullptr);
  EXPECT_NE(fields, nullptr);
  tbxtest::TbxModules::Entry<void (*)(void*)>(drvr, "TBX_DRVR_Close")(fields);
}

TEST_F(CsvDriverTest, AnEmptyLastCellIsZeroNotTheNextLinesNumber) {
  TBXFile in{DFile(Write("e.csv", "a,b\n1,\n2,7\n").c_str())};
  EXPECT_EQ(in.ReadInt(0, 1, 0), 0);
  EXPECT_EQ(in.ReadDouble(0, 1, 0), 0.0);
  EXPECT_STREQ(in.ReadString(0, 1, 0), "");
  EXPECT_EQ(in.ReadInt(1, 1, 0), 7);
  EXPECT_EQ(in.ReadInt(0, 0, 0), 1); // backwards: the row index, no rescan from the start
}

TEST_F(CsvDriverTest, OpeningFailuresAreReportedAndLocksAreRespected) {
  LockSettings();
  vyrtest::MsgCapture messages;
  std::string missing = Path("missing.csv");
  EXPECT_EQ(Open(missing, nullptr), nullptr);
  ASSERT_FALSE(messages.warnings.empty());
  EXPECT_EQ(messages.warnings.back(), "Can't open file '" + missing + "'");
  EXPECT_EQ(LastError(), "Can't open file '" + missing + "'");
  messages.Clear();

  std::string path = Write("shared.csv", "a;b\r\n1;2");
  void* first = Open(path, "-a");
  ASSERT_NE(first, nullptr) << LastError();
  EXPECT_EQ(Open(path, "-a"), nullptr);
  EXPECT_EQ(LastError(), "Deadlock on file '" + path + "'");
  EXPECT_EQ(messages.warnings, std::vector<std::string>{"Deadlock on file '" + path + "'"});
  messages.Clear();
  // A reader waits for the appender too, unless told not to lock.
  EXPECT_EQ(Open(path, nullptr), nullptr);
  void* unlocked = Open(path, "-nolock");
  EXPECT_NE(unlocked, nullptr);

  TBXFile appender(drvr, first, true);
  appender.SetAppend(true);
  appender.AddRow();
  EXPECT_TRUE(appender.WriteInt(3) && appender.WriteString("x;y"));
  EXPECT_TRUE(appender.Close()) << appender.GetErrorMsg().GetStr();
  EXPECT_EQ(vyrtest::ReadFile(path), "a;b\r\n1;2\r\n3;\"x;y\"");

  // A reader handle writes nothing.
  TBXFile reader(drvr, unlocked, true);
  EXPECT_FALSE(reader.WriteInt(1));
  EXPECT_EQ(std::string(reader.GetErrorMsg(true).GetStr()), "File '" + path + "' is not open for writing");
  EXPECT_TRUE(reader.Close());
  TBXFile again{DFile(path.c_str())};
  EXPECT_EQ(again.GetNumRow(0), 2);
}

// Runs body with files limited to the size, so that writes fail as on a full disk.
int WithFileSizeLimit(rlim_t bytes, const std::function<bool()>& body) {
  return vyrtest::RunInChild([&] {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{bytes, bytes};
    setrlimit(RLIMIT_FSIZE, &limit);
    _exit(body() ? 0 : 1);
  });
}

TEST_F(CsvDriverTest, AFailedExportLeavesThePreviousFile) {
  std::string path = Write("full.csv", "old");
  std::string error = Path("error.txt");
  auto write = [&](const char* options) {
    std::unique_ptr<TBXFile> file(options ? new TBXFile(DFile(path.c_str()), "CSV", eFrmtAccessRead, nullptr, options)
                                          : new TBXFile(DFile(path.c_str()), "CSV", eFrmtAccessWrite, nullptr, nullptr));
    TBXFile& out = *file;
    if (out.IsError()) return false;
    bool ok = true;
    out.InitTable(10000, 2);
    for (int i = 0; i < 10000 && ok; ++i) {
      out.AddRow();
      ok = out.WriteInt(i) && out.WriteDouble(i * 0.5);
    }
    out.GetErrorMsg(true); // the close fails for the same reason
    ok = out.Close() && ok;
    vyrtest::WriteFile(error, out.GetErrorMsg(true).GetStr());
    return ok;
  };
  EXPECT_EQ(WithFileSizeLimit(4096, [&] { return write(nullptr); }), 1);
  EXPECT_EQ(vyrtest::ReadFile(path), "old");
  EXPECT_EQ(vyrtest::ReadFile(error), "Can't write file '" + path + "': File too large");
  for (const DDirEntry& entry : ListDirEntries(box.Path().c_str()))
    EXPECT_EQ(entry.sName.Find(".~"), -1) << entry.sName.GetStr(); // no temporary file left

  // An append that fails is cut back.
  const std::string table = "a,b\r\n1,2";
  vyrtest::WriteFile(path, table);
  EXPECT_EQ(WithFileSizeLimit(4096, [&] { return write("-a"); }), 1);
  EXPECT_EQ(vyrtest::ReadFile(path), table);
  EXPECT_EQ(vyrtest::ReadFile(error), "Can't write file '" + path + "': File too large");
  EXPECT_EQ(WithFileSizeLimit(1 << 20, [&] { return write("-a"); }), 0);
  std::string appended = vyrtest::ReadFile(path);
  EXPECT_EQ(appended.rfind(table + "\r\n0,0\r\n1,0.5\r\n", 0), 0u);
  EXPECT_EQ(appended.substr(appended.size() - 13), "\r\n9999,4999.5");
}

TEST_F(CsvDriverTest, FormatsAndEntryPoints) {
  EXPECT_EQ(drvr->GetFrmtCaps(1, 2), 1u);
  EXPECT_EQ(drvr->GetFrmtCaps(1, 3), 0u);
  EXPECT_EQ(drvr->GetFrmt(3), nullptr);
  EXPECT_STREQ(drvr->GetFrmt(2), "TCSV");
  EXPECT_STREQ(drvr->GetDriverInfo().GetStr(), "VYR CSV driver v1.3");
  auto tbxCaps = tbxtest::TbxModules::Entry<bool (*)(int, int)>(drvr, "TBX_DRVR_GetTBXFormatCaps");
  EXPECT_TRUE(tbxCaps(0, 0));
  EXPECT_FALSE(tbxCaps(2, 0));
  EXPECT_TRUE(tbxCaps(2, 1));
  auto addCol = tbxtest::TbxModules::Entry<bool (*)(void*, const TBXColDef*)>(drvr, "TBX_DRVR_AddCol");
  EXPECT_FALSE(addCol(nullptr, nullptr));
  std::string nowhere = Path("no/t.csv");
  {
    vyrtest::MsgCapture messages;
    EXPECT_EQ(drvr->CreateFile(nowhere.c_str(), nullptr), nullptr);
    EXPECT_EQ(LastError(),
              "Can't create file '" + nowhere + "'.\n System error's: DOS-Error-Code = '2; Windows-Error-Code = 0'");
    drvr->ClearError();
  }
  std::string path = Path("n.txt");
  void* table = drvr->CreateFile(path.c_str(), nullptr);
  ASSERT_NE(table, nullptr);
  EXPECT_FALSE(addCol(table, nullptr));
  drvr->InitTable(table, 1, 2);
  EXPECT_TRUE(drvr->AddCol(table, "a", eTBXColString));
  EXPECT_TRUE(drvr->AddCol(table, "b", eTBXColString));
  drvr->AddRow(table);
  EXPECT_TRUE(drvr->WriteString(table, nullptr));
  EXPECT_TRUE(drvr->WriteString(table, ""));
  EXPECT_TRUE(drvr->CloseFile(table));
  EXPECT_EQ(vyrtest::ReadFile(path), "a,b\r\n,");
  // A .txt file reads as CSV.
  TBXFile read(DFile(path.c_str()), "TXT", eFrmtAccessRead, nullptr, nullptr);
  ASSERT_FALSE(read.IsError()) << read.GetErrorMsg().GetStr();
  EXPECT_EQ(read.GetNumCol(0), 2);
  EXPECT_EQ(read.GetNumRow(0), 1);
}

} // namespace
