// StoreConn: connecting, validating, committing and disconnecting the store,
// and the per-user settings kept in it.
#include "store/datastore/StoreConn.h"

#include "store/datastore/AuthClient.h"
#include "store/datastore/StoreSQLite.h"
#include "store/model/ObjCache.h"

#include "found/file/DFile.h"
#include "found/file/DPath.h"

StoreConn* StoreConn::m_pSingleInstance = nullptr;
StoreConn::CAutoDel StoreConn::m_autoDelete;

StoreConn* StoreConn::Instance() {
  if (!m_pSingleInstance) m_pSingleInstance = new StoreConn();
  return m_pSingleInstance;
}

void StoreConn::DeleteInstance() {
  StoreConn* conn = m_pSingleInstance;
  m_pSingleInstance = nullptr;
  if (!conn) return;
  if (conn->pStore) conn->Disconnect(false);
  delete conn;
}

StoreConn::StoreConn() : pCache(new ObjCache()), pAuth(new AuthClient("")) {}

StoreConn::~StoreConn() {
  delete pCache;
  delete pAuth;
  delete pOutRoot;
}

QueryEngine* StoreConn::GetQryEngine() const { return pStore; }

bool StoreConn::GetStoreList(const char* user, const char* url, DVectorSafe<DString>& names, DString& error) {
  return pAuth->GetStoreList(user, url, names, error);
}

void StoreConn::CloseStore(bool discardError) {
  Store* store = pStore;
  if (store) {
    if (store->IsError()) store->Rollback();
    else store->Commit();
  }
  pCache->SetStore(nullptr);
  pAuth->Logout();
  delete pOutRoot;
  pOutRoot = nullptr;
  pStore = nullptr;
  sStorageName = "";
  bDMConn = false;
  if (store) {
    store->CloseDB();
    if (discardError) {
      DString dropped;
      store->GetErrorMsg(&dropped, true);
    }
    delete store;
  }
}

void StoreConn::Disconnect(bool discardError) { CloseStore(discardError); }

bool StoreConn::ConnectStoreSQLite(const char* path, DString& error, bool dm) {
  if (pStore) CloseStore(false);
  if (pStore) {
    error = "Could not close existing connection";
    return false;
  }
  pAuth->LoginSQLLite();
  pStore = new StoreSQLite(path, true);
  if (pStore->IsError()) {
    pStore->GetErrorMsg(&error, true);
    CloseStore(false);
    return false;
  }
  pCache->SetStore(pStore);
  if (dm) {
    DString file(path ? path : "");
    sStorageName = StripPath(file);
    DFile folder(file);
    folder.ConvUNC();
    folder.ChngFileExt(nullptr);
    folder.ChngFileName(folder.GetPhysFileName() + "_data");
    MkPath(folder.GetPhysFile(), nullptr, true);
    DString absolute = folder.GetAbsolutePath();
    if (pStore->SaveUserInfo(pAuth->GetUserName(), "output_root", absolute)) SetOutRoot(absolute);
  }
  bDMConn = dm;
  return true;
}

bool StoreConn::ValidateStore(DString* error, bool* lost) {
  if (!pStore || !pStore->IsError()) return true;
  pCache->SaveChanges(false, false);
  if (pStore->IsError()) pStore->Rollback();
  else pStore->Commit();
  if (!error) return false;
  pStore->GetErrorMsg(error, true);
  if (!lost) return false;
  *lost = false;
  for (const char* code : {"ORA-03135", "ORA-03114", "ORA-03113", "ORA-01089"})
    if (error->Find(code) >= 0) *lost = true;
  return false;
}

bool StoreConn::CommitStore() {
  if (!pStore) return false;
  if (pStore->IsError()) {
    pStore->Rollback();
    return false;
  }
  return pStore->Commit();
}

bool StoreConn::IsStoreIdle() const { return pStore && !pStore->IsUsed(); }

bool StoreConn::IsSQLLite() const { return pStore && DString(pStore->GetStoreKind()).EqualNoCase("SQLite"); }

bool StoreConn::DMExtensionInUse() { return pStore && bDMConn; }

DString StoreConn::LoadUserCnfg(const char* key, const char* dflt) {
  DString value(dflt ? dflt : "");
  if (pStore) pStore->LoadUserInfo(pAuth->GetUserName(), key, &value);
  return value;
}

bool StoreConn::SaveUserCnfg(const char* key, const char* value) {
  if (!pStore) return false;
  return pStore->SaveUserInfo(pAuth->GetUserName(), key, value);
}

void StoreConn::SetOutRoot(const char* folder) {
  delete pOutRoot;
  pOutRoot = new DString(folder ? folder : "");
}

const char* StoreConn::GetOutRootDir() {
  if (pOutRoot || !pStore) return pOutRoot ? pOutRoot->GetStr() : nullptr;
  DString value = LoadUserCnfg("output_root", "");
  SetOutRoot(value);
  return pOutRoot->GetStr();
}

void StoreConn::SetOutRootDir(const char* folder) {
  if (!pStore) return;
  if (SaveUserCnfg("output_root", folder)) SetOutRoot(folder);
}
