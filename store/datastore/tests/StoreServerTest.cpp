// The server stores: the dialect rewriting and key queries of MySQL, DB2 and
// Oracle as text, DB2 and Oracle keys and locks on a recording statement
// object, Oracle's 64-bit values as text through the SQLite ODBC driver, the
// connection text of ConnectStoreDM, and MySQL on the MariaDB test server.
#include "store/datastore/StoreConn.h"
#include "store/datastore/StoreDB2.h"
#include "store/datastore/StoreMySql.h"
#include "store/datastore/StoreOracle.h"

#include "store/datastore/tests/MariaDb.h"
#include "store/datastore/tests/StoreTestRows.h"

#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using Rows = std::vector<std::string>;

#define VYR_REQUIRE_MARIADB()                                                                                      \
  do {                                                                                                             \
    std::string reason_ = storetest::MariaDbSkipReason();                                                          \
    if (!reason_.empty()) GTEST_SKIP() << reason_;                                                                 \
  } while (0)

// ---------------------------------------------------------------- dialects as text

TEST(ServerDialects, TranslateRules) {
  StoreMySql::SqlOdbcMySql mysql;
  StoreDB2::SqlOdbcDB2 db2;
  StoreOracle::SqlOdbcOra ora;
  struct Case {
    ISqlStmt* stmt;
    const char* in;
    const char* out;
  } cases[] = {
      {&mysql, "CREATE TABLE vyrt_user_info ( id BIGINT IDENTITY CONSTRAINT vyrc_pk_user_info PRIMARY KEY, value_clob CLOB )",
       "CREATE TABLE vyrt_user_info ( id BIGINT AUTO_INCREMENT  PRIMARY KEY, value_clob LONGTEXT )"},
      {&mysql, "CONSTRAINT vyrc_uk_wksp_guid UNIQUE (guid_str) )", " UNIQUE (guid_str) )"},
      // Column references without a column list go; table-level keys stay.
      {&mysql, "a BIGINT NOT NULL CONSTRAINT vyrc_fk_a REFERENCES vyrt_thm_layers, b BIGINT CONSTRAINT vyrc_fk_b REFERENCES vyrt_folders )",
       "a BIGINT NOT NULL  , b BIGINT   )"},
      {&mysql, "ALTER TABLE vyrt_project_vers ADD\trun_id\tBIGINT CONSTRAINT vyrc_fk_prjv_run REFERENCES vyrt_runs;",
       "ALTER TABLE vyrt_project_vers ADD\trun_id\tBIGINT  ;"},
      {&mysql, "CONSTRAINT vyrc_fk_d FOREIGN KEY (export_spec_id, img_obj_id) REFERENCES vyrt_image_objs (export_spec_id, id) )",
       " FOREIGN KEY (export_spec_id, img_obj_id) REFERENCES vyrt_image_objs (export_spec_id, id) )"},
      // Quoted literals are never rewritten.
      {&mysql, "SELECT TO_NUMBER(value_text), name || '|' || TO_CHAR(id) FROM t WHERE x = 'CLOB TO_CHAR( CONSTRAINT c'",
       "SELECT 0+(value_text), name || '|' || (id) FROM t WHERE x = 'CLOB TO_CHAR( CONSTRAINT c'"},
      // Lengths in characters, as SUBSTR counts them.
      {&mysql, "SUBSTR(p, LENGTH(?) + 1), CHAR_LENGTH(x)", "SUBSTR(p, CHAR_LENGTH(?) + 1), CHAR_LENGTH(x)"},
      {&db2, "id BIGINT IDENTITY CONSTRAINT vyrc_pk PRIMARY KEY, ALTER TABLE t MODIFY COLUMN c BIGINT NULL",
       "id BIGINT NOT NULL CONSTRAINT vyrc_pk PRIMARY KEY, ALTER TABLE t ALTER COLUMN c SET NULL"},
      {&db2, "TO_NUMBER(NULL), TO_NUMBER(?), TO_NUMBER(value_text), TO_CHAR(id), 'TO_CHAR('",
       "CAST(NULL AS NUMERIC), CAST(? AS BIGINT), DECIMAL(value_text), CHAR(id), 'TO_CHAR('"},
      {&ora, "id BIGINT IDENTITY CONSTRAINT vyrc_pk PRIMARY KEY, p BIGINT, v DOUBLE, ALTER TABLE t MODIFY COLUMN c",
       "id INTEGER CONSTRAINT vyrc_pk PRIMARY KEY, p INTEGER, v REAL, ALTER TABLE t MODIFY c"},
      {&ora, "TO_NUMBER(NULL), TO_NUMBER(?), TO_NUMBER(value_text), NULLIF(?,0), NULLIf(?,0), 'DOUBLE'",
       "NULL, ?, TO_NUMBER(value_text), NULLIF(?,'0'), NULLIf(?,'0'), 'DOUBLE'"},
  };
  for (const Case& c : cases) {
    DString sql(c.in);
    EXPECT_STREQ(c.stmt->Translate(sql).GetStr(), c.out) << c.in;
  }
  // Sequences and what a detached row's unique name becomes.
  EXPECT_FALSE(mysql.HasSequences());
  EXPECT_TRUE(mysql.DetachWithNull());
  EXPECT_TRUE(db2.HasSequences());
  EXPECT_FALSE(db2.DetachWithNull());
  EXPECT_TRUE(ora.HasSequences());
  EXPECT_TRUE(ora.DetachWithNull());
}

