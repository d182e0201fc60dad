// SQLite: transactions, cursors, array binds, retries, dialect helpers and column changes.
#include "found/sql/SQLite.h"

#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>

namespace {

// A connection on a fresh database file with table t (id, name, v).
struct Db {
  vyrtest::TempDir dir;
  std::string path = dir / "ws.sqlite";
  SQLite conn;
  Db() {
    EXPECT_TRUE(conn.OpenDB(path.c_str())) << conn.GetErrorMsg().GetStr();
    EXPECT_TRUE(conn.Execute("CREATE TABLE t (id INTEGER PRIMARY KEY, name VARCHAR(40), v DOUBLE)"));
    EXPECT_TRUE(conn.Commit());
  }
  ~Db() { conn.ClearError(); }
  // Number of rows seen by another connection (committed data only).
  int CommittedRows(const char* table = "t") {
    SQLite other;
    EXPECT_TRUE(other.OpenDB(path.c_str()));
    other.SetBusyTimeout(0);
    EXPECT_TRUE(other.Prepare(DString::Printf("SELECT COUNT(*) FROM %s", table)));
    EXPECT_TRUE(other.Execute());
    EXPECT_EQ(other.FetchData(), 1);
    int n = other.GetI32(0, -1);
    other.Free();
    return n;
  }
};

int Scalar(SQLite& db, const char* sql) {
  SQLite* st = db.NewStmt();
  st->Init();
  int n = -1;
  if (st->Prepare(sql) && st->Execute() && st->FetchData() == 1) n = st->GetI32(0, -1);
  st->Free();
  return n;
}

} // namespace

TEST(SQLite, TranslateRewritesKeywordsOutsideLiteralsOnly) {
  SQLite db;
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"CREATE TABLE t (id BIGINT IDENTITY PRIMARY KEY, ts TIMESTAMP DEFAULT CURRENT_TIMESTAMP)",
       "CREATE TABLE t (id INTEGER PRIMARY KEY AUTOINCREMENT, ts TIMESTAMP DEFAULT DATETIME('now','localtime'))"},
      {"SELECT TO_NUMBER(a), TO_CHAR(b) FROM t WHERE c = NULLIf(?,0)", "SELECT 0+(a), (b) FROM t WHERE c = ?"},
      {"INSERT INTO t VALUES ('CURRENT_TIMESTAMP', 'it''s TO_CHAR(x)', \"BIGINT IDENTITY\")",
       "INSERT INTO t VALUES ('CURRENT_TIMESTAMP', 'it''s TO_CHAR(x)', \"BIGINT IDENTITY\")"},
      {"UPDATE t SET a = 'x', b = CURRENT_TIMESTAMP", "UPDATE t SET a = 'x', b = DATETIME('now','localtime')"},
      {"ALTER TABLE t MODIFY COLUMN name VARCHAR(80)", "ALTER TABLE t MODIFY COLUMN name VARCHAR(80)"},
      // A quote inside a comment opens no literal.
      {"CREATE TABLE t ( -- the row's id\n id BIGINT IDENTITY PRIMARY KEY, /* don't */ ts TIMESTAMP)",
       "CREATE TABLE t ( -- the row's id\n id INTEGER PRIMARY KEY AUTOINCREMENT, /* don't */ ts TIMESTAMP)"},
  };
  for (const Case& c : cases) {
    DString sql(c.in);
    EXPECT_STREQ(db.Translate(sql).GetStr(), c.out) << c.in;
  }
}

