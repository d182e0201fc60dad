// SqlOdbc: the SQL statement interface over an ODBC driver manager; autocommit
// is off, so everything up to Commit or Rollback is one transaction.
// SqlOdbcMSSQL: the variant with SQL Server's identity handling and type names.
#pragma once

#include "found/os/DMutex.h"
#include "found/sql/ISqlStmt.h"

#include <cstdint>
#include <memory>
#include <vector>

class SqlOdbc : public ISqlStmt {
public:
  explicit SqlOdbc(const SqlOdbc* parent = nullptr);
  ~SqlOdbc() override;

  // A connection string for a connection object; null for a statement object.
  bool OpenDB(const char* connection);

  // Cursor
  void Init() override;
  void Free() override;
  void SetFetchSize(int rows) override;
  int FetchData() override;
  int GetColNum() override;
  const char* GetColName(int col) override { return GetColName(col, nullptr); }
  // The name stays valid until the next GetColName on this object.
  const char* GetColName(int col, int* type);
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
  SqlOdbc* NewStmt() override;
  bool Prepare(const char* sql) override;
  void SetParamSize(int rows) override;
  void BindParamSeq(int param) override;
  void BindParamNull(int param) override;
  void BindParamI32(int param, int* value) override;
  void BindParamI32Out(int param, int* value);
  void BindParamI64(int param, int64_t* value) override;
  void BindParamDbl(int param, double* value) override;
  void BindParamStr(int param, const char* value, int len) override;
  int64_t GetLastSeqVal() override;
  bool IsUsed() const override { return bUsed; }
  void SetDebugOn() override { bDebug = true; }

  // Appends the driver's diagnostics for a failed call and cancels the statement.
  void SetError(int code);
  const DString& GetSQL() const { return sSQL; }

protected:
  static bool Ok(int code) { return code == 0 || code == 1 || code == 100; }
  void* GetStmtHandle() const { return hStmt; }
  bool BindParamI64As(int param, int64_t* value, int sqlType);
  // A new statement object of class T on this connection; null (with the
  // error handed to this object) when no statement handle can be had.
  template <class T>
  T* MakeStmt() {
    T* stmt = new T(this);
    if (!stmt->OpenDB(nullptr)) {
      AppendError(stmt->GetErrorMsg(true).GetStr());
      delete stmt;
      return nullptr;
    }
    return stmt;
  }
  // Fetches n keys with the key query into ids, then prepares sql with the
  // sequence cursor at ids; false when fewer than n keys come.
  bool PrepareWithKeys(const char* keyQuery, const char* sql, int64_t* ids, int n);
  // The caller's id array of PrepareSeq: start, cursor and end.
  int64_t* pSeqBeg;
  int64_t* pSeqCur;
  int64_t* pSeqEnd;
  int iParamRows;
  int iFetchRows;
  // Buffers that derived statements fill (64-bit values passed as text): owned
  // per parameter and per column, and the targets of the column values.
  std::vector<std::unique_ptr<char[]>> vParamBufs;
  std::vector<std::unique_ptr<char[]>> vColBufs;
  std::vector<int64_t*> vColTargets;

private:
  struct ColBind {
    int cType = 0;
    void* buf = nullptr;
    long len = 0;
    int rows = 0;
    std::unique_ptr<long[]> ind; // one length/indicator per fetch row
  };

  bool Finalize();
  // The whole text of a column of the current row into out; NULL sets isNull
  // and leaves out as it was.
  const char* ReadText(unsigned short column, DString* out, bool* isNull);
  bool BindCol(int col, int cType, void* buf, long len);
  bool DoBindCol(int col, ColBind& bind);

  SqlOdbc* pParent;
  void* hEnv;
  void* hDbc;
  bool bUsed;
  DMutex mMutex;
  int iLocks;
  DString sSQL;
  // Texts of GetStr without a target, one per column.
  std::vector<DString> vCellTexts;
  char acColName[300];
  bool bDebug;
  void* hStmt;
  unsigned long iRowsFetched;
  std::vector<ColBind> vColBinds;
};

class SqlOdbcMSSQL : public SqlOdbc {
public:
  explicit SqlOdbcMSSQL(const SqlOdbc* parent = nullptr) : SqlOdbc(parent) {}

  bool Execute() override;
  bool Execute(const char* sql) override { return SqlOdbc::Execute(sql); }
  bool PrepareSeq(const char* seq, const char* sql, int64_t* ids, int n) override;
  void BindParamSeq(int param) override;
  void BindParamI64(int param, int64_t* value) override;
  DString& Translate(DString& sql) override;
};
