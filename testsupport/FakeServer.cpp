// Scripted TCP server for protocol tests.
#include "testsupport/FakeServer.h"

#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <map>

namespace vyrtest {

namespace {

int ListenOn(int& port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int one = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 16) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    close(fd);
    return -1;
  }
  port = ntohs(addr.sin_port);
  return fd;
}

bool ReadExact(int fd, std::string& into, size_t count) {
  char buf[4096];
  while (count > 0) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 3000) <= 0) return false;
    ssize_t n = recv(fd, buf, count < sizeof buf ? count : sizeof buf, 0);
    if (n <= 0) return false;
    into.append(buf, static_cast<size_t>(n));
    count -= static_cast<size_t>(n);
  }
  return true;
}

// One frame: magic, length, payload. Returns the payload (empty when cut short).
std::string ReadFrame(int fd, std::string& bytes) {
  if (!ReadExact(fd, bytes, 8)) return {};
  int length;
  std::memcpy(&length, bytes.data() + 4, 4);
  if (length > 0 && length < (1 << 24) && ReadExact(fd, bytes, static_cast<size_t>(length))) return bytes.substr(8);
  return {};
}

// One HTTP request: the head up to its blank line, then Content-Length bytes.
std::string ReadHttp(int fd, std::string& bytes) {
  const size_t limit = 1 << 24;
  size_t end;
  while ((end = bytes.find("\r\n\r\n")) == std::string::npos)
    if (bytes.size() > limit || !ReadExact(fd, bytes, 1)) return bytes;
  size_t length = 0;
  std::string head = bytes.substr(0, end);
  for (char& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  size_t at = head.find("\r\ncontent-length:");
  if (at != std::string::npos) length = std::strtoul(head.c_str() + at + 17, nullptr, 10);
  if (length < limit && end + 4 + length > bytes.size()) ReadExact(fd, bytes, end + 4 + length - bytes.size());
  return bytes;
}

} // namespace

FakeServer::FakeServer(Script s) : script(std::move(s)) {
  listener = ListenOn(port);
  worker = std::thread([this] { Run(false); });
}

FakeServer::FakeServer(Http, Script s) : script(std::move(s)) {
  listener = ListenOn(port);
  worker = std::thread([this] { Run(true); });
}

FakeServer::FakeServer(KeepOpen, SessionScript s) : session(std::move(s)) {
  listener = ListenOn(port);
  worker = std::thread([this] { RunKeepOpen(); });
}

FakeServer::~FakeServer() {
  stop = true;
  worker.join();
  for (int fd : held) close(fd);
  if (listener >= 0) close(listener);
}

void FakeServer::Run(bool http) {
  while (!stop && listener >= 0) {
    pollfd p{listener, POLLIN, 0};
    if (poll(&p, 1, 50) <= 0) continue;
    int fd = accept(listener, nullptr, nullptr);
    if (fd < 0) continue;
    ++connections;
    std::string bytes;
    std::string payload = http ? ReadHttp(fd, bytes) : ReadFrame(fd, bytes);
    {
      std::lock_guard<std::mutex> guard(lock);
      received.push_back(bytes);
    }
    std::string reply = script(payload);
    if (reply == NoAnswer()) {
      held.push_back(fd);
      continue;
    }
    Send(fd, reply);
    close(fd);
  }
}

void FakeServer::Send(int fd, const std::string& reply) {
  size_t sent = 0;
  while (sent < reply.size()) {
    ssize_t n = send(fd, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += static_cast<size_t>(n);
  }
}

void FakeServer::RunKeepOpen() {
  std::map<int, int> open; // descriptor -> connection number
  while (!stop && listener >= 0) {
    std::vector<pollfd> polls{{listener, POLLIN, 0}};
    for (const auto& [fd, index] : open) polls.push_back({fd, POLLIN, 0});
    if (poll(polls.data(), polls.size(), 50) <= 0) continue;
    if (polls[0].revents & POLLIN) {
      int fd = accept(listener, nullptr, nullptr);
      if (fd >= 0) {
        std::lock_guard<std::mutex> guard(lock);
        open[fd] = static_cast<int>(received.size());
        received.emplace_back();
        ++connections;
      }
    }
    for (size_t i = 1; i < polls.size(); ++i) {
      if (!polls[i].revents) continue;
      int fd = polls[i].fd;
      int index = open[fd];
      std::string bytes;
      bool whole = ReadExact(fd, bytes, 8);
      int length = 0;
      if (whole) {
        std::memcpy(&length, bytes.data() + 4, 4);
        whole = length > 0 && length < (1 << 24) && ReadExact(fd, bytes, static_cast<size_t>(length));
      }
      {
        std::lock_guard<std::mutex> guard(lock);
        received[static_cast<size_t>(index)] += bytes;
      }
      if (!whole) {
        close(fd);
        open.erase(fd);
        ++closed;
        continue;
      }
      Send(fd, session(index, bytes.substr(8)));
    }
  }
  for (const auto& [fd, index] : open) close(fd);
}

std::vector<std::string> FakeServer::Received() {
  std::lock_guard<std::mutex> guard(lock);
  return received;
}

std::string FakeServer::Int32(int value) { return std::string(reinterpret_cast<const char*>(&value), 4); }

std::string FakeServer::Frame(const std::string& payload) {
  return Int32(-4370) + Int32(static_cast<int>(payload.size())) + payload;
}

std::string FakeServer::HttpReply(const std::string& body, int status) {
  return "HTTP/1.1 " + std::to_string(status) + (status == 200 ? " OK" : " Error") +
         "\r\nContent-Type: text/xml; charset=utf-8\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\nConnection: close\r\n\r\n" + body;
}

const std::string& FakeServer::NoAnswer() {
  static const std::string marker("\x01no answer\x01");
  return marker;
}

int FakeServer::UnusedPort() {
  int port = 0;
  int fd = ListenOn(port);
  if (fd >= 0) close(fd);
  return port;
}

} // namespace vyrtest
