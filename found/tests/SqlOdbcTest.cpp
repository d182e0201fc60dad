// SqlOdbc over unixODBC and the SQLite ODBC driver; SqlOdbcMSSQL's statement rewriting.
#include "found/sql/SqlOdbc.h"
#include "found/sql/SQLite.h"

#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A database file reached DSN-less through the SQLite ODBC driver.
struct OdbcDb {
  vyrtest::TempDir dir;
  std::string path = dir / "store.db";
  std::string connection = "DRIVER=SQLite3;Database=" + path;

  OdbcDb() {
    SQLite db;
    EXPECT_TRUE(db.OpenDB(path.c_str()));
    EXPECT_TRUE(db.Execute("CREATE TABLE t (id INTEGER PRIMARY KEY, name VARCHAR(40), big BIGINT, v DOUBLE)"));
    EXPECT_TRUE(db.Commit());
  }
  int Rows() {
    SQLite db;
    EXPECT_TRUE(db.OpenDB(path.c_str()));
    EXPECT_TRUE(db.Prepare("SELECT COUNT(*) FROM t"));
    EXPECT_TRUE(db.Execute());
    EXPECT_EQ(db.FetchData(), 1);
    return db.GetI32(0, -1);
  }
};

// Records the text that PrepareSeq hands to Prepare.
class CapturingMSSQL : public SqlOdbcMSSQL {
public:
  bool Prepare(const char* sql) override {
    prepared = sql;
    return true;
  }
  DString prepared;
};

} // namespace

TEST(SqlOdbc, UncommittedWorkIsDiscardedOnClose) {
  OdbcDb fx;
  {
    SqlOdbc conn;
    ASSERT_TRUE(conn.OpenDB(fx.connection.c_str())) << conn.GetErrorMsg().GetStr();
    ASSERT_TRUE(conn.Execute("INSERT INTO t (name) VALUES ('lost')")) << conn.GetErrorMsg().GetStr();
    conn.CloseDB();
    EXPECT_FALSE(conn.IsError()) << conn.GetErrorMsg().GetStr();
  }
  EXPECT_EQ(fx.Rows(), 0);
  {
    SqlOdbc conn;
    ASSERT_TRUE(conn.OpenDB(fx.connection.c_str()));
    ASSERT_TRUE(conn.Execute("INSERT INTO t (name) VALUES ('kept')"));
    ASSERT_TRUE(conn.Commit());
    ASSERT_TRUE(conn.Execute("INSERT INTO t (name) VALUES ('undone')"));
    ASSERT_TRUE(conn.Rollback());
    conn.CloseDB();
  }
  EXPECT_EQ(fx.Rows(), 1);
}

TEST(SqlOdbc, FailuresCarryTheStatementAndTheDriverMessage) {
  OdbcDb fx;
  SqlOdbc conn;
  ASSERT_TRUE(conn.OpenDB(fx.connection.c_str()));
  EXPECT_FALSE(conn.Execute("bogus"));
  DString msg = conn.GetErrorMsg(true);
  EXPECT_EQ(msg.Find("ODBC: (-1)\nbogus\n"), 0) << msg.GetStr();
  EXPECT_NE(msg.Find("syntax error"), -1) << msg.GetStr();

  SqlOdbc* st = conn.NewStmt();
  ASSERT_NE(st, nullptr);
  st->Init();
  EXPECT_FALSE(st->Prepare("SELECT nothere FROM t"));
  st->Free();
  EXPECT_EQ(conn.GetErrorMsg(true).Find("ODBC: (-1)\nSELECT nothere FROM t\n"), 0)
      << "a statement hands its error text to the connection";

  SqlOdbc none;
  EXPECT_FALSE(none.OpenDB("DRIVER=NoSuchDriver;Database=/nonexistent"));
  EXPECT_EQ(none.GetErrorMsg(true).Find("ODBC: (-1)\nCONNECT\n"), 0);
  none.CloseDB();
  EXPECT_FALSE(none.IsError()) << none.GetErrorMsg().GetStr();
}

