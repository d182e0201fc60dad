// DSocketBuffer encoding and bounds; DSocket frames against a scripted local server.
#include "found/net/DSocket.h"
#include "found/net/DSocketBuffer.h"
#include "found/report/DError.h"
#include "testsupport/FakeServer.h"

#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

using vyrtest::FakeServer;

namespace {

std::string Bytes(DSocketBuffer& b) { return std::string(static_cast<const char*>(b.GetBuffer()), b.GetBufferSize()); }

// Runs f and returns the description of the DException it throws ("" when none).
template <class F>
std::string Thrown(F f) {
  try {
    f();
  } catch (DException* e) {
    std::string text = e->GetDescription().GetStr();
    e->Delete();
    return text;
  }
  return "";
}

const std::string kMustShow("\x05\0\0\0\x01\0\0\0\x07\0\0\0\x03\0\0\0ab\0", 19);

} // namespace

TEST(DSocketBuffer, EncodesTheHeaderAndValuesLittleEndian) {
  DSocketBuffer b(5);
  b << 7 << DString("ab");
  EXPECT_EQ(b.GetBufferSize(), 19);
  EXPECT_EQ(Bytes(b), kMustShow);
  EXPECT_EQ(b.GetCommand(), 5u);
  EXPECT_EQ(b.GetVersion(), 1);

  DSocketBuffer empty(9);
  empty << DString();
  EXPECT_EQ(Bytes(empty).substr(8), std::string("\x01\0\0\0\0", 5)) << "an empty text is a count of 1 and a NUL";
}

TEST(DSocketBuffer, ValuesReadBackAndTheBufferGrows) {
  DSocketBuffer b(3, 16, 16);
  std::string big(30000, 'z');
  b << true << 'c' << -12 << 4000000000u << 1.5f << 2.25 << DString(big.c_str());
  char block[] = {1, 2, 3};
  b.WriteBuffer(block, 3);
  EXPECT_EQ(b.GetBufferSize(), 8 + 1 + 1 + 4 + 4 + 4 + 8 + 4 + 30001 + 4 + 3);

  DSocketBuffer r(b.GetBuffer(), b.GetBufferSize(), false);
  bool flag = false;
  char c = 0;
  int i = 0;
  unsigned u = 0;
  float f = 0;
  double d = 0;
  DString s;
  r >> flag >> c >> i >> u >> f >> d >> s;
  EXPECT_TRUE(flag);
  EXPECT_EQ(c, 'c');
  EXPECT_EQ(i, -12);
  EXPECT_EQ(u, 4000000000u);
  EXPECT_EQ(f, 1.5f);
  EXPECT_EQ(d, 2.25);
  EXPECT_EQ(s.GetLength(), 30000);
  char out[3] = {};
  int length = 0;
  ASSERT_NE(r.ReadBuffer(out, length), nullptr);
  EXPECT_EQ(length, 3);
  EXPECT_EQ(out[2], 3);
  EXPECT_EQ(r.GetPos(), r.GetBufferSize());
}

