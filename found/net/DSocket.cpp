// TCP client of the image-server protocol.
#include "found/net/DSocket.h"

#include "found/os/DSockOs.h"

#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <new>
#include <vector>

namespace {

std::atomic<int> timeOutMs{-1};

int DefaultTimeOut() {
  const char* text = std::getenv("VYR_SOCKET_TIMEOUT_MS");
  if (text && *text) {
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (end && !*end && value > 0 && value <= INT_MAX) return static_cast<int>(value);
  }
  return 5000;
}

// Sends every byte in pieces; false when a send fails, times out or sends nothing.
bool SendAll(uint64_t sock, const char* data, long length, int& err) {
  long sent = 0;
  while (sent < length) {
    long piece = length - sent < DSocket::kPieceSize ? length - sent : DSocket::kPieceSize;
    long n = SockSend(sock, data + sent, piece, err);
    if (n <= 0) break;
    sent += n;
  }
  return sent == length;
}

} // namespace

int DSocket::GetTimeOut() {
  int value = timeOutMs.load();
  if (value < 0) {
    value = DefaultTimeOut();
    timeOutMs.store(value);
  }
  return value;
}

void DSocket::SetTimeOut(int milliseconds) { timeOutMs.store(milliseconds > 0 ? milliseconds : DefaultTimeOut()); }

DSocket& DSocket::operator=(const DSocket& other) {
  if (this != &other) {
    Disconnect();
    sHost = other.sHost;
    iPort = other.iPort;
  }
  return *this;
}

DSocket::~DSocket() { Disconnect(); }

uint64_t DSocket::Connect(const char* address, int port, int& err) {
  return SockConnect(address, port, GetTimeOut(), err);
}

void DSocket::Disconnect(uint64_t sock) {
  if (sock != kInvalid) SockClose(sock);
}

bool DSocket::SendRequest(uint64_t& sock, const char* data, long length, int& err) {
  // Nothing goes out for a request that cannot be sent whole.
  if (!data || length < 0 || length > INT_MAX || sock == kInvalid) return false;
  char header[8];
  int magic = kFrameMagic;
  int size = static_cast<int>(length);
  std::memcpy(header, &magic, 4);
  std::memcpy(header + 4, &size, 4);
  if (!SendAll(sock, header, 8, err)) return false;
  if (length == 0) return true;
  return SendAll(sock, data, length, err);
}

bool DSocket::SendRaw(uint64_t& sock, const char* data, long length, int& err) {
  if (!data || length < 0 || sock == kInvalid) return false;
  if (length == 0) return true;
  return SendAll(sock, data, length, err);
}

long DSocket::ReadRaw(uint64_t& sock, char* out, long length, int& err) {
  if (!out || length <= 0 || sock == kInvalid) return 0;
  long got = 0;
  while (got < length) {
    long piece = length - got < kPieceSize ? length - got : kPieceSize;
    long n = SockRecv(sock, out + got, piece, err);
    if (n <= 0) break;
    got += n;
  }
  return got;
}

bool DSocket::ReadHeader(uint64_t& sock, int& length, int& err) {
  char header[8];
  if (ReadRaw(sock, header, 8, err) != 8) return false;
  int magic;
  std::memcpy(&magic, header, 4);
  std::memcpy(&length, header + 4, 4);
  return magic == kFrameMagic && length > 0 && length <= kMaxFrameLength;
}

bool DSocket::ReadPayload(uint64_t& sock, std::vector<char>& payload, int& err) {
  int length = 0;
  if (!ReadHeader(sock, length, err)) return false;
  // The block grows with the bytes that arrive: a length that the sender does
  // not back with data costs no more memory than the data it did send.
  const size_t kFirst = 1 << 20;
  size_t total = static_cast<size_t>(length);
  size_t got = 0;
  try {
    while (got < total) {
      if (got == payload.size()) payload.resize(std::min(total, std::max(kFirst, 2 * payload.size())));
      long n = ReadRaw(sock, payload.data() + got, static_cast<long>(payload.size() - got), err);
      if (n <= 0) return false;
      got += static_cast<size_t>(n);
      if (got < payload.size()) return false; // the peer stopped before the block was full
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool DSocket::ReadResponse(uint64_t& sock, DSocketBuffer& buffer, int& err) {
  std::vector<char> payload;
  if (!ReadPayload(sock, payload, err)) return false;
  auto* block = static_cast<char*>(buffer.Reserve(static_cast<int>(payload.size())));
  if (!block) return false;
  std::memcpy(block, payload.data(), payload.size());
  return true;
}

bool DSocket::ReadResponse(uint64_t& sock, DBuffer<char>& buffer, int& err) {
  std::vector<char> payload;
  if (!ReadPayload(sock, payload, err)) return false;
  if (!buffer.SetSize(payload.size())) return false;
  std::memcpy(buffer.pData, payload.data(), payload.size());
  return true;
}

bool DSocket::Connect(const char* address, int port) {
  Disconnect();
  if (address && port > 0) {
    sHost = address;
    iPort = port;
    return Reconnect();
  }
  return false;
}

bool DSocket::Reconnect() {
  Disconnect();
  if (sHost.IsEmpty() || iPort <= 0) return false;
  int err = 0;
  iSocket = Connect(sHost.GetStr(), iPort, err);
  return iSocket != kInvalid;
}

void DSocket::Disconnect() {
  if (iSocket != kInvalid) {
    SockClose(iSocket);
    iSocket = kInvalid;
  }
}
