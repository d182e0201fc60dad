// HtmlTblFile: a table kept in memory cell by cell and written at close as one
// HTML 4.01 Strict document holding a single bordered table.
#pragma once

#include "found/base/DString.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

class HtmlTblFile {
public:
  HtmlTblFile() = default;
  // Writes the document when it was not written yet.
  ~HtmlTblFile() { Finish(); }
  HtmlTblFile(const HtmlTblFile&) = delete;
  HtmlTblFile& operator=(const HtmlTblFile&) = delete;

  // Opens a temporary file beside the path; false with the thread's last error.
  bool Create(const char* target);
  void Clear();
  void SetNumCol(int cols);
  void AddRows(int count);
  void AddCol();
  // Stores the text, escaped, at the write cursor; false past the last cell.
  bool PutCell(std::string_view text);
  // The whole document; empty for a table without columns.
  std::string ToHTML() const;
  // Writes the document and puts it in place of the target; false with the
  // thread's last error, the target left as it was.
  bool Finish();

private:
  std::string MakeCell(std::string_view text) const;

  DString title = "VYR html table generation v0.9";
  int cellPadding = 10;
  DString cellAlign = "center";
  DString cellVAlign = "middle";
  int numCol = 0;
  int numRow = 0;
  int curCol = 0;
  int curRow = 0;
  std::vector<std::vector<std::string>> rows;
  std::string path;
  FILE* stream = nullptr;
  DString tmpPath;
  int writeOnClose = 1;
};

// The calling thread's last failure of the module (TBX_DRVR_GetLastError).
std::string& HtmlLastError();