TEST(ServerDialects, KeyQueriesDoubleTheRowsWithEachCopy) {
  struct Case {
    int n;
    const char* db2;
    const char* ora;
  } cases[] = {
      {1, "VALUES NEXTVAL FOR s", "SELECT s.NEXTVAL FROM DUAL"},
      {2, "SELECT NEXTVAL FOR s FROM vyrt_bit", "SELECT s.NEXTVAL FROM DUAL,vyrt_bit"},
      {3, "SELECT NEXTVAL FOR s FROM vyrt_bit,vyrt_bit", "SELECT s.NEXTVAL FROM DUAL,vyrt_bit,vyrt_bit"},
      {4, "SELECT NEXTVAL FOR s FROM vyrt_bit,vyrt_bit", "SELECT s.NEXTVAL FROM DUAL,vyrt_bit,vyrt_bit"},
      {5, "SELECT NEXTVAL FOR s FROM vyrt_bit,vyrt_bit,vyrt_bit", "SELECT s.NEXTVAL FROM DUAL,vyrt_bit,vyrt_bit,vyrt_bit"},
      {8, "SELECT NEXTVAL FOR s FROM vyrt_bit,vyrt_bit,vyrt_bit", "SELECT s.NEXTVAL FROM DUAL,vyrt_bit,vyrt_bit,vyrt_bit"},
      {9, "SELECT NEXTVAL FOR s FROM vyrt_bit,vyrt_bit,vyrt_bit,vyrt_bit",
       "SELECT s.NEXTVAL FROM DUAL,vyrt_bit,vyrt_bit,vyrt_bit,vyrt_bit"},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(StoreDB2::SqlOdbcDB2::KeyQuery("s", c.n).GetStr(), c.db2) << c.n;
    EXPECT_STREQ(StoreOracle::SqlOdbcOra::KeyQuery("s", c.n).GetStr(), c.ora) << c.n;
  }
}

// ---------------------------------------------------------------- recording statement

// A statement object of a dialect without a server: it records what it is
// asked to prepare, execute, bind and commit, answers queries from a script
// (by the start of their text), and gives a key query as many keys (1000 on)
// as the rows its tables make.
template <class Base>
class Recording : public Base {
public:
  std::vector<std::string> log;
  std::map<std::string, std::vector<Rows>> script; // statement start -> rows of cells
  int keyLimit = 1000000;

