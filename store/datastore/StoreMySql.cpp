// StoreMySql: session set-up, named workspace locks and the MySQL statement
// class (dialect rewriting, AUTO_INCREMENT keys, row-by-row parameter arrays).
#include "store/datastore/StoreMySql.h"

#include "store/datastore/DSqlStmtHldr.h"
#include "store/model/Operation.h"

#include <algorithm>
#include <atomic>
#include <cinttypes>

namespace {

std::atomic<long> execCount{0};

template <class T>
void Put(std::vector<T>& list, int param, T value) {
  if (param < 1) return;
  if (list.size() <= static_cast<size_t>(param)) list.resize(static_cast<size_t>(param) + 1, T());
  list[static_cast<size_t>(param)] = value;
}

template <class T>
T At(const std::vector<T>& list, size_t param) {
  return param < list.size() ? list[param] : T();
}

} // namespace

// ---------------------------------------------------------------- statements

StoreMySql::SqlOdbcMySql::~SqlOdbcMySql() { CloseDB(); }

long StoreMySql::SqlOdbcMySql::GetExecCount() { return execCount.load(); }

void StoreMySql::SqlOdbcMySql::CloseDB() {
  if (pKeyStmt) {
    // Free hands the key statement's errors to this object and deletes it.
    pKeyStmt->Free();
    pKeyStmt = nullptr;
  }
  SqlOdbc::CloseDB();
}

StoreMySql::SqlOdbcMySql* StoreMySql::SqlOdbcMySql::NewStmt() { return MakeStmt<SqlOdbcMySql>(); }

DString& StoreMySql::SqlOdbcMySql::Translate(DString& sql) {
  ReplaceOutsideQuotes(sql, "BIGINT IDENTITY", "BIGINT AUTO_INCREMENT");
  ReplaceOutsideQuotes(sql, "CLOB", "LONGTEXT");
  ReplaceOutsideQuotes(sql, "TO_NUMBER(", "0+(");
  ReplaceOutsideQuotes(sql, "TO_CHAR(", "(");
  // LENGTH counts bytes here; SUBSTR counts characters, as both do on SQLite.
  ReplaceRegexOutsideQuotes(sql, "\\bLENGTH\\(", "CHAR_LENGTH(");
  ReplaceRegexOutsideQuotes(sql, "CONSTRAINT \\w+", "");
  // A column's reference without a column list: the server would make it a
  // foreign key that the store's tree deletes cannot meet; table-level keys
  // with a column list stay.
  ReplaceRegexOutsideQuotes(sql, "REFERENCES vyrt_\\w+(?=\\s*(,|\\)|;|$))", "");
  return sql;
}

void StoreMySql::SqlOdbcMySql::Forget(int param) {
  Put<int*>(vI32, param, nullptr);
  Put<int64_t*>(vI64, param, nullptr);
  Put<double*>(vDbl, param, nullptr);
  Put<const char*>(vStr, param, nullptr);
  Put(vStrSize, param, 0);
}

bool StoreMySql::SqlOdbcMySql::Prepare(const char* sql) {
  vI32.clear();
  vI64.clear();
  vDbl.clear();
  vStr.clear();
  vStrSize.clear();
  lChanges = -1;
  return SqlOdbc::Prepare(sql);
}

bool StoreMySql::SqlOdbcMySql::Execute(const char* sql) {
  lChanges = -1;
  ++execCount;
  return SqlOdbc::Execute(sql);
}

long StoreMySql::SqlOdbcMySql::GetChangeCount() { return lChanges >= 0 ? lChanges : SqlOdbc::GetChangeCount(); }

bool StoreMySql::SqlOdbcMySql::PrepareSeq(const char*, const char* sql, int64_t* ids, int n) {
  if (!Prepare(sql)) return false;
  if (!ids || n < 1) return true;
  if (!pKeyStmt) {
    pKeyStmt = NewStmt();
    if (!pKeyStmt) return false;
    pKeyStmt->Init();
    if (!pKeyStmt->Prepare("SELECT LAST_INSERT_ID()")) {
      AppendError(pKeyStmt->GetErrorMsg(true).GetStr());
      return false;
    }
  }
  pSeqBeg = pSeqCur = ids;
  pSeqEnd = ids + n;
  return true;
}

void StoreMySql::SqlOdbcMySql::SetParamSize(int rows) {
  // The driver keeps running one row at a time; Execute walks the arrays.
  iParamRows = rows < 1 ? 1 : rows;
  vI32.clear();
  vI64.clear();
  vDbl.clear();
  vStr.clear();
  vStrSize.clear();
}

void StoreMySql::SqlOdbcMySql::BindParamSeq(int param) { BindParamNull(param); }

void StoreMySql::SqlOdbcMySql::BindParamNull(int param) {
  Forget(param);
  SqlOdbc::BindParamNull(param);
}

void StoreMySql::SqlOdbcMySql::BindParamI32(int param, int* value) {
  Forget(param);
  SqlOdbc::BindParamI32(param, value);
  Put(vI32, param, value);
}

