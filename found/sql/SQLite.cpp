// SQLite: connection and statement objects over the SQLite 3 library, with the
// transaction and retry rules and the dialect translation.
#include "found/sql/SQLite.h"

#include "found/os/DOs.h"
#include "found/report/Report.h"

#include <sqlite3.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

int EnvInt(const char* name, int dflt) {
  const char* value = std::getenv(name);
  if (!value || !*value) return dflt;
  char* end = nullptr;
  long n = std::strtol(value, &end, 10);
  if (end == value || n < 0 || n > 1000000000L) return dflt;
  return static_cast<int>(n);
}

const int kBusySleepMs = 50;
const int kQuestionSleepMs = 2000;

void SqrtFunc(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
    sqlite3_result_null(ctx);
    return;
  }
  double v = sqlite3_value_double(argv[0]);
  if (v < 0) sqlite3_result_null(ctx);
  else sqlite3_result_double(ctx, std::sqrt(v));
}

const char* SkipSpace(const char* p) {
  while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') ++p;
  return p;
}

// Matches a keyword (without regard to case) followed by a space or the end.
bool Keyword(const char*& p, const char* word) {
  size_t n = std::strlen(word);
  if (strncasecmp(p, word, n) != 0) return false;
  char c = p[n];
  if (c && c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
  p = SkipSpace(p + n);
  return true;
}

// An identifier, bare or quoted ("x", [x], `x`); its plain name goes to name.
bool Identifier(const char*& p, DString& name) {
  name = "";
  char close = 0;
  if (*p == '"') close = '"';
  else if (*p == '[') close = ']';
  else if (*p == '`') close = '`';
  if (close) {
    const char* q = p + 1;
    for (;;) {
      if (!*q) return false;
      if (*q == close) {
        if (close != ']' && q[1] == close) {
          name += close;
          q += 2;
          continue;
        }
        break;
      }
      name += *q++;
    }
    p = q + 1;
  } else {
    const char* q = p;
    while (*q && (std::isalnum(static_cast<unsigned char>(*q)) || *q == '_' || *q == '$' ||
                  static_cast<unsigned char>(*q) >= 0x80))
      name += *q++;
    if (q == p) return false;
    p = q;
  }
  p = SkipSpace(p);
  return !name.IsEmpty();
}

DString QuoteIdent(const char* name) {
  DString out("\"");
  for (const char* p = name; *p; ++p) {
    if (*p == '"') out += '"';
    out += *p;
  }
  out += '"';
  return out;
}

// Splits the text between the outer parentheses of a CREATE TABLE statement at
// its top-level commas. False when the parentheses are not found.
bool SplitDefinitions(const DString& create, DString& head, std::vector<DString>& items, DString& tail) {
  const char* s = create.GetStr();
  const char* open = std::strchr(s, '(');
  if (!open) return false;
  int depth = 0;
  char quote = 0;
  const char* start = open + 1;
  for (const char* p = open; *p; ++p) {
    if (quote) {
      if (*p == quote) quote = 0;
      continue;
    }
    if (*p == '\'' || *p == '"' || *p == '`') {
      quote = *p;
    } else if (*p == '[') {
      quote = ']';
    } else if (*p == '(') {
      ++depth;
    } else if (*p == ')') {
      if (--depth == 0) {
        DString item;
        item.SetString(start, static_cast<int>(p - start));
        items.push_back(item);
        head.SetString(s, static_cast<int>(open - s));
        tail = p + 1;
        return true;
      }
    } else if (*p == ',' && depth == 1) {
      DString item;
      item.SetString(start, static_cast<int>(p - start));
      items.push_back(item);
      start = p + 1;
    }
  }
  return false;
}

} // namespace

