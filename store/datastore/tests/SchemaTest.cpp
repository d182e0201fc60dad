// The schema of a workspace file: creation, version checks, and upgrades that
// run in one transaction with the column rebuild nested in it.
#include "store/datastore/Store.h"
#include "store/datastore/StoreConn.h"
#include "store/datastore/StoreSQLite.h"

#include "store/datastore/tests/StoreTestRows.h"

#include "found/file/DFile.h"
#include "found/sql/SQLite.h"
#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Answers of one query on a connection of its own; only for files that no store has open.
std::vector<std::string> Rows(const std::string& path, const char* sql) {
  SQLite db;
  if (!db.OpenDB(path.c_str())) return {};
  return QueryRows(db, sql);
}

void Exec(const std::string& path, const char* sql) {
  SQLite db;
  ASSERT_TRUE(db.OpenDB(path.c_str()));
  ASSERT_TRUE(db.Execute(sql)) << sql << ": " << db.GetErrorMsg().GetStr();
  ASSERT_TRUE(db.Commit());
}

std::string Count(const std::string& path, const char* type, const char* prefix) {
  auto rows = Rows(path, DString::Printf("SELECT COUNT(*) FROM sqlite_master WHERE type = '%s' AND name LIKE '%s%%'",
                                         type, prefix));
  return rows.empty() ? "" : rows[0];
}

} // namespace

