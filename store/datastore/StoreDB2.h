// StoreDB2: the store in an IBM DB2 database reached through ODBC, with its
// statement class: keys drawn from the sequences, and workspace locks that
// name the holding application.
#pragma once

#include "store/datastore/StoreSQL.h"

#include "found/sql/SqlOdbc.h"

#include <memory>

class StoreDB2 : public StoreSQL {
public:
  class SqlOdbcDB2 : public SqlOdbc {
  public:
    explicit SqlOdbcDB2(const SqlOdbc* parent = nullptr) : SqlOdbc(parent) {}

    SqlOdbcDB2* NewStmt() override;
    bool PrepareSeq(const char* seq, const char* sql, int64_t* ids, int n) override;
    bool HasSequences() override { return true; }
    // A detached row's unique name becomes its id as text.
    bool DetachWithNull() override { return false; }
    DString& Translate(DString& sql) override;
    bool ConvertDate(const char*, DString*) const override { return false; }

    // The query that gives n or more new values of the sequence.
    static DString KeyQuery(const char* seq, int n);
  };

  // Opens the connection, brings the schema up to date and frees the workspaces
  // that an earlier connection of this application left locked.
  explicit StoreDB2(const char* connection);
  // The same on a statement object that is connected already (owned).
  explicit StoreDB2(SqlOdbcDB2* connected);
  ~StoreDB2() override;

  bool LockWksp(int64_t wkspId, int* mode) override;
  bool UnlockWksp(int64_t wkspId) override;
  const char* GetStoreKind() override { return "IBM DB2"; }

private:
  StoreDB2(SqlOdbcDB2* stmt, const char* connection, bool open);

  std::unique_ptr<SqlOdbcDB2> pDb;
};
