// IAuthService: the four operations of the authentication service that the
// authentication client calls; each answers false with a ready error text.
#pragma once

#include "store/datastore/AuthClient.h"

#include "found/base/DContainers.h"
#include "found/base/DString.h"

class IAuthService {
public:
  virtual ~IAuthService() = default;
  // The two challenge texts of the user's login.
  virtual bool RequestAuthentication(const char* user, DString* second, DString* first, DString* error) = 0;
  // The access-control items (appended) and the storage description of a response.
  virtual bool SubmitAuthentication(const char* user, const char* response, const char* storage,
                                    DVectorSafe<AuthClient::AC_Item>* items, AuthClient::Storage_Info* info,
                                    DString* error) = 0;
  virtual bool GetUserInfo(const char* user, bool* mayChangeRights, DString* error) = 0;
  // The names of the storages the user may use (appended).
  virtual bool GetStorageInfo(const char* user, DVectorSafe<DString>* names, DString* error) = 0;
};
