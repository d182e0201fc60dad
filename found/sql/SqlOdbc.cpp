// SqlOdbc and SqlOdbcMSSQL: connection and statement objects over unixODBC.
#include "found/sql/SqlOdbc.h"

#include <sql.h>
#include <sqlext.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>

static_assert(std::is_same_v<SQLLEN, long>, "indicator arrays are declared as long");
static_assert(std::is_same_v<SQLULEN, unsigned long>, "the rows-fetched field is declared as unsigned long");

namespace {

inline SQLHSTMT Stmt(void* h) { return static_cast<SQLHSTMT>(h); }
inline SQLHDBC Dbc(void* h) { return static_cast<SQLHDBC>(h); }
inline SQLHENV Env(void* h) { return static_cast<SQLHENV>(h); }
inline SQLCHAR* Text(const char* s) { return reinterpret_cast<SQLCHAR*>(const_cast<char*>(s)); }

template <class T>
void Grow(std::vector<T>& v, int index) {
  if (index >= 0 && v.size() <= static_cast<size_t>(index)) v.resize(static_cast<size_t>(index) + 1);
}

} // namespace

SqlOdbc::SqlOdbc(const SqlOdbc* parent)
    : pSeqBeg(nullptr),
      pSeqCur(nullptr),
      pSeqEnd(nullptr),
      iParamRows(1),
      iFetchRows(1),
      pParent(const_cast<SqlOdbc*>(parent)),
      hEnv(parent ? parent->hEnv : nullptr),
      hDbc(parent ? parent->hDbc : nullptr),
      bUsed(false),
      iLocks(0),
      bDebug(false),
      hStmt(nullptr),
      iRowsFetched(0) {
  std::memset(acColName, 0, sizeof(acColName));
}

SqlOdbc::~SqlOdbc() {
  CloseDB();
  while (iLocks > 0) {
    mMutex.Unlock();
    --iLocks;
  }
}

bool SqlOdbc::OpenDB(const char* connection) {
  if (!pParent) {
    if (hDbc || hEnv) CloseDB();
    sSQL = "CONNECT";
    SQLHENV env = SQL_NULL_HENV;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    hEnv = env;
    if (env) SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLHDBC dbc = SQL_NULL_HDBC;
    SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
    if (!Ok(rc)) {
      SetError(rc);
      return false;
    }
    hDbc = dbc;
    SQLCHAR out[1024];
    SQLSMALLINT outLen = 0;
    rc = SQLDriverConnect(dbc, nullptr, Text(connection ? connection : ""), SQL_NTS, out, sizeof(out), &outLen,
                          SQL_DRIVER_NOPROMPT);
    if (!Ok(rc)) {
      SetError(rc);
      // Never connected: nothing to roll back or disconnect.
      SQLFreeHandle(SQL_HANDLE_DBC, dbc);
      hDbc = nullptr;
      return false;
    }
    rc = SQLSetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0);
    if (!Ok(rc)) {
      SetError(rc);
      return false;
    }
  }
  if (!hDbc) {
    SetError(SQL_INVALID_HANDLE);
    return false;
  }
  SQLHSTMT stmt = SQL_NULL_HSTMT;
  SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_STMT, Dbc(hDbc), &stmt);
  if (!Ok(rc)) {
    SetError(rc);
    return false;
  }
  hStmt = stmt;
  rc = SQLSetStmtAttr(stmt, SQL_ATTR_ROWS_FETCHED_PTR, &iRowsFetched, 0);
  if (!Ok(rc)) {
    SetError(rc);
    return false;
  }
  return true;
}

SqlOdbc* SqlOdbc::NewStmt() { return MakeStmt<SqlOdbc>(); }

void SqlOdbc::CloseDB() {
  if (hStmt) {
    SQLFreeHandle(SQL_HANDLE_STMT, Stmt(hStmt));
    hStmt = nullptr;
  }
  vColBinds.clear();
  if (hDbc) {
    if (!pParent) {
      sSQL = "DISCONNECT";
      SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, Dbc(hDbc), SQL_ROLLBACK);
      if (!Ok(rc)) SetError(rc);
      rc = SQLDisconnect(Dbc(hDbc));
      if (!Ok(rc)) SetError(rc);
      rc = SQLFreeHandle(SQL_HANDLE_DBC, Dbc(hDbc));
      if (!Ok(rc)) SetError(rc);
    }
    hDbc = nullptr;
  }
  if (hEnv) {
    if (!pParent) SQLFreeHandle(SQL_HANDLE_ENV, Env(hEnv));
    hEnv = nullptr;
  }
}

