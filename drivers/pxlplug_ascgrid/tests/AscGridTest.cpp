// The ASCII grid driver through its entry points, loaded as a module.
#include "found/os/DOs.h"
#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct Asc {
  void* module = nullptr;
  void* (*Open)(const char*, const char*) = nullptr;
  void* (*Create)(const char*, int, int, int, int, const char*, double, double, double, const char*, int,
                  const char*, bool) = nullptr;
  void (*Close)(void*) = nullptr;
  int (*ReadBlock)(void*, int, int, int, int, int, void*, bool) = nullptr;
  int (*WriteBlock)(void*, int, int, int, int, int, const void*) = nullptr;
  int (*GetDataType)(void*, int) = nullptr;
  int (*GetSizeX)(void*, int) = nullptr;
  int (*GetSizeY)(void*, int) = nullptr;
  const char* (*LastError)() = nullptr;
  const char* (*AttrStr)(const char*, void*, int) = nullptr;
  double (*AttrDbl)(const char*, void*, int) = nullptr;
  int (*AttrInt)(const char*, void*, int) = nullptr;
  unsigned (*FormatCaps)(int, int) = nullptr;

  template <typename F> void Bind(F& fn, const char* name) {
    fn = reinterpret_cast<F>(GetDynLibProc(module, (std::string("PXL_DRIVER_") + name).c_str()));
    ASSERT_NE(fn, nullptr) << name;
  }
  Asc() {
    module = LoadDynLib(VYR_DRIVER_DIR "/pxlplug_ascgrid.so");
    EXPECT_NE(module, nullptr) << GetDynLibError().GetStr();
    if (!module) return;
    Bind(Open, "Open");
    Bind(Create, "Create");
    Bind(Close, "Close");
    Bind(ReadBlock, "ReadBlock");
    Bind(WriteBlock, "WriteBlock");
    Bind(GetDataType, "GetDataType");
    Bind(GetSizeX, "GetSizeX");
    Bind(GetSizeY, "GetSizeY");
    Bind(LastError, "GetLastError");
    Bind(AttrStr, "GetAttrString");
    Bind(AttrDbl, "GetAttrDouble");
    Bind(AttrInt, "GetAttrInt");
    Bind(FormatCaps, "GetFormatCaps");
  }
  std::string Error() const {
    const char* text = LastError();
    return text ? text : "(null)";
  }
};

class AscGridTest : public ::testing::Test {
protected:
  Asc asc;
  vyrtest::TempDir dir;
  std::string Write(const std::string& name, const std::string& text) {
    std::string path = dir / name;
    vyrtest::WriteFile(path, text);
    return path;
  }
};

const char kHeader[] = "ncols 3\nnrows 4\nxllcorner 10\nyllcorner 20\ncellsize 2\nNODATA_value -9999\n";
const char kRows[] = "1 2 3\n4 5 6\n7 8 9\n10 11 12\n";

TEST_F(AscGridTest, CreateWritesTheHeaderAndRowsReadBack) {
  EXPECT_EQ(asc.LastError(), nullptr);
  std::string path = dir / "out.asc";
  void* h = asc.Create(path.c_str(), 1, 10, 2, 32, "ASC", 100, 200, 0.5, nullptr, 0, nullptr, false);
  ASSERT_NE(h, nullptr);
  asc.Close(h);
  EXPECT_EQ(vyrtest::ReadFile(path), "ncols\t10\nnrows\t2\nxllcorner\t100\nyllcorner\t200\ncellsize\t0.5\n"
                                     "NODATA_value\t-9999\n");

  // Float values are written with nine significant digits and read back exactly.
  h = asc.Create(path.c_str(), 1, 3, 2, 32, "ASC", -20.5, -30, 1, nullptr, 0, nullptr, false);
  ASSERT_NE(h, nullptr);
  const float rows[2][3] = {{0.1f, -1234.5678f, 3.0e-7f}, {16777217.0f, 1.0f / 3, -0.0f}};
  EXPECT_EQ(asc.WriteBlock(h, 0, 0, 0, 3, 1, rows[0]), 0);
  EXPECT_EQ(asc.WriteBlock(h, 0, 0, 1, 3, 1, rows[1]), 0);
  asc.Close(h);

  h = asc.Open(path.c_str(), nullptr);
  ASSERT_NE(h, nullptr) << asc.Error();
  EXPECT_EQ(asc.GetDataType(h, 0), 32);
  EXPECT_DOUBLE_EQ(asc.AttrDbl("PXL_Chnl_GC_LowerLeftX", h, 0), -20.5);
  EXPECT_DOUBLE_EQ(asc.AttrDbl("PXL_Chnl_GC_LowerLeftY", h, 0), -30);
  EXPECT_STREQ(asc.AttrStr("PXL_File_CS_Name", h, 0), "unknown");
  float back[6];
  ASSERT_EQ(asc.ReadBlock(h, 0, 0, 0, 3, 2, back, false), 0);
  EXPECT_EQ(std::memcmp(back, rows, sizeof back), 0);
  asc.Close(h);
}

