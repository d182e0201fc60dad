// CsvFileIO: settings, opening with the sharing protocol, writing and closing.
#include "drivers/tbxplug_csv/CsvFileIO.h"
#include "found/base/ThreadText.h"

#include "found/cnfg/DSysCnfg.h"
#include "found/os/DFileOs.h"
#include "found/os/DOs.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>

std::string& CsvLastError() {
  static const char key = 0;
  return ThreadText(&key);
}

namespace {

constexpr size_t kOutBufSize = 1 << 16;

bool NeedsQuotes(std::string_view text, char delimiter) {
  for (char c : text)
    if (c == delimiter || c == '"' || c == '\r' || c == '\n') return true;
  return false;
}

} // namespace

CsvFileIO::CsvFileIO(const DString& file, int mode, bool skipLock)
    : path(file.GetStr()), writeMode(mode), noLock(skipLock) {
  DSysCnfg sys(DString(), "CSV-settings");
  DString sysDelimiter = sys.ReadString("column delimeter", ",");
  DString sysSeparator = sys.ReadString("decimal separator", ".");
  int sysAttempts = sys.ReadInt("lock attempts", 60);
  int sysInterval = sys.ReadInt("lock interval", 1000);
  DUserCnfg user("TBX", false, DCnfg::eSttngPrdct);
  DString delimiter = user.ReadString("Column Delimeter", sysDelimiter);
  colSprtr = delimiter.IsEmpty() ? '\0' : delimiter.GetStr()[0];
  dcmlSprtr = user.ReadString("Decimal Separator", sysSeparator).GetStr();
  lockAttempts = std::max(1, user.ReadInt("Lock Attempts", sysAttempts));
  lockIntervalMs = std::max(0, user.ReadInt("Lock Interval", sysInterval));
}

CsvFileIO::~CsvFileIO() { Close(); }

void CsvFileIO::Record(const std::string& text) {
  SetErrorMsg("%s", text.c_str());
  CsvLastError() = text;
}

// ---- opening ----

bool CsvFileIO::LockRetry(int kind, int64_t length) {
  for (int attempt = 1;; ++attempt) {
    int result = TryStreamLock(stream, static_cast<EStreamLock>(kind), 0, length);
    if (result == 0) return true;
    if (result < 0) {
      Record("Can't lock file '" + path + "'");
      return false;
    }
    if (attempt >= lockAttempts) break;
    SleepMs(static_cast<unsigned>(lockIntervalMs));
  }
  Record("Deadlock on file '" + path + "'");
  return false;
}

bool CsvFileIO::RecordCreateError(int error) {
  Record(DString::Printf("Can't create file '%s'.\n System error's: DOS-Error-Code = '%d; Windows-Error-Code = %d'",
                         path.c_str(), error, 0)
             .GetStr());
  return false;
}

bool CsvFileIO::OpenWrite(bool append) {
  if (stream) return false;
  if (append) return OpenAppend();
  stream = OpenReplaceStream(path.c_str(), &tmpPath);
  if (!stream) return RecordCreateError(errno);
  outBuf.resize(kOutBufSize);
  std::setvbuf(stream, outBuf.data(), _IOFBF, outBuf.size());
  return true;
}

bool CsvFileIO::OpenAppend() {
  stream = std::fopen(path.c_str(), "a+");
  if (!stream) return RecordCreateError(errno);
  // Held until the stream closes: no other appender or reader meanwhile.
  if (!LockRetry(eStreamLockWrite, 0)) {
    std::fclose(stream);
    stream = nullptr;
    return false;
  }
  if (!ScanLayout()) return false;
  if (std::fseek(stream, 0, SEEK_END) != 0) return FailWrite(errno);
  appendStart = GetStreamPos(stream);
  curCol = 0;
  return true;
}

bool CsvFileIO::OpenRead() {
  if (stream) return false;
  stream = std::fopen(path.c_str(), "r");
  if (!stream) {
    Record("Can't open file '" + path + "'");
    return false;
  }
  if (!noLock) {
    // A momentary lock: no appender holds the file now.
    if (!LockRetry(eStreamLockRead, 1)) return false;
    UnlockStream(stream, 0, 1);
  }
  return ScanLayout();
}

