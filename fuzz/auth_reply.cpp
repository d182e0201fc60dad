// Authentication service answers: VyrAuthClient asking a scripted HTTP server on
// the loopback whose reply is outside bytes (the HTTP head too, unless the first
// byte asks for a well-formed one). The first byte also chooses the operation.
#include "fuzz/FuzzSupport.h"

#include "store/datastore/VyrAuthClient.h"
#include "testsupport/FakeServer.h"

#include <memory>

namespace {

std::string gReply;
std::unique_ptr<vyrtest::FakeServer> gServer;
std::string gUrl;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vyrfuzz::Setup();
  gServer = std::make_unique<vyrtest::FakeServer>(vyrtest::FakeServer::Http{}, [](const std::string&) { return gReply; });
  gUrl = "http://127.0.0.1:" + std::to_string(gServer->Port()) + "/authentication/api";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  std::string body(reinterpret_cast<const char*>(data + 1), size - 1);
  gReply = data[0] & 0x80 ? vyrtest::FakeServer::HttpReply(body) : body;
  VyrAuthClient client(gUrl.c_str());
  DString first, second, error;
  switch (data[0] % 4) {
  case 0: client.RequestAuthentication("ann", &second, &first, &error); break;
  case 1: {
    bool full = false;
    client.GetUserInfo("ann", &full, &error);
    break;
  }
  case 2: {
    DVectorSafe<DString> names;
    client.GetStorageInfo("ann", &names, &error);
    break;
  }
  default: {
    DVectorSafe<AuthClient::AC_Item> items;
    AuthClient::Storage_Info info;
    client.SubmitAuthentication("ann", "digest", "Lab", &items, &info, &error);
    break;
  }
  }
  client.GetFaultText();
  return 0;
}
