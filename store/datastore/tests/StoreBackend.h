// The store statement suite runs on every back end: StoreBackend opens a fresh
// store of one back end through the process's store connection, with a
// workspace W (the open workspace) and a second workspace O, and reads rows
// as "a|b|c" texts (NULL for a null value) through the store's own statement
// object, so the same test reads any back end.
#pragma once

#include "store/datastore/DSqlStmtHldr.h"
#include "store/datastore/StoreConn.h"
#include "store/datastore/StoreSQL.h"
#include "store/datastore/tests/MariaDb.h"
#include "store/workspace/Wksp.h"

#include "found/sql/ISqlStmt.h"
#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace storetest {

using Rows_t = std::vector<std::string>;

// The back ends the suite runs on; MySQL is the MariaDB test server, and its
// tests skip with the reason when the server is not there.
inline std::vector<std::string> Backends() { return {"SQLite", "MySQL"}; }

class StoreBackend {
public:
  StoreBackend() = default;
  StoreBackend(const StoreBackend&) = delete;
  StoreBackend& operator=(const StoreBackend&) = delete;
  ~StoreBackend() { Close(); }

  // Connects a fresh store of the back end; false with the reason in skip
  // when the back end cannot be reached here, false with the reason in error
  // when it failed.
  // Without workspaces the store is empty (W and O are not written).
  // dm: the SQLite store runs with the data-management extension (a server
  // store always does).
  bool Open(const std::string& backend, std::string& skip, std::string& error, bool workspaces = true,
            bool dm = false) {
    DString text;
    if (backend == "SQLite") {
      if (!StoreConn::Instance()->ConnectStoreSQLite((dir / "S.vpj").c_str(), text, dm)) {
        error = text.GetStr();
        return false;
      }
    } else if (backend == "MySQL") {
      skip = MariaDbSkipReason();
      if (!skip.empty()) return false;
      // A database of the test's own, reached through the service's storage row.
      server = std::make_unique<MariaDbDatabase>();
      if (!server->ok) {
        error = server->error;
        return false;
      }
      StorageService::storage = {DString(("DATABASE=" + server->name).c_str()), Env("VYR_MARIADB_USER").c_str(),
                                 Env("VYR_MARIADB_PASSWORD").c_str(), "MySQL"};
      AuthClient::SetServiceFactory(&StorageService::Make);
      bool connected = StoreConn::Instance()->ConnectStoreDM("S", "user", "pw", "http://auth", text);
      AuthClient::SetServiceFactory(nullptr);
      if (!connected) {
        error = text.GetStr();
        return false;
      }
    } else {
      skip = "no store back end named " + backend;
      return false;
    }
    store = static_cast<StoreSQL*>(StoreConn::Instance()->GetStore());
    if (!workspaces) return true;
    wksp = store->InsertWksp("W", "{w}", 0);
    other = store->InsertWksp("O", "{o}", 0);
    if (wksp == 0 || other == 0) {
      error = "workspaces not written: " + Error();
      return false;
    }
    Wksp::Instance()->SetWkspID(wksp);
    return true;
  }

  void Close() {
    store = nullptr;
    if (StoreConn::HasInstance()) {
      if (StoreConn::Instance()->GetStore()) StoreConn::Instance()->GetStore()->Rollback();
      StoreConn::DeleteInstance();
    }
    Wksp::DeleteInstance();
    server.reset();
  }

  // Rows of a SELECT; a failing statement gives the single row "ERROR: <text>".
  Rows_t Rows(const std::string& sql) {
    Rows_t rows;
    DSqlStmtHldr hldr(store->GetStmt());
    if (!hldr.Prepare(sql.c_str(), false) || !hldr.Execute()) return {"ERROR: " + Error()};
    while (hldr.FetchRow()) {
      std::string row;
      int cols = hldr->GetColNum();
      for (int c = 0; c < cols; ++c) {
        const char* text = hldr.NextStr();
        row += (c ? "|" : "") + std::string(text ? text : "NULL");
      }
      rows.push_back(row);
    }
    return rows;
  }
  // The single value of a one-row, one-column SELECT ("" when none).
  std::string Value(const std::string& sql) {
    Rows_t rows = Rows(sql);
    return rows.empty() ? std::string() : rows[0];
  }
  // Runs a statement as it stands (no translation); false with the error kept.
  bool Exec(const std::string& sql) { return store->GetStmt()->Execute(sql.c_str()); }

  // Takes the store's error text (and clears it).
  std::string Error() {
    if (!store) return "";
    DString msg;
    store->GetErrorMsg(&msg, true);
    return msg.GetStr();
  }
  const char* Kind() { return store->GetStoreKind(); }
  bool IsSQLite() { return std::string(Kind()) == "SQLite"; }

  static std::string Id(int64_t id) { return std::to_string(id); }

  vyrtest::TempDir dir;
  std::unique_ptr<MariaDbDatabase> server;
  StoreSQL* store = nullptr; // owned by the store connection
  int64_t wksp = 0;
  int64_t other = 0;
};

// Base of the value-parameterised store tests: the parameter is the back end.
class StoreSuite : public ::testing::TestWithParam<std::string> {
protected:
  void SetUp() override {
    std::string skip, error;
    if (!db.Open(GetParam(), skip, error, bWorkspaces, bDM)) {
      if (!skip.empty()) GTEST_SKIP() << skip;
      FAIL() << GetParam() << ": " << error;
    }
  }
  void TearDown() override { db.Close(); }

  StoreSQL* Store() { return db.store; }
  Rows_t Rows(const std::string& sql) { return db.Rows(sql); }
  std::string Value(const std::string& sql) { return db.Value(sql); }
  void Exec(const std::string& sql) { ASSERT_TRUE(db.Exec(sql)) << sql << ": " << db.Error(); }
  std::string Error() { return db.Error(); }
  static std::string Id(int64_t id) { return StoreBackend::Id(id); }

  StoreBackend db;
  // Whether the store gets the workspaces W and O.
  bool bWorkspaces = true;
  // Whether a SQLite store runs with the data-management extension.
  bool bDM = false;
};

inline std::string BackendName(const ::testing::TestParamInfo<std::string>& info) { return info.param; }

} // namespace storetest

// Instantiates a StoreSuite test class over every back end.
#define STORE_SUITE_BACKENDS(Suite)                                                                                    \
  INSTANTIATE_TEST_SUITE_P(Backends, Suite, ::testing::ValuesIn(storetest::Backends()), storetest::BackendName)
