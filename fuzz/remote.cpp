// Image-server replies: the pxlplug_remote driver, loaded as a module, talking
// to a scripted server on the loopback. Each request is answered by the next
// part of the input, framed, with the request's command word put in front
// (unless the part is shorter than a command word); a well-formed close answer
// follows once the parts run out.
#include "fuzz/FuzzSupport.h"

#include "found/cnfg/DAppData.h"
#include "found/cnfg/DCnfg.h"
#include "found/net/DSocket.h"
#include "found/os/DOs.h"
#include "testsupport/FakeServer.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <vector>

namespace {

using vyrtest::FakeServer;

std::mutex gLock;
std::vector<std::string> gParts;
size_t gNext = 0;
std::unique_ptr<FakeServer> gServer;
void* gLib = nullptr;

template <class F> F Get(const char* name) {
  auto fn = reinterpret_cast<F>(GetDynLibProc(gLib, name));
  if (!fn) std::abort();
  return fn;
}

std::string Answer(int, const std::string& payload) {
  std::string code = payload.size() >= 4 ? payload.substr(0, 4) : std::string(4, '\0');
  std::lock_guard<std::mutex> guard(gLock);
  if (gNext >= gParts.size()) return FakeServer::Frame(code + std::string("\x01\0\0\0", 4));
  std::string part = gParts[gNext++];
  if (part.size() >= 4) part.replace(0, 4, code);
  return FakeServer::Frame(part);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vyrfuzz::Setup();
  DSocket::SetTimeOut(200);
  gServer = std::make_unique<FakeServer>(FakeServer::KeepOpen{}, Answer);
  DAppData::SetSysCnfgFileName("Fuzz.cfg");
  std::string folder = vyrfuzz::Folder() + "/common/Morvantis";
  std::filesystem::create_directories(folder);
  std::string port = std::to_string(gServer->Port());
  std::ofstream(folder + "/Fuzz.cfg") << "<Lumigrafix><profile name=\"VYRGRID\"><general>"
                                         "<key name=\"image proxy\" string=\"127.0.0.1:" + port + "\"/>"
                                         "<key name=\"local image proxy port\" integer=\"" + port + "\"/>"
                                         "</general></profile></Lumigrafix>";
  DCnfg::Reload();
  gLib = LoadDynLib((std::string(vyrfuzz::BinDir()) + "/drivers/pxlplug_remote.so").c_str());
  if (!gLib) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    std::lock_guard<std::mutex> guard(gLock);
    gParts = vyrfuzz::Parts(data, size, 16);
    gNext = 0;
  }
  Get<bool (*)(const char*)>("PXL_DRIVER_Init")(nullptr);
  char id[32] = "";
  void* h = Get<void* (*)(const char*, const char*, char*, int)>("PXL_DRIVER_OpenEx")("/data/scene.tif", "", id, 32);
  if (h) {
    int channels = Get<int (*)(void*)>("PXL_DRIVER_GetNumChnl")(h);
    std::vector<unsigned char> buffer(64 * 64 * 4);
    for (int c = -1; c < channels && c < 3; ++c) {
      Get<int (*)(void*, int)>("PXL_DRIVER_GetSizeX")(h, c);
      Get<int (*)(void*, int)>("PXL_DRIVER_GetSizeY")(h, c);
      Get<int (*)(void*, int)>("PXL_DRIVER_GetDataType")(h, c);
      Get<int (*)(const char*, void*, int)>("PXL_DRIVER_GetAttrInt")("PXL_File_Ready", h, c);
      Get<double (*)(const char*, void*, int)>("PXL_DRIVER_GetAttrDouble")("PXL_Chnl_X", h, c);
      Get<const char* (*)(const char*, void*, int)>("PXL_DRIVER_GetAttrString")("PXL_Chnl_Y", h, c);
      Get<int (*)(void*, int, int, int, int, int, void*, bool)>("PXL_DRIVER_ReadBlock")(h, c, 0, 0, 64, 64,
                                                                                      buffer.data(), false);
      Get<int (*)(void*, int, int, int, int, int, void*, int, int, bool)>("PXL_DRIVER_ReadBlockRsmpl")(
          h, c, 0, 0, 128, 128, buffer.data(), 64, 64, false);
      double mn, mx, mean, sd;
      Get<int (*)(void*, int, bool, bool, double*, double*, double*, double*)>("PXL_DRIVER_GetChnlStatistics")(
          h, c, true, false, &mn, &mx, &mean, &sd);
    }
    Get<void (*)(void*)>("PXL_DRIVER_Close")(h);
  }
  char driver[32] = "";
  Get<bool (*)(const char*, int, int, char*)>("PXL_DRIVER_FindServerDriver")("GTIFF", 1, 0, driver);
  Get<int (*)(const char*, int, const char*)>("PXL_DRIVER_CheckFileAccess")("/data/scene.tif", 0, "GTIFF");
  return 0;
}