TEST(StoreSchema, OpeningCreatesTheSchemaAndTheOutputFolder) {
  vyrtest::Sandbox box;
  std::string folder = box / "t";
  std::string path = folder + "/Main.vpj";
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  StoreConn* conn = StoreConn::Instance();
  DString error;
  ASSERT_TRUE(conn->ConnectStoreSQLite(path.c_str(), error, true)) << error.GetStr();
  EXPECT_STREQ(conn->GetStore()->GetStoreKind(), "SQLite");
  EXPECT_TRUE(conn->IsSQLLite());
  EXPECT_STREQ(conn->GetStorageName().GetStr(), "Main.vpj");
  EXPECT_TRUE(conn->DMExtensionInUse());
  std::string data = folder + "/Main_data";
  struct stat st {};
  EXPECT_EQ(stat(data.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_STREQ(conn->LoadUserCnfg("output_root", "").GetStr(), DFile(data.c_str()).GetAbsolutePath().GetStr());
  EXPECT_STREQ(conn->GetOutRootDir(), DFile(data.c_str()).GetAbsolutePath().GetStr());
  StoreConn::DeleteInstance();

  EXPECT_EQ(Count(path, "table", "vyrt_"), "38");
  EXPECT_EQ(Count(path, "index", "vyri_"), "23");
  EXPECT_EQ(Count(path, "view", "vyrv_"), "32");
  EXPECT_EQ(Rows(path, "SELECT b FROM vyrt_bit ORDER BY b"), std::vector<std::string>({"0", "1"}));
  EXPECT_EQ(Rows(path, "SELECT type, version FROM vyrt_version"), std::vector<std::string>({"schema|1.133"}));
  // The views are usable.
  EXPECT_EQ(Rows(path, "SELECT COUNT(*) FROM vyrv_iobj_data_union"), std::vector<std::string>({"0"}));

  // The same file opened by the workspace: no storage name, no data management.
  conn = StoreConn::Instance();
  ASSERT_TRUE(conn->ConnectStoreSQLite(path.c_str(), error, false)) << error.GetStr();
  EXPECT_STREQ(conn->GetStorageName().GetStr(), "");
  EXPECT_FALSE(conn->DMExtensionInUse());
  conn->Disconnect(false);
  EXPECT_FALSE(conn->ConnectionExists());
  EXPECT_EQ(conn->GetOutRootDir(), nullptr);
  EXPECT_STREQ(conn->LoadUserCnfg("output_root", "none").GetStr(), "none");
}

TEST(StoreSchema, VersionsOfTheStore) {
  vyrtest::TempDir dir;
  std::string path = dir / "V.vpj";
  DString error;
  StoreConn* conn = StoreConn::Instance();
  ASSERT_TRUE(conn->ConnectStoreSQLite(path.c_str(), error, false));
  conn->Disconnect(false);

  Exec(path, "UPDATE vyrt_version SET version = 2.0 WHERE type = 'schema'");
  EXPECT_FALSE(conn->ConnectStoreSQLite(path.c_str(), error, false));
  EXPECT_STREQ(error.GetStr(), "Detected newer database schema version (2000) then expected (1133)");
  EXPECT_FALSE(conn->ConnectionExists());

  // 1.131 is upgraded (the views again) and recorded as 1.133; 1.1329999 rounds to 1133.
  for (const char* stored : {"1.131", "1.1329999"}) {
    Exec(path, DString::Printf("UPDATE vyrt_version SET version = %s WHERE type = 'schema'", stored));
    Exec(path, "DROP VIEW vyrv_rulesets");
    error = "";
    EXPECT_TRUE(conn->ConnectStoreSQLite(path.c_str(), error, false)) << error.GetStr();
    conn->Disconnect(false);
    bool upgraded = std::string(stored) == "1.131";
    EXPECT_EQ(Rows(path, "SELECT version FROM vyrt_version"),
              std::vector<std::string>({upgraded ? "1.133" : stored}));
    EXPECT_EQ(Count(path, "view", "vyrv_"), upgraded ? "32" : "31");
  }
  Exec(path, "UPDATE vyrt_version SET version = 1.150 WHERE type = 'schema'");
  EXPECT_TRUE(conn->ConnectStoreSQLite(path.c_str(), error, false));
  conn->Disconnect(false);
  EXPECT_EQ(Rows(path, "SELECT version FROM vyrt_version"), std::vector<std::string>({"1.15"}));
  StoreConn::DeleteInstance();
}

TEST(StoreSchema, UpgradeStatementsByVersion) {
  auto steps = [](int version) {
    DString script;
    StoreSQL::AddUpgradeStmts(script, version);
    int n = 0;
    for (const char* p = script.GetStr(); *p; ++p) n += *p == ';';
    return n;
  };
  // Statements per step: 1, 3, 2, 1, 1, 3, 1, 7.
  EXPECT_EQ(steps(1068), 19);
  EXPECT_EQ(steps(1069), 18);
  EXPECT_EQ(steps(1070), 18);
  EXPECT_EQ(steps(1071), 15);
  EXPECT_EQ(steps(1129), 7);
  EXPECT_EQ(steps(1130), 0);
  EXPECT_EQ(steps(1132), 0);
}

namespace {

// A store of version 1.114: no series, locks or runs, and level_id of the
// image objects NOT NULL with one row in it.
void MakeOldStore(const std::string& path, bool keepSeries) {
  {
    StoreSQLite fresh(path.c_str(), true);
    ASSERT_FALSE(fresh.IsError());
  }
  Exec(path, "DROP TABLE vyrt_image_objs");
  Exec(path, "CREATE TABLE vyrt_image_objs ( export_spec_id BIGINT NOT NULL, id INT NOT NULL, level_id BIGINT NOT NULL, "
            "inner_x INT, inner_y INT, class_id BIGINT, CONSTRAINT vyrc_pk_imgo PRIMARY KEY (export_spec_id, id) )");
  Exec(path, "INSERT INTO vyrt_image_objs VALUES (1, 2, 3, 4, 5, 6)");
  if (!keepSeries) Exec(path, "DROP TABLE vyrt_series");
  Exec(path, "DROP TABLE vyrt_locks");
  Exec(path, "DROP TABLE vyrt_run_info");
  Exec(path, "DROP TABLE vyrt_runs");
  Exec(path, "DROP TABLE vyrt_project_vers");
  Exec(path, "CREATE TABLE vyrt_project_vers ( id INTEGER PRIMARY KEY AUTOINCREMENT, project_id BIGINT NOT NULL, oper_id "
            "BIGINT NOT NULL, scene_id BIGINT NOT NULL, file_id BIGINT, ruleset_ver_id BIGINT, export_spec_id BIGINT, "
            "version INT, status VARCHAR(12) )");
  Exec(path, "UPDATE vyrt_version SET version = 1.114 WHERE type = 'schema'");
}

} // namespace

TEST(StoreSchema, UpgradeRebuildsAColumnInsideItsTransaction) {
  vyrtest::TempDir dir;
  std::string path = dir / "Old.vpj";
  MakeOldStore(path, false);
  {
    StoreSQLite store(path.c_str(), true);
    DString error;
    store.GetErrorMsg(&error, false);
    ASSERT_FALSE(store.IsError()) << error.GetStr();
  }
  EXPECT_EQ(Rows(path, "SELECT version FROM vyrt_version"), std::vector<std::string>({"1.133"}));
  EXPECT_EQ(Rows(path, "SELECT \"notnull\" FROM pragma_table_info('vyrt_image_objs') WHERE name = 'level_id'"),
            std::vector<std::string>({"0"}));
  EXPECT_EQ(Rows(path, "SELECT export_spec_id, id, level_id, series_id FROM vyrt_image_objs"),
            std::vector<std::string>({"1|2|3|NULL"}));
  EXPECT_EQ(Count(path, "table", "vyrt_"), "38");
  EXPECT_EQ(Count(path, "view", "vyrv_"), "32");
}

TEST(StoreSchema, FailedUpgradeRollsEverythingBack) {
  vyrtest::TempDir dir;
  std::string path = dir / "Bad.vpj";
  MakeOldStore(path, true); // vyrt_series exists: its creation fails after the rebuild
  DString error;
  ASSERT_FALSE(StoreConn::Instance()->ConnectStoreSQLite(path.c_str(), error, false));
  EXPECT_NE(std::string(error.GetStr()).find("vyrt_series"), std::string::npos) << error.GetStr();
  StoreConn::DeleteInstance();
  EXPECT_EQ(Rows(path, "SELECT version FROM vyrt_version"), std::vector<std::string>({"1.114"}));
  EXPECT_EQ(Rows(path, "SELECT \"notnull\" FROM pragma_table_info('vyrt_image_objs') WHERE name = 'level_id'"),
            std::vector<std::string>({"1"}));
  EXPECT_EQ(Rows(path, "SELECT * FROM vyrt_image_objs"), std::vector<std::string>({"1|2|3|4|5|6"}));
  EXPECT_EQ(Count(path, "table", "vyrt_locks"), "0");
}

TEST(StoreSchema, FailedCreationLeavesAnEmptyStore) {
  vyrtest::TempDir dir;
  std::string path = dir / "Half.vpj";
  // A table in the way of the creation script.
  Exec(path, "CREATE TABLE vyrt_bit (z INT)");
  {
    StoreSQLite store(path.c_str(), true);
    EXPECT_TRUE(store.IsError());
  }
  EXPECT_EQ(Count(path, "table", "vyrt_"), "1");
  Exec(path, "DROP TABLE vyrt_bit");
  StoreSQLite again(path.c_str(), true);
  EXPECT_FALSE(again.IsError());
  EXPECT_EQ(again.GetAttrDscrCount(1), 14);
}