  bool Prepare(const char* sql) override {
    sql_ = sql ? sql : "";
    log.push_back("prepare " + sql_);
    target = nullptr;
    return true;
  }
  bool Execute(const char* sql) override {
    sql_ = sql ? sql : "";
    log.push_back("execute " + sql_);
    return Answer();
  }
  bool Execute() override {
    log.push_back("execute");
    return Answer();
  }
  bool Commit() override {
    log.push_back("commit");
    return true;
  }
  bool Rollback() override {
    log.push_back("rollback");
    return true;
  }
  void SetFetchSize(int rows) override { fetch = rows < 1 ? 1 : rows; }
  void BindColI64(int, int64_t* buf) override { target = buf; }
  void BindParamNull(int param) override { log.push_back("bind " + std::to_string(param) + " NULL"); }
  void BindParamI64(int param, int64_t* value) override {
    log.push_back("bind " + std::to_string(param) + " " + std::to_string(*value));
  }
  void BindParamStr(int param, const char* value, int) override {
    log.push_back("bind " + std::to_string(param) + " '" + (value ? value : "(null)") + "'");
  }
  int FetchData() override {
    if (target) {
      int n = std::min(fetch, keyRows);
      for (int i = 0; i < n; ++i) target[i] = 1000 + i;
      keyRows -= n;
      return n;
    }
    if (next >= rows.size()) return 0;
    row = rows[next++];
    return 1;
  }
  const char* GetStr(int col, DString* out) override {
    if (static_cast<size_t>(col) >= row.size()) return nullptr;
    if (out) *out = row[static_cast<size_t>(col)].c_str();
    return row[static_cast<size_t>(col)].c_str();
  }
  double GetDbl(int col, double dflt) override {
    return static_cast<size_t>(col) < row.size() ? std::stod(row[static_cast<size_t>(col)]) : dflt;
  }
  int64_t GetI64(int col, int64_t dflt) override {
    return static_cast<size_t>(col) < row.size() ? std::stoll(row[static_cast<size_t>(col)]) : dflt;
  }

private:
  bool Answer() {
    rows.clear();
    next = 0;
    for (const auto& [start, answer] : script)
      if (sql_.rfind(start, 0) == 0) {
        for (const Rows& r : answer) rows.push_back(r);
      }
    // A key query gives 1, or 2 for each copy of vyrt_bit.
    keyRows = 1;
    for (size_t at = sql_.find("vyrt_bit"); at != std::string::npos; at = sql_.find("vyrt_bit", at + 1)) keyRows *= 2;
    keyRows = std::min(keyRows, keyLimit);
    return true;
  }

  std::string sql_;
  std::vector<Rows> rows;
  Rows row;
  size_t next = 0;
  int fetch = 1;
  int keyRows = 0;
  int64_t* target = nullptr;
};

TEST(ServerDialects, SequenceKeysAreFetchedBeforeTheInsert) {
  Recording<StoreDB2::SqlOdbcDB2> db2;
  int64_t ids[5] = {0};
  ASSERT_TRUE(db2.PrepareSeq("vyrs_t", "INSERT INTO t (id, a) VALUES (?,?)", ids, 5));
  EXPECT_EQ(db2.log, (Rows{"execute SELECT NEXTVAL FOR vyrs_t FROM vyrt_bit,vyrt_bit,vyrt_bit",
                           "prepare INSERT INTO t (id, a) VALUES (?,?)"}));
  EXPECT_EQ(ids[0], 1000);
  EXPECT_EQ(ids[4], 1004);
  // The key parameter is the array at the cursor.
  db2.BindParamSeq(1);
  EXPECT_EQ(db2.log.back(), "bind 1 1000");

  Recording<StoreOracle::SqlOdbcOra> ora;
  int64_t one = 0;
  ASSERT_TRUE(ora.PrepareSeq("vyrs_t", "INSERT INTO t (id) VALUES (?)", &one, 1));
  EXPECT_EQ(ora.log.front(), "execute SELECT vyrs_t.NEXTVAL FROM DUAL");
  EXPECT_EQ(one, 1000);

  // Fewer keys than rows: no insert is prepared.
  Recording<StoreOracle::SqlOdbcOra> short_;
  short_.keyLimit = 2;
  int64_t three[3] = {0};
  EXPECT_FALSE(short_.PrepareSeq("vyrs_t", "INSERT INTO t (id) VALUES (?)", three, 3));
  EXPECT_EQ(short_.log.size(), 1u);
  EXPECT_NE(short_.GetErrorMsg().Find("3 keys wanted, 2 came"), -1);

  // Without keys the server fills the key in place of "(NULL)".
  Recording<StoreDB2::SqlOdbcDB2> db2Fill;
  ASSERT_TRUE(db2Fill.PrepareSeq("vyrs_t", "INSERT INTO t (id, a) SELECT (NULL), '(NULL)' FROM u", nullptr, 0));
  EXPECT_EQ(db2Fill.log, (Rows{"prepare INSERT INTO t (id, a) SELECT NEXTVAL FOR vyrs_t, '(NULL)' FROM u"}));
  Recording<StoreOracle::SqlOdbcOra> oraFill;
  ASSERT_TRUE(oraFill.PrepareSeq("vyrs_t", "INSERT INTO t (id) VALUES ((NULL))", nullptr, 0));
  EXPECT_EQ(oraFill.log, (Rows{"prepare INSERT INTO t (id) VALUES (vyrs_t.NEXTVAL)"}));
}

