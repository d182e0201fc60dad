// Helpers of the image-server driver tests: the loaded module, a system configuration
// with the image proxy keys, captured messages and builders of server replies.
#pragma once

#include "dataif/pxl/PXLDataTypes.h"
#include "drivers/pxlplug_remote/SrvrWire.h"
#include "found/cnfg/DAppData.h"
#include "found/cnfg/DCnfg.h"
#include "found/net/DSocket.h"
#include "found/os/DOs.h"
#include "found/report/Report.h"
#include "testsupport/FakeServer.h"
#include "testsupport/MsgCapture.h"
#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace remotetest {

using vyrtest::FakeServer;

// The entry points of the loaded driver module.
struct Module {
  void* lib = nullptr;
  template <class F> F Get(const char* name) { return reinterpret_cast<F>(GetDynLibProc(lib, name)); }

  Module() { lib = LoadDynLib((std::string(VYR_DRIVER_DIR) + "/pxlplug_remote.so").c_str()); }

  bool Init() { return Get<bool (*)(const char*)>("PXL_DRIVER_Init")(nullptr); }
  std::string FileServer() { return Get<const char* (*)()>("PXL_DRIVER_GetFileServer")(); }
  int FileServerPort() { return Get<int (*)()>("PXL_DRIVER_GetFileServerPort")(); }
  bool SetFileServer(const char* host, int port) {
    return Get<bool (*)(const char*, int)>("PXL_DRIVER_SetFileServer")(host, port);
  }
  bool IsAlive(bool local) { return Get<bool (*)(bool)>("PXL_DRIVER_IsFileServerAlive")(local); }
  int DriverCount() { return Get<int (*)()>("PXL_DRIVER_GetServerDriverCount")(); }
  const char* DriverId(int i) { return Get<const char* (*)(int)>("PXL_DRIVER_GetServerDriverId")(i); }
  bool FindDriver(const char* f, int t, int s, char* b) {
    return Get<bool (*)(const char*, int, int, char*)>("PXL_DRIVER_FindServerDriver")(f, t, s, b);
  }
  void* Open(const char* path, const char* opts = "", char* id = nullptr) {
    return Get<void* (*)(const char*, const char*, char*, int)>("PXL_DRIVER_OpenEx")(path, opts, id, 32);
  }
  void* OpenGMX(const char* path, FS_GEOINFO* geo, const char* text, const char* opts) {
    return Get<void* (*)(const char*, const char*, FS_GEOINFO*, const char*, const char*)>(
        "PXL_DRIVER_OpenGMXRasterFile")(path, "SHAPE", geo, text, opts);
  }
  void Close(void* h) { Get<void (*)(void*)>("PXL_DRIVER_Close")(h); }
  int NumChnl(void* h) { return Get<int (*)(void*)>("PXL_DRIVER_GetNumChnl")(h); }
  int SizeX(void* h, int c) { return Get<int (*)(void*, int)>("PXL_DRIVER_GetSizeX")(h, c); }
  int SizeY(void* h, int c) { return Get<int (*)(void*, int)>("PXL_DRIVER_GetSizeY")(h, c); }
  int DataType(void* h, int c) { return Get<int (*)(void*, int)>("PXL_DRIVER_GetDataType")(h, c); }
  int AttrInt(const char* k, void* h, int c) {
    return Get<int (*)(const char*, void*, int)>("PXL_DRIVER_GetAttrInt")(k, h, c);
  }
  double AttrDbl(const char* k, void* h, int c) {
    return Get<double (*)(const char*, void*, int)>("PXL_DRIVER_GetAttrDouble")(k, h, c);
  }
  const char* AttrStr(const char* k, void* h, int c) {
    return Get<const char* (*)(const char*, void*, int)>("PXL_DRIVER_GetAttrString")(k, h, c);
  }
  int ReadBlock(void* h, int c, int x, int y, int w, int ht, void* buf) {
    return Get<int (*)(void*, int, int, int, int, int, void*, bool)>("PXL_DRIVER_ReadBlock")(h, c, x, y, w, ht, buf,
                                                                                            false);
  }
  int ReadRsmpl(void* h, int c, int x, int y, int w, int ht, void* buf, int bw, int bh) {
    return Get<int (*)(void*, int, int, int, int, int, void*, int, int, bool)>("PXL_DRIVER_ReadBlockRsmpl")(
        h, c, x, y, w, ht, buf, bw, bh, false);
  }
  int Rsmpl3D(void* h, int c, void* buf, int o1, int o2, int o3, int o4) {
    return Get<int (*)(void*, int, int, int, int, int, int, int, int, int, void*, int, int, int, int, int, int,
                       double)>("PXL_DRIVER_RsmplBlock3D")(h, c, 0, 0, 0, 0, 8, 8, 2, 1, buf, o1, o2, o3, o4, 0, 0,
                                                           0.5);
  }
  int Stats(void* h, int c, double* mn, double* mx, double* mean, double* sd) {
    return Get<int (*)(void*, int, bool, bool, double*, double*, double*, double*)>("PXL_DRIVER_GetChnlStatistics")(
        h, c, true, false, mn, mx, mean, sd);
  }
  int RequestStats(const char* a, const char* b, const char* c, const char* d, const char* e) {
    return Get<int (*)(const char*, const char*, const char*, const char*, const char*)>(
        "PXL_DRIVER_RequestChnlStatistics")(a, b, c, d, e);
  }
  bool Thumbnails(const char* t) { return Get<bool (*)(const char*)>("PXL_DRIVER_RequestThumbnails")(t); }
  int CheckAccess(const char* p, int mode, const char* id) {
    return Get<int (*)(const char*, int, const char*)>("PXL_DRIVER_CheckFileAccess")(p, mode, id);
  }
  unsigned FormatCaps(int i, int s) { return Get<unsigned (*)(int, int)>("PXL_DRIVER_GetFormatCaps")(i, s); }
  const char* FormatId(int i) { return Get<const char* (*)(int)>("PXL_DRIVER_GetFormatID")(i); }
};

