// Image-server proxies against a scripted server on 127.0.0.1.
#include "pixkit/ips/IPSProxy.h"

#include "found/net/DSocket.h"
#include "testsupport/FakeServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

using vyrtest::FakeServer;

namespace {

// A message with the command and an optional text body.
std::string Message(unsigned command, const char* text = nullptr) {
  DSocketBuffer b(command);
  if (text) b << DString(text);
  return std::string(static_cast<const char*>(b.GetBuffer()), b.GetBufferSize());
}

unsigned CommandOf(const std::string& payload) {
  unsigned command = 0xFFFFFFFF;
  if (payload.size() >= 4) std::memcpy(&command, payload.data(), 4);
  return command;
}

// Answers every request with its own command; 36 also carries a version text.
std::string Echo(const std::string& payload) {
  unsigned command = CommandOf(payload);
  return FakeServer::Frame(Message(command, command == 36 ? "7.1.2" : nullptr));
}

} // namespace

TEST(IPSProxy, AliveVersionAndRequests) {
  FakeServer server(Echo);
  IPSProxy proxy;
  ASSERT_TRUE(proxy.InitProxy("127.0.0.1", server.Port()));
  EXPECT_TRUE(proxy.IsAlive());
  EXPECT_EQ(proxy.GetVersion(), "7.1.2");
  DSocketBuffer request(55);
  request << 3 << DString("scene");
  DSocketBuffer answer;
  EXPECT_TRUE(proxy.Request(static_cast<const char*>(request.GetBuffer()), request.GetBufferSize(), answer));
  EXPECT_EQ(answer.GetCommand(), 55u);
  EXPECT_TRUE(proxy.RemoteCommand(99, answer));

  auto received = server.Received();
  ASSERT_EQ(received.size(), 4u);
  EXPECT_EQ(received[0], std::string("\xEE\xEE\xFF\xFF\x04\0\0\0\x12\0\0\0", 12)) << "IsAlive sends command 18 alone";
  EXPECT_EQ(received[1].substr(8), std::string("\x24\0\0\0", 4));
  EXPECT_EQ(received[2].substr(8), std::string(static_cast<const char*>(request.GetBuffer()), request.GetBufferSize()));

  DString result("untouched");
  EXPECT_FALSE(proxy.RequestCache("a", "b", "c", result));
  EXPECT_EQ(result, "untouched");
  EXPECT_EQ(server.Connections(), 4) << "RequestCache contacts no server";
  EXPECT_FALSE(proxy.Request("ab", 2, answer)) << "a message without a command";
}

TEST(IPSProxy, WrongOrMissingAnswers) {
  FakeServer other([](const std::string&) { return FakeServer::Frame(Message(19)); });
  IPSProxy proxy;
  proxy.InitProxy("127.0.0.1", other.Port());
  EXPECT_FALSE(proxy.IsAlive()) << "an answer with another command";
  EXPECT_EQ(proxy.GetVersion(), "");

  FakeServer bare([](const std::string& p) { return FakeServer::Frame(Message(CommandOf(p))); });
  proxy.InitProxy("127.0.0.1", bare.Port());
  EXPECT_EQ(proxy.GetVersion(), "") << "an answer without a version text";

  // One byte of payload holds no command word, whatever lies behind it in the buffer.
  FakeServer shortAnswer([](const std::string&) { return FakeServer::Frame(std::string("\x12", 1)); });
  proxy.InitProxy("127.0.0.1", shortAnswer.Port());
  EXPECT_FALSE(proxy.IsAlive()) << "an answer shorter than a command word";

  IPSProxy nobody;
  nobody.InitProxy("127.0.0.1", FakeServer::UnusedPort());
  EXPECT_FALSE(nobody.IsAlive());
  EXPECT_EQ(nobody.GetVersion(), "");

  DSocket::SetTimeOut(300);
  FakeServer silent([](const std::string&) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    return std::string();
  });
  proxy.InitProxy("127.0.0.1", silent.Port());
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(proxy.IsAlive());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000)) << "a silent server times out";
}

TEST(IPSProxy, HostResolution) {
  IPSProxy proxy;
  proxy.InitProxy("localhost", 9000);
  EXPECT_EQ(proxy.GetHost(), "127.0.0.1");
  EXPECT_EQ(proxy.GetPort(), 9000);
  proxy.InitProxy("no-such-host.invalid", 9000);
  EXPECT_EQ(proxy.GetHost(), "no-such-host.invalid");
  EXPECT_FALSE(proxy.IsAlive());
  proxy.InitProxy("", 9000);
  EXPECT_EQ(proxy.GetHost(), "") << "an empty host never becomes this computer";
  EXPECT_FALSE(proxy.IsAlive());
}

TEST(IPSCentralProxy, EndpointText) {
  struct Case {
    const char* text;
    const char* host;
    int port;
  };
  const Case cases[] = {{"localhost:abc", "localhost", 8386}, {"server:9000", "server", 9000},
                        {"server", "127.0.0.1", 8386},        {":9000", "127.0.0.1", 8386},
                        {"", "127.0.0.1", 8386},              {nullptr, "127.0.0.1", 8386}};
  for (const Case& c : cases) {
    DString host;
    int port = 0;
    IPSCentralProxy::ParseEndpoint(c.text, host, port);
    EXPECT_EQ(host, c.host) << (c.text ? c.text : "null");
    EXPECT_EQ(port, c.port) << (c.text ? c.text : "null");
  }
}