void StoreMySql::SqlOdbcMySql::BindParamI64(int param, int64_t* value) {
  Forget(param);
  SqlOdbc::BindParamI64(param, value);
  Put(vI64, param, value);
}

void StoreMySql::SqlOdbcMySql::BindParamDbl(int param, double* value) {
  Forget(param);
  SqlOdbc::BindParamDbl(param, value);
  Put(vDbl, param, value);
}

void StoreMySql::SqlOdbcMySql::BindParamStr(int param, const char* value, int len) {
  Forget(param);
  SqlOdbc::BindParamStr(param, value, len);
  if (!value) return;
  Put(vStr, param, value);
  Put(vStrSize, param, len);
}

bool StoreMySql::SqlOdbcMySql::ReadKey() {
  int64_t key = 0;
  if (pKeyStmt->Execute() && pKeyStmt->FetchData() > 0) key = pKeyStmt->GetI64(0, 0);
  if (pKeyStmt->IsError()) AppendError(pKeyStmt->GetErrorMsg(true).GetStr());
  if (key == 0) {
    if (!IsError()) SetErrorMsg("ODBC: no key for the row inserted by\n%s\n", GetSQL().GetStr());
    return false;
  }
  *pSeqCur++ = key;
  return true;
}

bool StoreMySql::SqlOdbcMySql::Execute() {
  int rows = iParamRows < 1 ? 1 : iParamRows;
  // A row-by-row run: the driver sees one parameter set at a time.
  iParamRows = 1;
  long changes = 0;
  for (int row = 0; row < rows; ++row) {
    if (row > 0) {
      // Every bound array moves on to its next element.
      size_t params = std::max({vI32.size(), vI64.size(), vDbl.size(), vStr.size()});
      for (size_t p = 1; p < params; ++p) {
        int param = static_cast<int>(p);
        if (int* v = At(vI32, p)) BindParamI32(param, v + 1);
        else if (int64_t* v = At(vI64, p)) BindParamI64(param, v + 1);
        else if (double* v = At(vDbl, p)) BindParamDbl(param, v + 1);
        else if (const char* v = At(vStr, p)) {
          int size = At(vStrSize, p);
          BindParamStr(param, v + size, size);
        }
      }
      if (IsError()) return false;
    }
    int64_t* cursor = pSeqCur;
    ++execCount;
    if (!SqlOdbc::Execute()) return false;
    long rowChanges = SqlOdbc::GetChangeCount();
    if (rowChanges > 0) changes += rowChanges;
    pSeqCur = cursor;
    if (pSeqCur && pKeyStmt) {
      if (pSeqCur >= pSeqEnd) {
        SetErrorMsg("ODBC: more rows than keys for\n%s\n", GetSQL().GetStr());
        return false;
      }
      if (!ReadKey()) return false;
    }
  }
  lChanges = changes;
  return true;
}

// ---------------------------------------------------------------- store

StoreMySql::StoreMySql(const char* connection) : StoreSQL(&db) {
  // Texts travel as utf8mb4 (the driver takes the last CHARSET given).
  DString text = DString(connection ? connection : "") + ";CHARSET=utf8mb4";
  bool opened = db.OpenDB(text);
  text = "";
  if (!opened) return;
  // The session: new tables in InnoDB, "||" joins texts, and texts compare
  // byte for byte, as in a workspace file.
  for (const char* sql : {"SET default_storage_engine=InnoDB",
                          "SET SESSION sql_mode = CONCAT(@@SESSION.sql_mode, ',PIPES_AS_CONCAT')",
                          "SET collation_connection = utf8mb4_bin"})
    if (!db.Execute(sql)) return;
  db.Free();
  CheckSchema();
}

StoreMySql::~StoreMySql() { db.CloseDB(); }

// The lock name carries the database, so that the stores of one server do not
// share workspace locks.
bool StoreMySql::LockWksp(int64_t wkspId, int*) {
  if (Operation::GetCurr()) return false;
  int64_t locked = 0;
  {
    DSqlStmtHldr hldr(&db);
    DString sql = DString::Printf("SELECT GET_LOCK(CONCAT(DATABASE(), '.vyrt_workspaces.%" PRId64 "'),0)", wkspId);
    if (!hldr.Prepare(sql, false) || !hldr.Execute() || !hldr.FetchRow()) return false;
    locked = hldr.NextI64(0);
  }
  if (locked == 0) return false;
  return db.Commit();
}

bool StoreMySql::UnlockWksp(int64_t wkspId) {
  if (Operation::GetCurr()) return false;
  {
    DSqlStmtHldr hldr(&db);
    DString sql = DString::Printf("SELECT RELEASE_LOCK(CONCAT(DATABASE(), '.vyrt_workspaces.%" PRId64 "'))", wkspId);
    if (!hldr.Prepare(sql, false) || !hldr.Execute() || !hldr.FetchRow()) return false;
  }
  return db.Commit();
}
