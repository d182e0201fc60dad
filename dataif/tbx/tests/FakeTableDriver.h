// Helpers of the TBX tests: the fake table driver module and tables written into it.
#pragma once

#include "dataif/nvx/NVXMoniker.h"
#include "dataif/tbx/TBXDrvr.h"
#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace tbxtest {

inline std::string Fixture(const std::string& name) { return std::string(TBX_FIXTURE_DIR) + "/" + name + ".so"; }

using Cols = std::vector<std::pair<std::string, int>>;
using Rows = std::vector<std::vector<std::string>>;

// The fake in-memory table driver, bound through the real wrapper.
struct FakeDriver {
  TBXDrvr drv;
  vyrtest::TempDir dir;

  FakeDriver() {
    DString message;
    EXPECT_EQ(drv.Create(DFile(Fixture("tbxFake").c_str()), DString(), message), 0) << message.GetStr();
  }
  ~FakeDriver() { drv.ClearError(); }

  // Writes a table of text cells with the given columns; returns its path.
  std::string Make(const std::string& name, const Cols& cols, const Rows& rows) {
    std::string path = dir / name;
    void* h = drv.CreateFile(path.c_str(), nullptr);
    EXPECT_NE(h, nullptr);
    for (const auto& [col, type] : cols) drv.AddCol(h, DString(col.c_str()), static_cast<TBXColType>(type));
    for (const auto& row : rows) {
      drv.AddRow(h);
      for (const auto& cell : row) drv.WriteString(h, cell.c_str());
    }
    drv.CloseFile(h);
    return path;
  }
  void* Open(const std::string& path) {
    void* h = drv.OpenFile(NVXMoniker(path.c_str()), nullptr);
    EXPECT_NE(h, nullptr) << path;
    return h;
  }
  void* Create(const std::string& name) { return drv.CreateFile((dir / name).c_str(), nullptr); }

  // Column names and types of a table.
  Cols Columns(void* h) {
    Cols cols;
    for (int c = 0; c < drv.GetNumCol(h, 0); ++c) cols.emplace_back(drv.GetColName(h, c, 0), drv.GetColType(h, c, 0));
    return cols;
  }
  Rows Cells(void* h) {
    Rows rows;
    for (int r = 0; r < drv.GetNumRow(h, 0); ++r) {
      rows.emplace_back();
      for (int c = 0; c < drv.GetNumCol(h, 0); ++c) {
        const char* text = drv.ReadString(h, r, c, 0);
        rows.back().push_back(text ? text : "");
      }
    }
    return rows;
  }
};

} // namespace tbxtest