TEST(SqlOdbc, ParametersAndValuesRoundTrip) {
  OdbcDb fx;
  SqlOdbc conn;
  ASSERT_TRUE(conn.OpenDB(fx.connection.c_str()));
  SqlOdbc* st = conn.NewStmt();
  st->Init();
  ASSERT_TRUE(st->Prepare("INSERT INTO t (id, name, big, v) VALUES (?, ?, ?, ?)")) << st->GetErrorMsg().GetStr();
  int id = 1;
  char name[] = "alpha";
  int64_t big = 12345678901LL; // beyond 32 bits
  double v = 0.25;
  st->BindParamI32(1, &id);
  st->BindParamStr(2, name, sizeof(name));
  st->BindParamI64(3, &big);
  st->BindParamDbl(4, &v);
  ASSERT_TRUE(st->Execute()) << st->GetErrorMsg().GetStr();
  EXPECT_EQ(st->GetChangeCount(), 1);
  id = 2;
  big = -(1LL << 40);
  st->BindParamNull(2);
  ASSERT_TRUE(st->Execute()) << st->GetErrorMsg().GetStr();
  EXPECT_EQ(st->GetChangeCount(), 1);
  id = 3;
  st->BindParamStr(2, nullptr, 0); // no text is NULL
  ASSERT_TRUE(st->Execute()) << st->GetErrorMsg().GetStr();
  EXPECT_EQ(fx.Rows(), 0) << "nothing committed yet";

  ASSERT_TRUE(st->Prepare("SELECT id, name, big, v FROM t ORDER BY id"));
  ASSERT_TRUE(st->Execute());
  EXPECT_EQ(st->GetColNum(), 4);
  ASSERT_EQ(st->FetchData(), 1);
  EXPECT_EQ(st->GetI32(0, -1), 1);
  DString text("old");
  EXPECT_STREQ(st->GetStr(1, &text), "alpha");
  EXPECT_STREQ(text.GetStr(), "alpha");
  EXPECT_EQ(st->GetI64(2, 0), 12345678901LL);
  EXPECT_EQ(st->GetDbl(3, 0), 0.25);
  ASSERT_EQ(st->FetchData(), 1);
  text = "old";
  EXPECT_STREQ(st->GetStr(1, &text), "");
  EXPECT_STREQ(text.GetStr(), "old") << "NULL leaves the target as it was";
  EXPECT_EQ(st->GetI64(2, 0), -(1LL << 40));
  ASSERT_EQ(st->FetchData(), 1);
  EXPECT_EQ(st->GetI32(0, -1), 3);
  text = "old";
  EXPECT_STREQ(st->GetStr(1, &text), "");
  EXPECT_STREQ(text.GetStr(), "old");
  EXPECT_EQ(st->FetchData(), 0);
  st->Free();

  SqlOdbc* q = conn.NewStmt();
  q->Init();
  ASSERT_TRUE(q->Execute("SELECT NULL, 'long text', 12345678901, ''"));
  ASSERT_EQ(q->FetchData(), 1);
  EXPECT_EQ(q->GetStr(0, nullptr), nullptr) << "NULL is no text, as on SQLite";
  text = "old";
  EXPECT_STREQ(q->GetStr(3, &text), "");
  EXPECT_STREQ(text.GetStr(), "") << "an empty text empties the target";
  EXPECT_EQ(q->GetI32(0, 7), 7);
  EXPECT_EQ(q->GetDbl(0, 1.5), 1.5);
  EXPECT_EQ(q->GetI64(0, 9), 9);
  EXPECT_STREQ(q->GetStr(1, nullptr), "long text");
  EXPECT_EQ(q->GetI64(2, 0), 12345678901LL);
  q->Free();
  EXPECT_FALSE(conn.IsError()) << conn.GetErrorMsg().GetStr();
}

TEST(SqlOdbc, ArrayFetchAndRepeatedExecution) {
  OdbcDb fx;
  SqlOdbc conn;
  ASSERT_TRUE(conn.OpenDB(fx.connection.c_str()));
  ASSERT_TRUE(conn.Execute("INSERT INTO t (id, name, v) VALUES (1, 'a', 1.0), (2, NULL, 2.0), "
                           "(3, 'a rather long name', NULL)"));
  SqlOdbc* st = conn.NewStmt();
  st->Init();
  ASSERT_TRUE(st->Prepare("SELECT id, name, v FROM t WHERE id >= ? ORDER BY id"));
  int from = 1;
  st->BindParamI32(1, &from);
  for (int run = 0; run < 2; ++run) {
    // A second run of the prepared statement closes the first run's cursor.
    ASSERT_TRUE(st->Execute()) << st->GetErrorMsg().GetStr();
    int ids[10];
    char names[10][8];
    std::memset(names, 'X', sizeof(names));
    double values[10];
    st->SetFetchSize(10);
    st->BindColI32(0, ids);
    st->BindColStr(1, names[0], 8);
    st->BindColDbl(2, values);
    EXPECT_EQ(st->FetchData(), 3) << st->GetErrorMsg().GetStr();
    EXPECT_EQ(ids[2], 3);
    EXPECT_STREQ(names[0], "a");
    EXPECT_STREQ(names[1], "") << "NULL reads as the empty text";
    EXPECT_STREQ(names[2], "a rathe") << "cut and terminated";
    EXPECT_EQ(values[1], 2.0);
    EXPECT_EQ(values[2], 0.0);
    EXPECT_EQ(st->FetchData(), 0);
  }
  st->Free();
  EXPECT_FALSE(conn.IsError()) << conn.GetErrorMsg().GetStr();
}

TEST(SqlOdbc, ColumnNamesBelongToTheirStatement) {
  OdbcDb fx;
  SqlOdbc conn;
  ASSERT_TRUE(conn.OpenDB(fx.connection.c_str()));
  SqlOdbc* a = conn.NewStmt();
  SqlOdbc* b = conn.NewStmt();
  ASSERT_TRUE(a->Execute("SELECT id AS first_name FROM t"));
  ASSERT_TRUE(b->Execute("SELECT name AS second_name, v FROM t"));
  int type = 0;
  const char* nameA = a->GetColName(0, &type);
  const char* nameB = b->GetColName(1);
  EXPECT_STREQ(nameA, "first_name");
  EXPECT_STREQ(nameB, "v");
  EXPECT_EQ(type, 4) << "SQL_INTEGER";
  a->Free();
  b->Free();
}

