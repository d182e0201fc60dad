// StoreDB2: start-up, workspace locks by application id and the DB2 statement
// class (dialect rewriting, keys from the sequences).
#include "store/datastore/StoreDB2.h"

#include "store/datastore/DSqlStmtHldr.h"

// ---------------------------------------------------------------- statements

StoreDB2::SqlOdbcDB2* StoreDB2::SqlOdbcDB2::NewStmt() { return MakeStmt<SqlOdbcDB2>(); }

DString& StoreDB2::SqlOdbcDB2::Translate(DString& sql) {
  ReplaceOutsideQuotes(sql, "BIGINT IDENTITY", "BIGINT NOT NULL");
  ReplaceOutsideQuotes(sql, "MODIFY COLUMN", "ALTER COLUMN");
  ReplaceOutsideQuotes(sql, "BIGINT NULL", "SET NULL");
  ReplaceOutsideQuotes(sql, "TO_NUMBER(NULL)", "CAST(NULL AS NUMERIC)");
  ReplaceOutsideQuotes(sql, "TO_NUMBER(?)", "CAST(? AS BIGINT)");
  ReplaceOutsideQuotes(sql, "TO_NUMBER(", "DECIMAL(");
  ReplaceOutsideQuotes(sql, "TO_CHAR(", "CHAR(");
  return sql;
}

// Each further copy of the two-row table doubles the rows of the product.
DString StoreDB2::SqlOdbcDB2::KeyQuery(const char* seq, int n) {
  if (n <= 1) return DString::Printf("VALUES NEXTVAL FOR %s", seq);
  DString sql = DString::Printf("SELECT NEXTVAL FOR %s FROM vyrt_bit", seq);
  for (long rows = 2; rows < n; rows *= 2) sql += ",vyrt_bit";
  return sql;
}

bool StoreDB2::SqlOdbcDB2::PrepareSeq(const char* seq, const char* sql, int64_t* ids, int n) {
  if (!ids || n < 1) {
    DString text(sql ? sql : "");
    ReplaceOutsideQuotes(text, "(NULL)", DString::Printf("NEXTVAL FOR %s", seq ? seq : ""));
    return Prepare(text);
  }
  return PrepareWithKeys(KeyQuery(seq ? seq : "", n), sql, ids, n);
}

// ---------------------------------------------------------------- store

StoreDB2::StoreDB2(const char* connection) : StoreDB2(new SqlOdbcDB2(), connection, true) {}

StoreDB2::StoreDB2(SqlOdbcDB2* connected) : StoreDB2(connected, nullptr, false) {}

StoreDB2::StoreDB2(SqlOdbcDB2* stmt, const char* connection, bool open) : StoreSQL(stmt), pDb(stmt) {
  if (open && !pDb->OpenDB(connection)) return;
  if (CheckSchema()) ReleaseSessionLocks("APPLICATION_ID()");
}

StoreDB2::~StoreDB2() { pDb->CloseDB(); }

// A lock whose application still runs (this one too) is refused.
bool StoreDB2::LockWksp(int64_t wkspId, int*) {
  return LockWkspForSession(pDb.get(), wkspId, "APPLICATION_ID()", [](DSqlStmtHldr& hldr, const DString& lockId) {
    hldr.Prepare("SELECT appl_id FROM sysibmadm.applications WHERE appl_id = ?", false);
    hldr.BindStr(lockId);
    return !hldr.Execute() || hldr.FetchRow();
  });
}

bool StoreDB2::UnlockWksp(int64_t wkspId) { return UnlockWkspOfSession(wkspId, "APPLICATION_ID()"); }