void SqlOdbc::SetError(int code) {
  DString msg = DString::Printf("ODBC: (%d)\n%s\n", code, sSQL.GetStr());
  if (code == SQL_ERROR && hDbc) {
    // The driver's diagnostics: the statement's first, then the connection's.
    struct {
      SQLSMALLINT type;
      void* handle;
    } sources[] = {{SQL_HANDLE_STMT, hStmt}, {SQL_HANDLE_DBC, hDbc}, {SQL_HANDLE_ENV, hEnv}};
    for (const auto& source : sources) {
      if (!source.handle) continue;
      for (SQLSMALLINT rec = 1; rec <= 32; ++rec) {
        SQLCHAR state[6] = {0};
        SQLINTEGER native = 0;
        SQLCHAR text[512] = {0};
        SQLSMALLINT len = 0;
        SQLRETURN rc = SQLGetDiagRec(source.type, source.handle, rec, state, &native, text, sizeof(text), &len);
        if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO) break;
        if (std::strcmp(reinterpret_cast<char*>(state), "00000") == 0) break;
        text[sizeof(text) - 1] = 0;
        msg += reinterpret_cast<char*>(text);
      }
    }
  }
  AppendError(msg.GetStr());
  if (hStmt) SQLCancel(Stmt(hStmt));
}

// ---------------------------------------------------------------- statement use

void SqlOdbc::Init() {
  bool locked = mMutex.Lock();
  if (locked) ++iLocks;
  if (!locked || bUsed) AppendError(DString::Printf("ODBC: connection is in use by: %s\n", sSQL.GetStr()));
}

void SqlOdbc::Free() {
  Finalize();
  if (iLocks > 0) {
    mMutex.Unlock();
    --iLocks;
  }
  if (pParent) {
    DString msg = GetErrorMsg(true);
    pParent->AppendError(msg.GetStr());
    delete this;
  }
}

bool SqlOdbc::Finalize() {
  if (hStmt) {
    for (SQLUSMALLINT option : {SQL_CLOSE, SQL_RESET_PARAMS, SQL_UNBIND}) {
      SQLRETURN rc = SQLFreeStmt(Stmt(hStmt), option);
      if (!Ok(rc)) {
        SetError(rc);
        return false;
      }
    }
  }
  vParamBufs.clear();
  vColBufs.clear();
  vColBinds.clear();
  pSeqBeg = pSeqCur = pSeqEnd = nullptr;
  bUsed = false;
  if (iParamRows > 1) {
    iParamRows = 1;
    SQLRETURN rc = SQLSetStmtAttr(Stmt(hStmt), SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(1), SQL_IS_INTEGER);
    if (!Ok(rc)) {
      SetError(rc);
      return false;
    }
  }
  if (iFetchRows > 1) {
    iFetchRows = 1;
    SQLRETURN rc =
        SQLSetStmtAttr(Stmt(hStmt), SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(1), SQL_IS_INTEGER);
    if (!Ok(rc)) {
      SetError(rc);
      return false;
    }
  }
  return true;
}

bool SqlOdbc::Prepare(const char* sql) {
  if (!Finalize()) return false;
  sSQL = sql ? sql : "";
  if (!hStmt) {
    SetError(SQL_INVALID_HANDLE);
    return false;
  }
  SQLRETURN rc = SQLPrepare(Stmt(hStmt), Text(sSQL.GetStr()), SQL_NTS);
  if (!Ok(rc)) {
    SetError(rc);
    return false;
  }
  return true;
}

