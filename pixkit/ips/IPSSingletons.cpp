// The local and central image-server proxies: process-wide singletons configured
// from the system configuration.
#include "pixkit/ips/IPSProxy.h"

#include "found/net/DSocket.h"
#include "found/os/DOs.h"
#include "found/cnfg/DSrvSttngs.h"
#include "found/cnfg/DSysCnfg.h"

#include <cstring>

IPSLocalProxy* IPSLocalProxy::m_pSingleInstance = nullptr;
IPSLocalProxy::CAutoDel IPSLocalProxy::m_autoDelete;
IPSCentralProxy* IPSCentralProxy::m_pSingleInstance = nullptr;
IPSCentralProxy::CAutoDel IPSCentralProxy::m_autoDelete;

bool IPSProxy::GetUseIPS() {
  if (nUseIPS < 0) nUseIPS = ::GetUseIPS() ? 1 : 0;
  return nUseIPS == 1;
}

IPSLocalProxy::IPSLocalProxy() {
  DSysCnfg cnfg(DString("VYRGRID"), DString("general"), DString());
  int port = cnfg.ReadInt(DString("local image proxy port"), kDefaultPort);
  // The local server is always reached through the loopback address.
  InitProxy("127.0.0.1", port);
}

IPSLocalProxy* IPSLocalProxy::Instance() {
  if (!m_pSingleInstance) m_pSingleInstance = new IPSLocalProxy();
  return m_pSingleInstance;
}

void IPSLocalProxy::DeleteInstance() {
  delete m_pSingleInstance;
  m_pSingleInstance = nullptr;
}

bool IPSLocalProxy::RequestThumbnails(const char* path) {
  constexpr int kFieldSize = 512;
  if (!path || std::strlen(path) >= kFieldSize) return false;
  uint64_t sock = Connect();
  if (sock == DSocket::kInvalid) return false;
  DBuffer<char> buffer;
  bool ok = buffer.SetSize(4 + kFieldSize);
  if (ok) {
    std::memset(buffer.pData, 0, 4 + kFieldSize);
    unsigned command = kCmdThumbnails;
    std::memcpy(buffer.pData, &command, 4);
    std::memcpy(buffer.pData + 4, path, std::strlen(path));
    int err = 0;
    ok = DSocket::SendRequest(sock, buffer.pData, 4 + kFieldSize, err) && DSocket::ReadResponse(sock, buffer, err) &&
         buffer.iSize >= 4;
    if (ok) {
      unsigned answer;
      std::memcpy(&answer, buffer.pData, 4);
      ok = answer == kCmdThumbnails;
    }
  }
  Disconnect(sock);
  return ok;
}

IPSCentralProxy::IPSCentralProxy() {
  DString host;
  int port = kDefaultPort;
  ParseEndpoint(::GetIPSUrl().GetStr(), host, port);
  // A host that does not resolve leaves the proxy without a server.
  InitProxy(GetHostAddr(host).GetStr(), port);
}

IPSCentralProxy* IPSCentralProxy::Instance() {
  if (!m_pSingleInstance) m_pSingleInstance = new IPSCentralProxy();
  return m_pSingleInstance;
}

void IPSCentralProxy::DeleteInstance() {
  delete m_pSingleInstance;
  m_pSingleInstance = nullptr;
}