TEST(SQLite, LikeFormsQuoteWhatTheyBuild) {
  SQLite db;
  ISqlStmt& base = db;
  struct Case {
    DString got;
    const char* want;
  } cases[] = {
      {db.SqlLikeNoCase("name", "'a_b*'"), "name LIKE 'a#_b%' ESCAPE '#'"},
      {db.SqlLike("name", "'a_b*'"), "name GLOB 'a_b*'"},
      {db.SqlLike("name", "a?[b]*"), "name GLOB 'a[?][[]b]*'"},
      {base.ISqlStmt::SqlLike("name", "'50%#*'"), "name LIKE '50#%##%' ESCAPE '#'"},
      {base.ISqlStmt::SqlLikeNoCase("name", "x"), "LOWER(name) LIKE LOWER('x') ESCAPE '#'"},
      {db.SqlLikeNoCase("name", "x' OR 1=1 --"), "name LIKE 'x'' OR 1=1 --' ESCAPE '#'"},
      {db.SqlLike("name", "'it''s*'"), "name GLOB 'it''s*'"},
      {db.SqlLike("name", "'a'b'"), "name GLOB '''a''b'''"},
  };
  for (const Case& c : cases) EXPECT_STREQ(c.got.GetStr(), c.want);

  // The built conditions select the right rows of a real table.
  Db fx;
  ASSERT_TRUE(fx.conn.Execute("INSERT INTO t (name) VALUES ('a_b1'), ('axb2'), ('A_B3'), ('x'' OR 1=1 --z'), ('q?r')"));
  ASSERT_TRUE(fx.conn.Commit());
  auto count = [&](const DString& where) {
    return Scalar(fx.conn, DString::Printf("SELECT COUNT(*) FROM t WHERE %s", where.GetStr()));
  };
  EXPECT_EQ(count(fx.conn.SqlLikeNoCase("name", "'a_b*'")), 2); // a_b1, A_B3; not axb2
  EXPECT_EQ(count(fx.conn.SqlLike("name", "'a_b*'")), 1);
  EXPECT_EQ(count(fx.conn.SqlLikeNoCase("name", "x' OR 1=1 --*")), 1);
  EXPECT_EQ(count(fx.conn.SqlLike("name", "q?r")), 1);
  EXPECT_EQ(count(fx.conn.SqlLike("name", "q*r")), 1);
  EXPECT_EQ(count(fx.conn.SqlLike("name", "qxr")), 0);
}

TEST(SQLite, StdDevIsTheSquareRootOfThePopulationVariance) {
  Db fx;
  ASSERT_TRUE(fx.conn.Execute("CREATE TABLE n (i INTEGER, g INTEGER)"));
  ASSERT_TRUE(fx.conn.Execute("INSERT INTO n VALUES (1,1),(2,1),(2,2),(4,2),(4,2),(4,2),(5,2),(5,2),(7,2),(9,2),(3,3)"));
  struct Case {
    int group;
    double want;
  } cases[] = {{1, 0.5}, {2, 2.0}, {3, 0.0}};
  for (const Case& c : cases) {
    SQLite* st = fx.conn.NewStmt();
    st->Init();
    DString sql = DString::Printf("SELECT %s FROM n WHERE g = %d", st->SqlStdDev("i").GetStr(), c.group);
    ASSERT_TRUE(st->Prepare(sql)) << st->GetErrorMsg().GetStr();
    ASSERT_TRUE(st->Execute());
    ASSERT_EQ(st->FetchData(), 1);
    EXPECT_NEAR(st->GetDbl(0, -1.0), c.want, 1e-12) << "group " << c.group;
    st->Free();
  }
  ISqlStmt& base = fx.conn;
  EXPECT_STREQ(base.ISqlStmt::SqlStdDev("v").GetStr(), "STDDEV(v)");
}

TEST(SQLite, ConvertDateTakesOnlyOneTimestampLiteral) {
  SQLite db;
  DString out("unchanged");
  EXPECT_TRUE(db.ConvertDate("{ ts '2009-01-02 03:04:05'}", &out));
  EXPECT_STREQ(out.GetStr(), "'2009-01-02 03:04:05'");
  out = "unchanged";
  for (const char* bad : {"2009-01-02", "{ ts '2009'}; DROP TABLE t; { ts '1'}", "{ ts 1}"}) {
    EXPECT_FALSE(db.ConvertDate(bad, &out)) << bad;
    EXPECT_STREQ(out.GetStr(), "unchanged");
  }
}

