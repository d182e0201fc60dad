// Image-server messages: DSocketBuffer reads of every kind over a received
// message, and DSocket reading a reply frame of outside bytes sent by a scripted
// server on the loopback. The first bytes choose the reads.
#include "fuzz/FuzzSupport.h"

#include "found/net/DSocket.h"
#include "found/net/DSocketBuffer.h"
#include "found/report/DError.h"
#include "testsupport/FakeServer.h"

#include <memory>
#include <vector>

namespace {

std::string gReply;
std::unique_ptr<vyrtest::FakeServer> gServer;

void ReadAll(DSocketBuffer& buffer, const uint8_t* plan, size_t items) {
  for (size_t i = 0; i < items; ++i) {
    try {
      switch (plan[i] % 12) {
      case 0: buffer.GetCommand(); buffer.GetVersion(); break;
      case 1: { bool v; buffer >> v; break; }
      case 2: { char v; buffer >> v; break; }
      case 3: { int v; buffer >> v; break; }
      case 4: { unsigned v; buffer >> v; break; }
      case 5: { float v; buffer >> v; break; }
      case 6: { double v; buffer >> v; break; }
      case 7: { DString v; buffer >> v; break; }
      case 8: {
        std::vector<char> out(64);
        int length = 0;
        // The length comes first; a buffer of 64 bytes takes what fits the plan.
        int at = buffer.GetPos();
        buffer.Read(&length, 4);
        buffer.Seek(at);
        if (length >= 0 && length <= 64) buffer.ReadBuffer(out.data(), length);
        else buffer.ReadBuffer(nullptr, length);
        break;
      }
      case 9: buffer.Seek(plan[i] / 12); break;
      case 10: buffer.Read(nullptr, plan[i] / 12); break;
      default: buffer.GetCurPos(); break;
      }
    } catch (DException* e) { // the buffer's failure, thrown by pointer
      e->Delete();
    }
  }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vyrfuzz::Setup();
  DSocket::SetTimeOut(200);
  gServer = std::make_unique<vyrtest::FakeServer>([](const std::string&) { return gReply; });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  size_t items = data[0] % 32;
  bool socket = data[0] & 0x80;
  if (size < 1 + items) return 0;
  const uint8_t* plan = data + 1;
  const uint8_t* body = data + 1 + items;
  size_t length = size - 1 - items;

  if (!socket) {
    DSocketBuffer wrapped(const_cast<uint8_t*>(body), static_cast<int>(length), false);
    ReadAll(wrapped, plan, items);
    DSocketBuffer copied(const_cast<uint8_t*>(body), static_cast<int>(length), true);
    ReadAll(copied, plan, items);
    return 0;
  }
  // The bytes are the whole reply on the wire, frame header included.
  gReply = std::string(reinterpret_cast<const char*>(body), length);
  int err = 0;
  uint64_t sock = DSocket::Connect("127.0.0.1", gServer->Port(), err);
  if (sock == DSocket::kInvalid) return 0;
  DSocketBuffer request(18);
  DSocketBuffer reply;
  if (DSocket::SendRequest(sock, static_cast<const char*>(request.GetBuffer()), request.GetBufferSize(), err) &&
      DSocket::ReadResponse(sock, reply, err))
    ReadAll(reply, plan, items);
  DSocket::Disconnect(sock);
  return 0;
}