TEST(DSocketBuffer, ReadsPastTheEndThrowAndKeepThePosition) {
  DSocketBuffer b(1);
  b << 'x' << 'y';
  b.Seek(8);
  EXPECT_EQ(Thrown([&] {
              int v;
              b >> v;
            }),
            "Invalid parameter");
  EXPECT_EQ(b.GetPos(), 8);

  // A text or block whose count runs past the end is refused the same way.
  DSocketBuffer t(1);
  t << 50 << 'a';
  t.Seek(8);
  DString s("keep");
  EXPECT_EQ(Thrown([&] { t >> s; }), "Invalid parameter");
  EXPECT_EQ(s, "keep");
  EXPECT_EQ(t.GetPos(), 8);
  char out[4];
  int length = 0;
  t.Seek(8);
  EXPECT_EQ(Thrown([&] { t.ReadBuffer(out, length); }), "Invalid parameter");

  DSocketBuffer zero(1);
  zero << 0;
  zero.Seek(8);
  EXPECT_EQ(zero.Read(s), nullptr);
  EXPECT_EQ(s, "keep");

  EXPECT_EQ(Thrown([&] { zero.Write(out, -1); }), "Invalid parameter");
  EXPECT_EQ(zero.Write(out, 0), -1);

  DSocketBuffer none(nullptr, 0, false);
  EXPECT_EQ(none.GetCommand(), 0xFFFFFFFFu);
  EXPECT_EQ(none.GetVersion(), -1);
  EXPECT_EQ(none.GetCurPos(), nullptr);
  EXPECT_EQ(none.Seek(4), nullptr);

  // A text that fills the rest of a received message without a zero byte is
  // read no further than the message.
  std::string message = std::string("\x01\0\0\0\x01\0\0\0\x03\0\0\0", 12) + "abc";
  vyrtest::GuardedBytes received(message);
  DSocketBuffer wrapped(received.Data(), static_cast<int>(received.Size()), false);
  wrapped.Seek(8);
  wrapped >> s;
  EXPECT_EQ(s, "abc");

  // A short wrapped block has no header to read.
  char two[2] = {1, 2};
  DSocketBuffer shortOne(two, 2, false);
  EXPECT_EQ(shortOne.GetCommand(), 0xFFFFFFFFu);
}

TEST(DSocketBuffer, ResetAndReserveTakeOverAWrappedBlock) {
  char outside[16] = {};
  DSocketBuffer b(outside, 16, false);
  b.Reset(42);
  EXPECT_NE(b.GetBuffer(), static_cast<void*>(outside));
  EXPECT_EQ(b.GetCommand(), 42u);
  EXPECT_EQ(b.GetBufferSize(), 8);
  b << 1;
  EXPECT_EQ(outside[8], 0) << "the wrapped memory is never written";
  ASSERT_NE(b.Reserve(100000), nullptr);
  EXPECT_EQ(b.GetBufferSize(), 100000);
  EXPECT_EQ(b.GetPos(), 8);
}

TEST(DSocket, SendRequestFramesThePayload) {
  DSocketBuffer answer(5);
  answer << DString("ok");
  std::string reply((const char*)answer.GetBuffer(), answer.GetBufferSize());
  FakeServer server([&](const std::string&) { return FakeServer::Frame(reply); });

  DSocketBuffer b(5);
  b << 7 << DString("ab");
  int err = 0;
  uint64_t sock = DSocket::Connect("127.0.0.1", server.Port(), err);
  ASSERT_NE(sock, DSocket::kInvalid);
  ASSERT_TRUE(DSocket::SendRequest(sock, static_cast<const char*>(b.GetBuffer()), b.GetBufferSize(), err));
  DSocketBuffer in;
  ASSERT_TRUE(DSocket::ReadResponse(sock, in, err));
  DSocket::Disconnect(sock);
  EXPECT_EQ(in.GetCommand(), 5u);
  EXPECT_EQ(in.GetPos(), 8);
  DString text;
  in >> text;
  EXPECT_EQ(text, "ok");
  ASSERT_EQ(server.Received().size(), 1u);
  EXPECT_EQ(server.Received()[0], std::string("\xEE\xEE\xFF\xFF\x13\0\0\0", 8) + kMustShow);
}

TEST(DSocket, EmptyPayloadSendsOnlyTheHeader) {
  FakeServer server([](const std::string&) { return FakeServer::Frame(std::string("\x11\0\0\0", 4)); });
  int err = 0;
  uint64_t sock = DSocket::Connect("127.0.0.1", server.Port(), err);
  char data = 0;
  EXPECT_TRUE(DSocket::SendRequest(sock, &data, 0, err));
  DBuffer<char> in;
  EXPECT_TRUE(DSocket::ReadResponse(sock, in, err));
  EXPECT_EQ(in.iSize, 4u);
  DSocket::Disconnect(sock);
  EXPECT_EQ(server.Received()[0], std::string("\xEE\xEE\xFF\xFF\0\0\0\0", 8));
}