// Counts the attempts of one operation and bounds its busy retries.
class SQLite::Attempts {
public:
  explicit Attempts(const SQLite* owner) : db(owner), start(GetTickCnt()) {}
  // True when one more busy retry is allowed; counts it.
  bool BusyRetry() {
    if (!db->bRetry) return false;
    if (busy >= db->iBusyRetries) return false;
    if (static_cast<int64_t>(GetTickCnt() - start) + kBusySleepMs > db->iBusyMs) return false;
    ++busy;
    ++attempt;
    SleepMs(kBusySleepMs);
    return true;
  }
  const SQLite* db;
  uint32_t start;
  int attempt = 1;
  int busy = 0;
};

SQLite::SQLite(const SQLite* parent)
    : pParent(const_cast<SQLite*>(parent)),
      pDB(parent ? parent->pDB : nullptr),
      pStmt(nullptr),
      bReserved(false),
      iLastSeqVal(0),
      pSeqCur(nullptr),
      pSeqEnd(nullptr),
      iParamRows(1),
      iFetchRows(0),
      iMaxIndex(0),
      iLastCode(0),
      bRetry(parent ? parent->bRetry : false),
      iRetryLimit(parent ? parent->iRetryLimit : 20),
      iBusyRetries(parent ? parent->iBusyRetries : EnvInt("VYR_SQLITE_BUSY_RETRIES", 1200)),
      iBusyMs(parent ? parent->iBusyMs : EnvInt("VYR_SQLITE_BUSY_MS", 60000)),
      bDebug(false),
      iLocks(0) {}

SQLite::~SQLite() {
  CloseDB();
  while (iLocks > 0) {
    GetMutex()->Unlock();
    --iLocks;
  }
}

DMutex* SQLite::GetMutex() const { return pParent ? &pParent->mMutex : const_cast<DMutex*>(&mMutex); }

bool* SQLite::GetReserved() const { return pParent ? &pParent->bReserved : const_cast<bool*>(&bReserved); }

bool SQLite::OpenDB(const char* path) {
  if (pParent) return false;
  if (pDB) CloseDB();
  const char* file = path ? path : "";
  sqlite3* db = nullptr;
  int code = sqlite3_open(file, &db);
  if (code != SQLITE_OK) {
    AppendError(DString::Printf("Can't open SQLite DB file %s: %s (code=%d)\n", file,
                                db ? sqlite3_errmsg(db) : sqlite3_errstr(code), code));
    if (db) sqlite3_close(db);
    return false;
  }
  pDB = db;
  sqlite3_busy_timeout(pDB, 5000);
  // Standard deviations need a square root; older libraries lack it.
  sqlite3_stmt* probe = nullptr;
  if (sqlite3_prepare_v2(pDB, "SELECT sqrt(1.0)", -1, &probe, nullptr) != SQLITE_OK)
    sqlite3_create_function(pDB, "sqrt", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, SqrtFunc, nullptr,
                            nullptr);
  sqlite3_finalize(probe);
  return true;
}

void SQLite::SetBusyTimeout(int milliseconds) {
  if (pDB) sqlite3_busy_timeout(pDB, milliseconds);
}

void SQLite::CloseDB() {
  DSingleLock lock(GetMutex(), true);
  if (pStmt) Finalize();
  if (!pParent && pDB) {
    // Statements still prepared elsewhere keep the connection alive until finalized.
    sqlite3_close_v2(pDB);
    pDB = nullptr;
  }
}

SQLite* SQLite::NewStmt() { return new SQLite(this); }

// ---------------------------------------------------------------- statement use

void SQLite::Init() {
  if (!pDB) return;
  bool locked = GetMutex()->Lock();
  if (locked) ++iLocks;
  if (!locked || pStmt) {
    AppendError(DString::Printf("sqlite3: DB is in use by: %s\n", sSQL.GetStr()));
    return;
  }
  if (sqlite3_get_autocommit(pDB)) {
    int code = sqlite3_exec(pDB, "BEGIN", nullptr, nullptr, nullptr);
    if (code != SQLITE_OK)
      AppendError(DString::Printf("sqlite3: Can't begin transaction: %s (code=%d)\n", sqlite3_errmsg(pDB), code));
    else *GetReserved() = false;
  }
}

