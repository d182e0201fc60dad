// A scripted TCP server on 127.0.0.1 for protocol tests: each connection gets one
// frame read (magic, length, payload) and the reply that the script returns.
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

  explicit FakeServer(Script script);
  ~FakeServer();
  FakeServer(const FakeServer&) = delete;
  FakeServer& operator=(const FakeServer&) = delete;

  int Port() const { return port; }
  // Every byte received on each connection so far, frame header included.
  std::vector<std::string> Received();
  int Connections() const { return connections.load(); }

  static std::string Frame(const std::string& payload);
  static std::string Int32(int value);
  // A port on 127.0.0.1 with nothing listening.
  static int UnusedPort();

private:
  void Run();

  Script script;
  int listener = -1;
  int port = 0;
  std::atomic<bool> stop{false};
  std::atomic<int> connections{0};
  std::mutex lock;
  std::vector<std::string> received;
  std::thread worker;
};

} // namespace vyrtest