TEST(SqlOdbc, InitOnAUsedStatementIsReported) {
  OdbcDb fx;
  SqlOdbc conn;
  ASSERT_TRUE(conn.OpenDB(fx.connection.c_str()));
  SqlOdbc* st = conn.NewStmt();
  st->Init();
  ASSERT_TRUE(st->Execute("UPDATE t SET v = 1"));
  EXPECT_FALSE(st->IsUsed()) << "no result to fetch";
  ASSERT_TRUE(st->Execute("SELECT 1"));
  EXPECT_TRUE(st->IsUsed());
  st->Init();
  EXPECT_STREQ(st->GetErrorMsg().GetStr(), "ODBC: connection is in use by: SELECT 1\n");
  st->Free();
  EXPECT_STREQ(conn.GetErrorMsg(true).GetStr(), "ODBC: connection is in use by: SELECT 1\n");
}

TEST(SqlOdbcMSSQL, RewritesStatementsAsText) {
  SqlOdbcMSSQL db;
  DString sql("CREATE TABLE t (x DOUBLE, y CLOB, z VARCHAR(9) DEFAULT 'DOUBLE')");
  EXPECT_STREQ(db.Translate(sql).GetStr(), "CREATE TABLE t (x FLOAT, y TEXT, z VARCHAR(9) DEFAULT 'DOUBLE')");
  sql = "x DOUBLE, y CLOB";
  EXPECT_STREQ(db.Translate(sql).GetStr(), "x FLOAT, y TEXT");

  CapturingMSSQL capture;
  int64_t ids[2] = {0, 0};
  ASSERT_TRUE(capture.PrepareSeq("seq", "INSERT INTO t (name, id) VALUES (?,?)", ids, 2));
  EXPECT_STREQ(capture.prepared.GetStr(), "INSERT INTO t (name) VALUES (?) SELECT SCOPE_IDENTITY()");
  EXPECT_EQ(capture.GetLastSeqVal(), 0);
  // The default dialect helpers are those of the interface.
  EXPECT_STREQ(db.SqlLikeNoCase("name", "'a_b*'").GetStr(), "LOWER(name) LIKE LOWER('a#_b%') ESCAPE '#'");
  EXPECT_STREQ(db.SqlStdDev("v").GetStr(), "STDDEV(v)");
  DString out("same");
  EXPECT_FALSE(db.ConvertDate("{ ts '2009-01-02 03:04:05'}", &out));
  EXPECT_STREQ(out.GetStr(), "same");
}

TEST(SqlOdbc, ParametersBindWithTheirSqlTypes) {
  // The driver manager's trace shows the types handed to SQLBindParameter.
  vyrtest::TempDir ini;
  std::string trace = ini / "trace.log";
  vyrtest::WriteFile(ini / "odbcinst.ini", "[ODBC]\nTrace=Yes\nTraceFile=" + trace +
                                               "\n\n[SQLite3]\nDriver=libsqlite3odbc.so\n");
  vyrtest::EnvGuard sysIni("ODBCSYSINI", ini.Path().c_str());
  OdbcDb fx;
  std::string text(300, 'x');
  for (bool server : {false, true}) {
    SqlOdbcMSSQL mssql;
    SqlOdbc plain;
    SqlOdbc& conn = server ? mssql : plain;
    ASSERT_TRUE(conn.OpenDB(fx.connection.c_str())) << conn.GetErrorMsg().GetStr();
    ASSERT_TRUE(conn.Prepare("INSERT INTO t (big, name) VALUES (?, ?)"));
    int64_t big = 1LL << 40;
    conn.BindParamI64(1, &big);
    for (int len : {255, 256, 0}) {
      conn.BindParamStr(2, text.c_str(), len);
      ASSERT_TRUE(conn.Execute()) << conn.GetErrorMsg().GetStr();
    }
    ASSERT_TRUE(conn.Commit());
  }
  // The SQL type of every bind, in order.
  std::string log = vyrtest::ReadFile(trace);
  std::vector<std::string> types;
  for (size_t pos = 0; (pos = log.find("[SQLBindParameter.c]", pos)) != std::string::npos; ++pos) {
    size_t next = log.find('\n', pos);
    if (next == std::string::npos || log.compare(next + 1, 8, "\t\tEntry:") != 0) continue; // an exit record
    size_t line = log.find("SQL Type = ", pos);
    ASSERT_NE(line, std::string::npos);
    size_t end = log.find('\n', line);
    types.push_back(log.substr(line + 11, end - line - 11));
    pos = end;
  }
  std::vector<std::string> one = {"-5 SQL_BIGINT", "12 SQL_VARCHAR", "-1 SQL_LONGVARCHAR", "-1 SQL_LONGVARCHAR"};
  std::vector<std::string> want = one;
  want.insert(want.end(), one.begin(), one.end());
  EXPECT_EQ(types, want);
  EXPECT_EQ(fx.Rows(), 6);
}