void SQLite::Free() {
  Finalize();
  if (iLocks > 0) {
    GetMutex()->Unlock();
    --iLocks;
  }
  if (pParent) {
    DString msg = GetErrorMsg(true);
    pParent->AppendError(msg.GetStr());
    delete this;
  }
}

void SQLite::Finalize() {
  if (pStmt) {
    sqlite3_finalize(pStmt);
    pStmt = nullptr;
  }
  pSeqCur = pSeqEnd = nullptr;
  iLastSeqVal = 0;
  iParamRows = 1;
  iFetchRows = 0;
  iMaxIndex = 0;
  std::vector<int*>().swap(vI32);
  std::vector<int64_t*>().swap(vI64);
  std::vector<double*>().swap(vDbl);
  std::vector<char*>().swap(vStr);
  std::vector<int>().swap(vStrLen);
}

bool SQLite::Begin(const char* sql) {
  bool* reserved = GetReserved();
  if (*reserved) return true;
  const char* p = SkipSpace(sql ? sql : "");
  if (strncasecmp(p, "SELECT", 6) == 0) return true;
  if (!Commit()) return false;
  int code = sqlite3_exec(pDB, "BEGIN", nullptr, nullptr, nullptr);
  if (code != SQLITE_OK) {
    AppendError(DString::Printf("sqlite3: Can't begin new transaction: %s (code=%d)\n", sqlite3_errmsg(pDB), code));
    return false;
  }
  *reserved = true;
  return true;
}

bool SQLite::Prepare(const char* sql) {
  if (!pDB) return false;
  Finalize();
  sSQL = sql ? sql : "";
  iLastCode = 0;
  if (!Begin(sSQL)) return false;
  Attempts attempts(this);
  for (;;) {
    int code = sqlite3_prepare_v2(pDB, sSQL.GetStr(), -1, &pStmt, nullptr);
    if (code == SQLITE_OK) return true;
    if (code == SQLITE_BUSY && attempts.BusyRetry()) continue;
    if (pStmt) {
      sqlite3_finalize(pStmt);
      pStmt = nullptr;
    }
    AppendError(
        DString::Printf("sqlite3: Can't prepare SQL: %s: %s (code=%d)\n", sSQL.GetStr(), sqlite3_errmsg(pDB), code));
    return false;
  }
}

bool SQLite::PrepareSeq(const char*, const char* sql, int64_t* ids, int n) {
  if (!Prepare(sql)) return false;
  if (ids && n > 0) {
    pSeqCur = ids;
    pSeqEnd = ids + n;
  }
  return true;
}

bool SQLite::RetryOrFail(Attempts& attempts, int code, const DString& message) {
  if ((code == SQLITE_IOERR || code == SQLITE_FULL || code == SQLITE_CANTOPEN) &&
      attempts.attempt <= iRetryLimit / 2) {
    if (Report::UserQuestion(true, "%s, retry %d time?\n", message.GetStr(), attempts.attempt)) {
      SleepMs(kQuestionSleepMs);
      ++attempts.attempt;
      return true;
    }
  }
  AppendError(message + "\n");
  return false;
}

// Runs a statement with sqlite3_exec under the retry rule; what selects the message.
bool SQLite::RunRetried(const char* sql, const char* what) {
  Attempts attempts(this);
  for (;;) {
    int code = sqlite3_exec(pDB, sql, nullptr, nullptr, nullptr);
    iLastCode = code;
    if (code == SQLITE_OK) return true;
    if (code == SQLITE_BUSY && attempts.BusyRetry()) continue;
    DString message;
    if (what) message.Format("sqlite3: Can't %s: %s (code=%d)", what, sqlite3_errmsg(pDB), code);
    else message.Format("sqlite3: Can't execute SQL: %s: %s (code=%d)", sql, sqlite3_errmsg(pDB), code);
    if (!RetryOrFail(attempts, code, message)) return false;
  }
}

