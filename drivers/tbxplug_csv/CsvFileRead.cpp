// CsvFileIO reading: layout detection, a row index filled as lines are passed,
// and cells parsed with quotes (a doubled quote inside quotes is one quote).
#include "drivers/tbxplug_csv/CsvFileIO.h"

#include "found/os/DOs.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <strings.h>

namespace {

// strtod in the C locale, whatever the process's locale.
double StrToDblC(const char* text, char** end) {
  static locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return strtod_l(text, end, cLocale);
}

bool IsTrailingSpace(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

// Every occurrence of the separator becomes "."; the number of them.
int ToDecimalPoint(std::string& text, const std::string& separator) {
  if (separator.empty() || separator == ".") return static_cast<int>(std::count(text.begin(), text.end(), '.'));
  int count = 0;
  for (size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, at + 1)) {
    text.replace(at, separator.size(), ".");
    ++count;
  }
  return count;
}

} // namespace

bool CsvFileIO::ParseLine(std::vector<std::string>* cells) {
  int c = getc(stream);
  if (c == EOF) return false;
  if (cells) cells->clear();
  const int delimiter = static_cast<unsigned char>(colSprtr);
  std::string cell;
  size_t kept = 0; // quoted text is never trimmed
  bool leading = true;
  for (;; c = getc(stream)) {
    if (leading && (c == ' ' || c == '\t') && c != delimiter) continue;
    if (leading && c == '"') {
      while ((c = getc(stream)) != EOF) {
        if (c == '"' && (c = getc(stream)) != '"') break;
        cell += static_cast<char>(c);
      }
      kept = cell.size();
    }
    leading = false;
    if (c == delimiter || c == '\n' || c == '\r' || c == EOF) {
      while (cell.size() > kept && IsTrailingSpace(cell.back())) cell.pop_back();
      if (cells) cells->push_back(std::move(cell));
      cell.clear();
      kept = 0;
      leading = true;
      if (c == delimiter) continue;
      break;
    }
    cell += static_cast<char>(c);
  }
  // A line ends at LF, CR LF or CR; empty lines that follow are no rows.
  while ((c = getc(stream)) == '\r' || c == '\n') {
  }
  if (c != EOF) ungetc(c, stream);
  return true;
}

bool CsvFileIO::LoadRow(int row) {
  if (!stream || row < -1) return false;
  if (row == loadedRow) return true;
  if (numRow >= 0 && row >= numRow) return false;
  if (rowStarts.empty()) rowStarts.push_back(0);
  const size_t target = static_cast<size_t>(row) + 1;
  size_t line = std::min(target, rowStarts.size() - 1);
  if (!SetStreamPos(stream, static_cast<uint64_t>(rowStarts[line]))) return false;
  loadedRow = -2;
  for (;; ++line) {
    const bool wanted = line == target;
    if (!ParseLine(wanted ? &rowCells : nullptr)) {
      // Only an empty file has no line where one starts: an empty heading.
      numRow = 0;
      rowCells.clear();
      if (wanted) loadedRow = row;
      return wanted;
    }
    if (wanted) loadedRow = row;
    int next = getc(stream);
    if (next == EOF || line >= static_cast<size_t>(INT_MAX)) {
      numRow = static_cast<int>(line);
      return wanted;
    }
    ungetc(next, stream);
    if (line + 1 == rowStarts.size()) rowStarts.push_back(GetStreamPos(stream));
    if (wanted) return true;
  }
}