TEST(SQLite, InitOnABusyStatementAndNullDefaults) {
  Db fx;
  ASSERT_TRUE(fx.conn.Execute("INSERT INTO t (id, name, v) VALUES (1, NULL, NULL), (2, '12', 2.5)"));
  SQLite* st = fx.conn.NewStmt();
  st->Init();
  ASSERT_TRUE(st->Prepare("SELECT name, v, id FROM t ORDER BY id"));
  ASSERT_TRUE(st->Execute());
  st->Init();
  EXPECT_STREQ(st->GetErrorMsg().GetStr(), "sqlite3: DB is in use by: SELECT name, v, id FROM t ORDER BY id\n");
  ASSERT_EQ(st->FetchData(), 1);
  EXPECT_EQ(st->GetI32(0, 7), 7);
  EXPECT_EQ(st->GetI32(0, 0), 0);
  EXPECT_EQ(st->GetI64(0, 9), 9);
  EXPECT_EQ(st->GetDbl(1, 1.5), 1.5);
  EXPECT_TRUE(std::isnan(st->GetDbl(1, NAN)));
  DString out("kept");
  EXPECT_EQ(st->GetStr(0, &out), nullptr);
  EXPECT_STREQ(out.GetStr(), "kept");
  ASSERT_EQ(st->FetchData(), 1);
  EXPECT_EQ(st->GetI32(0, 7), 12);
  EXPECT_STREQ(st->GetStr(0, &out), "12");
  EXPECT_STREQ(out.GetStr(), "12");
  EXPECT_STREQ(st->GetColName(2), "id");
  EXPECT_EQ(st->GetColNum(), 3);
  EXPECT_EQ(st->FetchData(), 0);
  EXPECT_EQ(st->FetchData(), 0);
  st->Free(); // the second Init took the lock again: both are released
  fx.conn.Free();
  EXPECT_STREQ(fx.conn.GetErrorMsg(true).GetStr(),
               "sqlite3: DB is in use by: SELECT name, v, id FROM t ORDER BY id\n")
      << "a statement hands its error text to the connection";
  // The connection's lock is free again: another thread can use it.
  int seen = -1;
  std::thread other([&] { seen = Scalar(fx.conn, "SELECT COUNT(*) FROM t"); });
  other.join();
  EXPECT_EQ(seen, 2);
}

TEST(SQLite, TransactionsFollowTheFirstWritingStatement) {
  Db fx;
  fx.conn.Init();
  ASSERT_TRUE(fx.conn.Execute("INSERT INTO t (name) VALUES ('a')"));
  EXPECT_EQ(fx.CommittedRows(), 0);
  ASSERT_TRUE(fx.conn.Prepare("   select count(*) from t"));
  EXPECT_EQ(fx.CommittedRows(), 0) << "a SELECT commits nothing";
  ASSERT_TRUE(fx.conn.Prepare("INSERT INTO t (name) VALUES ('b')"));
  ASSERT_TRUE(fx.conn.Execute());
  EXPECT_EQ(fx.CommittedRows(), 0) << "a second write joins the open write transaction";
  ASSERT_TRUE(fx.conn.Commit());
  EXPECT_EQ(fx.CommittedRows(), 2);
  EXPECT_TRUE(fx.conn.Commit()) << "nothing open";
  EXPECT_FALSE(fx.conn.Rollback()) << "nothing to roll back";
  EXPECT_FALSE(fx.conn.IsError());

  ASSERT_TRUE(fx.conn.Execute("DELETE FROM t"));
  EXPECT_TRUE(fx.conn.Rollback());
  EXPECT_EQ(fx.CommittedRows(), 2);
  fx.conn.Free();
}

TEST(SQLite, ArrayBindsRunOncePerRowAndReturnTheIds) {
  Db fx;
  ASSERT_TRUE(fx.conn.Execute("INSERT INTO t (id, name) VALUES (10, 'first')"));
  SQLite* st = fx.conn.NewStmt();
  st->Init();
  int64_t ids[3] = {0, 0, 0};
  char names[3][8] = {"one", "two", "three"};
  // The texts of an array need no terminator inside their stride.
  std::memcpy(names[2], "eightch!", 8);
  double values[3] = {1.5, 2.5, 3.5};
  ASSERT_TRUE(st->PrepareSeq("seq_t", "INSERT INTO t (name, v, id) VALUES (?, ?, ?)", ids, 3));
  st->SetParamSize(3);
  st->BindParamStr(1, names[0], 8);
  st->BindParamDbl(2, values);
  st->BindParamSeq(3);
  ASSERT_TRUE(st->Execute()) << st->GetErrorMsg().GetStr();
  EXPECT_EQ(ids[0], 11);
  EXPECT_EQ(ids[1], 12);
  EXPECT_EQ(ids[2], 13);
  EXPECT_EQ(st->GetLastSeqVal(), 13);

  // Array fetch: 3 rows into arrays of 10; texts are cut and terminated.
  ASSERT_TRUE(st->Prepare("SELECT id, name, v FROM t WHERE id > 10 ORDER BY id"));
  ASSERT_TRUE(st->Execute());
  int64_t gotIds[10] = {0};
  char gotNames[10][5];
  std::memset(gotNames, 'X', sizeof(gotNames));
  double gotValues[10] = {0};
  st->SetFetchSize(10);
  st->BindColI64(0, gotIds);
  st->BindColStr(1, gotNames[0], 5);
  st->BindColDbl(2, gotValues);
  EXPECT_EQ(st->FetchData(), 3);
  EXPECT_EQ(gotIds[2], 13);
  EXPECT_STREQ(gotNames[0], "one");
  EXPECT_STREQ(gotNames[2], "eigh");
  EXPECT_EQ(gotValues[1], 2.5);
  EXPECT_EQ(st->FetchData(), 0);
  st->Free();
  EXPECT_FALSE(fx.conn.IsError()) << fx.conn.GetErrorMsg().GetStr();
}