bool SQLite::Execute(const char* sql) {
  if (!pDB) return false;
  Finalize();
  sSQL = sql ? sql : "";
  DSingleLock lock(GetMutex(), true);
  if (!Begin(sSQL)) return false;
  bool handled = false;
  bool done = ModifyColumn(sSQL, &handled);
  if (handled) return done;
  return RunRetried(sSQL, nullptr);
}

bool SQLite::DoStep() {
  Attempts attempts(this);
  for (;;) {
    int code = sqlite3_step(pStmt);
    iLastCode = code;
    if (code == SQLITE_ROW) return true;
    if (code == SQLITE_DONE) {
      sqlite3_reset(pStmt);
      return true;
    }
    if (code == SQLITE_BUSY && attempts.BusyRetry()) continue;
    // Every other code is a failure; reset so that the statement can run again.
    int reset = sqlite3_reset(pStmt);
    if (code == SQLITE_ERROR && reset != SQLITE_OK) code = reset;
    iLastCode = code;
    DString message;
    message.Format("sqlite3: Can't execute prepared SQL: %s (code=%d): %s", sqlite3_errmsg(pDB), code, sSQL.GetStr());
    if (!RetryOrFail(attempts, code, message)) return false;
  }
}

void SQLite::BindValue(int param, int type) {
  int code = SQLITE_OK;
  size_t i = static_cast<size_t>(param);
  switch (type) {
  case 0: code = sqlite3_bind_int(pStmt, param, *vI32[i]); break;
  case 1: code = sqlite3_bind_int64(pStmt, param, *vI64[i]); break;
  case 2: code = sqlite3_bind_double(pStmt, param, *vDbl[i]); break;
  default: {
    const char* text = vStr[i];
    int len = vStrLen[i];
    int n = len > 0 ? static_cast<int>(strnlen(text, static_cast<size_t>(len))) : -1;
    code = sqlite3_bind_text(pStmt, param, text, n, SQLITE_TRANSIENT);
  }
  }
  if (code != SQLITE_OK)
    AppendError(DString::Printf("sqlite3: Can't bind parameter %d: %s (code=%d)\n", param, sqlite3_errmsg(pDB), code));
}

bool SQLite::Execute() {
  if (!pDB) return false;
  if (!pStmt) {
    AppendError(DString::Printf("sqlite3: Statement is not prepared: %s\n", sqlite3_errmsg(pDB)));
    return false;
  }
  for (;;) {
    if (!DoStep()) return false;
    if (pSeqCur) {
      iLastSeqVal = sqlite3_last_insert_rowid(pDB);
      if (pSeqCur < pSeqEnd) *pSeqCur++ = iLastSeqVal;
    }
    if (--iParamRows <= 0) return true;
    for (int index = 1; index <= iMaxIndex; ++index) {
      size_t i = static_cast<size_t>(index);
      if (i < vI32.size() && vI32[i]) {
        ++vI32[i];
        BindValue(index, 0);
      }
      if (i < vI64.size() && vI64[i]) {
        ++vI64[i];
        BindValue(index, 1);
      }
      if (i < vDbl.size() && vDbl[i]) {
        ++vDbl[i];
        BindValue(index, 2);
      }
      if (i < vStr.size() && vStr[i]) {
        vStr[i] += vStrLen[i];
        BindValue(index, 3);
      }
    }
  }
}

