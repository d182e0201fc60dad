// Proxies of the image server: one request per connection over the framed
// protocol; a local server on this computer and a central one on the network.
#pragma once

#include "found/base/DContainers.h"
#include "found/base/DString.h"
#include "found/net/DSocketBuffer.h"
#include "found/pxl/PXLFileReader.h"

#include <cstdint>

class IPSProxy {
public:
  static constexpr unsigned kCmdThumbnails = 17;
  static constexpr unsigned kCmdIsAlive = 18;
  static constexpr unsigned kCmdVersion = 36;
  static constexpr int kDefaultPort = 8386;

  IPSProxy();
  IPSProxy(const IPSProxy& other);
  IPSProxy& operator=(const IPSProxy&) = delete;
  virtual ~IPSProxy();

  // Keeps the port and the host's dotted address (the name itself when it does
  // not resolve; an empty host stays empty and never means this computer).
  bool InitProxy(const char* host, int port);
  uint64_t Connect();
  void Disconnect(uint64_t sock);
  bool Request(const char* message, int length, DSocketBuffer& answer);
  bool RemoteCommand(int command, DSocketBuffer& answer);
  bool IsAlive();
  DString GetVersion();
  bool RequestCache(const char* a, const char* b, const char* c, DString& result);
  const DString& GetHost() const { return sHost; }
  int GetPort() const { return iPort; }

  static bool GetUseIPS();
  static void SetUseIPS(bool use);

protected:
  static short nUseIPS;

private:
  int iPort = 0;
  DString sHost;
  DSocketBuffer bufAnswer{0, 10240, 10240};
};

class IPSLocalProxy : public IPSProxy {
public:
  IPSLocalProxy();
  IPSLocalProxy(const IPSLocalProxy& other) : IPSProxy(other) {}
  ~IPSLocalProxy() override = default;

  static IPSLocalProxy* Instance();
  static bool HasInstance() { return m_pSingleInstance != nullptr; }
  static void DeleteInstance();

  // Asks the local server for the thumbnails of an image file; a path that does
  // not fit the 512-byte field with its NUL is refused.
  bool RequestThumbnails(const char* path);

private:
  class CAutoDel {
  public:
    ~CAutoDel() { IPSLocalProxy::DeleteInstance(); }
  };
  static IPSLocalProxy* m_pSingleInstance;
  static CAutoDel m_autoDelete;
};

class IPSCentralProxy : public IPSProxy {
public:
  IPSCentralProxy();
  IPSCentralProxy(const IPSCentralProxy& other) : IPSProxy(other) {}
  ~IPSCentralProxy() override = default;

  static IPSCentralProxy* Instance();
  static bool HasInstance() { return m_pSingleInstance != nullptr; }
  static void DeleteInstance();

  // Splits "host:port"; a text without a colon, or starting with one, gives
  // 127.0.0.1 and 8386; a port that is no number gives 8386.
  static void ParseEndpoint(const char* text, DString& host, int& port);

private:
  class CAutoDel {
  public:
    ~CAutoDel() { IPSCentralProxy::DeleteInstance(); }
  };
  static IPSCentralProxy* m_pSingleInstance;
  static CAutoDel m_autoDelete;
};

// Reader base of blocks served by the image server; not instantiable.
class IPSDriver : public PXLFileReader {
public:
  IPSDriver() = default;
  IPSDriver& operator=(const IPSDriver&) { return *this; }
  int GetNumChnl() const override { return 0; }

protected:
  ~IPSDriver() = default;
};
