// AuthClient: the user logged in to a store, the storage the service named and
// the rights of the user on each access-control group (1 read, 2 create,
// 4 update, 8 delete).
#pragma once

#include "found/base/DContainers.h"
#include "found/base/DString.h"
#include "found/report/DError.h"

class IAuthService;
// Makes the service client of an endpoint; the caller owns it.
using AuthServiceFactory = IAuthService* (*)(const char* endpoint);

class AuthClient : public DError {
public:
  struct AC_Item {
    DString sName;
    int iId = 0;
    DString sRights;
  };
  struct Storage_Info {
    DString sDatabase;
    DString sDbUser;
    DString sDbPassword; // held in memory only
    DString sKind;
  };

  explicit AuthClient(const char* = nullptr) {}
  AuthClient(const AuthClient& other) = default;
  AuthClient& operator=(const AuthClient& other) = default;
  ~AuthClient() override = default;

  bool Login(const char* user, const char* password, const char* storage, const char* url);
  void LoginSQLLite();
  void Logout() { Reset(); }
  bool GetStoreList(const char* user, const char* url, DVectorSafe<DString>& names, DString& error);

  int GetAccessRights(int accessCtrlId) const;
  bool CanChngAccessRights() const { return bFullAccess || bMayChngRights; }
  bool HasFullAccess() const { return bFullAccess; }

  const DString& GetUserName() const { return sUser; }
  const Storage_Info& GetStorageInfo() const { return storage; }
  const DVectorSafe<AC_Item>& GetACList() const { return vACList; }
  const DVector<int>& GetCreateList() const { return vCreate; }
  const DVector<int>& GetReadList() const { return vRead; }
  const DVector<int>& GetUpdtList() const { return vUpdate; }
  const DVector<int>& GetDeleteList() const { return vDelete; }

  // The service client in use: the SOAP client unless a factory is set (tests
  // install a fake; null restores the SOAP client).
  static void SetServiceFactory(AuthServiceFactory factory);
  // The endpoint of a service address: trailing '/' removed, "/authentication"
  // and "/api" appended unless present.
  static DString AdaptURL(const char* url);
  // The login response of a password and the two challenge texts, with the
  // salts of the system configuration (group "Authentication", keys "salt1"
  // and "salt2").
  static DString MakeResponse(const char* password, const char* first, const char* second);

private:
  void Reset();
  static IAuthService* NewService(const char* url, DString* error);

  DString sUser;
  Storage_Info storage;
  DVector<int> vCreate, vRead, vUpdate, vDelete;
  DVectorSafe<AC_Item> vACList;
  bool bMayChngRights = false;
  bool bFullAccess = false;
};