bool SqlOdbc::Execute(const char* sql) {
  if (!Finalize()) return false;
  sSQL = sql ? sql : "";
  if (!hStmt) {
    SetError(SQL_INVALID_HANDLE);
    return false;
  }
  SQLRETURN rc = SQLExecDirect(Stmt(hStmt), Text(sSQL.GetStr()), SQL_NTS);
  if (!Ok(rc)) {
    SetError(rc);
    return false;
  }
  // Only a result to fetch keeps the statement in use (as on SQLite).
  SQLSMALLINT cols = 0;
  bUsed = Ok(SQLNumResultCols(Stmt(hStmt), &cols)) && cols > 0;
  return true;
}

bool SqlOdbc::Execute() {
  if (!hStmt) {
    SetError(SQL_INVALID_HANDLE);
    return false;
  }
  if (bUsed) {
    SQLRETURN rc = SQLFreeStmt(Stmt(hStmt), SQL_CLOSE);
    if (!Ok(rc)) {
      SetError(rc);
      return false;
    }
  }
  SQLRETURN rc = SQLExecute(Stmt(hStmt));
  if (!Ok(rc)) {
    SetError(rc);
    return false;
  }
  if (pSeqCur) {
    int64_t left = pSeqEnd - pSeqCur;
    pSeqCur += iParamRows < left ? iParamRows : left;
  }
  bUsed = true;
  return true;
}

bool SqlOdbc::Commit() {
  sSQL = "COMMIT";
  if (!hDbc) {
    SetError(SQL_INVALID_HANDLE);
    return false;
  }
  SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, Dbc(hDbc), SQL_COMMIT);
  if (!Ok(rc)) {
    SetError(rc);
    return false;
  }
  return true;
}

bool SqlOdbc::Rollback() {
  sSQL = "ROLLBACK";
  if (!hDbc) {
    SetError(SQL_INVALID_HANDLE);
    return false;
  }
  SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, Dbc(hDbc), SQL_ROLLBACK);
  if (!Ok(rc)) {
    SetError(rc);
    return false;
  }
  return true;
}

long SqlOdbc::GetChangeCount() {
  SQLLEN count = -1;
  SQLRETURN rc = SQLRowCount(Stmt(hStmt), &count);
  if (!Ok(rc)) {
    SetError(rc);
    return -1;
  }
  return static_cast<int>(count);
}

void SqlOdbc::SetParamSize(int rows) {
  if (rows < 1) rows = 1;
  if (rows == iParamRows) return;
  iParamRows = rows;
  SQLRETURN rc = SQLSetStmtAttr(Stmt(hStmt), SQL_ATTR_PARAMSET_SIZE,
                                reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(rows)), SQL_IS_INTEGER);
  if (!Ok(rc)) SetError(rc);
}

void SqlOdbc::SetFetchSize(int rows) {
  // 0 asks for single rows, as it does of SQLite.
  if (rows < 1) rows = 1;
  if (rows == iFetchRows) return;
  iFetchRows = rows;
  SQLRETURN rc = SQLSetStmtAttr(Stmt(hStmt), SQL_ATTR_ROW_ARRAY_SIZE,
                                reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(rows)), SQL_IS_INTEGER);
  if (!Ok(rc)) SetError(rc);
  // Columns bound before get indicator arrays for the new number of rows.
  for (size_t col = 0; col < vColBinds.size(); ++col)
    if (vColBinds[col].buf && vColBinds[col].rows < rows) DoBindCol(static_cast<int>(col), vColBinds[col]);
}

// ---------------------------------------------------------------- parameters

void SqlOdbc::BindParamNull(int param) {
  if (param < 1) return;
  Grow(vParamBufs, param);
  // One NULL indicator per parameter row, owned until the next finalize.
  int rows = iParamRows > 1 ? iParamRows : 1;
  std::unique_ptr<char[]> block(new char[sizeof(SQLLEN) * static_cast<size_t>(rows)]);
  SQLLEN* ind = reinterpret_cast<SQLLEN*>(block.get());
  for (int i = 0; i < rows; ++i) ind[i] = SQL_NULL_DATA;
  vParamBufs[static_cast<size_t>(param)] = std::move(block);
  SQLRETURN rc = SQLBindParameter(Stmt(hStmt), static_cast<SQLUSMALLINT>(param), SQL_PARAM_INPUT, SQL_C_CHAR,
                                  SQL_VARCHAR, 0, 0, nullptr, 0, ind);
  if (!Ok(rc)) SetError(rc);
}

