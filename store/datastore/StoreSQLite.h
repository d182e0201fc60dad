// StoreSQLite: the store of a workspace file, with the lock rows through which
// the processes that open the same file share it.
#pragma once

#include "store/datastore/StoreSQL.h"

#include "found/sql/SQLite.h"

class StoreSQLite : public StoreSQL {
public:
  // Opens the file and brings its schema up to date; with allowReadOnly a file
  // that another process has open is opened read-only. Failures are left in
  // the store's error.
  StoreSQLite(const char* path, bool allowReadOnly);
  ~StoreSQLite() override;

  bool IsReadOnly() const { return bReadOnly; }
  SQLite& GetSQLite() { return db; }

  bool LockWksp(int64_t wkspId, int* mode) override;
  bool UnlockWksp(int64_t wkspId) override;
  bool CheckLockChange(int64_t wkspId, int* mode) override;
  bool LockPrjct(int64_t prjctId, const char* type) override;
  bool UnlockPrjct(int64_t prjctId, const char* type) override;
  bool GetLockedPrjcts(int64_t wkspId, DVector<int64_t>* ids, bool othersOnly) override;
  const char* GetStoreKind() override { return "SQLite"; }

  // Passes of LockWksp while it waits and nobody can answer its questions
  // (VYR_LOCK_WAIT_PASSES, default 60); one second apart.
  static int GetWaitPassLimit();

private:
  SQLite db;
  int iLockFd = -1;
  bool bReadOnly = false;
};
