// StoreMySql: the store in a MySQL (or MariaDB) database reached through ODBC,
// with its statement class: keys from AUTO_INCREMENT, parameter arrays run row
// by row, and workspace locks as the server's named locks.
#pragma once

#include "store/datastore/StoreSQL.h"

#include "found/sql/SqlOdbc.h"

#include <vector>

class StoreMySql : public StoreSQL {
public:
  class SqlOdbcMySql : public SqlOdbc {
  public:
    explicit SqlOdbcMySql(const SqlOdbc* parent = nullptr) : SqlOdbc(parent) {}
    ~SqlOdbcMySql() override;

    void CloseDB() override;
    bool Execute() override;
    bool Execute(const char* sql) override;
    long GetChangeCount() override;
    SqlOdbcMySql* NewStmt() override;
    bool Prepare(const char* sql) override;
    bool PrepareSeq(const char* seq, const char* sql, int64_t* ids, int n) override;
    void SetParamSize(int rows) override;
    void BindParamSeq(int param) override;
    void BindParamNull(int param) override;
    void BindParamI32(int param, int* value) override;
    void BindParamI64(int param, int64_t* value) override;
    void BindParamDbl(int param, double* value) override;
    void BindParamStr(int param, const char* value, int len) override;
    bool HasSequences() override { return false; }
    bool DetachWithNull() override { return true; }
    DString& Translate(DString& sql) override;
    bool ConvertDate(const char*, DString*) const override { return false; }

    // Statements executed on the server (each row of a row-by-row execution
    // and each key read count once), for the benchmark's report.
    static long GetExecCount();

  private:
    // Forgets what was recorded for the parameter.
    void Forget(int param);
    bool ReadKey();

    SqlOdbcMySql* pKeyStmt = nullptr;
    // Indexed by parameter number (0 unused).
    std::vector<int*> vI32;
    std::vector<int64_t*> vI64;
    std::vector<double*> vDbl;
    std::vector<const char*> vStr;
    std::vector<int> vStrSize;
    long lChanges = -1;
  };

  // Opens the connection, sets up the session (InnoDB tables, "||" joining
  // texts, utf8mb4 with byte-wise comparison) and brings the schema up to date.
  // Failures are left in the store's error.
  explicit StoreMySql(const char* connection);
  ~StoreMySql() override;

  SqlOdbcMySql& GetOdbc() { return db; }

  bool LockWksp(int64_t wkspId, int* mode) override;
  bool UnlockWksp(int64_t wkspId) override;
  const char* GetStoreKind() override { return "MySQL"; }

private:
  SqlOdbcMySql db;
};