TEST_F(AscGridTest, CreateRefusals) {
  std::string path = dir / "bad.asc";
  EXPECT_EQ(asc.Create(path.c_str(), 3, 10, 2, 32, "ASC", 0, 0, 1, nullptr, 0, nullptr, false), nullptr);
  EXPECT_EQ(asc.Error(), "Cannot create ASCII file with more than one channel");

  void* h = asc.Create(path.c_str(), 1, 4, 3, 16, "ASC", 0, 0, 1, nullptr, 0, nullptr, false);
  ASSERT_NE(h, nullptr);
  const int values[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ(asc.WriteBlock(h, 0, 0, 0, 4, 2, values), 1);  // two rows
  EXPECT_EQ(asc.WriteBlock(h, 0, 3, 0, 1, 1, values), 1);  // not from x = 0
  EXPECT_EQ(asc.WriteBlock(h, 0, 0, 1, 4, 1, values), 1);  // row 1 before row 0
  EXPECT_EQ(asc.WriteBlock(h, 0, 0, 0, 4, 1, values), 0);
  EXPECT_EQ(asc.WriteBlock(h, 0, 0, 0, 4, 1, values), 1);  // row 0 again
  EXPECT_EQ(asc.WriteBlock(h, 0, 0, 1, 4, 1, values + 4), 0);
  EXPECT_EQ(asc.ReadBlock(h, 0, 0, 0, 4, 1, nullptr, false), 1); // a created file is not read
  asc.Close(h);
  std::string text = vyrtest::ReadFile(path);
  EXPECT_NE(text.find("\n1 2 3 4 \n5 6 7 8 \n"), std::string::npos) << text;

  h = asc.Create(path.c_str(), 1, 2, 1, 64, "ASC", 0, 0, 1, nullptr, 0, nullptr, false);
  EXPECT_EQ(asc.WriteBlock(h, 0, 0, 0, 2, 1, values), 2);
  asc.Close(h);
  EXPECT_EQ(vyrtest::ReadFile(path).find("1 2"), std::string::npos);
}

TEST_F(AscGridTest, CreateKeepsTheOldFileUntilClosed) {
  std::string path = Write("keep.asc", std::string(kHeader) + kRows);
  void* h = asc.Create(path.c_str(), 1, 2, 1, 1, "ASC", 0, 0, 1, nullptr, 0, nullptr, false);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(vyrtest::ReadFile(path), std::string(kHeader) + kRows);
  const unsigned char row[2] = {7, 255};
  EXPECT_EQ(asc.WriteBlock(h, 0, 0, 0, 2, 1, row), 0);
  asc.Close(h);
  EXPECT_NE(vyrtest::ReadFile(path).find("7 255 \n"), std::string::npos);

  // A file or link lying at a predictable temporary name is neither used nor touched.
  std::string planted = Write("victim.txt", "keep me");
  ASSERT_EQ(::symlink(planted.c_str(), (path + ".vyrtmp").c_str()), 0);
  h = asc.Create(path.c_str(), 1, 2, 1, 1, "ASC", 0, 0, 1, nullptr, 0, nullptr, false);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(asc.WriteBlock(h, 0, 0, 0, 2, 1, row), 0);
  asc.Close(h);
  EXPECT_EQ(vyrtest::ReadFile(planted), "keep me");
  EXPECT_NE(vyrtest::ReadFile(path).find("7 255 \n"), std::string::npos);
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u);
}