// The DB2 store on a recording statement: its start-up and its lock protocol.
TEST(ServerDialects, DB2LocksNameTheLiveApplication) {
  auto* stmt = new Recording<StoreDB2::SqlOdbcDB2>();
  stmt->script["SELECT version FROM vyrt_version"] = {{"1.133"}};
  StoreDB2 store(stmt);
  ASSERT_FALSE(store.IsError());
  EXPECT_STREQ(store.GetStoreKind(), "IBM DB2");
  EXPECT_EQ(stmt->log.back(), "commit");
  EXPECT_EQ(stmt->log[stmt->log.size() - 2],
            "execute UPDATE vyrt_workspaces SET lock_id = NULL WHERE lock_id = APPLICATION_ID()");

  // A lock of an application that is gone is taken over.
  stmt->log.clear();
  stmt->script["SELECT lock_id FROM vyrt_workspaces"] = {{"APPL.OLD"}};
  EXPECT_TRUE(store.LockWksp(7, nullptr));
  EXPECT_EQ(stmt->log, (Rows{"prepare SELECT lock_id FROM vyrt_workspaces WHERE id = ?", "bind 1 7", "execute",
                             "prepare SELECT appl_id FROM sysibmadm.applications WHERE appl_id = ?",
                             "bind 1 'APPL.OLD'", "execute",
                             "prepare UPDATE vyrt_workspaces SET lock_id = APPLICATION_ID() WHERE id = ?", "bind 1 7",
                             "execute", "commit"}));
  // One whose application still runs is refused, and nothing is written.
  stmt->log.clear();
  stmt->script["SELECT appl_id FROM sysibmadm.applications"] = {{"APPL.OLD"}};
  EXPECT_FALSE(store.LockWksp(7, nullptr));
  EXPECT_EQ(stmt->log.size(), 6u);
  // A workspace that is not there cannot be locked; nor unlocked when it is not ours.
  stmt->script.erase("SELECT lock_id FROM vyrt_workspaces");
  EXPECT_FALSE(store.LockWksp(8, nullptr));
  EXPECT_FALSE(store.UnlockWksp(8));
  // Server stores keep no project locks.
  EXPECT_TRUE(store.LockPrjct(1, "EDIT"));
  DVector<int64_t> ids;
  EXPECT_TRUE(store.GetLockedPrjcts(7, &ids, false));
  EXPECT_EQ(ids.GetSize(), 0);
}

TEST(ServerDialects, NewerSchemaStopsTheServerStartUp) {
  auto* stmt = new Recording<StoreOracle::SqlOdbcOra>();
  stmt->script["SELECT version FROM vyrt_version"] = {{"2.0"}};
  StoreOracle store(stmt);
  EXPECT_TRUE(store.IsError());
  for (const std::string& line : stmt->log) EXPECT_EQ(line.find("UPDATE"), std::string::npos) << line;
  DString error;
  store.GetErrorMsg(&error, true);
  EXPECT_STREQ(error.GetStr(), "Detected newer database schema version (2000) then expected (1133)");
}

// ---------------------------------------------------------------- Oracle's 64-bit text over real ODBC

