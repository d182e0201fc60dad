// StoreDB2: start-up, workspace locks by application id and the DB2 statement
// class (dialect rewriting, keys from the sequences).
#include "store/datastore/StoreDB2.h"

#include "store/datastore/DSqlStmtHldr.h"
#include "store/model/Operation.h"

// ---------------------------------------------------------------- statements

StoreDB2::SqlOdbcDB2* StoreDB2::SqlOdbcDB2::NewStmt() {
  auto* stmt = new SqlOdbcDB2(this);
  if (!stmt->OpenDB(nullptr)) {
    AppendError(stmt->GetErrorMsg(true).GetStr());
    delete stmt;
    return nullptr;
  }
  return stmt;
}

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
  if (!CheckSchema()) return;
  // Locks left by an earlier connection of this application.
  if (pDb->Execute("UPDATE vyrt_workspaces SET lock_id = NULL WHERE lock_id = APPLICATION_ID()")) pDb->Commit();
}

StoreDB2::~StoreDB2() { pDb->CloseDB(); }

bool StoreDB2::LockWksp(int64_t wkspId, int*) {
  if (Operation::GetCurr()) return false;
  {
    DSqlStmtHldr hldr(pDb.get());
    DString lockId;
    hldr.Prepare("SELECT lock_id FROM vyrt_workspaces WHERE id = ?", false);
    hldr.BindId(&wkspId);
    if (!hldr.Execute() || !hldr.FetchRow()) return false;
    hldr.NextStr(&lockId);
    if (!lockId.IsEmpty()) {
      // The holder still runs (this application too): refused.
      hldr.Prepare("SELECT appl_id FROM sysibmadm.applications WHERE appl_id = ?", false);
      hldr.BindStr(lockId);
      if (!hldr.Execute() || hldr.FetchRow()) return false;
    }
    hldr.Prepare("UPDATE vyrt_workspaces SET lock_id = APPLICATION_ID() WHERE id = ?", false);
    hldr.BindId(&wkspId);
    if (!hldr.Execute()) return false;
  }
  return pDb->Commit();
}

bool StoreDB2::UnlockWksp(int64_t wkspId) {
  if (Operation::GetCurr()) return false;
  {
    DSqlStmtHldr hldr(pDb.get());
    hldr.Prepare("SELECT id FROM vyrt_workspaces WHERE id = ? AND lock_id = APPLICATION_ID()", false);
    hldr.BindId(&wkspId);
    if (!hldr.Execute() || !hldr.FetchRow()) return false;
    hldr.Prepare("UPDATE vyrt_workspaces SET lock_id = NULL WHERE id = ?", false);
    hldr.BindId(&wkspId);
    if (!hldr.Execute()) return false;
  }
  return pDb->Commit();
}
