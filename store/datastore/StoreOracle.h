// StoreOracle: the store in an Oracle database reached through ODBC, with its
// statement class: keys drawn from the sequences, 64-bit integers passed as
// text, and workspace locks that name the holding session.
#pragma once

#include "store/datastore/StoreSQL.h"

#include "found/sql/SqlOdbc.h"

#include <memory>

class StoreOracle : public StoreSQL {
public:
  class SqlOdbcOra : public SqlOdbc {
  public:
    // Width of a 64-bit value passed as text.
    static const int kI64Width = 22;

    explicit SqlOdbcOra(const SqlOdbc* parent = nullptr) : SqlOdbc(parent) {}

    void SetFetchSize(int rows) override;
    int FetchData() override;
    void BindColI32(int col, int* buf) override;
    void BindColI64(int col, int64_t* buf) override;
    void BindColDbl(int col, double* buf) override;
    void BindColStr(int col, char* buf, int len) override;
    SqlOdbcOra* NewStmt() override;
    bool PrepareSeq(const char* seq, const char* sql, int64_t* ids, int n) override;
    void BindParamI64(int param, int64_t* value) override;
    bool HasSequences() override { return true; }
    bool DetachWithNull() override { return true; }
    DString& Translate(DString& sql) override;
    bool ConvertDate(const char*, DString*) const override { return false; }

    // The query that gives n or more new values of the sequence.
    static DString KeyQuery(const char* seq, int n);

  private:
    void ForgetCol(int col);
  };

  // Opens the connection, brings the schema up to date and frees the workspaces
  // that an earlier connection of this session left locked.
  explicit StoreOracle(const char* connection);
  // The same on a statement object that is connected already (owned).
  explicit StoreOracle(SqlOdbcOra* connected);
  ~StoreOracle() override;

  bool LockWksp(int64_t wkspId, int* mode) override;
  bool UnlockWksp(int64_t wkspId) override;
  const char* GetStoreKind() override { return "Oracle ODBC"; }

private:
  StoreOracle(SqlOdbcOra* stmt, const char* connection, bool open);

  std::unique_ptr<SqlOdbcOra> pDb;
};
