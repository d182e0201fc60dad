// Image-server proxy answers: IPSProxy asking a scripted server on the loopback
// whose reply is outside bytes (the frame header too, unless the first byte
// asks for a well-formed frame). The first byte also chooses the request.
#include "fuzz/FuzzSupport.h"

#include "found/net/DSocket.h"
#include "found/net/DSocketBuffer.h"
#include "found/report/DError.h"
#include "pixkit/ips/IPSProxy.h"
#include "testsupport/FakeServer.h"

#include <memory>

namespace {

std::string gReply;
std::unique_ptr<vyrtest::FakeServer> gServer;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vyrfuzz::Setup();
  DSocket::SetTimeOut(200);
  gServer = std::make_unique<vyrtest::FakeServer>([](const std::string&) { return gReply; });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  std::string body(reinterpret_cast<const char*>(data + 1), size - 1);
  gReply = data[0] & 0x80 ? vyrtest::FakeServer::Frame(body) : body;
  IPSProxy proxy;
  proxy.InitProxy("127.0.0.1", gServer->Port());
  switch (data[0] % 4) {
  case 0: proxy.IsAlive(); break;
  case 1: proxy.GetVersion(); break;
  case 2: {
    DSocketBuffer request(55);
    request << 3 << DString("scene");
    DSocketBuffer answer;
    if (proxy.Request(static_cast<const char*>(request.GetBuffer()), request.GetBufferSize(), answer)) {
      int number;
      DString text;
      try {
        answer >> number >> text;
      } catch (DException* e) {
        e->Delete();
      }
    }
    break;
  }
  default: {
    DSocketBuffer answer;
    proxy.RemoteCommand(99, answer);
    break;
  }
  }
  return 0;
}
