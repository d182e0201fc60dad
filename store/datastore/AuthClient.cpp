// AuthClient: login by challenge and digest, the storage description and the
// rights lists; the local full-access state of SQLite stores.
#include "store/datastore/AuthClient.h"

#include "store/datastore/AuthService.h"
#include "store/datastore/VyrAuthClient.h"

#include "found/cnfg/DSysCnfg.h"
#include "found/crypt/DDigest.h"
#include "found/os/DOs.h"

#include <cstring>
#include <memory>
#include <strings.h>

namespace {

AuthServiceFactory& Factory() {
  static AuthServiceFactory factory = nullptr;
  return factory;
}

bool EndsWithNoCase(const DString& text, const char* tail) {
  int n = static_cast<int>(std::strlen(tail));
  return text.GetLength() >= n && strcasecmp(text.GetStr() + text.GetLength() - n, tail) == 0;
}

} // namespace

void AuthClient::SetServiceFactory(AuthServiceFactory factory) { Factory() = factory; }

IAuthService* AuthClient::NewService(const char* url, DString* error) {
  IAuthService* service = Factory() ? Factory()(url) : new VyrAuthClient(url);
  if (!service && error) error->Format("No authentication service client is available for %s", url ? url : "");
  return service;
}

DString AuthClient::AdaptURL(const char* url) {
  DString text(url ? url : "");
  text.TrimRight('/');
  if (EndsWithNoCase(text, "api")) return text;
  if (!EndsWithNoCase(text, "authentication")) text += "/authentication";
  text += "/api";
  return text;
}

DString AuthClient::MakeResponse(const char* password, const char* first, const char* second) {
  // The salts are shared with the service; their defaults are part of the protocol.
  DSysCnfg cnfg(DString(), DString("Authentication"));
  DString salt1 = cnfg.ReadString("salt1", "qelmorix");
  DString salt2 = cnfg.ReadString("salt2", "vandup");
  DString digest = Sha1Hex(DString(password ? password : "") + salt1 + (second ? second : ""));
  return Sha1Hex(digest + salt2 + (first ? first : ""));
}

void AuthClient::Reset() {
  sUser = "";
  bMayChngRights = false;
  bFullAccess = false;
  vCreate.RmvAll();
  vRead.RmvAll();
  vUpdate.RmvAll();
  vDelete.RmvAll();
  vACList.RmvAll();
  storage = Storage_Info();
}

void AuthClient::LoginSQLLite() {
  Reset();
  bFullAccess = true;
  sUser = GetOSUserName();
  storage.sKind = "SQLite";
}

bool AuthClient::Login(const char* user, const char* password, const char* storageName, const char* url) {
  Reset();
  DString endpoint = AdaptURL(url);
  DString error;
  std::unique_ptr<IAuthService> service(NewService(endpoint, &error));
  DString first, second;
  DVectorSafe<AC_Item> items;
  Storage_Info info;
  bool mayChange = false;
  bool ok = service && service->RequestAuthentication(user, &second, &first, &error);
  if (ok) {
    DString response = MakeResponse(password, first, second);
    ok = service->SubmitAuthentication(user, response, storageName, &items, &info, &error);
  }
  if (ok) {
    storage = info;
    ok = service->GetUserInfo(user, &mayChange, &error);
  }
  if (!ok) {
    SetErrorMsg("%s", error.GetStr());
    return false;
  }
  bMayChngRights = mayChange;
  for (int i = 0; i < items.GetSize(); ++i) vACList.Add(items[i]);
  auto addRead = [this](int id) {
    if (vRead.Find(id) < 0) vRead.Add(id);
  };
  for (int i = 0; i < vACList.GetSize(); ++i) {
    const AC_Item& item = vACList[i];
    const char* rights = item.sRights.GetStr();
    if (std::strchr(rights, 'r')) vRead.Add(item.iId);
    if (std::strchr(rights, 'c')) {
      vCreate.Add(item.iId);
      addRead(item.iId);
    }
    if (std::strchr(rights, 'u')) {
      vUpdate.Add(item.iId);
      addRead(item.iId);
    }
    if (std::strchr(rights, 'd')) {
      vDelete.Add(item.iId);
      addRead(item.iId);
    }
  }
  sUser = user ? user : "";
  return true;
}

bool AuthClient::GetStoreList(const char* user, const char* url, DVectorSafe<DString>& names, DString& error) {
  DString endpoint = AdaptURL(url);
  std::unique_ptr<IAuthService> service(NewService(endpoint, &error));
  return service && service->GetStorageInfo(user, &names, &error);
}

int AuthClient::GetAccessRights(int accessCtrlId) const {
  if (accessCtrlId == 0 || bFullAccess) return 15;
  int rights = 0;
  if (vRead.Find(accessCtrlId) >= 0) rights |= 1;
  if (vCreate.Find(accessCtrlId) >= 0) rights |= 2;
  if (vUpdate.Find(accessCtrlId) >= 0) rights |= 4;
  if (vDelete.Find(accessCtrlId) >= 0) rights |= 8;
  return rights;
}