void SqlOdbc::BindParamI32(int param, int* value) {
  SQLRETURN rc = SQLBindParameter(Stmt(hStmt), static_cast<SQLUSMALLINT>(param), SQL_PARAM_INPUT, SQL_C_LONG,
                                  SQL_INTEGER, 0, 0, value, 0, nullptr);
  if (!Ok(rc)) SetError(rc);
}

void SqlOdbc::BindParamI32Out(int param, int* value) {
  SQLRETURN rc = SQLBindParameter(Stmt(hStmt), static_cast<SQLUSMALLINT>(param), SQL_PARAM_OUTPUT, SQL_C_LONG,
                                  SQL_INTEGER, 0, 0, value, 0, nullptr);
  if (!Ok(rc)) SetError(rc);
}

bool SqlOdbc::BindParamI64As(int param, int64_t* value, int sqlType) {
  SQLRETURN rc = SQLBindParameter(Stmt(hStmt), static_cast<SQLUSMALLINT>(param), SQL_PARAM_INPUT, SQL_C_SBIGINT,
                                  static_cast<SQLSMALLINT>(sqlType), 0, 0, value, 0, nullptr);
  if (!Ok(rc)) {
    SetError(rc);
    return false;
  }
  return true;
}

void SqlOdbc::BindParamI64(int param, int64_t* value) { BindParamI64As(param, value, SQL_BIGINT); }

void SqlOdbc::BindParamDbl(int param, double* value) {
  SQLRETURN rc = SQLBindParameter(Stmt(hStmt), static_cast<SQLUSMALLINT>(param), SQL_PARAM_INPUT, SQL_C_DOUBLE,
                                  SQL_DOUBLE, 0, 0, value, 0, nullptr);
  if (!Ok(rc)) SetError(rc);
}

void SqlOdbc::BindParamStr(int param, const char* value, int len) {
  if (!value) {
    // A buffer without an indicator must hold a text: no text is NULL.
    BindParamNull(param);
    return;
  }
  SQLSMALLINT type = (len > 0 && len < 256) ? SQL_VARCHAR : SQL_LONGVARCHAR;
  SQLRETURN rc = SQLBindParameter(Stmt(hStmt), static_cast<SQLUSMALLINT>(param), SQL_PARAM_INPUT, SQL_C_CHAR, type,
                                  0, 0, const_cast<char*>(value), len, nullptr);
  if (!Ok(rc)) SetError(rc);
}

void SqlOdbc::BindParamSeq(int param) { BindParamI64(param, pSeqCur); }

bool SqlOdbc::PrepareWithKeys(const char* keyQuery, const char* sql, int64_t* ids, int n) {
  if (!ids || n < 1) return Prepare(sql);
  if (!Execute(keyQuery)) return false;
  SetFetchSize(n);
  BindColI64(0, ids);
  int got = FetchData();
  if (got < n) {
    if (!IsError()) SetErrorMsg("ODBC: %d keys wanted, %d came from\n%s\n", n, got < 0 ? 0 : got, keyQuery);
    return false;
  }
  if (!Prepare(sql)) return false;
  pSeqBeg = pSeqCur = ids;
  pSeqEnd = ids + n;
  return true;
}

int64_t SqlOdbc::GetLastSeqVal() {
  if (!pSeqCur || pSeqCur <= pSeqBeg) return 0;
  return pSeqCur[-1];
}

// ---------------------------------------------------------------- columns

bool SqlOdbc::DoBindCol(int col, ColBind& bind) {
  int rows = iFetchRows > 1 ? iFetchRows : 1;
  bind.ind.reset(new SQLLEN[static_cast<size_t>(rows)]());
  bind.rows = rows;
  SQLRETURN rc = SQLBindCol(Stmt(hStmt), static_cast<SQLUSMALLINT>(col + 1), static_cast<SQLSMALLINT>(bind.cType),
                            bind.buf, bind.len, bind.ind.get());
  if (!Ok(rc)) {
    SetError(rc);
    return false;
  }
  return true;
}