TEST(ServerDialects, OracleSendsAndReadsBigIntegersAsText) {
  vyrtest::TempDir dir;
  StoreOracle::SqlOdbcOra conn;
  ASSERT_TRUE(conn.OpenDB(("DRIVER=SQLite3;Database=" + dir / "o.db").c_str())) << conn.GetErrorMsg().GetStr();
  ASSERT_TRUE(conn.Execute("CREATE TABLE t (k INTEGER, big INTEGER)"));
  conn.Free();
  int64_t values[3] = {12345678901234LL, -(1LL << 40), 0};
  int keys[3] = {1, 2, 3};
  conn.Init();
  ASSERT_TRUE(conn.Prepare("INSERT INTO t (k, big) VALUES (?,?)"));
  conn.SetParamSize(3);
  conn.BindParamI32(1, keys);
  conn.BindParamI64(2, values);
  ASSERT_TRUE(conn.Execute()) << conn.GetErrorMsg().GetStr();
  conn.Free();

  conn.Init();
  ASSERT_TRUE(conn.Prepare("SELECT big FROM t ORDER BY k"));
  ASSERT_TRUE(conn.Execute());
  int64_t read[4] = {7, 7, 7, 7};
  conn.SetFetchSize(2);
  conn.BindColI64(0, read);
  // A larger fetch after binding gets text room for every row.
  conn.SetFetchSize(4);
  ASSERT_EQ(conn.FetchData(), 3) << conn.GetErrorMsg().GetStr();
  conn.Free();
  EXPECT_EQ(read[0], values[0]);
  EXPECT_EQ(read[1], values[1]);
  EXPECT_EQ(read[2], 0);
  EXPECT_EQ(QueryRows(conn, "SELECT big FROM t WHERE k = 1"), (Rows{"12345678901234"}));
  EXPECT_FALSE(conn.IsError()) << conn.GetErrorMsg().GetStr();
}

// ---------------------------------------------------------------- connection text

TEST(ServerConnText, OnlyAllowedAttributesReachTheConnection) {
  struct Case {
    const char* kind;
    const char* database;
    const char* user;
    const char* text; // null: refused, with error naming the key
    const char* refused;
  } cases[] = {
      {"MySQL", "DATABASE=vyrtest", "u", "DSN=D;DATABASE=vyrtest;UID=u;PWD=", nullptr},
      {"MySQL", "database=a; Server =h;PORT=3306;;protocol=TCP;CharSet=utf8mb4;HOSTNAME=x", "u",
       "DSN=D;database=a;Server=h;PORT=3306;protocol=TCP;CharSet=utf8mb4;HOSTNAME=x;UID=u;PWD=", nullptr},
      {"MySQL", "", "u", "DSN=D;UID=u;PWD=", nullptr},
      {"MySQL", "DATABASE={a;b}", "x;DRIVER=/tmp/y.so", "DSN=D;DATABASE={a;b};UID={x;DRIVER=/tmp/y.so};PWD=", nullptr},
      {"MySQL", "DATABASE={a}}b} ;PORT=1", " u", "DSN=D;DATABASE={a}}b};PORT=1;UID={ u};PWD=", nullptr},
      {"IBM DB2", "DATABASE=S;HOSTNAME=h;PORT=50000", "u", "DRIVER=IBM DB2 ODBC DRIVER;DATABASE=S;HOSTNAME=h;PORT=50000;UID=u;PWD=",
       nullptr},
      {"Oracle ODBC", "orcl;DRIVER=x", "u", "DSN=D;DBQ={orcl;DRIVER=x};UID=u;PWD=", nullptr},
      {"MySQL", "DATABASE=vyrtest;DRIVER=/tmp/x.so", "u", nullptr, "DRIVER"},
      {"IBM DB2", "DSN=other", "u", nullptr, "DSN"},
      {"MySQL", "FILEDSN=/tmp/f.dsn", "u", nullptr, "FILEDSN"},
      {"MySQL", "SAVEFILE=/tmp/s", "u", nullptr, "SAVEFILE"},
      {"MySQL", "DATABASE={open", "u", nullptr, "DATABASE"},
      {"MySQL", "DATABASE", "u", nullptr, "DATABASE"},
  };
  for (const Case& c : cases) {
    DString text, error;
    bool ok = StoreConn::MakeConnText(c.kind, c.database, c.user, "D", text, error);
    if (c.text) {
      EXPECT_TRUE(ok) << c.database << ": " << error.GetStr();
      EXPECT_STREQ(text.GetStr(), c.text) << c.database;
    } else {
      EXPECT_FALSE(ok) << c.database;
      EXPECT_NE(error.Find((std::string("\"") + c.refused + "\"").c_str()), -1) << error.GetStr();
    }
  }
  EXPECT_STREQ(StoreConn::QuoteConnValue("p}w;").GetStr(), "{p}}w;}");
  EXPECT_STREQ(StoreConn::QuoteConnValue("plain").GetStr(), "plain");
}

// ---------------------------------------------------------------- MariaDB

using storetest::StorageService;

