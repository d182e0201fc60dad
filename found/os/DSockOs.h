// Thin TCP client layer over the operating system's sockets (IPv4 only).
#pragma once

#include <cstdint>

using SockHandle = uint64_t;
constexpr SockHandle kInvalidSock = ~static_cast<SockHandle>(0);

// Creates a stream socket; kInvalidSock when that fails (err untouched).
// Connects to a dotted IPv4 address within timeoutMs; on failure err gets the
// error code, the socket is closed and kInvalidSock returned. Sends and receives
// on the socket then time out after timeoutMs as well.
SockHandle SockConnect(const char* address, int port, int timeoutMs, int& err);
void SockClose(SockHandle sock);
// One send or receive; the byte count, 0 when the peer closed (receive), -1 on
// failure or time-out with err set.
long SockSend(SockHandle sock, const char* data, long length, int& err);
long SockRecv(SockHandle sock, char* out, long length, int& err);
// Accepting side, for local servers and tests: listens on 127.0.0.1 at port
// (0 picks a free port, returned in port).
SockHandle SockListenLocal(int& port, int& err);
SockHandle SockAccept(SockHandle listener, int timeoutMs, int& err);
