// StoreConn: the process's single connection to its data store. It owns the
// attached store, the object cache of the workspace data tree and the
// authentication client.
#pragma once

#include "found/base/DContainers.h"
#include "found/base/DString.h"

class AuthClient;
class ObjCache;
class QueryEngine;
class Store;

class StoreConn {
public:
  static StoreConn* Instance();
  static bool HasInstance() { return m_pSingleInstance != nullptr; }
  // Disconnects an attached store (committed, or rolled back in error) and
  // destroys the instance.
  static void DeleteInstance();

  StoreConn(const StoreConn&) = delete;
  StoreConn& operator=(const StoreConn&) = delete;
  virtual ~StoreConn();

  // Opens a SQLite file (read-only when another process has it open). With dm,
  // a data-management connection: the storage name is the file name and the
  // output root "<file without extension>_data" is made and saved.
  bool ConnectStoreSQLite(const char* path, DString& error, bool dm);
  // Logs the user in at the authentication service at url and opens the server
  // store that the service names for the storage (MySQL, IBM DB2 or Oracle).
  bool ConnectStoreDM(const char* storage, const char* user, const char* password, const char* url,
                      DString& error);
  void Disconnect(bool discardError);
  bool ValidateStore(DString* error, bool* lost);
  bool CommitStore();

  bool IsStoreIdle() const;
  bool IsSQLLite() const;
  bool ConnectionExists() const { return pStore != nullptr; }
  bool DMExtensionInUse();
  void SetDMExtFlag(bool flag) { bDMExt = flag; }
  bool GetDMExtFlag() const { return bDMExt; }

  DString LoadUserCnfg(const char* key, const char* dflt);
  bool SaveUserCnfg(const char* key, const char* value);
  // The names of the storages the authentication service at url lists for the
  // user (appended); the connection does not change.
  bool GetStoreList(const char* user, const char* url, DVectorSafe<DString>& names, DString& error);

  // The ODBC connection text of a server store up to "PWD=" (the password
  // follows it), from the storage description of the login and the data
  // source name; false with the reason when the description would add or
  // change a connection attribute beyond the allowed ones.
  static bool MakeConnText(const char* kind, const char* database, const char* dbUser, const char* dsn,
                           DString& text, DString& error);
  // A connection attribute's value as it has to be written so that it stays
  // one value: in braces, "}" doubled, when it holds ";", "{" or "}" or starts
  // or ends with a blank.
  static DString QuoteConnValue(const char* value);

  const char* GetOutRootDir();
  void SetOutRootDir(const char* folder);

  Store* GetStore() const { return pStore; }
  QueryEngine* GetQryEngine() const;
  ObjCache* GetCache() const { return pCache; }
  AuthClient* GetAuth() const { return pAuth; }
  const DString& GetStorageName() const { return sStorageName; }

private:
  StoreConn();
  void CloseStore(bool discardError);
  void SetOutRoot(const char* folder);

  class CAutoDel {
  public:
    ~CAutoDel() { StoreConn::DeleteInstance(); }
  };

  DString sStorageName;
  Store* pStore = nullptr;
  ObjCache* pCache;
  AuthClient* pAuth;
  bool bDMExt = false;
  bool bDMConn = false;
  DString* pOutRoot = nullptr;

  static StoreConn* m_pSingleInstance;
  static CAutoDel m_autoDelete;
};
