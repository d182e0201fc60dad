// POSIX implementation of the socket layer.
#include "found/os/DSockOs.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int Fd(SockHandle sock) { return static_cast<int>(sock); }

void SetTimeouts(int fd, int timeoutMs) {
  if (timeoutMs <= 0) return;
  timeval tv{};
  tv.tv_sec = timeoutMs / 1000;
  tv.tv_usec = (timeoutMs % 1000) * 1000;
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

// Connects a blocking socket with a time-out; 0 or the error code.
int ConnectWithin(int fd, const sockaddr_in& addr, int timeoutMs) {
  int flags = fcntl(fd, F_GETFL, 0);
  if (timeoutMs > 0) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  int rc = connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
  int code = rc == 0 ? 0 : errno;
  if (rc != 0 && code == EINPROGRESS) {
    pollfd p{fd, POLLOUT, 0};
    int n;
    do {
      n = poll(&p, 1, timeoutMs);
    } while (n < 0 && errno == EINTR);
    if (n == 0) {
      code = ETIMEDOUT;
    } else if (n < 0) {
      code = errno;
    } else {
      socklen_t len = sizeof code;
      if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &code, &len) != 0) code = errno;
    }
  }
  if (timeoutMs > 0) fcntl(fd, F_SETFL, flags);
  return code;
}

} // namespace

SockHandle SockConnect(const char* address, int port, int timeoutMs, int& err) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return kInvalidSock;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  if (!address || port <= 0 || port > 65535 || inet_pton(AF_INET, address, &addr.sin_addr) != 1) {
    err = EINVAL;
    close(fd);
    return kInvalidSock;
  }
  int code = ConnectWithin(fd, addr, timeoutMs);
  if (code != 0) {
    err = code;
    close(fd);
    return kInvalidSock;
  }
  SetTimeouts(fd, timeoutMs);
  int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return static_cast<SockHandle>(fd);
}

void SockClose(SockHandle sock) {
  if (sock != kInvalidSock) close(Fd(sock));
}

long SockSend(SockHandle sock, const char* data, long length, int& err) {
  ssize_t n;
  do {
    n = send(Fd(sock), data, static_cast<size_t>(length), MSG_NOSIGNAL);
  } while (n < 0 && errno == EINTR);
  if (n < 0) err = errno;
  return static_cast<long>(n);
}

long SockRecv(SockHandle sock, char* out, long length, int& err) {
  ssize_t n;
  do {
    n = recv(Fd(sock), out, static_cast<size_t>(length), 0);
  } while (n < 0 && errno == EINTR);
  if (n < 0) err = errno;
  return static_cast<long>(n);
}

SockHandle SockListenLocal(int& port, int& err) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    err = errno;
    return kInvalidSock;
  }
  int one = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 16) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    err = errno;
    close(fd);
    return kInvalidSock;
  }
  port = ntohs(addr.sin_port);
  return static_cast<SockHandle>(fd);
}

SockHandle SockAccept(SockHandle listener, int timeoutMs, int& err) {
  pollfd p{Fd(listener), POLLIN, 0};
  int n;
  do {
    n = poll(&p, 1, timeoutMs > 0 ? timeoutMs : -1);
  } while (n < 0 && errno == EINTR);
  if (n <= 0) {
    err = n == 0 ? ETIMEDOUT : errno;
    return kInvalidSock;
  }
  int fd = accept4(Fd(listener), nullptr, nullptr, SOCK_CLOEXEC);
  if (fd < 0) {
    err = errno;
    return kInvalidSock;
  }
  SetTimeouts(fd, timeoutMs);
  return static_cast<SockHandle>(fd);
}
