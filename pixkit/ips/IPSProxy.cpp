// Image-server proxy base: one framed request and answer per connection.
#include "pixkit/ips/IPSProxy.h"

#include "found/base/DNumFunc.h"
#include "found/net/DSocket.h"
#include "found/os/DOs.h"
#include "found/report/DError.h"

#include <cstring>

short IPSProxy::nUseIPS = -1;

IPSProxy::IPSProxy() = default;

IPSProxy::IPSProxy(const IPSProxy& other) : iPort(other.iPort), sHost(other.sHost) {}

IPSProxy::~IPSProxy() = default;

bool IPSProxy::InitProxy(const char* host, int port) {
  iPort = port;
  sHost = DString();
  if (!host || !*host) return true;
  DString address = GetHostAddr(host);
  sHost = address.IsEmpty() ? DString(host) : address;
  return true;
}

uint64_t IPSProxy::Connect() {
  if (sHost.IsEmpty()) return DSocket::kInvalid;
  int err = 0;
  return DSocket::Connect(sHost.GetStr(), iPort, err);
}

void IPSProxy::Disconnect(uint64_t sock) { DSocket::Disconnect(sock); }

bool IPSProxy::Request(const char* message, int length, DSocketBuffer& answer) {
  if (!message || length < 4) return false;
  unsigned command;
  std::memcpy(&command, message, 4);
  uint64_t sock = Connect();
  if (sock == DSocket::kInvalid) return false;
  int err = 0;
  // An answer too short to hold a command word answers nothing.
  bool ok = DSocket::SendRequest(sock, message, length, err) && DSocket::ReadResponse(sock, answer, err) &&
            answer.GetBufferSize() >= 4 && answer.GetCommand() == command;
  Disconnect(sock);
  return ok;
}

bool IPSProxy::RemoteCommand(int command, DSocketBuffer& answer) {
  return Request(reinterpret_cast<const char*>(&command), 4, answer);
}

bool IPSProxy::IsAlive() { return RemoteCommand(static_cast<int>(kCmdIsAlive), bufAnswer); }

DString IPSProxy::GetVersion() {
  DString version;
  if (!RemoteCommand(static_cast<int>(kCmdVersion), bufAnswer)) return version;
  try {
    bufAnswer >> version;
  } catch (DException* e) {
    e->Delete();
    version = DString();
  }
  return version;
}

bool IPSProxy::RequestCache(const char*, const char*, const char*, DString&) { return false; }

void IPSProxy::SetUseIPS(bool use) { nUseIPS = use ? 1 : 0; }

void IPSCentralProxy::ParseEndpoint(const char* text, DString& host, int& port) {
  host = "127.0.0.1";
  port = kDefaultPort;
  DString endpoint(text);
  int colon = endpoint.Find(':');
  if (colon > 0) {
    host = endpoint.Left(colon);
    port = StrToInt(endpoint.Mid(colon + 1).GetStr(), kDefaultPort);
  }
}