TEST(SQLite, FailuresAreReportedWithTheStatement) {
  Db fx;
  ASSERT_TRUE(fx.conn.Execute("INSERT INTO t (id) VALUES (1)"));
  SQLite* st = fx.conn.NewStmt();
  st->Init();
  EXPECT_FALSE(st->Prepare("SELEC 1"));
  EXPECT_EQ(st->GetErrorMsg(true).Find("sqlite3: Can't prepare SQL: SELEC 1: near \"SELEC\": syntax error (code=1)\n"), 0);
  EXPECT_FALSE(st->Execute());
  EXPECT_EQ(st->GetErrorMsg(true).Find("sqlite3: Statement is not prepared: "), 0);
  EXPECT_EQ(st->FetchData(), -1);
  EXPECT_EQ(st->GetErrorMsg(true).Find("sqlite3: Statement was not executed: "), 0);

  // A constraint violation is a failure, and the statement can run again.
  ASSERT_TRUE(st->Prepare("INSERT INTO t (id) VALUES (?)"));
  int id = 1;
  st->BindParamI32(1, &id);
  EXPECT_FALSE(st->Execute());
  DString msg = st->GetErrorMsg(true);
  EXPECT_EQ(msg.Find("sqlite3: Can't execute prepared SQL: UNIQUE constraint failed: t.id (code=19): INSERT INTO t"), 0)
      << msg.GetStr();
  id = 2;
  st->BindParamI32(1, &id);
  EXPECT_TRUE(st->Execute()) << st->GetErrorMsg().GetStr();
  EXPECT_EQ(st->GetChangeCount(), 1);

  EXPECT_FALSE(fx.conn.Execute("DROP TABLE nothere"));
  EXPECT_STREQ(fx.conn.GetErrorMsg(true).GetStr(),
               "sqlite3: Can't execute SQL: DROP TABLE nothere: no such table: nothere (code=1)\n");
  st->Free();

  SQLite closed;
  EXPECT_FALSE(closed.Prepare("SELECT 1"));
  EXPECT_FALSE(closed.Execute("SELECT 1"));
  EXPECT_EQ(closed.FetchData(), -1);
  EXPECT_FALSE(closed.IsError()) << "without a database nothing is recorded";

  SQLite bad;
  vyrtest::TempDir dir;
  std::string path = dir / "missing/sub/x.db";
  EXPECT_FALSE(bad.OpenDB(path.c_str()));
  EXPECT_EQ(bad.GetErrorMsg(true).Find(DString::Printf("Can't open SQLite DB file %s: ", path.c_str())), 0);
  EXPECT_FALSE(bad.IsValid());
}

TEST(SQLite, BusyRetriesStopAtTheirBound) {
  Db fx;
  fx.conn.Init();
  ASSERT_TRUE(fx.conn.Execute("INSERT INTO t (name) VALUES ('locked')"));
  SQLite other;
  ASSERT_TRUE(other.OpenDB(fx.path.c_str()));
  other.SetBusyTimeout(0);
  other.SetRetry(true);
  other.SetBusyLimit(4, 5000);
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(other.Execute("INSERT INTO t (name) VALUES ('other')"));
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  EXPECT_GE(ms, 4 * 50);
  EXPECT_LT(ms, 2000);
  EXPECT_NE(other.GetErrorMsg(true).Find("(code=5)"), -1);

  other.SetBusyLimit(100000, 300); // the time bound holds too
  start = std::chrono::steady_clock::now();
  EXPECT_FALSE(other.Execute("INSERT INTO t (name) VALUES ('other')"));
  ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(ms, 1500);
  other.ClearError();

  vyrtest::EnvGuard retries("VYR_SQLITE_BUSY_RETRIES", "7");
  vyrtest::EnvGuard time("VYR_SQLITE_BUSY_MS", "900");
  SQLite configured;
  EXPECT_EQ(configured.GetBusyRetries(), 7);
  EXPECT_EQ(configured.GetBusyMs(), 900);
  SQLite* st = configured.NewStmt();
  EXPECT_EQ(st->GetBusyRetries(), 7) << "statements inherit the bound";
  st->Free();
  fx.conn.Free();
}

