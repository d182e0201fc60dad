// A test fixture whose store connection holds a fresh SQLite workspace file
// with one workspace row, made the open workspace; both singletons go at the end.
#pragma once

#include "store/datastore/StoreConn.h"
#include "store/datastore/StoreSQLite.h"
#include "store/workspace/Wksp.h"

#include "store/datastore/tests/StoreTestRows.h"

#include "found/sql/ISqlStmt.h"
#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class ConnectedStore : public ::testing::Test {
protected:
  void SetUp() override {
    DString error;
    ASSERT_TRUE(StoreConn::Instance()->ConnectStoreSQLite((dir / "C.vpj").c_str(), error, false)) << error.GetStr();
    store = static_cast<StoreSQLite*>(StoreConn::Instance()->GetStore());
    wksp = store->InsertWksp("W", "{w}", 0);
    Wksp::Instance()->SetWkspID(wksp);
  }
  void TearDown() override {
    StoreConn::DeleteInstance();
    Wksp::DeleteInstance();
  }
  void Exec(const std::string& sql) { ASSERT_TRUE(store->GetStmt()->Execute(sql.c_str())) << sql; }
  std::vector<std::string> Rows(const std::string& sql) { return QueryRows(store->GetSQLite(), sql.c_str()); }

  vyrtest::TempDir dir;
  StoreSQLite* store = nullptr;
  int64_t wksp = 0;
};
