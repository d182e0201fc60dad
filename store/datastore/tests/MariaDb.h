// The MariaDB server that ./build.sh test starts for the tests (VYR_MARIADB_*
// in the environment): why it cannot be used, connection texts, databases of
// a test's own, and an authentication service that names one.
#pragma once

#include "store/datastore/AuthClient.h"
#include "store/datastore/AuthService.h"

#include "found/sql/SqlOdbc.h"

#include <atomic>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace storetest {

inline std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// Empty when the server is there.
inline std::string MariaDbSkipReason() {
  std::string reason = Env("VYR_MARIADB_SKIP");
  if (!reason.empty()) return reason;
  if (Env("VYR_MARIADB_DSN").empty()) return "no MariaDB test server (./build.sh test starts one)";
  return "";
}

// The connection text of the test user, with the attributes given (for example "DATABASE=x;").
inline std::string MariaDbConn(const std::string& attrs) {
  return "DSN=" + Env("VYR_MARIADB_DSN") + ";" + attrs + "UID=" + Env("VYR_MARIADB_USER") +
         ";PWD=" + Env("VYR_MARIADB_PASSWORD");
}

// A new empty database (utf8mb4, byte-wise) for one test, dropped at the end.
class MariaDbDatabase {
public:
  explicit MariaDbDatabase(std::string wanted = "") : name(std::move(wanted)) {
    static std::atomic<int> counter{0};
    if (name.empty()) name = "vyrtest_" + std::to_string(getpid()) + "_" + std::to_string(++counter);
    Run("DROP DATABASE IF EXISTS " + name);
    ok = Run("CREATE DATABASE " + name + " CHARACTER SET utf8mb4 COLLATE utf8mb4_bin");
  }
  ~MariaDbDatabase() { Run("DROP DATABASE IF EXISTS " + name); }
  MariaDbDatabase(const MariaDbDatabase&) = delete;
  MariaDbDatabase& operator=(const MariaDbDatabase&) = delete;

  std::string Conn() const { return MariaDbConn("DATABASE=" + name + ";"); }
  // Runs a statement as the test user outside the store; the error, if any, in error.
  bool Run(const std::string& sql) {
    SqlOdbc admin;
    bool done = admin.OpenDB(MariaDbConn("").c_str()) && admin.Execute(sql.c_str()) && admin.Commit();
    if (!done) error = admin.GetErrorMsg(true).GetStr();
    return done;
  }

  std::string name;
  std::string error;
  bool ok = false;
};

// The authentication service: any user and password; the storage row it
// answers is the test's. Install with AuthClient::SetServiceFactory(&StorageService::Make).
class StorageService : public IAuthService {
public:
  static inline AuthClient::Storage_Info storage;
  static IAuthService* Make(const char*) { return new StorageService(); }
  bool RequestAuthentication(const char*, DString* second, DString* first, DString*) override {
    *first = "c1";
    *second = "c2";
    return true;
  }
  bool SubmitAuthentication(const char*, const char*, const char*, DVectorSafe<AuthClient::AC_Item>*,
                            AuthClient::Storage_Info* info, DString*) override {
    *info = storage;
    return true;
  }
  bool GetUserInfo(const char*, bool*, DString*) override { return true; }
  bool GetStorageInfo(const char*, DVectorSafe<DString>*, DString*) override { return true; }
};

} // namespace storetest