int SQLite::FetchData() {
  if (!pDB) return -1;
  if (!pStmt) {
    AppendError(DString::Printf("sqlite3: Statement was not executed: %s (code=%d): %s\n", sqlite3_errmsg(pDB),
                                iLastCode, sSQL.GetStr()));
    return -1;
  }
  int fetched = 0;
  for (;;) {
    if (iLastCode == SQLITE_DONE) return fetched;
    if (iLastCode == SQLITE_ROW) {
      iLastCode = 0;
      if (iFetchRows > 0) {
        int columns = sqlite3_column_count(pStmt);
        for (int col = 0; col <= iMaxIndex && col < columns; ++col) {
          size_t i = static_cast<size_t>(col);
          if (i < vI32.size() && vI32[i]) *vI32[i]++ = sqlite3_column_int(pStmt, col);
          if (i < vI64.size() && vI64[i]) *vI64[i]++ = sqlite3_column_int64(pStmt, col);
          if (i < vDbl.size() && vDbl[i]) *vDbl[i]++ = sqlite3_column_double(pStmt, col);
          if (i < vStr.size() && vStr[i]) {
            int len = vStrLen[i];
            if (len > 0) {
              // Always terminated: at most len - 1 bytes of text.
              const char* text = reinterpret_cast<const char*>(sqlite3_column_text(pStmt, col));
              int n = text ? sqlite3_column_bytes(pStmt, col) : 0;
              if (n > len - 1) n = len - 1;
              if (n > 0) std::memcpy(vStr[i], text, static_cast<size_t>(n));
              vStr[i][n] = 0;
              vStr[i] += len;
            }
          }
        }
        --iFetchRows;
      }
      ++fetched;
      if (iFetchRows == 0) return fetched;
    }
    if (!DoStep()) return -1;
  }
}

bool SQLite::Commit() {
  if (!pDB) return false;
  DSingleLock lock(GetMutex(), true);
  *GetReserved() = false;
  if (sqlite3_get_autocommit(pDB)) return true;
  return RunRetried("COMMIT", "commit transaction");
}

bool SQLite::Rollback() {
  if (!pDB) return false;
  DSingleLock lock(GetMutex(), true);
  *GetReserved() = false;
  if (sqlite3_get_autocommit(pDB)) return false;
  int code = sqlite3_exec(pDB, "ROLLBACK", nullptr, nullptr, nullptr);
  if (code != SQLITE_OK) {
    AppendError(DString::Printf("sqlite3: Can't rollback transaction: %s (code=%d)\n", sqlite3_errmsg(pDB), code));
    return false;
  }
  return true;
}

long SQLite::GetChangeCount() { return pDB ? sqlite3_changes(pDB) : 0; }

// ---------------------------------------------------------------- columns

int SQLite::GetColNum() { return pStmt ? sqlite3_column_count(pStmt) : 0; }

const char* SQLite::GetColName(int col) {
  if (!pStmt || col < 0 || col >= sqlite3_column_count(pStmt)) return nullptr;
  return sqlite3_column_name(pStmt, col);
}

int SQLite::GetI32(int col, int dflt) {
  if (!pStmt || col < 0 || col >= sqlite3_column_count(pStmt)) return dflt;
  if (dflt != 0 && sqlite3_column_type(pStmt, col) == SQLITE_NULL) return dflt;
  return sqlite3_column_int(pStmt, col);
}

int64_t SQLite::GetI64(int col, int64_t dflt) {
  if (!pStmt || col < 0 || col >= sqlite3_column_count(pStmt)) return dflt;
  if (dflt != 0 && sqlite3_column_type(pStmt, col) == SQLITE_NULL) return dflt;
  return sqlite3_column_int64(pStmt, col);
}

double SQLite::GetDbl(int col, double dflt) {
  if (!pStmt || col < 0 || col >= sqlite3_column_count(pStmt)) return dflt;
  if (!(dflt == 0.0) && sqlite3_column_type(pStmt, col) == SQLITE_NULL) return dflt;
  return sqlite3_column_double(pStmt, col);
}

const char* SQLite::GetStr(int col, DString* out) {
  if (!pStmt || col < 0 || col >= sqlite3_column_count(pStmt)) return nullptr;
  const char* text = reinterpret_cast<const char*>(sqlite3_column_text(pStmt, col));
  if (out && text) *out = text;
  return text;
}