bool SqlOdbc::BindCol(int col, int cType, void* buf, long len) {
  if (!buf || col < 0) return false;
  int rows = iFetchRows > 1 ? iFetchRows : 1;
  std::memset(buf, 0, static_cast<size_t>(len) * static_cast<size_t>(rows));
  Grow(vColBinds, col);
  ColBind& bind = vColBinds[static_cast<size_t>(col)];
  bind.cType = cType;
  bind.buf = buf;
  bind.len = len;
  return DoBindCol(col, bind);
}

void SqlOdbc::BindColI32(int col, int* buf) { BindCol(col, SQL_C_LONG, buf, sizeof(int)); }
void SqlOdbc::BindColI64(int col, int64_t* buf) { BindCol(col, SQL_C_SBIGINT, buf, sizeof(int64_t)); }
void SqlOdbc::BindColDbl(int col, double* buf) { BindCol(col, SQL_C_DOUBLE, buf, sizeof(double)); }
void SqlOdbc::BindColStr(int col, char* buf, int len) {
  if (len <= 0) return;
  BindCol(col, SQL_C_CHAR, buf, len);
}

int SqlOdbc::FetchData() {
  iRowsFetched = 1;
  SQLRETURN rc = SQLFetch(Stmt(hStmt));
  if (rc == SQL_NO_DATA) return 0;
  if (!Ok(rc)) {
    SetError(rc);
    return -1;
  }
  int rows = static_cast<int>(iRowsFetched);
  int most = iFetchRows > 1 ? iFetchRows : 1;
  if (rows > most) rows = most;
  // NULL reads as 0 or the empty text, and every text is terminated.
  for (ColBind& bind : vColBinds) {
    if (!bind.buf) continue;
    char* base = static_cast<char*>(bind.buf);
    for (int row = 0; row < rows && row < bind.rows; ++row) {
      char* cell = base + static_cast<size_t>(row) * static_cast<size_t>(bind.len);
      if (bind.ind[row] == SQL_NULL_DATA) std::memset(cell, 0, static_cast<size_t>(bind.len));
      else if (bind.cType == SQL_C_CHAR) cell[bind.len - 1] = 0;
    }
  }
  return rows;
}

int SqlOdbc::GetColNum() {
  SQLSMALLINT count = 0;
  SQLRETURN rc = SQLNumResultCols(Stmt(hStmt), &count);
  if (!Ok(rc)) {
    SetError(rc);
    return -1;
  }
  return count;
}

const char* SqlOdbc::GetColName(int col, int* type) {
  std::memset(acColName, 0, sizeof(acColName));
  SQLSMALLINT nameLen = 0, dataType = 0, digits = 0, nullable = 0;
  SQLULEN size = 0;
  SQLRETURN rc = SQLDescribeCol(Stmt(hStmt), static_cast<SQLUSMALLINT>(col + 1), reinterpret_cast<SQLCHAR*>(acColName),
                                sizeof(acColName), &nameLen, &dataType, &size, &digits, &nullable);
  if (!Ok(rc)) {
    SetError(rc);
    acColName[0] = 0;
    return acColName;
  }
  acColName[sizeof(acColName) - 1] = 0;
  if (type) *type = dataType;
  return acColName;
}

int SqlOdbc::GetI32(int col, int dflt) {
  SQLINTEGER value = dflt;
  SQLLEN ind = 0;
  SQLRETURN rc = SQLGetData(Stmt(hStmt), static_cast<SQLUSMALLINT>(col + 1), SQL_C_LONG, &value, 0, &ind);
  if (!Ok(rc)) {
    SetError(rc);
    return dflt;
  }
  if (ind == SQL_NULL_DATA || rc == SQL_NO_DATA) return dflt;
  return value;
}

double SqlOdbc::GetDbl(int col, double dflt) {
  SQLDOUBLE value = dflt;
  SQLLEN ind = 0;
  SQLRETURN rc = SQLGetData(Stmt(hStmt), static_cast<SQLUSMALLINT>(col + 1), SQL_C_DOUBLE, &value, 0, &ind);
  if (!Ok(rc)) {
    SetError(rc);
    return dflt;
  }
  if (ind == SQL_NULL_DATA || rc == SQL_NO_DATA) return dflt;
  return value;
}