TEST_F(AscGridTest, HeadersAreReadByKeyword) {
  struct Case {
    const char* name;
    const char* text;
    double llx, lly, cell;
    int firstValue;
  } cases[] = {
      {"plain.asc", "ncols 3\nnrows 4\nxllcorner 10\nyllcorner 20\ncellsize 2\nNODATA_value -9999\n", 10, 20, 2, 1},
      {"nonodata.asc", "ncols 3\nnrows 4\nxllcorner 10\nyllcorner 20\ncellsize 2\n", 10, 20, 2, 1},
      {"upper.ASC", "NCOLS 3\nNROWS 4\nYLLCORNER 20\nXLLCORNER 10\nCELLSIZE 2\n", 10, 20, 2, 1},
      {"misspelt.asc", "ncolls 3\nnrows 4\nxllcorner 10\nyllcorner 20\ncellsize 2\nNODATA_value -1\n", 10, 20, 2, 1},
      {"centre.asc", "ncols 3\nnrows 4\nxllcenter 11\nyllcenter 21\ncellsize 2\n", 10, 20, 2, 1},
      {"unit.asc", "ncols 3\nnrows 4\nxllcorner 0.5\nyllcorner -20\ncellsize 1\n", 0, -20, 1, 1},
      {"unit2.asc", "ncols 3\nnrows 4\nxllcorner 0.5\nyllcorner -20\ncellsize 2\n", 0.5, -20, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = Write(c.name, std::string(c.text) + kRows);
    void* h = asc.Open(path.c_str(), "ignored");
    ASSERT_NE(h, nullptr) << asc.Error();
    EXPECT_EQ(asc.GetSizeX(h, 0), 3);
    EXPECT_EQ(asc.GetSizeY(h, 0), 4);
    EXPECT_EQ(asc.GetSizeX(h, 1), 0);
    EXPECT_EQ(asc.GetDataType(h, 0), 16);
    EXPECT_DOUBLE_EQ(asc.AttrDbl("PXL_Chnl_GC_LowerLeftX", h, 0), c.llx);
    EXPECT_DOUBLE_EQ(asc.AttrDbl("PXL_Chnl_GC_LowerLeftY", h, 0), c.lly);
    EXPECT_DOUBLE_EQ(asc.AttrDbl("PXL_Chnl_GC_Resolution", h, 0), c.cell);
    int first = 0;
    ASSERT_EQ(asc.ReadBlock(h, 0, 0, 0, 1, 1, &first, false), 0);
    EXPECT_EQ(first, c.firstValue);
    asc.Close(h);
  }
}

TEST_F(AscGridTest, OpenRefusals) {
  std::string txt = Write("grid.txt", std::string(kHeader) + kRows);
  EXPECT_EQ(asc.Open(txt.c_str(), nullptr), nullptr);
  EXPECT_EQ(asc.LastError(), nullptr); // a foreign extension sets no message
  EXPECT_EQ(asc.Open((dir / "missing.asc").c_str(), nullptr), nullptr);
  EXPECT_EQ(asc.Error(), "Failed to open file");

  const char* bad[] = {
      "ncols 3\nnrows 4\nxllcorner 10\n1 2 3\n",                                     // no cell size
      "ncols x\nnrows 4\nxllcorner 10\nyllcorner 20\ncellsize 2\n1 2 3\n",           // not a number
      "ncols 0\nnrows 4\nxllcorner 10\nyllcorner 20\ncellsize 2\n1 2 3\n",           // no columns
      "ncols 2000000000\nnrows 2000000000\nxllcorner 1\nyllcorner 1\ncellsize 2\n1\n", // more cells than text
  };
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    std::string path = Write("bad.asc", text);
    EXPECT_EQ(asc.Open(path.c_str(), nullptr), nullptr);
    EXPECT_EQ(asc.Error(), "Error reading ASCII header");
  }
}

TEST_F(AscGridTest, DataTypeFromTheValues) {
  struct Case {
    const char* rows;
    int type;
  } cases[] = {{"1 2 3\n4 5 6\n7 8 9\n10 11 12\n", 16},
               {"1 2 3\n4 5 6\n7 8 9\n10 11 12.\n", 32},
               {"1 2 3\n4 5 6\n7 8 9\n10 1e3 12\n", 32}};
  for (const Case& c : cases) {
    std::string path = Write("t.asc", std::string(kHeader) + c.rows);
    void* h = asc.Open(path.c_str(), nullptr);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(asc.GetDataType(h, 0), c.type) << c.rows;
    asc.Close(h);
  }
}

