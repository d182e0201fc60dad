// VyrAuthClient: calls of the authentication service through the generated
// proxy and the reading of its positional result arrays.
#include "store/datastore/VyrAuthClient.h"

#include "authSrvcVyrAuthProxy.h"

#include "found/base/DNumFunc.h"
#include "found/cnfg/DSysCnfg.h"

#include <cstring>
#include <mutex>
#include <strings.h>

namespace {

const char* const kDefaultEndpoint = "http://localhost/authentication/api";
const int kDefaultTimeout = 5;

DSysCnfg AuthCnfg() { return DSysCnfg(DString(), DString("Authentication")); }

// Number of items received; a broken array counts as empty.
template <class Array> int Count(const Array* array) {
  return array && array->__ptr && array->__size > 0 ? array->__size : 0;
}

// Item i as text: a nil or missing item is the empty text.
const char* Item(const authSrvc::StringArray* array, int i) {
  return i >= 0 && i < Count(array) && array->__ptr[i] ? array->__ptr[i] : "";
}

bool IsError(const char* text) { return strcasecmp(text, "error") == 0; }

bool IsHttps(const char* url) { return url && strncasecmp(url, "https://", 8) == 0; }

} // namespace

int VyrAuthClient::GetTimeout() {
  int seconds = AuthCnfg().ReadInt("timeout", kDefaultTimeout);
  return seconds > 0 ? seconds : kDefaultTimeout;
}

VyrAuthClient::VyrAuthClient(const char* url) : proxy(std::make_unique<authSrvc::VyrAuth>()) {
  sEndpoint = url ? DString(url) : AuthCnfg().ReadString("endpoint", kDefaultEndpoint);
  struct soap* ctx = proxy->soap;
  if (!ctx) return;
  proxy->soap_endpoint_url = sEndpoint.GetStr();
  // Parameters go out as plain texts, without xsi:type.
  soap_set_omode(ctx, SOAP_XML_NOTYPE);
  int seconds = GetTimeout();
  ctx->connect_timeout = seconds;
  ctx->send_timeout = seconds;
  ctx->recv_timeout = seconds;
  ctx->transfer_timeout = seconds;
  bReady = true;
  if (IsHttps(sEndpoint.GetStr())) {
    static std::once_flag once;
    std::call_once(once, [] { soap_ssl_init(); });
    // No CA file or folder named: the system's default CA store is used, and
    // the server's certificate and host name must check out.
    bReady = soap_ssl_client_context(ctx, SOAP_SSL_DEFAULT, nullptr, nullptr, nullptr, nullptr, nullptr) == SOAP_OK;
  }
}

VyrAuthClient::~VyrAuthClient() = default;

DString VyrAuthClient::GetFaultText() const {
  DString text;
  if (!proxy->soap || !proxy->soap->error) return text;
  const char* fault = soap_fault_string(proxy->soap);
  text = fault ? fault : "";
  text.Trim();
  return text;
}

bool VyrAuthClient::Unreachable(DString* error, const char* opening, const char* operation) const {
  error->Format("%s authentication server %s.\nMake sure the authentication server is runnning.\n(%s%s)", opening,
                sEndpoint.GetStr(), operation, GetFaultText().GetStr());
  return false;
}

bool VyrAuthClient::RequestAuthentication(const char* user, DString* second, DString* first, DString* error) {
  authSrvc::StringArray* result = nullptr;
  int code = Ready() ? proxy->auth__RequestAuthentication(const_cast<char*>(user ? user : ""), &result) : SOAP_SSL_ERROR;
  if (code != SOAP_OK) return Unreachable(error, "Error connecting to", "RequestAuthentication. ");
  if (Count(result) < 2) {
    error->Format("Error connecting to authentication server (%s): RequestAuthentication: incorrect return value",
                  sEndpoint.GetStr());
    return false;
  }
  *first = Item(result, 0);
  *second = Item(result, 1);
  if (IsError(first->GetStr())) {
    if (second->IsEmpty()) *error = "Login failed: wrong user name or password";
    else error->Format("Login failed: %s", second->GetStr());
    return false;
  }
  return true;
}

bool VyrAuthClient::GetUserInfo(const char* user, bool* fullAccess, DString* error) {
  if (fullAccess) *fullAccess = false;
  authSrvc::StringArray* result = nullptr;
  int code = Ready() ? proxy->auth__GetUserInfo(const_cast<char*>(user ? user : ""), &result) : SOAP_SSL_ERROR;
  if (code != SOAP_OK) return Unreachable(error, "Cannot connect to", "");
  if (Count(result) < 2) {
    error->Format("Error connecting to authentication server (%s): GetUserInfo: incorrect return value",
                  sEndpoint.GetStr());
    return false;
  }
  if (IsError(Item(result, 0))) {
    error->Format("Error connecting to authentication server (%s): %s", sEndpoint.GetStr(), Item(result, 1));
    return false;
  }
  if (StrToInt(Item(result, 1), 0) != 1) {
    *error = "User account is deactivated";
    return false;
  }
  if (fullAccess && Count(result) >= 3) *fullAccess = StrToInt(Item(result, 2), 0) != 0;
  return true;
}

bool VyrAuthClient::GetStorageInfo(const char* user, DVectorSafe<DString>* names, DString* error) {
  authSrvc::StringArray* result = nullptr;
  int code = Ready() ? proxy->auth__GetStorageInfo(const_cast<char*>(user ? user : ""), &result) : SOAP_SSL_ERROR;
  if (code != SOAP_OK) return Unreachable(error, "Cannot connect to", "");
  int count = Count(result);
  if (count == 0) return true;
  if (IsError(Item(result, 0))) {
    error->Format("Error connecting to authentication server (%s): %s", sEndpoint.GetStr(), Item(result, 1));
    return false;
  }
  for (int i = 0; i < count; ++i) names->Add(DString(Item(result, i)));
  return true;
}

bool VyrAuthClient::SubmitAuthentication(const char* user, const char* response, const char* storage,
                                         DVectorSafe<AuthClient::AC_Item>* items, AuthClient::Storage_Info* info,
                                         DString* error) {
  authSrvc::ArrayArray* result = nullptr;
  int code = Ready() ? proxy->auth__SubmitAuthentication2(const_cast<char*>(user ? user : ""),
                                                          const_cast<char*>(response ? response : ""),
                                                          const_cast<char*>(storage ? storage : ""), &result)
                     : SOAP_SSL_ERROR;
  if (code != SOAP_OK) return Unreachable(error, "Cannot connect to", "SubmitAuthentication. ");
  int rows = Count(result);
  for (int r = 0; r < rows; ++r) {
    const authSrvc::StringArray* row = result->__ptr[r];
    int count = Count(row);
    if (count < 2) continue;
    if (IsError(Item(row, 0))) {
      error->Format("Authentication error: %s.\n", Item(row, 1));
      return false;
    }
    if (count == 2) continue;
    if (std::strcmp(Item(row, 0), "-1") == 0) {
      *info = {Item(row, 2), Item(row, 3), Item(row, 4), Item(row, 5)};
    } else {
      items->Add({Item(row, 1), StrToInt(Item(row, 0), 0), Item(row, 2)});
    }
  }
  return true;
}