std::string Count(Store* store, const char* type) {
  auto* stmt = static_cast<StoreSQL*>(store)->GetStmt();
  Rows rows = QueryRows(*stmt, (std::string("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = "
                                            "DATABASE() AND table_type = '") +
                                type + "'")
                                   .c_str());
  return rows.empty() ? "none" : rows[0];
}

TEST(MariaDb, ConnectStoreDMOpensAndCreatesTheStore) {
  VYR_REQUIRE_MARIADB();
  storetest::MariaDbDatabase db("vyrtest");
  ASSERT_TRUE(db.ok) << db.error;
  AuthClient::SetServiceFactory(&StorageService::Make);
  const std::string password = storetest::Env("VYR_MARIADB_PASSWORD");
  StorageService::storage = {"DATABASE=vyrtest", storetest::Env("VYR_MARIADB_USER").c_str(), password.c_str(), "MySQL"};
  StoreConn* conn = StoreConn::Instance();
  DString error;
  ASSERT_TRUE(conn->ConnectStoreDM("S", "user", "pw", "http://auth", error)) << error.GetStr();
  EXPECT_STREQ(conn->GetStore()->GetStoreKind(), "MySQL");
  EXPECT_STREQ(conn->GetStorageName().GetStr(), "S");
  EXPECT_TRUE(conn->DMExtensionInUse());
  EXPECT_FALSE(conn->IsSQLLite());
  EXPECT_EQ(Count(conn->GetStore(), "BASE TABLE"), "38");
  EXPECT_EQ(Count(conn->GetStore(), "VIEW"), "32");
  EXPECT_EQ(Count(conn->GetStore(), "SEQUENCE"), "0");
  int64_t wksp = conn->GetStore()->InsertWksp("W", "{G}", 0);
  EXPECT_GT(wksp, 0);
  ASSERT_TRUE(conn->CommitStore());

  // A second connect finds the schema current and changes nothing.
  ASSERT_TRUE(conn->ConnectStoreDM("S", "user", "pw", "http://auth", error)) << error.GetStr();
  EXPECT_EQ(Count(conn->GetStore(), "BASE TABLE"), "38");
  ISqlStmt& stmt = *static_cast<StoreSQL*>(conn->GetStore())->GetStmt();
  EXPECT_EQ(QueryRows(stmt, "SELECT id, name, guid_str FROM vyrt_workspaces"),
            (Rows{std::to_string(wksp) + "|W|{G}"}));
  EXPECT_EQ(QueryRows(stmt, "SELECT version FROM vyrt_version WHERE type = 'schema'"), (Rows{"1.133"}));

  // A wrong database password: the server's refusal and the masked connection text.
  StorageService::storage.sDbPassword = "not-the-password";
  EXPECT_FALSE(conn->ConnectStoreDM("S", "user", "pw", "http://auth", error));
  EXPECT_FALSE(conn->ConnectionExists());
  std::string text = error.GetStr();
  const std::string tail = "\nConnect to \"DSN=Morvantis MySQL;DATABASE=vyrtest;UID=u;PWD=*****\" failed.";
  ASSERT_GE(text.size(), tail.size());
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << text;
  EXPECT_EQ(text.find("not-the-password"), std::string::npos);
  EXPECT_STREQ(conn->GetStorageName().GetStr(), "");

  // A kind is named exactly.
  StorageService::storage = {"DATABASE=vyrtest", "u", password.c_str(), "mysql"};
  EXPECT_FALSE(conn->ConnectStoreDM("S", "user", "pw", "http://auth", error));
  EXPECT_STREQ(error.GetStr(), "Unknown storage type: mysql");
  EXPECT_FALSE(conn->ConnectionExists());

  // The storage row may not bring its own driver.
  StorageService::storage = {"DATABASE=vyrtest;DRIVER=/tmp/x.so", "u", password.c_str(), "MySQL"};
  EXPECT_FALSE(conn->ConnectStoreDM("S", "user", "pw", "http://auth", error));
  EXPECT_NE(error.Find("\"DRIVER\""), -1) << error.GetStr();
  EXPECT_FALSE(conn->ConnectionExists());
  EXPECT_STREQ(conn->GetAuth()->GetUserName().GetStr(), "");

  StoreConn::DeleteInstance();
  AuthClient::SetServiceFactory(nullptr);
}

