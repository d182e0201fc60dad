// IAuthService: the four operations of the authentication service that the
// authentication client calls; each answers false with a ready error text.
#pragma once

#include "found/base/DContainers.h"
#include "found/base/DString.h"

class AuthClient;

class IAuthService {
public:
  struct ACItem {
    int iId;
    DString sName;
    DString sRights;
  };
  struct Storage {
    DString sDatabase, sUser, sPassword, sKind;
  };

  virtual ~IAuthService() = default;
  // The two challenge texts of the user's login.
  virtual bool RequestAuthentication(const char* user, DString* second, DString* first, DString* error) = 0;
  // The access-control items (appended) and the storage description of a response.
  virtual bool SubmitAuthentication2(const char* user, const char* response, const char* storage,
                                     DVectorSafe<ACItem>* items, Storage* info, DString* error) = 0;
  virtual bool GetUserInfo(const char* user, bool* mayChangeRights, DString* error) = 0;
  // The names of the storages the user may use (appended).
  virtual bool GetStorageInfo(const char* user, DVectorSafe<DString>* names, DString* error) = 0;
};

// Makes the service client of an endpoint; the caller owns it.
using AuthServiceFactory = IAuthService* (*)(const char* endpoint);