void SQLite::Register(int index) {
  size_t need = static_cast<size_t>(index) + 1;
  if (vI32.size() < need) {
    vI32.resize(need, nullptr);
    vI64.resize(need, nullptr);
    vDbl.resize(need, nullptr);
    vStr.resize(need, nullptr);
    vStrLen.resize(need, 0);
  }
  if (index > iMaxIndex) iMaxIndex = index;
}

void SQLite::BindColI32(int col, int* buf) {
  if (col < 0) return;
  Register(col);
  vI32[static_cast<size_t>(col)] = buf;
}

void SQLite::BindColI64(int col, int64_t* buf) {
  if (col < 0) return;
  Register(col);
  vI64[static_cast<size_t>(col)] = buf;
}

void SQLite::BindColDbl(int col, double* buf) {
  if (col < 0) return;
  Register(col);
  vDbl[static_cast<size_t>(col)] = buf;
}

void SQLite::BindColStr(int col, char* buf, int len) {
  if (col < 0) return;
  Register(col);
  vStr[static_cast<size_t>(col)] = buf;
  vStrLen[static_cast<size_t>(col)] = len;
}

// ---------------------------------------------------------------- parameters

void SQLite::BindParamSeq(int param) { BindParamNull(param); }

void SQLite::BindParamNull(int param) {
  if (!pDB || !pStmt) return;
  int code = sqlite3_bind_null(pStmt, param);
  if (code != SQLITE_OK)
    AppendError(DString::Printf("sqlite3: Can't bind parameter %d: %s (code=%d)\n", param, sqlite3_errmsg(pDB), code));
}

void SQLite::BindParamI32(int param, int* value) {
  if (!pDB || !pStmt || !value || param < 1) return;
  if (iParamRows > 1) BindColI32(param, value);
  int code = sqlite3_bind_int(pStmt, param, *value);
  if (code != SQLITE_OK)
    AppendError(DString::Printf("sqlite3: Can't bind parameter %d: %s (code=%d)\n", param, sqlite3_errmsg(pDB), code));
}

void SQLite::BindParamI64(int param, int64_t* value) {
  if (!pDB || !pStmt || !value || param < 1) return;
  if (iParamRows > 1) BindColI64(param, value);
  int code = sqlite3_bind_int64(pStmt, param, *value);
  if (code != SQLITE_OK)
    AppendError(DString::Printf("sqlite3: Can't bind parameter %d: %s (code=%d)\n", param, sqlite3_errmsg(pDB), code));
}

void SQLite::BindParamDbl(int param, double* value) {
  if (!pDB || !pStmt || !value || param < 1) return;
  if (iParamRows > 1) BindColDbl(param, value);
  int code = sqlite3_bind_double(pStmt, param, *value);
  if (code != SQLITE_OK)
    AppendError(DString::Printf("sqlite3: Can't bind parameter %d: %s (code=%d)\n", param, sqlite3_errmsg(pDB), code));
}

void SQLite::BindParamStr(int param, const char* value, int len) {
  if (!pDB || !pStmt || param < 1) return;
  if (!value) {
    BindParamNull(param);
    return;
  }
  if (iParamRows > 1) BindColStr(param, const_cast<char*>(value), len);
  int n = (iParamRows > 1 && len > 0) ? static_cast<int>(strnlen(value, static_cast<size_t>(len))) : -1;
  int code = sqlite3_bind_text(pStmt, param, value, n, SQLITE_TRANSIENT);
  if (code != SQLITE_OK)
    AppendError(DString::Printf("sqlite3: Can't bind parameter %d: %s (code=%d)\n", param, sqlite3_errmsg(pDB), code));
}

// ---------------------------------------------------------------- dialect