TEST_F(AscGridTest, RowsReadInAnyOrder) {
  std::string path = Write("rows.asc", std::string(kHeader) + "1 2 3\n  4 5 6\n7\n8 9\n10 11 12");
  void* h = asc.Open(path.c_str(), nullptr);
  ASSERT_NE(h, nullptr);
  int last[3], first[3], middle[2], all[12];
  ASSERT_EQ(asc.ReadBlock(h, 0, 0, 3, 3, 1, last, false), 0);
  ASSERT_EQ(asc.ReadBlock(h, 0, 0, 0, 3, 1, first, false), 0);
  ASSERT_EQ(asc.ReadBlock(h, 0, 1, 2, 2, 1, middle, false), 0);
  ASSERT_EQ(asc.ReadBlock(h, 0, 0, 0, 3, 4, all, false), 0);
  EXPECT_EQ(std::vector<int>(last, last + 3), (std::vector<int>{10, 11, 12}));
  EXPECT_EQ(std::vector<int>(first, first + 3), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(std::vector<int>(middle, middle + 2), (std::vector<int>{8, 9}));
  for (int i = 0; i < 12; ++i) EXPECT_EQ(all[i], i + 1);

  EXPECT_EQ(asc.ReadBlock(h, 0, 0, 3, 3, 2, all, false), 1); // past the last row
  EXPECT_EQ(asc.ReadBlock(h, 0, 1, 0, 3, 1, all, false), 1); // past the last column
  EXPECT_EQ(asc.ReadBlock(nullptr, 0, 0, 0, 1, 1, all, false), 1);
  EXPECT_EQ(asc.Error(), "File is not open for reading");
  asc.Close(h);

  // A value that is no number fails the read with code 2; rows cut short too.
  path = Write("broken.asc", std::string(kHeader) + "1 2 3\n4 x 6\n7 8                \n");
  h = asc.Open(path.c_str(), nullptr);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(asc.ReadBlock(h, 0, 0, 1, 3, 1, all, false), 2);
  EXPECT_EQ(asc.Error(), "Error reading block from file");
  EXPECT_EQ(asc.ReadBlock(h, 0, 0, 3, 3, 1, all, false), 2);
  asc.Close(h);
}

TEST_F(AscGridTest, DriverAttributes) {
  EXPECT_STREQ(asc.AttrStr("PXL_Drvr_Info", nullptr, 0), "VYR ESRI ASCII GRID driver v2.1");
  EXPECT_STREQ(asc.AttrStr("PXL_Drvr_Id", nullptr, 0), "ESRI_ASCII");
  EXPECT_DOUBLE_EQ(asc.AttrDbl("PXL_Drvr_Info", nullptr, 0), 2.1);
  EXPECT_STREQ(asc.AttrStr("PXL_Chnl_GC_Resolution", nullptr, 0), "PXL_Chnl_GC_Resolution");
  EXPECT_EQ(asc.AttrStr("pxl_drvr_id", nullptr, 0), nullptr);
  EXPECT_EQ(asc.AttrStr(nullptr, nullptr, 0), nullptr);
  EXPECT_EQ(asc.AttrInt("PXL_File_CS_Unit", nullptr, 0), 0);
  EXPECT_EQ(asc.AttrInt("PXL_ThreadSafe", nullptr, 0), 2147483647);
  EXPECT_EQ(asc.AttrDbl("PXL_Chnl_Min", nullptr, 0), 1e300);
  EXPECT_EQ(asc.FormatCaps(0, 0), 0x3fu);
  EXPECT_EQ(asc.FormatCaps(0, 1), 0x3fu);
  EXPECT_EQ(asc.FormatCaps(1, 0), 0xFFFFFFFFu);

  std::string path = Write("unit.asc", "ncols 1\nnrows 1\nxllcorner 0\nyllcorner 0\ncellsize 1\n5\n");
  void* h = asc.Open(path.c_str(), nullptr);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(asc.AttrStr("PXL_File_CS_Name", h, 0), nullptr); // a plain pixel grid
  asc.Close(h);
}

} // namespace