bool CsvFileIO::ScanLayout() {
  rowStarts.assign(1, 0);
  rowCells.clear();
  loadedRow = -2;
  numRow = -1;
  if (!stream || !SetStreamPos(stream, 0)) return false;

  // The first line: its length and the fields each candidate delimiter gives.
  int64_t length = 0;
  int commas = 1, semicolons = 1, delimiters = 1;
  bool quoted = false;
  int c = 0, last = 0;
  while ((c = getc(stream)) != EOF) {
    if (c == '"') quoted = !quoted;
    if (!quoted) {
      if (c == '\n') break;
      commas += c == ',';
      semicolons += c == ';';
      delimiters += c == static_cast<unsigned char>(colSprtr);
    }
    last = c;
    ++length;
  }
  if (last == '\r' && c == '\n') --length;
  if (commas > delimiters || semicolons > delimiters) {
    colSprtr = commas > semicolons ? ',' : ';';
    numCol = std::max(commas, semicolons);
  } else {
    numCol = delimiters;
  }
  // Far too long a line for its fields: not a table.
  if (numCol <= 0 || length / numCol > 512) {
    CsvLastError() = "No table layout in the first line of file '" + path + "'";
    return false;
  }

  colNames.assign(static_cast<size_t>(numCol), DString());
  if (LoadRow(-1)) {
    for (size_t i = 0; i < colNames.size() && i < rowCells.size(); ++i) {
      std::string name = rowCells[i];
      if (i == 0 && name.compare(0, 2, "id") == 0) name.replace(0, 2, "ID");
      colNames[i] = name.c_str();
    }
  }

  colTypes.assign(static_cast<size_t>(numCol), eTBXColNone);
  if (LoadRow(0)) {
    for (size_t i = 0; i < colTypes.size(); ++i) {
      std::string text = i < rowCells.size() ? rowCells[i] : std::string();
      TBXColType type = eTBXColString;
      if (!text.empty() && ToDecimalPoint(text, dcmlSprtr) < 2) {
        char* end = nullptr;
        StrToDblC(text.c_str(), &end);
        if (end != text.c_str() && !*end) {
          type = eTBXColDouble;
          errno = 0;
          long whole = std::strtol(text.c_str(), &end, 10);
          if (!*end && errno == 0 && whole >= INT_MIN && whole <= INT_MAX) type = eTBXColInt;
        }
      }
      colTypes[i] = type;
    }
  }
  curRow = -1;
  curCol = 0;
  return true;
}

bool CsvFileIO::Seek(int row, int col) {
  if (!stream) return false;
  if (row == -2) {
    curRow = -1;
    curCol = 0;
    return false;
  }
  if (col < 0 || !LoadRow(row)) {
    curCol = -1;
    return false;
  }
  curRow = row;
  curCol = col;
  return true;
}

int CsvFileIO::GetNumRow() {
  if (numRow == -1) LoadRow(INT_MAX - 1);
  return numRow;
}

bool CsvFileIO::IsRowValid(int row) {
  if (row < 0) return false;
  if (static_cast<size_t>(row) + 1 < rowStarts.size() || row < numRow) return true;
  return Seek(row, 0);
}

const DString& CsvFileIO::GetColName(int col) {
  static const DString empty;
  if (col < 0) return empty;
  if (static_cast<size_t>(col) >= colNames.size()) colNames.resize(static_cast<size_t>(col) + 1);
  return colNames[static_cast<size_t>(col)];
}

TBXColType CsvFileIO::GetColType(int col) {
  if (col < 0) return eTBXColNone;
  if (static_cast<size_t>(col) >= colTypes.size()) colTypes.resize(static_cast<size_t>(col) + 1, eTBXColNone);
  return colTypes[static_cast<size_t>(col)];
}

const char* CsvFileIO::ReadString() {
  readBuf.clear();
  if (stream && curRow == loadedRow && curCol >= 0 && static_cast<size_t>(curCol) < rowCells.size())
    readBuf = rowCells[static_cast<size_t>(curCol)];
  return readBuf.c_str();
}

int CsvFileIO::ReadInt() {
  const char* text = ReadString();
  errno = 0;
  long value = std::strtol(text, nullptr, 10);
  return static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX));
}

double CsvFileIO::ReadDouble() {
  std::string text = ReadString();
  if (text == "undefined") return HUGE_VAL;
  if (strcasecmp(dcmlSprtr.c_str(), ".") != 0) ToDecimalPoint(text, dcmlSprtr);
  return StrToDblC(text.c_str(), nullptr);
}
