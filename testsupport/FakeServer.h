// A scripted TCP server on 127.0.0.1 for protocol tests: each connection gets one
// frame read (magic, length, payload) and the reply that the script returns. In the
// keep-open form a connection carries frames and replies until the client closes it,
// and several connections are served side by side. In the HTTP form each connection
// gets one HTTP request read up to its Content-Length and the reply that the script
// returns.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vyrtest {

class FakeServer {
public:
  // Gets the request payload (empty when no full frame arrived); returns the raw
  // bytes to send back (use Frame for a well-formed answer; empty sends nothing).
  using Script = std::function<std::string(const std::string& payload)>;

  // Gets the connection's number (from 0, in the order of accepting) and the payload.
  using SessionScript = std::function<std::string(int connection, const std::string& payload)>;
  struct KeepOpen {};
  // The script gets the whole request (head and body; what arrived when it was cut
  // short) and returns the raw reply (use HttpReply for a well-formed answer).
  struct Http {};

  explicit FakeServer(Script script);
  FakeServer(KeepOpen, SessionScript script);
  FakeServer(Http, Script script);
  ~FakeServer();
  FakeServer(const FakeServer&) = delete;
  FakeServer& operator=(const FakeServer&) = delete;

  int Port() const { return port; }
  // Every byte received on each connection so far, frame header included.
  std::vector<std::string> Received();
  int Connections() const { return connections.load(); }
  // Connections that the client has closed (keep-open form).
  int Closed() const { return closed.load(); }

  static std::string Frame(const std::string& payload);
  static std::string Int32(int value);
  // An HTTP/1.1 answer with the body as text/xml.
  static std::string HttpReply(const std::string& body, int status = 200);
  // A reply that keeps the connection open and unanswered until the server stops.
  static const std::string& NoAnswer();
  // A port on 127.0.0.1 with nothing listening.
  static int UnusedPort();

private:
  void Run(bool http);
  void RunKeepOpen();
  void Send(int fd, const std::string& reply);

  Script script;
  SessionScript session;
  int listener = -1;
  int port = 0;
  std::atomic<bool> stop{false};
  std::atomic<int> connections{0};
  std::atomic<int> closed{0};
  std::mutex lock;
  std::vector<std::string> received;
  std::vector<int> held;
  std::thread worker;
};

} // namespace vyrtest
