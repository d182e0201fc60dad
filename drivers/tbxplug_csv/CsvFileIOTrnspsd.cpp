// CsvFileIOTrnspsd: a table kept in memory and written at close one line per
// column, through an inner CsvFileIO.
#include "drivers/tbxplug_csv/CsvFileIO.h"

#include "found/file/DFile.h"

#include <charconv>

CsvFileIOTrnspsd::CsvFileIOTrnspsd(const DString& path, int mode)
    : writeMode(mode), file(std::make_unique<CsvFileIO>(path, mode, false)) {
  file->SetCleanNames(false);
}

CsvFileIOTrnspsd::~CsvFileIOTrnspsd() = default;

bool CsvFileIOTrnspsd::InitTable(int rows, int cols) {
  if (writeMode != 1) return false;
  numRow = rows;
  numCol = cols;
  curRow = curCol = 0;
  // The grid grows as cells are stored; cells never stored are written empty.
  return file->InitTable(cols, rows);
}

bool CsvFileIOTrnspsd::Store(std::string text) {
  if (curRow < 0 || curCol < 0) return false;
  if (cells.size() <= static_cast<size_t>(curRow)) cells.resize(static_cast<size_t>(curRow) + 1);
  auto& row = cells[static_cast<size_t>(curRow)];
  if (row.size() <= static_cast<size_t>(curCol)) row.resize(static_cast<size_t>(curCol) + 1);
  row[static_cast<size_t>(curCol++)] = std::move(text);
  return true;
}

bool CsvFileIOTrnspsd::AddCol(std::string_view name, TBXColType /*type*/) { return Store(std::string(name)); }

bool CsvFileIOTrnspsd::AddRow() {
  ++curRow;
  curCol = 0;
  return true;
}

bool CsvFileIOTrnspsd::WriteStringSp(std::string_view text) { return Store(std::string(text) + ' '); }

bool CsvFileIOTrnspsd::WriteDouble(double value) { return Store(file->FormatDouble(value, true)); }

bool CsvFileIOTrnspsd::WriteInt(int value) {
  char buf[16] = {' '};
  auto end = std::to_chars(buf + 1, buf + sizeof buf, value).ptr;
  return Store(std::string(buf, static_cast<size_t>(end - buf)));
}

bool CsvFileIOTrnspsd::WriteString(std::string_view text) { return Store(std::string(text)); }

bool CsvFileIOTrnspsd::Seek(int row, int col) {
  curRow = row;
  curCol = col;
  return true;
}

const DString& CsvFileIOTrnspsd::GetColName(int /*col*/) { return emptyName; }

bool CsvFileIOTrnspsd::Close() {
  bool ok = true;
  if (writeMode == 1) {
    static const std::string empty;
    for (int c = 0; c < numCol; ++c) {
      if (c > 0) ok = file->AddRow() && ok;
      for (int r = 0; r < numRow; ++r) {
        const std::string* cell = &empty;
        if (static_cast<size_t>(r) < cells.size() && static_cast<size_t>(c) < cells[static_cast<size_t>(r)].size())
          cell = &cells[static_cast<size_t>(r)][static_cast<size_t>(c)];
        ok = (c == 0 ? file->AddCol(*cell, eTBXColString) : file->WriteString(*cell)) && ok;
      }
    }
  }
  cells.clear();
  return file->Close() && ok;
}

ICsvFileIO* MakeCsvFileIO(const DString& path, int writeMode, bool noLock) {
  if (DFile(path.GetStr()).GetPhysFileExtn().EqualNoCase("tcsv")) return new CsvFileIOTrnspsd(path, writeMode);
  return new CsvFileIO(path, writeMode, noLock);
}
