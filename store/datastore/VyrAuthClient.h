// VyrAuthClient: the SOAP client of the authentication service for one task
// against one endpoint; checks the positional result arrays and hands copies
// and ready user messages to the login logic.
#pragma once

#include "store/datastore/AuthService.h"

#include <memory>

namespace authSrvc {
class VyrAuth;
}

class VyrAuthClient : public IAuthService {
public:
  // A null url uses the default endpoint (setting "endpoint" of the system
  // configuration group "Authentication"). An "https://" endpoint is reached
  // over TLS with the server's certificate checked against the system's CA store.
  explicit VyrAuthClient(const char* url);
  ~VyrAuthClient() override;
  VyrAuthClient(const VyrAuthClient&) = delete;
  VyrAuthClient& operator=(const VyrAuthClient&) = delete;

  // The trimmed fault string of the last call; empty when there is none.
  DString GetFaultText() const;

  bool RequestAuthentication(const char* user, DString* second, DString* first, DString* error) override;
  // Calls SubmitAuthentication2; the rows are access-control entries, the
  // storage row (first item "-1") or a refusal.
  bool SubmitAuthentication(const char* user, const char* response, const char* storage,
                            DVectorSafe<AuthClient::AC_Item>* items, AuthClient::Storage_Info* info,
                            DString* error) override;
  bool GetUserInfo(const char* user, bool* fullAccess, DString* error) override;
  bool GetStorageInfo(const char* user, DVectorSafe<DString>* names, DString* error) override;

  // Seconds allowed for a connect, a send and a receive (setting "timeout" of
  // the group "Authentication", default 5).
  static int GetTimeout();

private:
  // False with the fault record set when the transport could not be prepared.
  bool Ready() const { return bReady; }
  // The message of a call that failed in transport or with a fault; false.
  bool Unreachable(DString* error, const char* opening, const char* operation) const;

  std::unique_ptr<authSrvc::VyrAuth> proxy;
  DString sEndpoint;
  bool bReady = false;
};
