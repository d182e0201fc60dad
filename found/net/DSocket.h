// DSocket: TCP client of the image-server protocol; one framed request and one
// framed response per connection. Frame: magic 0xFFFFEEEE, payload length, payload.
#pragma once

#include "found/base/DContainers.h"
#include "found/base/DString.h"
#include "found/net/DSocketBuffer.h"

#include <cstdint>
#include <vector>

class DSocket {
public:
  static constexpr uint64_t kInvalid = ~static_cast<uint64_t>(0);
  static constexpr int kFrameMagic = -4370; // 0xFFFFEEEE
  static constexpr int kPieceSize = 8192;
  // Largest payload accepted in a response.
  static constexpr int kMaxFrameLength = 256 * 1024 * 1024;

  DSocket() = default;
  DSocket(const DSocket& other) : sHost(other.sHost), iPort(other.iPort) {}
  DSocket& operator=(const DSocket& other);
  virtual ~DSocket();

  static uint64_t Connect(const char* address, int port, int& err);
  static void Disconnect(uint64_t sock);
  static bool SendRequest(uint64_t& sock, const char* data, long length, int& err);
  static bool SendRaw(uint64_t& sock, const char* data, long length, int& err);
  static bool ReadResponse(uint64_t& sock, DSocketBuffer& buffer, int& err);
  static bool ReadResponse(uint64_t& sock, DBuffer<char>& buffer, int& err);
  static long ReadRaw(uint64_t& sock, char* out, long length, int& err);

  // Time-out of connects, sends and receives in milliseconds. The default comes
  // from the environment variable VYR_SOCKET_TIMEOUT_MS, else 5000.
  static int GetTimeOut();
  static void SetTimeOut(int milliseconds);

  bool Connect(const char* address, int port);
  bool Reconnect();
  void Disconnect();
  bool IsConnected() const { return iSocket != kInvalid; }
  const DString& GetHost() const { return sHost; }
  int GetPort() const { return iPort; }

private:
  static bool ReadHeader(uint64_t& sock, int& length, int& err);
  // Reads one frame's payload; false on a bad header or when it does not arrive whole.
  static bool ReadPayload(uint64_t& sock, std::vector<char>& payload, int& err);

  DString sHost;
  int iPort = 8080;
  uint64_t iSocket = kInvalid;
};