// Every message handed to the message device.
using Messages = vyrtest::MsgCapture;

// Points the folders into a temporary folder and writes the image proxy settings.
class RemoteTest : public ::testing::Test {
protected:
  vyrtest::TempDir tmp;
  vyrtest::EnvGuard common{"VYR_COMMON_APPDATA", tmp.Path().c_str()};
  vyrtest::EnvGuard user{"XDG_DATA_HOME", (tmp / "user").c_str()};
  vyrtest::EnvGuard temp{"TMPDIR", tmp.Path().c_str()};
  std::string name = "vyrtest-remote-" + std::to_string(getpid()) + ".cfg";
  Module drv;
  Messages messages;

  void SetUp() override {
    DAppData::SetSysCnfgFileName(name.c_str());
    DSocket::SetTimeOut(2000);
    ASSERT_NE(drv.lib, nullptr) << GetDynLibError().GetStr();
  }

  // "image proxy" and "local image proxy port"; the next start-up reads them.
  void Configure(const std::string& proxy, int localPort) {
    std::filesystem::create_directories(tmp / "Morvantis");
    std::string keys = "\t\t\t<key name=\"image proxy\" string=\"" + proxy + "\"/>\n";
    if (localPort) keys += "\t\t\t<key name=\"local image proxy port\" integer=\"" + std::to_string(localPort) + "\"/>\n";
    vyrtest::WriteFile(tmp / ("Morvantis/" + name),
                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Lumigrafix>\n\t<profile name=\"VYRGRID\">\n"
                       "\t\t<general>\n" +
                           keys + "\t\t</general>\n\t</profile>\n</Lumigrafix>\n");
    DCnfg::Reload();
    drv.Init();
  }
};

inline uint32_t CodeOf(const std::string& payload) {
  if (payload.size() < 4) return 0xFFFFFFFFu;
  srvr::WireIn in(payload.data(), payload.size());
  return in.U32();
}

inline std::string Reply(const std::string& body) { return FakeServer::Frame(body); }
inline std::string CodeReply(uint32_t code) { return Reply(srvr::CodeOnly(code)); }

// A message reply: code, version 1, then the fields.
inline srvr::WireOut Msg(uint32_t code) {
  srvr::WireOut w;
  w.U32(code).I32(1);
  return w;
}

inline void Block(srvr::WireOut& w, const std::string& text) {
  w.I32(static_cast<int32_t>(text.size() + 1)).CText(text);
}

struct Chnl {
  int width = 256, height = 256, type = 1;
  double resolution = 0.5;
  std::string description = "red";
};

// An open reply (code 28, or 30 without the unit) for the channels.
inline std::string OpenReply(const std::vector<Chnl>& channels, int ready = 1, const std::string& driver = "GTIFF",
                             uint32_t code = srvr::kOpenFileEx, int count = -1) {
  srvr::WireOut w = Msg(code);
  for (const char* t : {"opts", "UTM", "scene.tif", "/data/", "PROJCS", "META"}) Block(w, t);
  w.I32(count >= 0 ? count : static_cast<int32_t>(channels.size())).U8(static_cast<uint8_t>(ready));
  Block(w, driver);
  for (const Chnl& c : channels) {
    w.I32(c.width).I32(c.height).I32(c.type).I32(1).I32(1);
    w.F64(0).F64(1).F64(0).F64(1).F64(20).F64(100).F64(200).F64(c.resolution);
    Block(w, c.description);
    if (code == srvr::kOpenFileEx) w.I32(2);
  }
  return Reply(w.Str());
}

struct Tile {
  int col = 0, row = 0;
  std::string data;
  int compression = 0;
  int offset = -1; // -1: where the data lies
};