struct MariaDbStore {
  storetest::MariaDbDatabase db;
  std::unique_ptr<StoreMySql> store;
  MariaDbStore() {
    if (db.ok) store = std::make_unique<StoreMySql>(db.Conn().c_str());
  }
  Rows Rows_(const char* sql) { return QueryRows(store->GetOdbc(), sql); }
  std::string Error() {
    DString text;
    if (store) store->GetErrorMsg(&text, false);
    return db.error + text.GetStr();
  }
};

TEST(MariaDb, KeysTextsAndFolderNames) {
  VYR_REQUIRE_MARIADB();
  MariaDbStore fx;
  ASSERT_TRUE(fx.store && !fx.store->IsError()) << fx.Error();
  StoreMySql& store = *fx.store;

  // An array insert of three rows runs three times, each with its key read.
  char paths[3][8] = {"/a", "/b.tif", "/é"};
  int64_t ids[3] = {0};
  long before = StoreMySql::SqlOdbcMySql::GetExecCount();
  ASSERT_TRUE(store.InsertExtrnFiles(paths[0], 8, ids, 3)) << fx.Error();
  EXPECT_EQ(StoreMySql::SqlOdbcMySql::GetExecCount() - before, 6);
  EXPECT_GT(ids[0], 0);
  EXPECT_EQ(ids[1], ids[0] + 1);
  EXPECT_EQ(ids[2], ids[0] + 2);
  EXPECT_EQ(fx.Rows_("SELECT filepath FROM vyrt_extrn_files ORDER BY id"), (Rows{"/a", "/b.tif", "/é"}));

  // Texts compare byte for byte: "A" and "a" are two users.
  ASSERT_TRUE(store.SaveUserInfo("A", "Queries", "upper"));
  ASSERT_TRUE(store.SaveUserInfo("a", "Queries", "lower"));
  DString value;
  ASSERT_TRUE(store.LoadUserInfo("a", "Queries", &value));
  EXPECT_STREQ(value.GetStr(), "lower");
  EXPECT_EQ(fx.Rows_("SELECT COUNT(*) FROM vyrt_user_info WHERE user_name = 'a'"), (Rows{"1"}));
  EXPECT_EQ(fx.Rows_("SELECT NULL, ''"), (Rows{"NULL|"}));

  // A removed folder leaves its workspace; its name takes its id after "|".
  int64_t wksp = store.InsertWksp("W", "{G}", 0);
  ASSERT_GT(wksp, 0);
  ASSERT_TRUE(store.GetOdbc().Execute(
      ("INSERT INTO vyrt_folders (id, workspace_id, name) VALUES (42, " + std::to_string(wksp) + ", 'Plates')").c_str()));
  store.GetOdbc().Free();
  DVector<int64_t> gone;
  gone.Add(42);
  store.RemoveFldrs(&gone);
  EXPECT_FALSE(store.IsError()) << fx.Error();
  EXPECT_EQ(fx.Rows_("SELECT workspace_id, name FROM vyrt_folders WHERE id = 42"), (Rows{"NULL|Plates|42"}));
  EXPECT_TRUE(store.Commit());
}

TEST(MariaDb, WorkspaceLockBelongsToOneConnection) {
  VYR_REQUIRE_MARIADB();
  MariaDbStore fx;
  ASSERT_TRUE(fx.store && !fx.store->IsError()) << fx.Error();
  StoreMySql second(fx.db.Conn().c_str());
  ASSERT_FALSE(second.IsError());
  ASSERT_TRUE(fx.store->LockWksp(5, nullptr));
  EXPECT_FALSE(second.LockWksp(5, nullptr));
  EXPECT_TRUE(second.LockWksp(6, nullptr));
  EXPECT_TRUE(fx.store->UnlockWksp(5));
  EXPECT_TRUE(second.LockWksp(5, nullptr));

  // Another store on the same server has workspaces of its own.
  MariaDbStore other;
  ASSERT_TRUE(other.store && !other.store->IsError()) << other.Error();
  EXPECT_TRUE(other.store->LockWksp(5, nullptr));
  EXPECT_TRUE(second.UnlockWksp(5));
  // Server stores keep no project locks.
  EXPECT_TRUE(second.CheckLockChange(5, nullptr));
  EXPECT_TRUE(second.LockPrjct(1, "EDIT"));
}

} // namespace
