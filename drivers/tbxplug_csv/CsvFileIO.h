// CSV table files: CsvFileIO reads and writes one delimited text table with a
// heading line; CsvFileIOTrnspsd writes a table transposed, one line per column.
#pragma once

#include "dataif/tbx/TBXTypes.h"
#include "found/base/DString.h"
#include "found/report/DError.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The calling thread's last failure of the module (TBX_DRVR_GetLastError).
std::string& CsvLastError();

class ICsvFileIO : public DError {
public:
  ~ICsvFileIO() override = default;

  virtual void SetDcmlSprtr(const char* text) = 0;
  virtual void SetColSprtr(char delimiter) = 0;
  virtual bool InitTable(int rows, int cols) = 0;
  // Completes and closes the file; false with the thread's last error set.
  virtual bool Close() = 0;
  virtual bool OpenWrite(bool append) = 0;
  virtual bool OpenRead() = 0;
  virtual int GetNumCol() = 0;
  virtual int GetNumRow() = 0;
  virtual bool IsRowValid(int row) = 0;
  // Writes answer false, with the thread's last error, when nothing could be written.
  virtual bool AddCol(std::string_view name, TBXColType type) = 0;
  virtual bool AddRow() = 0;
  virtual bool WriteStringSp(std::string_view text) = 0;
  virtual bool WriteDouble(double value) = 0;
  virtual bool WriteInt(int value) = 0;
  virtual bool WriteString(std::string_view text) = 0;
  virtual bool Seek(int row, int col) = 0;
  virtual const DString& GetColName(int col) = 0;
  virtual TBXColType GetColType(int col) = 0;
  virtual double ReadDouble() = 0;
  virtual int ReadInt() = 0;
  virtual const char* ReadString() = 0;
};

class CsvFileIO : public ICsvFileIO {
public:
  CsvFileIO(const DString& path, int writeMode, bool noLock);
  ~CsvFileIO() override;
  CsvFileIO(const CsvFileIO&) = delete;
  CsvFileIO& operator=(const CsvFileIO&) = delete;

  void SetDcmlSprtr(const char* text) override { dcmlSprtr = text ? text : ""; }
  void SetColSprtr(char delimiter) override { colSprtr = delimiter; }
  bool InitTable(int rows, int cols) override;
  bool Close() override;
  bool OpenWrite(bool append) override;
  bool OpenRead() override;
  int GetNumCol() override { return numCol; }
  int GetNumRow() override;
  bool IsRowValid(int row) override;
  bool AddCol(std::string_view name, TBXColType type) override;
  bool AddRow() override;
  bool WriteStringSp(std::string_view text) override;
  bool WriteDouble(double value) override;
  bool WriteInt(int value) override;
  bool WriteString(std::string_view text) override;
  bool Seek(int row, int col) override;
  const DString& GetColName(int col) override;
  TBXColType GetColType(int col) override;
  double ReadDouble() override;
  int ReadInt() override;
  const char* ReadString() override;

  // Finds delimiter, columns, names and types from the start of the file.
  bool ScanLayout();

  char GetColSprtr() const { return colSprtr; }
  const std::string& GetDcmlSprtr() const { return dcmlSprtr; }
  void SetCleanNames(bool clean) { cleanNames = clean; }
  // The number in the file's form: "%.11g" (or " %.20g" with wide) in the C
  // locale with the decimal separator, "undefined" when not finite.
  std::string FormatDouble(double value, bool wide) const;

private:
  // Opens the file for appending and holds the write lock on all of it.
  bool OpenAppend();
  // Takes a lock of the kind, retrying while another opening holds one; the
  // failure is recorded.
  bool LockRetry(int kind, int64_t length);
  // Records an opening failure (reported when the object goes) and sets the
  // thread's last error.
  void Record(const std::string& text);
  // The stream could not be made (errno and 0 as the two codes); false.
  bool RecordCreateError(int error);
  // A write failed: the handle keeps the text and writes nothing more.
  bool FailWrite(int error);
  bool Put(const char* data, size_t size);
  // One cell: the delimiter before all but the first of a line, quoted when needed.
  bool PutCell(std::string_view text);
  // Parses the line at the stream into cells (null: skip it) and moves past the
  // line ends that follow; false at the end of the file.
  bool ParseLine(std::vector<std::string>* cells);
  // Reads the cells of a row (-1 the heading line) into the row cache.
  bool LoadRow(int row);

  int numCol = 0;
  int numRow = -1;
  int curCol = 0;
  int curRow = -1;
  std::string path;
  FILE* stream = nullptr;
  char colSprtr = ',';
  std::string dcmlSprtr = ".";
  int writeMode = 0;
  std::vector<DString> colNames;
  std::vector<TBXColType> colTypes;
  std::string readBuf;
  bool cleanNames = true;
  bool noLock = false;

  int lockAttempts = 60;
  int lockIntervalMs = 1000;
  DString tmpPath;          // created files: written here, renamed at close
  int64_t appendStart = -1; // appending: the length before the append
  std::string writeError;   // the first failed write; nothing is written after it
  std::vector<char> outBuf; // the stream's buffer

  // Reading: start offsets of the lines known so far (entry 0 the heading line,
  // entry k data row k - 1) and the cells of the row last read.
  std::vector<int64_t> rowStarts;
  std::vector<std::string> rowCells;
  int loadedRow = -2;
};

class CsvFileIOTrnspsd : public ICsvFileIO {
public:
  CsvFileIOTrnspsd(const DString& path, int writeMode);
  ~CsvFileIOTrnspsd() override;
  CsvFileIOTrnspsd(const CsvFileIOTrnspsd&) = delete;
  CsvFileIOTrnspsd& operator=(const CsvFileIOTrnspsd&) = delete;

  void SetDcmlSprtr(const char* text) override { file->SetDcmlSprtr(text); }
  void SetColSprtr(char delimiter) override { file->SetColSprtr(delimiter); }
  bool InitTable(int rows, int cols) override;
  bool Close() override;
  bool OpenWrite(bool append) override { return file->OpenWrite(append); }
  bool OpenRead() override { return false; }
  int GetNumCol() override { return numCol; }
  int GetNumRow() override { return numRow; }
  bool IsRowValid(int row) override { return row >= 0 && row < numRow; }
  bool AddCol(std::string_view name, TBXColType type) override;
  bool AddRow() override;
  bool WriteStringSp(std::string_view text) override;
  bool WriteDouble(double value) override;
  bool WriteInt(int value) override;
  bool WriteString(std::string_view text) override;
  bool Seek(int row, int col) override;
  const DString& GetColName(int col) override;
  TBXColType GetColType(int) override { return eTBXColNone; }
  double ReadDouble() override { return 0.0; }
  int ReadInt() override { return 0; }
  const char* ReadString() override { return nullptr; }

private:
  bool Store(std::string text);

  int numCol = 0;
  int numRow = 0;
  int curCol = 0;
  int curRow = 0;
  int writeMode = 0;
  DString emptyName;
  std::vector<std::vector<std::string>> cells;
  std::unique_ptr<CsvFileIO> file;
};

// The file object of a path: transposed for the extension "tcsv" (any case).
ICsvFileIO* MakeCsvFileIO(const DString& path, int writeMode, bool noLock);