// A block reply: type 0 (one block of width x height) or type 1 (tiles of a level).
inline std::string BlockReply(uint32_t code, int type, int width, int height, int imageW, int imageH, int level,
                              int bpp, const std::vector<Tile>& tiles) {
  const int table = 40, entry = 20;
  srvr::WireOut w;
  w.U32(code).I32(table).I32(entry).I32(width).I32(height).I32(imageW).I32(imageH);
  w.U16(static_cast<uint16_t>(tiles.size())).U8(static_cast<uint8_t>(type)).U8(static_cast<uint8_t>(level));
  w.U8(static_cast<uint8_t>(bpp)).Zero(table - 33);
  int at = table + entry * static_cast<int>(tiles.size());
  for (const Tile& t : tiles) {
    w.I32(t.col).I32(t.row).I32(t.offset >= 0 ? t.offset : at).I32(static_cast<int32_t>(t.data.size()));
    w.U8(static_cast<uint8_t>(t.compression)).Zero(entry - 17);
    at += static_cast<int>(t.data.size());
  }
  std::string body = w.Str();
  for (const Tile& t : tiles) body += t.data;
  return Reply(body);
}

} // namespace remotetest

namespace remotetest {

// An image server for one file: open, close, cache check, attributes, statistics,
// file access; block and 3D replies come from the test.
struct FileServer {
  std::vector<Chnl> channels{Chnl{}};
  int ready = 1;
  std::string driver = "GTIFF";
  bool cacheReady = true;
  std::function<std::string(const std::string&)> blocks = [](const std::string&) { return CodeReply(0); };

  std::string Answer(const std::string& p) {
    srvr::WireIn in(p.data(), p.size());
    switch (CodeOf(p)) {
    case srvr::kOpenFileEx: return OpenReply(channels, ready, driver);
    case srvr::kOpenGMXRasterFile: return OpenReply(channels, ready, driver, srvr::kOpenGMXRasterFile);
    case srvr::kClose: return CodeReply(srvr::kClose);
    case srvr::kCheckCache: return Reply(Msg(cacheReady ? 31u : 0u).Str());
    case srvr::kGetAttrInt: return Reply(srvr::WireOut().U32(srvr::kGetAttrInt).I32(42).Str());
    case srvr::kGetAttrDbl: return Reply(srvr::WireOut().U32(srvr::kGetAttrDbl).I32(0).F64(2.5).Str());
    case srvr::kGetAttrStr: return Reply(srvr::WireOut().U32(srvr::kGetAttrStr).I32(8).CText("WGS 84").Str());
    case srvr::kGetChnlStatistics:
      return Reply(srvr::WireOut().U32(srvr::kGetChnlStatistics).I32(0).F64(1).F64(200).F64(90).F64(12).Str());
    case srvr::kCheckFileAccess: return Reply(Msg(srvr::kCheckFileAccess).I32(1).Str());
    default: return blocks(p);
    }
  }
};

// The frames of one connection's received bytes, payloads only.
inline std::vector<std::string> Frames(const std::string& bytes) {
  std::vector<std::string> out;
  size_t at = 0;
  while (bytes.size() - at >= 8) {
    srvr::WireIn in(bytes.data(), bytes.size(), at + 4);
    size_t n = static_cast<size_t>(in.I32());
    if (bytes.size() - at - 8 < n) break;
    out.push_back(bytes.substr(at + 8, n));
    at += 8 + n;
  }
  return out;
}

inline int CountCode(const std::vector<std::string>& frames, uint32_t code) {
  int n = 0;
  for (const auto& f : frames) n += CodeOf(f) == code ? 1 : 0;
  return n;
}

} // namespace remotetest

namespace remotetest {

class FileTest : public RemoteTest {
protected:
  FileServer served;
  std::unique_ptr<FakeServer> server;
  int base = 0; // connections made by the start-up

  void StartServer() {
    server = std::make_unique<FakeServer>(FakeServer::KeepOpen{},
                                          [this](int, const std::string& p) { return served.Answer(p); });
    Use(*server, 0);
  }
  // Configures the server (and local port) and runs the start-up.
  void Use(FakeServer& s, int localPort) {
    Configure("127.0.0.1:" + std::to_string(s.Port()), localPort);
    drv.DriverCount();
    base = s.Connections();
    WaitClosed(s, base);
  }
  std::vector<std::string> FramesOf(int connection) {
    auto received = server->Received();
    size_t at = static_cast<size_t>(base + connection);
    return at < received.size() ? Frames(received[at]) : std::vector<std::string>{};
  }
  static void WaitClosed(FakeServer& s, int count) {
    for (int i = 0; i < 100 && s.Closed() < count; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  void WaitClosed(int count) { WaitClosed(*server, base + count); }
};

} // namespace remotetest
