// SQLite: the SQL statement interface over the SQLite 3 library. A connection
// object (no parent) owns the database; statement objects from NewStmt share it.
#pragma once

#include "found/os/DMutex.h"
#include "found/sql/ISqlStmt.h"

#include <vector>

struct sqlite3;
struct sqlite3_stmt;

class SQLite : public ISqlStmt {
public:
  explicit SQLite(const SQLite* parent = nullptr);
  ~SQLite() override;

  bool OpenDB(const char* path);
  bool IsValid() const { return pDB != nullptr; }

  // Cursor
  void Init() override;
  void Free() override;
  void SetFetchSize(int rows) override { iFetchRows = rows; }
  int FetchData() override;
  int GetColNum() override;
  const char* GetColName(int col) override;
  int GetI32(int col, int dflt) override;
  int64_t GetI64(int col, int64_t dflt) override;
  double GetDbl(int col, double dflt) override;
  const char* GetStr(int col, DString* out) override;
  void BindColI32(int col, int* buf) override;
  void BindColI64(int col, int64_t* buf) override;
  void BindColDbl(int col, double* buf) override;
  void BindColStr(int col, char* buf, int len) override;

  // Statements
  void CloseDB() override;
  bool Commit() override;
  bool Rollback() override;
  bool Execute() override;
  bool Execute(const char* sql) override;
  long GetChangeCount() override;
  SQLite* NewStmt() override;
  bool Prepare(const char* sql) override;
  bool PrepareSeq(const char* seq, const char* sql, int64_t* ids, int n) override;
  void SetParamSize(int rows) override { iParamRows = rows; }
  void BindParamSeq(int param) override;
  void BindParamNull(int param) override;
  void BindParamI32(int param, int* value) override;
  void BindParamI64(int param, int64_t* value) override;
  void BindParamDbl(int param, double* value) override;
  void BindParamStr(int param, const char* value, int len) override;
  int64_t GetLastSeqVal() override { return iLastSeqVal; }
  bool IsUsed() const override { return pStmt != nullptr; }
  void SetDebugOn() override { bDebug = true; }

  // Dialect
  DString& Translate(DString& sql) override;
  bool ConvertDate(const char* text, DString* out) const override;
  DString SqlLike(const char* column, DString pattern) override;
  DString SqlLikeNoCase(const char* column, DString pattern) override;
  DString SqlStdDev(const char* column) override;

  void SetRetry(bool retry) { bRetry = retry; }
  void SetRetry(bool retry, int limit) {
    bRetry = retry;
    iRetryLimit = limit;
  }
  // Bound of the busy retries: at most this many retries and this many
  // milliseconds in all (defaults from VYR_SQLITE_BUSY_RETRIES and
  // VYR_SQLITE_BUSY_MS). Statement objects inherit them.
  void SetBusyLimit(int retries, int milliseconds) {
    iBusyRetries = retries;
    iBusyMs = milliseconds;
  }
  int GetBusyRetries() const { return iBusyRetries; }
  int GetBusyMs() const { return iBusyMs; }
  // How long SQLite itself waits for a lock before it reports busy (5000 ms after OpenDB).
  void SetBusyTimeout(int milliseconds);
  int GetDBState() const { return -1; }
  const DString& GetSQL() const { return sSQL; }

private:
  class Attempts;

  bool Begin(const char* sql);
  bool DoStep();
  void Finalize();
  DMutex* GetMutex() const;
  bool* GetReserved() const;
  // Handles a failed operation under the retry rule: true when it should be run again.
  bool RetryOrFail(Attempts& attempts, int code, const DString& message);
  bool RunRetried(const char* sql, const char* what);
  bool ModifyColumn(const DString& sql, bool* handled);
  void Register(int index);
  void BindValue(int param, int type);

  SQLite* pParent;
  DMutex mMutex;
  sqlite3* pDB;
  sqlite3_stmt* pStmt;
  bool bReserved;
  int64_t iLastSeqVal;
  int64_t* pSeqCur;
  int64_t* pSeqEnd;
  int iParamRows;
  int iFetchRows;
  int iMaxIndex;
  std::vector<int*> vI32;
  std::vector<int64_t*> vI64;
  std::vector<double*> vDbl;
  std::vector<char*> vStr;
  std::vector<int> vStrLen;
  int iLastCode;
  bool bRetry;
  int iRetryLimit;
  int iBusyRetries;
  int iBusyMs;
  DString sSQL;
  bool bDebug;
  int iLocks; // times this object's Init took the connection's lock
};