TEST(DSocket, BadFramesAreRefused) {
  struct Case {
    const char* what;
    std::string reply;
  };
  const Case cases[] = {
      {"wrong magic", FakeServer::Int32(1234) + FakeServer::Int32(4) + "abcd"},
      {"zero length", FakeServer::Int32(-4370) + FakeServer::Int32(0)},
      {"negative length", FakeServer::Int32(-4370) + FakeServer::Int32(-5)},
      {"over the cap", FakeServer::Int32(-4370) + FakeServer::Int32(DSocket::kMaxFrameLength + 1) + "abcd"},
      {"closed before the payload is complete", FakeServer::Int32(-4370) + FakeServer::Int32(100) + "abcd"},
      {"short header", std::string("\xEE\xEE", 2)},
  };
  for (const Case& c : cases) {
    FakeServer server([&](const std::string&) { return c.reply; });
    int err = 0;
    uint64_t sock = DSocket::Connect("127.0.0.1", server.Port(), err);
    ASSERT_NE(sock, DSocket::kInvalid);
    ASSERT_TRUE(DSocket::SendRequest(sock, "\x12\0\0\0", 4, err));
    DSocketBuffer in;
    EXPECT_FALSE(DSocket::ReadResponse(sock, in, err)) << c.what;
    DSocket::Disconnect(sock);
  }
}

TEST(DSocket, AFrameLengthWithoutItsBytesAllocatesLittle) {
  // A header that announces 200 MB and sends four bytes.
  FakeServer server([](const std::string&) { return FakeServer::Int32(-4370) + FakeServer::Int32(200 << 20) + "abcd"; });
  for (bool socketBuffer : {false, true}) {
    int err = 0;
    uint64_t sock = DSocket::Connect("127.0.0.1", server.Port(), err);
    ASSERT_NE(sock, DSocket::kInvalid);
    ASSERT_TRUE(DSocket::SendRequest(sock, "\x12\0\0\0", 4, err));
    DBuffer<char> block;
    DSocketBuffer message;
    EXPECT_FALSE(socketBuffer ? DSocket::ReadResponse(sock, message, err) : DSocket::ReadResponse(sock, block, err));
    EXPECT_EQ(block.iCapacity, 0u);
    EXPECT_LT(message.GetBufferSize(), 1 << 20);
    DSocket::Disconnect(sock);
  }
}

TEST(DSocket, ConnectNeedsADottedAddressAndAListener) {
  int err = 0;
  EXPECT_EQ(DSocket::Connect("localhost", 80, err), DSocket::kInvalid);
  err = 0;
  EXPECT_EQ(DSocket::Connect("127.0.0.1", FakeServer::UnusedPort(), err), DSocket::kInvalid);
  EXPECT_NE(err, 0);
  uint64_t sock = DSocket::kInvalid;
  EXPECT_FALSE(DSocket::SendRequest(sock, "abcd", 4, err));
  EXPECT_FALSE(DSocket::SendRequest(sock, nullptr, 4, err));

  FakeServer server([](const std::string&) { return std::string(); });
  DSocket obj;
  EXPECT_EQ(obj.GetPort(), 8080);
  EXPECT_FALSE(obj.IsConnected());
  EXPECT_TRUE(obj.Connect("127.0.0.1", server.Port()));
  EXPECT_TRUE(obj.IsConnected());
  DSocket copy(obj);
  EXPECT_FALSE(copy.IsConnected()) << "a copy never shares the socket";
  EXPECT_EQ(copy.GetPort(), server.Port());
  obj.Disconnect();
  EXPECT_FALSE(obj.IsConnected());
}

TEST(DSocket, ASilentServerTimesOut) {
  DSocket::SetTimeOut(300);
  FakeServer server([](const std::string&) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    return std::string();
  });
  int err = 0;
  uint64_t sock = DSocket::Connect("127.0.0.1", server.Port(), err);
  ASSERT_NE(sock, DSocket::kInvalid);
  ASSERT_TRUE(DSocket::SendRequest(sock, "\x12\0\0\0", 4, err));
  auto start = std::chrono::steady_clock::now();
  DSocketBuffer in;
  EXPECT_FALSE(DSocket::ReadResponse(sock, in, err));
  auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_LT(waited, std::chrono::milliseconds(1200));
  DSocket::Disconnect(sock);
}