DString& SQLite::Translate(DString& sql) {
  // A column change is carried out by Execute (the table is rebuilt), so
  // "MODIFY COLUMN" is left as it is.
  ReplaceOutsideQuotes(sql, "BIGINT IDENTITY", "INTEGER");
  ReplaceOutsideQuotes(sql, "PRIMARY KEY,", "PRIMARY KEY AUTOINCREMENT,");
  ReplaceOutsideQuotes(sql, "CURRENT_TIMESTAMP", "DATETIME('now','localtime')");
  ReplaceOutsideQuotes(sql, "TO_NUMBER(", "0+(");
  ReplaceOutsideQuotes(sql, "TO_CHAR(", "(");
  ReplaceOutsideQuotes(sql, "NULLIf(?,0)", "?");
  return sql;
}

bool SQLite::ConvertDate(const char* text, DString* out) const {
  if (!text || std::strncmp(text, "{ ts ", 5) != 0) return false;
  DString rest(text + 5);
  rest.Remove('}');
  // Only one quoted literal may follow, so the text cannot change a statement;
  // SQLite compares dates as their 'YYYY-MM-DD HH:MM:SS' texts.
  const char* p = SkipSpace(rest.GetStr());
  if (*p != '\'') return false;
  const char* close = std::strchr(p + 1, '\'');
  if (!close || *SkipSpace(close + 1)) return false;
  DString literal;
  literal.SetString(p, static_cast<int>(close - p + 1));
  if (out) *out = literal;
  return true;
}

DString SQLite::SqlLike(const char* column, DString pattern) {
  // GLOB takes "*" itself; its other special characters are bracketed to match themselves.
  DString text = PatternText(pattern);
  DString glob;
  for (const char* p = text.GetStr(); *p; ++p) {
    if (*p == '?') glob += "[?]";
    else if (*p == '[') glob += "[[]";
    else glob += *p;
  }
  return DString::Printf("%s GLOB %s", column ? column : "", QuoteLiteral(glob).GetStr());
}

DString SQLite::SqlLikeNoCase(const char* column, DString pattern) {
  DString literal = QuoteLiteral(EscapeLike(PatternText(pattern)));
  return DString::Printf("%s LIKE %s ESCAPE '#'", column ? column : "", literal.GetStr());
}

DString SQLite::SqlStdDev(const char* column) {
  const char* c = column ? column : "";
  return DString::Printf("SQRT(MAX((SUM(1.0*(%s)*(%s)) - SUM(1.0*(%s))*SUM(1.0*(%s)) / COUNT(%s)) / COUNT(%s), 0.0))",
                         c, c, c, c, c, c);
}

// ---------------------------------------------------------------- column change