int64_t SqlOdbc::GetI64(int col, int64_t dflt) {
  char text[22] = {0};
  SQLLEN ind = 0;
  SQLRETURN rc = SQLGetData(Stmt(hStmt), static_cast<SQLUSMALLINT>(col + 1), SQL_C_CHAR, text, sizeof(text), &ind);
  if (!Ok(rc)) {
    SetError(rc);
    return dflt;
  }
  text[sizeof(text) - 1] = 0;
  if (ind == SQL_NULL_DATA || rc == SQL_NO_DATA || !text[0]) return dflt;
  return std::strtoll(text, nullptr, 10);
}

const char* SqlOdbc::GetStr(int col, DString* out) {
  SQLUSMALLINT column = static_cast<SQLUSMALLINT>(col + 1);
  if (!out) {
    // Each column keeps its own text until the next fetch, as on SQLite.
    if (col < 0) return nullptr;
    Grow(vCellTexts, col);
    DString& cell = vCellTexts[static_cast<size_t>(col)];
    bool isNull = false;
    ReadText(column, &cell, &isNull);
    return isNull ? nullptr : cell.GetStr();
  }
  bool isNull = false;
  return ReadText(column, out, &isNull);
}

const char* SqlOdbc::ReadText(unsigned short column, DString* out, bool* isNull) {
  // Read in chunks: drivers need not tell the length of a converted value.
  std::string text;
  char chunk[1024];
  for (bool first = true;; first = false) {
    SQLLEN ind = 0;
    SQLRETURN rc = SQLGetData(Stmt(hStmt), column, SQL_C_CHAR, chunk, sizeof(chunk), &ind);
    if (rc == SQL_NO_DATA) {
      if (first) return ""; // read before: nothing to give
      break;
    }
    if (!Ok(rc)) {
      SetError(rc);
      return "";
    }
    // NULL leaves the caller's text as it was, an empty text empties it (as on SQLite).
    if (ind == SQL_NULL_DATA) {
      *isNull = true;
      return "";
    }
    size_t got = (ind == SQL_NO_TOTAL || ind < 0 || static_cast<size_t>(ind) >= sizeof(chunk)) ? sizeof(chunk) - 1
                                                                                                  : static_cast<size_t>(ind);
    text.append(chunk, got);
    if (rc == SQL_SUCCESS) break; // the last chunk
  }
  out->SetString(text.data(), static_cast<int>(text.size()));
  return out->GetStr();
}

// ---------------------------------------------------------------- SQL Server

DString& SqlOdbcMSSQL::Translate(DString& sql) {
  ReplaceOutsideQuotes(sql, "DOUBLE", "FLOAT");
  ReplaceOutsideQuotes(sql, "CLOB", "TEXT");
  return sql;
}

bool SqlOdbcMSSQL::PrepareSeq(const char*, const char* sql, int64_t* ids, int n) {
  // The identity column fills itself: drop the id column that stands last with
  // its parameter marker, and ask for the new identity after the insert.
  DString text(sql ? sql : "");
  ReplaceOutsideQuotes(text, ", id)", ")");
  ReplaceOutsideQuotes(text, ",?)", ")");
  text += " SELECT SCOPE_IDENTITY()";
  if (!Prepare(text)) return false;
  if (ids && n > 0) {
    pSeqBeg = pSeqCur = ids;
    pSeqEnd = ids + n;
  }
  return true;
}

void SqlOdbcMSSQL::BindParamSeq(int) {}

void SqlOdbcMSSQL::BindParamI64(int param, int64_t* value) { BindParamI64As(param, value, SQL_BIGINT); }

bool SqlOdbcMSSQL::Execute() {
  if (!SqlOdbc::Execute()) return false;
  if (!pSeqCur) return true;
  int64_t* from = pSeqCur - iParamRows;
  if (from < pSeqBeg) from = pSeqBeg;
  for (int64_t* id = from; id < pSeqCur; ++id) {
    if (FetchData() <= 0) return false;
    *id = GetI64(0, 0);
    SQLRETURN rc = SQLMoreResults(Stmt(GetStmtHandle()));
    if (!Ok(rc)) SetError(rc);
  }
  return true;
}
