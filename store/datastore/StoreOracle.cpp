// StoreOracle: start-up, workspace locks by session id and the Oracle statement
// class (dialect rewriting, keys from the sequences, 64-bit values as text).
#include "store/datastore/StoreOracle.h"

#include "store/datastore/DSqlStmtHldr.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sql.h>
#include <sqlext.h>

// ---------------------------------------------------------------- statements

StoreOracle::SqlOdbcOra* StoreOracle::SqlOdbcOra::NewStmt() { return MakeStmt<SqlOdbcOra>(); }

DString& StoreOracle::SqlOdbcOra::Translate(DString& sql) {
  ReplaceOutsideQuotes(sql, "BIGINT IDENTITY", "INTEGER");
  ReplaceOutsideQuotes(sql, "BIGINT", "INTEGER");
  ReplaceOutsideQuotes(sql, "DOUBLE", "REAL");
  ReplaceOutsideQuotes(sql, "MODIFY COLUMN", "MODIFY");
  ReplaceOutsideQuotes(sql, "TO_NUMBER(NULL)", "NULL");
  ReplaceOutsideQuotes(sql, "TO_NUMBER(?)", "?");
  ReplaceOutsideQuotes(sql, "NULLIF(?,0)", "NULLIF(?,'0')");
  ReplaceOutsideQuotes(sql, "NULLIf(?,0)", "NULLIf(?,'0')");
  return sql;
}

// Each copy of the two-row table doubles the rows of the product.
DString StoreOracle::SqlOdbcOra::KeyQuery(const char* seq, int n) {
  DString sql = DString::Printf("SELECT %s.NEXTVAL FROM DUAL", seq);
  for (long rows = 1; rows < n; rows *= 2) sql += ",vyrt_bit";
  return sql;
}

bool StoreOracle::SqlOdbcOra::PrepareSeq(const char* seq, const char* sql, int64_t* ids, int n) {
  if (!ids || n < 1) {
    DString text(sql ? sql : "");
    ReplaceOutsideQuotes(text, "(NULL)", DString::Printf("%s.NEXTVAL", seq ? seq : ""));
    return Prepare(text);
  }
  return PrepareWithKeys(KeyQuery(seq ? seq : "", n), sql, ids, n);
}

void StoreOracle::SqlOdbcOra::BindParamI64(int param, int64_t* value) {
  if (param < 1) return;
  if (!value) {
    BindParamNull(param);
    return;
  }
  int rows = iParamRows > 1 ? iParamRows : 1;
  std::unique_ptr<char[]> block(new char[static_cast<size_t>(rows) * kI64Width]());
  for (int i = 0; i < rows; ++i)
    std::snprintf(block.get() + static_cast<size_t>(i) * kI64Width, kI64Width, "%" PRId64, value[i]);
  if (vParamBufs.size() <= static_cast<size_t>(param)) vParamBufs.resize(static_cast<size_t>(param) + 1);
  char* text = block.get();
  vParamBufs[static_cast<size_t>(param)] = std::move(block);
  SQLRETURN rc = SQLBindParameter(static_cast<SQLHSTMT>(GetStmtHandle()), static_cast<SQLUSMALLINT>(param),
                                  SQL_PARAM_INPUT, SQL_C_CHAR, SQL_INTEGER, 0, 0, text, kI64Width, nullptr);
  if (!Ok(rc)) SetError(rc);
}

void StoreOracle::SqlOdbcOra::ForgetCol(int col) {
  if (col >= 0 && static_cast<size_t>(col) < vColTargets.size()) vColTargets[static_cast<size_t>(col)] = nullptr;
}

void StoreOracle::SqlOdbcOra::BindColI32(int col, int* buf) {
  ForgetCol(col);
  SqlOdbc::BindColI32(col, buf);
}

void StoreOracle::SqlOdbcOra::BindColDbl(int col, double* buf) {
  ForgetCol(col);
  SqlOdbc::BindColDbl(col, buf);
}

void StoreOracle::SqlOdbcOra::BindColStr(int col, char* buf, int len) {
  ForgetCol(col);
  SqlOdbc::BindColStr(col, buf, len);
}

void StoreOracle::SqlOdbcOra::BindColI64(int col, int64_t* buf) {
  if (col < 0 || !buf) return;
  int rows = iFetchRows > 1 ? iFetchRows : 1;
  for (int i = 0; i < rows; ++i) buf[i] = 0;
  size_t index = static_cast<size_t>(col);
  if (vColBufs.size() <= index) vColBufs.resize(index + 1);
  if (vColTargets.size() <= index) vColTargets.resize(index + 1, nullptr);
  vColBufs[index].reset(new char[static_cast<size_t>(rows) * kI64Width]());
  SqlOdbc::BindColStr(col, vColBufs[index].get(), kI64Width);
  vColTargets[index] = buf;
}

void StoreOracle::SqlOdbcOra::SetFetchSize(int rows) {
  int before = iFetchRows;
  SqlOdbc::SetFetchSize(rows);
  if (iFetchRows <= before) return;
  // The text buffers of the 64-bit columns grow with the rows.
  for (size_t col = 0; col < vColTargets.size(); ++col)
    if (vColTargets[col] && col < vColBufs.size() && vColBufs[col]) BindColI64(static_cast<int>(col), vColTargets[col]);
}

int StoreOracle::SqlOdbcOra::FetchData() {
  int rows = SqlOdbc::FetchData();
  if (rows < 0) return -1;
  for (size_t col = 0; col < vColTargets.size(); ++col) {
    int64_t* target = vColTargets[col];
    if (!target || col >= vColBufs.size() || !vColBufs[col]) continue;
    const char* texts = vColBufs[col].get();
    for (int row = 0; row < rows; ++row)
      target[row] = std::strtoll(texts + static_cast<size_t>(row) * kI64Width, nullptr, 10);
  }
  return rows;
}

// ---------------------------------------------------------------- store

StoreOracle::StoreOracle(const char* connection) : StoreOracle(new SqlOdbcOra(), connection, true) {}

StoreOracle::StoreOracle(SqlOdbcOra* connected) : StoreOracle(connected, nullptr, false) {}

StoreOracle::StoreOracle(SqlOdbcOra* stmt, const char* connection, bool open) : StoreSQL(stmt), pDb(stmt) {
  if (open && !pDb->OpenDB(connection)) return;
  if (CheckSchema()) ReleaseSessionLocks("dbms_session.unique_session_id");
}

StoreOracle::~StoreOracle() { pDb->CloseDB(); }

// On a statement of its own; a lock of a live session is refused.
bool StoreOracle::LockWksp(int64_t wkspId, int*) {
  SqlOdbc* stmt = pDb->NewStmt();
  return LockWkspForSession(stmt, wkspId, "dbms_session.unique_session_id",
                            [stmt](DSqlStmtHldr& hldr, const DString& lockId) {
                              int alive = 1;
                              hldr.Prepare("BEGIN ? := CASE WHEN dbms_session.is_session_alive(?) THEN 1 ELSE 0 END; "
                                           "END;",
                                           false);
                              stmt->BindParamI32Out(1, &alive);
                              stmt->BindParamStr(2, lockId, 0);
                              return !hldr.Execute() || alive != 0;
                            });
}

bool StoreOracle::UnlockWksp(int64_t wkspId) { return UnlockWkspOfSession(wkspId, "dbms_session.unique_session_id"); }