TEST(SQLite, ModifyColumnRebuildsTheTableWithItsData) {
  Db fx;
  ASSERT_TRUE(fx.conn.Execute("CREATE TABLE m (id INTEGER PRIMARY KEY AUTOINCREMENT, name VARCHAR(10), "
                              "note TEXT DEFAULT 'a,b', CHECK (id > 0))"));
  ASSERT_TRUE(fx.conn.Execute("CREATE INDEX m_name ON m (name)"));
  ASSERT_TRUE(fx.conn.Execute("INSERT INTO m (name, note) VALUES ('x', 'one'), ('y', NULL)"));
  ASSERT_TRUE(fx.conn.Commit());

  DString sql("ALTER TABLE m MODIFY COLUMN name VARCHAR(200) NOT NULL DEFAULT 'n'");
  ASSERT_TRUE(fx.conn.Execute(fx.conn.Translate(sql))) << fx.conn.GetErrorMsg().GetStr();
  ASSERT_TRUE(fx.conn.Commit());
  EXPECT_EQ(fx.CommittedRows("m"), 2);
  EXPECT_EQ(Scalar(fx.conn, "SELECT COUNT(*) FROM m WHERE name = 'y' AND note IS NULL AND id = 2"), 1);
  EXPECT_EQ(Scalar(fx.conn, "SELECT COUNT(*) FROM sqlite_master WHERE tbl_name = 'm' AND type = 'table' AND "
                            "sql LIKE '%VARCHAR(200) NOT NULL%' AND sql LIKE '%CHECK (id > 0)%'"),
            1);
  EXPECT_EQ(Scalar(fx.conn, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'm_name' AND type = 'index'"), 1);
  EXPECT_EQ(Scalar(fx.conn, "SELECT COUNT(*) FROM pragma_table_info('m') WHERE name LIKE 'tmp%'"), 0);
  ASSERT_TRUE(fx.conn.Execute("INSERT INTO m (note) VALUES ('z')"));
  EXPECT_EQ(Scalar(fx.conn, "SELECT id FROM m WHERE note = 'z'"), 3) << "the id sequence goes on";
  EXPECT_FALSE(fx.conn.Execute("INSERT INTO m (name) VALUES (NULL)")) << "the new definition holds";
  fx.conn.ClearError();

  EXPECT_FALSE(fx.conn.Execute("ALTER TABLE m MODIFY COLUMN nothere INTEGER"));
  EXPECT_STREQ(fx.conn.GetErrorMsg(true).GetStr(), "sqlite3: Can't modify column nothere of table m: no such column\n");
  EXPECT_EQ(Scalar(fx.conn, "SELECT COUNT(*) FROM m"), 3);
  ASSERT_TRUE(fx.conn.Rollback());

  // Table names are found without regard to case and keep their stored spelling.
  ASSERT_TRUE(fx.conn.Execute("ALTER TABLE M MODIFY COLUMN note VARCHAR(30)")) << fx.conn.GetErrorMsg().GetStr();
  ASSERT_TRUE(fx.conn.Commit());
  EXPECT_EQ(Scalar(fx.conn, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'm' AND type = 'table' AND "
                            "sql LIKE '%note\" VARCHAR(30)%'"),
            1);
  EXPECT_EQ(Scalar(fx.conn, "SELECT COUNT(*) FROM m"), 2);
}

TEST(SQLite, OpensPathsOutsideAscii) {
  vyrtest::TempDir dir;
  std::string path = dir / "r\xC3\xA9sultat.sqlite";
  {
    SQLite db;
    ASSERT_TRUE(db.OpenDB(path.c_str()));
    ASSERT_TRUE(db.Execute("CREATE TABLE x (a)"));
    ASSERT_TRUE(db.Commit());
  }
  EXPECT_FALSE(vyrtest::ReadFile(path).empty());
}