// ALTER TABLE t MODIFY COLUMN c <definition>: SQLite cannot change a column, so
// the table is rebuilt with the new definition and its rows, indexes and
// triggers, all under one savepoint.
bool SQLite::ModifyColumn(const DString& sql, bool* handled) {
  *handled = false;
  const char* p = SkipSpace(sql.GetStr());
  DString table, column;
  if (!Keyword(p, "ALTER") || !Keyword(p, "TABLE") || !Identifier(p, table) || !Keyword(p, "MODIFY") ||
      !Keyword(p, "COLUMN") || !Identifier(p, column))
    return false;
  *handled = true;
  DString definition(p);
  definition.TrimRight(" \t\r\n;");
  auto fail = [&](const char* why) {
    AppendError(DString::Printf("sqlite3: Can't modify column %s of table %s: %s\n", column.GetStr(), table.GetStr(), why));
    return false;
  };

  // The table's CREATE statement and its indexes and triggers.
  DString create;
  std::vector<DString> extras;
  std::vector<DString> names;
  {
    sqlite3_stmt* st = nullptr;
    // Table names compare without regard to case, as SQLite itself compares them.
    if (sqlite3_prepare_v2(pDB,
                           "SELECT type, sql, tbl_name FROM sqlite_master WHERE tbl_name = ?1 COLLATE NOCASE AND sql "
                           "IS NOT NULL",
                           -1, &st, nullptr) != SQLITE_OK)
      return fail(sqlite3_errmsg(pDB));
    sqlite3_bind_text(st, 1, table.GetStr(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(st) == SQLITE_ROW) {
      const char* type = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
      const char* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
      if (!type || !text) continue;
      if (std::strcmp(type, "table") == 0) {
        create = text;
        if (const char* stored = reinterpret_cast<const char*>(sqlite3_column_text(st, 2))) table = stored;
      }
      else if (std::strcmp(type, "index") == 0 || std::strcmp(type, "trigger") == 0) extras.emplace_back(text);
    }
    sqlite3_finalize(st);
  }
  if (create.IsEmpty()) return fail("no such table");
  {
    sqlite3_stmt* st = nullptr;
    DString pragma = DString::Printf("PRAGMA table_info(%s)", QuoteIdent(table).GetStr());
    if (sqlite3_prepare_v2(pDB, pragma.GetStr(), -1, &st, nullptr) != SQLITE_OK) return fail(sqlite3_errmsg(pDB));
    while (sqlite3_step(st) == SQLITE_ROW) {
      const char* name = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
      names.emplace_back(name ? name : "");
    }
    sqlite3_finalize(st);
  }

  DString head, tail;
  std::vector<DString> items;
  if (!SplitDefinitions(create, head, items, tail)) return fail("the table definition cannot be read");
  bool found = false;
  for (DString& item : items) {
    const char* q = SkipSpace(item.GetStr());
    DString name;
    if (!Identifier(q, name) || !name.EqualNoCase(column)) continue;
    item = " " + QuoteIdent(name) + " " + definition;
    found = true;
    break;
  }
  if (!found) return fail("no such column");

  DString temp = "vyr_rebuild_" + table;
  DString body;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i) body += ",";
    body += items[i];
  }
  DString cols;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i) cols += ", ";
    cols += QuoteIdent(names[i]);
  }
  std::vector<DString> steps;
  steps.push_back(DString::Printf("CREATE TABLE %s (%s)%s", QuoteIdent(temp).GetStr(), body.GetStr(), tail.GetStr()));
  steps.push_back(DString::Printf("INSERT INTO %s (%s) SELECT %s FROM %s", QuoteIdent(temp).GetStr(), cols.GetStr(),
                                  cols.GetStr(), QuoteIdent(table).GetStr()));
  steps.push_back(DString::Printf("DROP TABLE %s", QuoteIdent(table).GetStr()));
  steps.push_back("PRAGMA legacy_alter_table = ON");
  steps.push_back(
      DString::Printf("ALTER TABLE %s RENAME TO %s", QuoteIdent(temp).GetStr(), QuoteIdent(table).GetStr()));
  steps.push_back("PRAGMA legacy_alter_table = OFF");
  for (const DString& extra : extras) steps.push_back(extra);

  if (sqlite3_exec(pDB, "SAVEPOINT vyr_modify_column", nullptr, nullptr, nullptr) != SQLITE_OK)
    return fail(sqlite3_errmsg(pDB));
  for (const DString& step : steps) {
    int code = sqlite3_exec(pDB, step.GetStr(), nullptr, nullptr, nullptr);
    if (code != SQLITE_OK) {
      DString why = DString::Printf("%s (code=%d): %s", sqlite3_errmsg(pDB), code, step.GetStr());
      sqlite3_exec(pDB, "PRAGMA legacy_alter_table = OFF", nullptr, nullptr, nullptr);
      sqlite3_exec(pDB, "ROLLBACK TO vyr_modify_column", nullptr, nullptr, nullptr);
      sqlite3_exec(pDB, "RELEASE vyr_modify_column", nullptr, nullptr, nullptr);
      return fail(why);
    }
  }
  sqlite3_exec(pDB, "RELEASE vyr_modify_column", nullptr, nullptr, nullptr);
  return true;
}
