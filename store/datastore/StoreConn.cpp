// StoreConn: connecting, validating, committing and disconnecting the store,
// and the per-user settings kept in it.
#include "store/datastore/StoreConn.h"

#include "store/datastore/AuthClient.h"
#include "store/datastore/StoreDB2.h"
#include "store/datastore/StoreMySql.h"
#include "store/datastore/StoreOracle.h"
#include "store/datastore/StoreSQLite.h"
#include "store/model/ObjCache.h"

#include "found/cnfg/DSysCnfg.h"
#include "found/file/DFile.h"
#include "found/file/DPath.h"

#include <cstring>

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

bool StoreConn::ConnectStoreDM(const char* storage, const char* user, const char* password, const char* url,
                               DString& error) {
  if (pStore) CloseStore(false);
  if (pStore) {
    error = "Could not close existing connection";
    return false;
  }
  if (!pAuth->Login(user, password, storage, url)) {
    error = pAuth->GetErrorMsg(true);
    return false;
  }
  const AuthClient::Storage_Info& info = pAuth->GetStorageInfo();
  DSysCnfg cnfg(DString(), DString("ODBC"));
  DString dsn;
  if (info.sKind == "Oracle ODBC") dsn = cnfg.ReadString("oracle dsn", "Morvantis Oracle");
  else if (info.sKind == "MySQL") dsn = cnfg.ReadString("mysql dsn", "Morvantis MySQL");
  else if (info.sKind != "IBM DB2") {
    error = DString("Unknown storage type: ") + info.sKind;
    return false;
  }
  DString text;
  if (!MakeConnText(info.sKind, info.sDatabase, info.sDbUser, dsn, text, error)) {
    pAuth->Logout();
    return false;
  }
  DString full = text + QuoteConnValue(info.sDbPassword);
  if (info.sKind == "MySQL") pStore = new StoreMySql(full);
  else if (info.sKind == "IBM DB2") pStore = new StoreDB2(full);
  else pStore = new StoreOracle(full);
  if (pStore->IsError()) {
    pStore->GetErrorMsg(&error, true);
    error += DString::Printf("\nConnect to \"%s*****\" failed.", text.GetStr());
    Disconnect(true);
    return false;
  }
  sStorageName = storage ? storage : "";
  bDMConn = true;
  pCache->SetStore(pStore);
  return true;
}

DString StoreConn::QuoteConnValue(const char* value) {
  const char* v = value ? value : "";
  size_t n = std::strlen(v);
  bool braces = std::strpbrk(v, ";{}") != nullptr || (n > 0 && (v[0] == ' ' || v[n - 1] == ' '));
  if (!braces) return DString(v);
  DString out("{");
  for (const char* p = v; *p; ++p) {
    out += *p;
    if (*p == '}') out += '}';
  }
  out += '}';
  return out;
}

namespace {

// Reads one attribute of a connection text from p: the key (blanks around it
// dropped) and the value, braced or up to the next ";"; p ends after the ";".
// False for an attribute without "=" or an unclosed brace.
bool NextConnAttr(const char*& p, DString& key, DString& value, DString& attr) {
  const char* start = p;
  const char* eq = p;
  while (*eq && *eq != '=' && *eq != ';') ++eq;
  key.SetString(start, static_cast<int>(eq - start));
  key.Trim();
  if (*eq != '=') {
    attr = key;
    p = *eq ? eq + 1 : eq;
    value = "";
    return key.IsEmpty(); // an empty attribute is passed over
  }
  const char* v = eq + 1;
  value = "";
  if (*v == '{') {
    const char* q = v + 1;
    for (;;) {
      if (!*q) {
        attr = key;
        p = q;
        return false;
      }
      if (*q == '}') {
        if (q[1] != '}') break;
        value += '}';
        q += 2;
        continue;
      }
      value += *q++;
    }
    q++;
    while (*q == ' ') ++q;
    if (*q && *q != ';') {
      attr = key;
      p = q + std::strlen(q);
      return false;
    }
    p = *q ? q + 1 : q;
    return true;
  }
  const char* end = std::strchr(v, ';');
  if (!end) end = v + std::strlen(v);
  value.SetString(v, static_cast<int>(end - v));
  p = *end ? end + 1 : end;
  return true;
}

} // namespace

bool StoreConn::MakeConnText(const char* kind, const char* database, const char* dbUser, const char* dsn,
                             DString& text, DString& error) {
  DString k(kind ? kind : "");
  if (k == "Oracle ODBC") {
    text = DString("DSN=") + QuoteConnValue(dsn) + ";DBQ=" + QuoteConnValue(database) + ";UID=" +
           QuoteConnValue(dbUser) + ";PWD=";
    return true;
  }
  // MySQL and DB2 take a run of attributes, of which only these keys.
  static const char* const allowed[] = {"DATABASE", "SERVER", "HOSTNAME", "PORT", "PROTOCOL", "CHARSET"};
  DString attrs;
  const char* p = database ? database : "";
  while (*p) {
    DString key, value, attr;
    if (!NextConnAttr(p, key, value, attr)) {
      error = DString::Printf("The storage's database text holds \"%s\", which is not an attribute of the form "
                              "KEY=value.",
                              attr.GetStr());
      return false;
    }
    if (key.IsEmpty() && value.IsEmpty()) continue;
    bool ok = false;
    for (const char* name : allowed) ok = ok || key.EqualNoCase(name);
    if (!ok) {
      error = DString::Printf("The storage's database text holds the key \"%s\", which a storage may not set.",
                              key.GetStr());
      return false;
    }
    if (!attrs.IsEmpty()) attrs += ";";
    attrs += key + "=" + QuoteConnValue(value);
  }
  DString run = attrs.IsEmpty() ? DString() : attrs + ";";
  if (k == "MySQL") text = DString("DSN=") + QuoteConnValue(dsn) + ";" + run + "UID=" + QuoteConnValue(dbUser) + ";PWD=";
  else if (k == "IBM DB2") text = DString("DRIVER=IBM DB2 ODBC DRIVER;") + run + "UID=" + QuoteConnValue(dbUser) + ";PWD=";
  else {
    error = DString("Unknown storage type: ") + k;
    return false;
  }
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