// ---- writing ----

bool CsvFileIO::FailWrite(int error) {
  if (writeError.empty()) writeError = "Can't write file '" + path + "': " + std::strerror(error ? error : EIO);
  CsvLastError() = writeError;
  return false;
}

bool CsvFileIO::Put(const char* data, size_t size) {
  if (!writeError.empty()) return FailWrite(0);
  if (!stream || writeMode != 1) {
    CsvLastError() = "File '" + path + "' is not open for writing";
    return false;
  }
  if (std::fwrite(data, 1, size, stream) != size) return FailWrite(errno);
  return true;
}

bool CsvFileIO::PutCell(std::string_view text) {
  bool ok = curCol == 0 || Put(&colSprtr, 1);
  ++curCol;
  if (!NeedsQuotes(text, colSprtr)) return ok && Put(text.data(), text.size());
  std::string quoted;
  quoted.reserve(text.size() + 2);
  quoted += '"';
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return ok && Put(quoted.data(), quoted.size());
}

bool CsvFileIO::InitTable(int rows, int cols) {
  if (writeMode != 1) return false;
  numRow = rows;
  numCol = cols;
  curRow = curCol = 0;
  return true;
}

bool CsvFileIO::AddCol(std::string_view name, TBXColType /*type*/) {
  std::string text(name);
  for (char& c : text) {
    if (cleanNames && (c == ':' || c == ',' || c == ';')) c = ' ';
    if (colSprtr != ' ' && c == colSprtr) c = ' ';
  }
  if (curCol == 0 && text.compare(0, 2, "ID") == 0) text.replace(0, 2, "id");
  return PutCell(text);
}

bool CsvFileIO::AddRow() {
  ++curRow;
  curCol = 0;
  return Put("\r\n", 2);
}

bool CsvFileIO::WriteString(std::string_view text) { return PutCell(text); }

bool CsvFileIO::WriteStringSp(std::string_view text) { return PutCell(std::string(text) + ' '); }

bool CsvFileIO::WriteInt(int value) {
  char buf[16];
  auto end = std::to_chars(buf, buf + sizeof buf, value).ptr;
  return PutCell(std::string_view(buf, static_cast<size_t>(end - buf)));
}

std::string CsvFileIO::FormatDouble(double value, bool wide) const {
  if (!std::isfinite(value)) return "undefined";
  // Formatted as printf's "%.11g" in the C locale, whatever the process's locale.
  char buf[48];
  char* start = buf;
  if (wide) *start++ = ' ';
  auto end = std::to_chars(start, buf + sizeof buf, value, std::chars_format::general, wide ? 20 : 11).ptr;
  std::string text(buf, static_cast<size_t>(end - buf));
  if (dcmlSprtr != ".") {
    size_t dot = text.find('.');
    if (dot != std::string::npos) text.replace(dot, 1, dcmlSprtr);
  }
  return text;
}

bool CsvFileIO::WriteDouble(double value) { return PutCell(FormatDouble(value, false)); }

// ---- closing ----

bool CsvFileIO::Close() {
  if (!stream) return writeError.empty();
  FILE* file = stream;
  stream = nullptr;
  bool ok = writeError.empty();
  if (writeMode == 1 && !tmpPath.IsEmpty()) {
    // Only a complete file replaces the target.
    if (!CloseReplaceStream(file, tmpPath, path.c_str(), ok) && ok) ok = FailWrite(errno);
  } else if (writeMode == 1 && appendStart >= 0) {
    if (ok && !FlushStreamToDisk(file)) ok = FailWrite(errno);
    // A failed append leaves the file as it was before.
    if (!ok) TruncateStream(file, appendStart);
    if (std::fclose(file) != 0 && ok) ok = FailWrite(errno);
  } else {
    std::fclose(file);
  }
  outBuf.clear();
  outBuf.shrink_to_fit();
  if (!ok) CsvLastError() = writeError;
  return ok;
}
