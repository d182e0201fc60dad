// Image-server raster driver: files live on an image server and are read over its
// socket protocol; while the server cannot serve a file from its cache, reads fall
// back to the same file opened through a local driver.
#include "dataif/nvx/NVXMoniker.h"
#include "found/base/ThreadText.h"
#include "dataif/pxl/PXLAttrKeys.h"
#include "dataif/pxl/PXLDataTypes.h"
#include "dataif/pxl/PXLDriver.h"
#include "dataif/pxl/PXLDriverMngr.h"
#include "drivers/pxlplug_remote/SrvrBlock.h"
#include "drivers/pxlplug_remote/SrvrWire.h"
#include "found/base/DNumFunc.h"
#include "found/cnfg/DSrvSttngs.h"
#include "found/file/DFile.h"
#include "found/file/DFolderOps.h"
#include "found/file/DPath.h"
#include "found/net/DSocket.h"
#include "found/os/DOs.h"
#include "found/report/Report.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#define SRVR_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr char kLoopback[] = "127.0.0.1";
constexpr char kLoopbackName[] = "localhost";
constexpr int kDefaultPort = 8381;
constexpr uint64_t kNoSock = DSocket::kInvalid;

// ---- module state ----

struct Servers {
  std::string host;
  int port = 0;
  int localPort = 0;
};

struct ModuleState {
  std::mutex startUp; // one start-up at a time
  std::mutex lock;    // the fields below
  bool initialised = false;
  Servers servers;
  std::vector<std::string> ids;
  // Lists replaced later stay alive: callers may still hold their texts.
  std::deque<std::vector<std::string>> retired;
};

ModuleState& State() {
  static ModuleState state;
  return state;
}

Servers GetServers() {
  std::lock_guard<std::mutex> guard(State().lock);
  return State().servers;
}

void ReplaceIds(std::vector<std::string> ids) {
  std::lock_guard<std::mutex> guard(State().lock);
  State().retired.push_back(std::move(State().ids));
  State().ids = std::move(ids);
}

std::string ResolveHost(const std::string& host) {
  if (host.empty()) return std::string();
  return GetHostAddr(host.c_str()).GetStr();
}

std::string OwnHostName() {
  std::string name = GetHostName().GetStr();
  if (name.size() > 255) name.resize(255);
  return name;
}

std::string NetworkForm(const char* path) {
  if (!path) return std::string();
  if (IsUNCName(DString(path))) return path;
  return MappedDrivePathToUNC(path).GetStr();
}

bool IsNetworkPath(const std::string& form) { return form.size() >= 2 && form[0] == '\\' && form[1] == '\\'; }

// ---- exchanges ----

uint64_t ConnectTo(const std::string& host, int port, bool report) {
  int err = 0;
  uint64_t sock = host.empty() || port < 1 ? kNoSock : DSocket::Connect(host.c_str(), port, err);
  if (sock == kNoSock && report)
    Report::UserMessage("ERROR (code %d) connecting to server %s:%d.", err, host.empty() ? "NULL" : host.c_str(),
                        port);
  return sock;
}

// Sends one request and receives its reply; send and receive failures are reported.
bool Exchange(uint64_t& sock, const std::string& request, const char* operation, DBuffer<char>& reply) {
  int err = 0;
  if (!DSocket::SendRequest(sock, request.data(), static_cast<long>(request.size()), err)) {
    Report::UserMessage("ERROR (code %d) buffer sending. To send: %d", err, static_cast<int>(request.size()));
    return false;
  }
  err = 0;
  if (!DSocket::ReadResponse(sock, reply, err)) {
    Report::UserMessage("ERROR (code %d) buffer receiving. Operation: %s", err, operation);
    return false;
  }
  return true;
}

uint32_t ReplyCode(const DBuffer<char>& reply) {
  srvr::WireIn in(reply.pData, reply.iSize);
  uint32_t code = in.U32();
  return in.Ok() ? code : 0xFFFFFFFFu;
}

// Sends request 2 on the connection, drops the reply and closes the connection.
void CloseConnection(uint64_t& sock, const char* operation) {
  if (sock == kNoSock) return;
  DBuffer<char> reply;
  Exchange(sock, srvr::CodeOnly(srvr::kClose), operation, reply);
  DSocket::Disconnect(sock);
  sock = kNoSock;
}

bool PingSrvr(const std::string& host, int port) {
  uint64_t sock = ConnectTo(host, port, false);
  if (sock == kNoSock) return false;
  DBuffer<char> reply;
  bool ok = Exchange(sock, srvr::CodeOnly(srvr::kPing), "Ping", reply) && ReplyCode(reply) == srvr::kPing;
  DSocket::Disconnect(sock);
  return ok;
}

bool RequestDriverList(const std::string& host, int port, bool report, std::vector<std::string>& list) {
  uint64_t sock = ConnectTo(host, port, report);
  if (sock == kNoSock) return false;
  DBuffer<char> reply;
  bool ok = Exchange(sock, srvr::CodeOnly(srvr::kGetDriverList), "GetDriverList", reply) &&
            ReplyCode(reply) == srvr::kGetDriverList;
  DSocket::Disconnect(sock);
  if (!ok) return false;
  srvr::WireIn in(reply.pData, reply.iSize);
  int32_t count = in.I32At(4);
  if (!in.Ok()) {
    ReportBadReply("GetDriverList", "driver count");
    return false;
  }
  if (count <= 0) return true;
  if (static_cast<uint64_t>(count) > (reply.iSize - 8) / 32) {
    ReportBadReply("GetDriverList", "more drivers than the reply holds");
    return false;
  }
  for (int32_t i = 0; i < count; ++i) {
    const char* field = reply.pData + 8 + static_cast<size_t>(i) * 32;
    list.emplace_back(field, strnlen(field, 31));
  }
  return true;
}

void InitSrvrCnfg() {
  ModuleState& st = State();
  Servers s;
  {
    std::lock_guard<std::mutex> guard(st.lock);
    st.initialised = true;
    s = st.servers;
  }
  std::string url = GetIPSUrl().GetStr();
  s.port = kDefaultPort;
  size_t colon = url.find(':');
  if (colon != std::string::npos && colon >= 1) {
    int port = StrToInt(url.substr(colon + 1).c_str(), 0);
    s.host = ResolveHost(url.substr(0, colon));
    s.port = port;
    s.localPort = port;
  }
  int local = GetLocalIPSPort();
  if (local > 0) s.localPort = local;
  {
    std::lock_guard<std::mutex> guard(st.lock);
    st.servers = s;
  }
  if (s.port < 1 || s.host.empty()) return;
  std::vector<std::string> list;
  RequestDriverList(s.host, s.port, false, list);
  if (list.empty() && s.localPort >= 1) RequestDriverList(kLoopback, s.localPort, false, list);
  if (!list.empty()) ReplaceIds(std::move(list));
}

void StartUp() {
  ModuleState& st = State();
  std::lock_guard<std::mutex> once(st.startUp);
  {
    std::lock_guard<std::mutex> guard(st.lock);
    if (st.initialised) return;
  }
  InitSrvrCnfg();
}

// ---- file records ----

struct SrvrFile {
  std::mutex lock; // one exchange at a time on the connection; guards the caches
  uint64_t sock = kNoSock;
  int count = 0;
  std::vector<int> width, height, type;
  std::vector<std::map<std::string, double>> dbl;
  std::vector<std::map<std::string, int>> ints;
  std::vector<std::map<std::string, std::string>> texts;
  PXLDriver* native = nullptr;
  void* nativeHandle = nullptr;
};

// One exchange on the file connection (the record's lock is held by the caller). A
// connection whose exchange failed may still deliver a late reply, which would be
// taken for the answer to a later request: it is closed and not used again.
bool FileExchange(SrvrFile& f, const std::string& request, const char* operation, DBuffer<char>& reply) {
  if (f.sock == kNoSock) return false;
  if (Exchange(f.sock, request, operation, reply)) return true;
  DSocket::Disconnect(f.sock);
  f.sock = kNoSock;
  return false;
}

bool ExchangeCheckCache(SrvrFile& f) {
  DBuffer<char> reply;
  return FileExchange(f, srvr::CodeOnly(srvr::kCheckCache), "CheckCache", reply) &&
         ReplyCode(reply) == srvr::kCheckCache;
}

bool UseNative(SrvrFile& f) { return f.native && !ExchangeCheckCache(f); }

// The file texts and channel fields of an open reply.
struct OpenReply {
  std::string fileTexts[6];
  int32_t count = 0;
  uint8_t ready = 0;
  std::string driverId;
};

const char* const kFileTextKeys[6] = {PXL_File_Options, PXL_File_CS_Name, PXL_File_FileName,
                                      PXL_File_DirPath, PXL_File_Prj_Str, PXL_Meta_Drvr_Id};

bool ReadChannels(srvr::WireIn& in, const OpenReply& r, bool withUnit, SrvrFile& f) {
  // Each channel takes at least 5 integers, 8 doubles and a block count.
  const size_t least = 5 * 4 + 8 * 8 + 4 + (withUnit ? 4 : 0);
  if (static_cast<size_t>(r.count) > (in.Size() - in.Pos()) / least) return false;
  f.count = r.count;
  f.width.resize(r.count);
  f.height.resize(r.count);
  f.type.resize(r.count);
  f.dbl.resize(r.count);
  f.ints.resize(r.count);
  f.texts.resize(r.count);
  for (int c = 0; c < r.count; ++c) {
    for (int k = 0; k < 6; ++k) f.texts[c][kFileTextKeys[k]] = r.fileTexts[k];
    f.width[c] = in.I32();
    f.height[c] = in.I32();
    f.type[c] = in.I32();
    f.ints[c][PXL_Chnl_GC_SliceCount] = in.I32();
    f.ints[c][PXL_Chnl_GC_FrameCount] = in.I32();
    for (const char* key : {PXL_Chnl_GC_LeftSlice, PXL_Chnl_GC_SliceResolution, PXL_Chnl_GC_LeftFrame,
                            PXL_Chnl_GC_FrameResolution, PXL_Chnl_Magnification, PXL_Chnl_GC_LowerLeftX,
                            PXL_Chnl_GC_LowerLeftY, PXL_Chnl_GC_Resolution})
      f.dbl[c][key] = in.F64();
    f.texts[c][PXL_Chnl_Description] = in.Block();
    if (withUnit) f.ints[c][PXL_File_CS_Unit] = in.I32();
    if (!in.Ok()) return false;
  }
  return true;
}

// Gives up the record's connection and reads through the local driver from now on.
void SwitchToNative(SrvrFile& f, PXLDriver* driver, void* handle, const char* operation) {
  f.native = driver;
  f.nativeHandle = handle;
  CloseConnection(f.sock, operation);
}

// Reads an open reply into a new record; null after the failure path.
SrvrFile* ReadOpenReply(uint64_t& sock, const DBuffer<char>& reply, bool withUnit, char* idBuffer,
                        const char* closeOperation, OpenReply& r) {
  srvr::WireIn in(reply.pData, reply.iSize, 8);
  for (auto& text : r.fileTexts) text = in.Block();
  r.count = in.I32();
  r.ready = in.U8();
  r.driverId = in.Block();
  bool broken = !in.Ok();
  if (!broken && idBuffer) {
    size_t n = std::min<size_t>(r.driverId.size(), 31);
    std::memcpy(idBuffer, r.driverId.data(), n);
    idBuffer[n] = 0;
  }
  SrvrFile* f = nullptr;
  if (!broken && r.count >= 1) {
    f = new SrvrFile;
    broken = !ReadChannels(in, r, withUnit, *f);
  }
  if (broken) Report::UserMessage("ERROR: exception occured during processing of Image Proxy buffer");
  if (broken || r.count < 1) {
    Report::UserMessage("PXLSocket::OpenFileEx something is wrong - close connection");
    delete f;
    CloseConnection(sock, closeOperation);
    return nullptr;
  }
  f->sock = sock;
  sock = kNoSock;
  return f;
}

PXLDriver* LocalDriver(const std::string& serverId, std::string& localId) {
  if (!PXLDriverMngr::HasInstance()) return nullptr;
  PXLDriverMngr* mngr = PXLDriverMngr::Instance();
  localId = mngr->GetLocalDrvrId(serverId.c_str()).GetStr();
  return localId.empty() ? nullptr : mngr->GetDriver(localId.c_str());
}

void* OpenNative(PXLDriver* driver, const char* path, const char* options) {
  return driver->OpenFile(NVXMoniker(DFile(path)), options, true);
}

SrvrFile* OpenSrvrFile(const std::string& host, int port, const char* path, const char* options, char* idBuffer,
                       int proxy) {
  uint64_t sock = ConnectTo(host, port, false);
  if (sock == kNoSock) return nullptr;
  srvr::WireOut m;
  m.U32(srvr::kOpenFileEx).I32(2).I32(proxy).Text(path).Text(options).Text(OwnHostName().c_str());
  m.I32(static_cast<int32_t>(sock & 0xFFFFFFFFu)).I32(GetCurProcessId());
  DBuffer<char> reply;
  if (!Exchange(sock, m.Str(), "OpenFileEx 1", reply) || ReplyCode(reply) != srvr::kOpenFileEx) {
    DSocket::Disconnect(sock);
    return nullptr;
  }
  OpenReply r;
  SrvrFile* f = ReadOpenReply(sock, reply, true, idBuffer, "OpenFileEx 4", r);
  if (!f) return nullptr;

  std::string localId;
  PXLDriver* driver = LocalDriver(r.driverId, localId);
  if (r.ready == 0) {
    if (!driver) return f;
    void* handle = OpenNative(driver, path, options);
    if (!handle) return f;
    f->native = driver;
    f->nativeHandle = handle;
    if (localId == "GDAL" && driver->GetAttrInt(PXL_Can_Build_Overview, nullptr, -1) == 1)
      SwitchToNative(*f, driver, handle, "OpenFileEx 2");
    Report::UserMessage("Image Proxy is not ready to serve the file: switch to the native driver");
    return f;
  }
  if (localId == "GDAL" && driver) {
    if (void* handle = OpenNative(driver, path, options)) {
      if (driver->GetAttrInt(PXL_Has_Overview, handle, -1) == 1) SwitchToNative(*f, driver, handle, "OpenFileEx 3");
      else driver->CloseFile(handle, true);
    }
  }
  return f;
}

SrvrFile* OpenOnServers(const char* path, const char* options, char* idBuffer) {
  Servers s = GetServers();
  if (s.port == 0 || !path) return nullptr;
  std::string form = NetworkForm(path);
  if (!IsNetworkPath(form)) return OpenSrvrFile(kLoopback, s.localPort, form.c_str(), options, idBuffer, 0);
  if (s.localPort >= 1 && s.localPort == s.port) {
    bool self = s.host == kLoopbackName || s.host == kLoopback ||
                (!s.host.empty() && ResolveHost(OwnHostName()) == ResolveHost(s.host));
    if (self) return OpenSrvrFile(s.host, s.port, form.c_str(), options, idBuffer, 0);
  }
  if (SrvrFile* f = OpenSrvrFile(kLoopback, s.localPort, form.c_str(), options, idBuffer, 1)) return f;
  return OpenSrvrFile(s.host, s.port, form.c_str(), options, idBuffer, 0);
}

bool NoCacheMarker(const std::string& path) {
  DString folder = StripFile(DString(path.c_str()));
  if (folder.IsEmpty()) return false;
  DString marker = folder;
  AppendPath(marker, "info");
  AppendPath(marker, (StripPath(DString(path.c_str())) + ".no_cache").GetStr());
  return PathExist(marker.GetStr());
}

SrvrFile* OpenSrvrGMXRasterFile(const std::string& host, int port, const std::string& path, FS_GEOINFO* geo,
                                const char* text, const char* options) {
  uint64_t sock = ConnectTo(host, port, false);
  if (sock == kNoSock) {
    Report::UserMessage("Cannot connect to Image Server %s:%d", host.c_str(), port);
    return nullptr;
  }
  FS_GEOINFO g{};
  if (geo) g = *geo;
  srvr::WireOut m;
  m.U32(srvr::kOpenGMXRasterFile).I32(1).I32(0).Text(path.c_str()).Text(options).Text(OwnHostName().c_str());
  m.I32(static_cast<int32_t>(sock & 0xFFFFFFFFu)).I32(GetCurProcessId());
  m.F64(g.dLLX).F64(g.dLLY).F64(g.dRes).F64(g.dSliceRes).F64(g.dFrameRes).F64(g.dFirstSlice).F64(g.dFirstFrame);
  m.I32(g.iGeoSource).I32(g.iWidth).I32(g.iHeight).I32(g.iCSType).I32(g.iSliceCount).I32(g.iFrameCount);
  m.I32(g.i3DOrientation).Text(text);
  DBuffer<char> reply;
  if (!Exchange(sock, m.Str(), "OpenGMXRasterFile 1", reply) || ReplyCode(reply) != srvr::kOpenGMXRasterFile) {
    DSocket::Disconnect(sock);
    return nullptr;
  }
  OpenReply r;
  return ReadOpenReply(sock, reply, false, nullptr, "OpenGMXRasterFile 2", r);
}

SrvrFile* Rec(void* handle) { return static_cast<SrvrFile*>(handle); }

// Texts answered by a native driver stay valid until the thread's next such call.
std::string& NativeText() {
  static const char key = 0;
  return ThreadText(&key);
}

} // namespace

// ---- module entry points ----

SRVR_EXPORT bool PXL_DRIVER_Init(const char*) {
  std::lock_guard<std::mutex> guard(State().lock);
  State().initialised = false;
  return true;
}

SRVR_EXPORT void PXL_DRIVER_CleanUp() {}
SRVR_EXPORT int PXL_DRIVER_Register(int) { return 0; }
SRVR_EXPORT const char* PXL_DRIVER_GetCmptTBXFormat(const char*) { return nullptr; }
SRVR_EXPORT const char* PXL_DRIVER_GetFormatID(int index) { return index == 0 ? "IMAGESERVER" : nullptr; }
SRVR_EXPORT const char* PXL_DRIVER_GetFormatName(int index) { return index == 0 ? "Image Server Files" : nullptr; }
SRVR_EXPORT const char* PXL_DRIVER_GetFormatExtn(int index) { return index == 0 ? "*.*" : nullptr; }
SRVR_EXPORT unsigned PXL_DRIVER_GetFormatCaps(int index, int selector) {
  return index == 0 && selector == 0 ? 1u : 0u;
}
SRVR_EXPORT bool PXL_DRIVER_GetTBXFormatCaps(int, int) { return false; }
SRVR_EXPORT const char* PXL_DRIVER_GetLastError() { return ""; }

SRVR_EXPORT bool PXL_DRIVER_SetFileServer(const char* host, int port) {
  StartUp();
  if (port < 1 || !host || !*host) return false;
  std::string address = ResolveHost(host);
  if (!PingSrvr(address, port)) return false;
  std::vector<std::string> list;
  RequestDriverList(address, port, true, list);
  if (list.empty()) return false;
  {
    std::lock_guard<std::mutex> guard(State().lock);
    State().servers.host = address;
    State().servers.port = port;
  }
  ReplaceIds(std::move(list));
  return true;
}

SRVR_EXPORT const char* PXL_DRIVER_GetFileServer() {
  StartUp();
  static const char key = 0;
  return (ThreadText(&key) = GetServers().host).c_str();
}

SRVR_EXPORT int PXL_DRIVER_GetFileServerPort() {
  StartUp();
  return GetServers().port;
}

SRVR_EXPORT bool PXL_DRIVER_IsFileServerAlive(bool local) {
  StartUp();
  Servers s = GetServers();
  return local ? PingSrvr(kLoopback, s.localPort) : PingSrvr(s.host, s.port);
}

SRVR_EXPORT int PXL_DRIVER_GetServerDriverCount() {
  StartUp();
  std::lock_guard<std::mutex> guard(State().lock);
  return static_cast<int>(State().ids.size());
}

SRVR_EXPORT const char* PXL_DRIVER_GetServerDriverId(int index) {
  StartUp();
  std::lock_guard<std::mutex> guard(State().lock);
  if (index < 0 || static_cast<size_t>(index) >= State().ids.size()) return nullptr;
  return State().ids[static_cast<size_t>(index)].c_str();
}

SRVR_EXPORT bool PXL_DRIVER_FindServerDriver(const char* format, int type, int selector, char* buffer) {
  StartUp();
  Servers s = GetServers();
  uint64_t sock = ConnectTo(s.host, s.port, true);
  if (sock == kNoSock) return false;
  DBuffer<char> reply;
  bool ok = Exchange(sock, srvr::FindDriverRequest(format, type, selector), "FindDriver", reply) &&
            ReplyCode(reply) == srvr::kFindDriver;
  DSocket::Disconnect(sock);
  if (!ok || !buffer) return false;
  std::string id;
  srvr::WireIn in(reply.pData, reply.iSize);
  if (!in.TextAt(4, 31, id)) {
    ReportBadReply("FindDriver", "driver identifier");
    return false;
  }
  std::memcpy(buffer, id.c_str(), id.size() + 1);
  return true;
}

// ---- files ----

SRVR_EXPORT void* PXL_DRIVER_OpenEx(const char* path, const char* options, char* idBuffer, int) {
  StartUp();
  return OpenOnServers(path, options, idBuffer);
}

SRVR_EXPORT void* PXL_DRIVER_Open(const char* path, const char* options) {
  return PXL_DRIVER_OpenEx(path, options, nullptr, 0);
}

SRVR_EXPORT void* PXL_DRIVER_OpenGMXRasterFile(const char* path, const char*, FS_GEOINFO* geo, const char* text,
                                               const char* options) {
  StartUp();
  std::string form = NetworkForm(path);
  if (form.empty() || NoCacheMarker(form)) return nullptr;
  Servers s = GetServers();
  if (IsNetworkPath(form)) return OpenSrvrGMXRasterFile(s.host, s.port, form, geo, text, options);
  Report::UserMessage("GMX: USE LOCAL SERVER: %s", path);
  return OpenSrvrGMXRasterFile(kLoopback, s.localPort, form, geo, text, options);
}

SRVR_EXPORT void PXL_DRIVER_Close(void* handle) {
  SrvrFile* f = Rec(handle);
  if (!f) return;
  {
    std::lock_guard<std::mutex> guard(f->lock);
    if (f->native) f->native->CloseFile(f->nativeHandle, true);
    CloseConnection(f->sock, "Close file");
  }
  delete f;
}

SRVR_EXPORT int PXL_DRIVER_GetNumChnl(void* handle) { return handle ? Rec(handle)->count : 0; }

SRVR_EXPORT int PXL_DRIVER_GetSizeX(void* handle, int channel) {
  SrvrFile* f = Rec(handle);
  return f && channel >= 0 && channel < f->count ? f->width[channel] : 0;
}

SRVR_EXPORT int PXL_DRIVER_GetSizeY(void* handle, int channel) {
  SrvrFile* f = Rec(handle);
  return f && channel >= 0 && channel < f->count ? f->height[channel] : 0;
}

SRVR_EXPORT int PXL_DRIVER_GetDataType(void* handle, int channel) {
  SrvrFile* f = Rec(handle);
  return f && channel >= 0 && channel < f->count ? f->type[channel] : -1;
}

namespace {

// Asks the server for an attribute of the record (lock held); false when not available.
bool AskAttr(SrvrFile& f, uint32_t code, const char* key, int channel, const char* operation, DBuffer<char>& reply) {
  return FileExchange(f, srvr::AttrRequest(code, key, channel), operation, reply) && ReplyCode(reply) == code;
}

} // namespace

SRVR_EXPORT int PXL_DRIVER_GetAttrInt(const char* key, void* handle, int channel) {
  StartUp();
  SrvrFile* f = Rec(handle);
  if (!f || !key || channel >= f->count) return PXL_INT_NA;
  std::lock_guard<std::mutex> guard(f->lock);
  if (std::strcmp(key, PXL_File_Ready) == 0) return UseNative(*f) ? 2 : 1;
  const int index = channel < 0 ? 0 : channel;
  if (auto it = f->ints[index].find(key); it != f->ints[index].end()) return it->second;
  if (UseNative(*f)) return f->native->GetAttrInt(key, f->nativeHandle, channel);
  DBuffer<char> reply;
  if (!AskAttr(*f, srvr::kGetAttrInt, key, channel, "GetAttrInt", reply)) return PXL_INT_NA;
  srvr::WireIn in(reply.pData, reply.iSize);
  int value = in.I32At(4);
  if (!in.Ok()) {
    ReportBadReply("GetAttrInt", "value");
    return PXL_INT_NA;
  }
  f->ints[index][key] = value;
  return value;
}

SRVR_EXPORT double PXL_DRIVER_GetAttrDouble(const char* key, void* handle, int channel) {
  StartUp();
  SrvrFile* f = Rec(handle);
  if (!f || !key) return PXL_DBL_NA;
  std::lock_guard<std::mutex> guard(f->lock);
  const int index = channel < 0 ? 0 : channel;
  const bool cached = index < f->count;
  if (cached)
    if (auto it = f->dbl[index].find(key); it != f->dbl[index].end()) return it->second;
  if (UseNative(*f)) return f->native->GetAttrDbl(key, f->nativeHandle, channel);
  DBuffer<char> reply;
  if (!AskAttr(*f, srvr::kGetAttrDbl, key, channel, "GetAttrDbl", reply)) return PXL_DBL_NA;
  srvr::WireIn in(reply.pData, reply.iSize);
  double value = in.F64At(8);
  if (!in.Ok()) {
    ReportBadReply("GetAttrDbl", "value");
    return PXL_DBL_NA;
  }
  if (cached) f->dbl[index][key] = value;
  return value;
}

SRVR_EXPORT const char* PXL_DRIVER_GetAttrString(const char* key, void* handle, int channel) {
  if (key && std::strcmp(key, PXL_Drvr_Info) == 0) return "Image Server Driver v1.0";
  if (key && std::strcmp(key, PXL_Drvr_Id) == 0) return "IMAGESERVER";
  StartUp();
  SrvrFile* f = Rec(handle);
  if (!f || !key) return nullptr;
  std::lock_guard<std::mutex> guard(f->lock);
  const int index = channel < 0 ? 0 : channel;
  if (index >= f->count) return nullptr; // no cache to keep the answer in
  if (auto it = f->texts[index].find(key); it != f->texts[index].end()) return it->second.c_str();
  if (UseNative(*f)) {
    return (NativeText() = f->native->GetAttrString(key, f->nativeHandle, channel).GetStr()).c_str();
  }
  DBuffer<char> reply;
  if (!AskAttr(*f, srvr::kGetAttrStr, key, channel, "GetAttrStr", reply)) return nullptr;
  srvr::WireIn in(reply.pData, reply.iSize);
  int32_t offset = in.I32At(4);
  std::string value;
  if (!in.Ok() || !in.TextAt(offset, reply.iSize, value)) {
    ReportBadReply("GetAttrStr", "text offset");
    return nullptr;
  }
  return (f->texts[index][key] = value).c_str();
}

// ---- reads ----

SRVR_EXPORT int PXL_DRIVER_ReadBlock(void* handle, int channel, int x, int y, int width, int height, void* buffer,
                                     bool colourTable) {
  StartUp();
  SrvrFile* f = Rec(handle);
  if (!f) return 1;
  std::lock_guard<std::mutex> guard(f->lock);
  if (UseNative(*f))
    return f->native->ReadBlock(f->nativeHandle, channel, x, y, width, height, buffer, colourTable, false) ? 0 : 1;
  DBuffer<char> reply;
  if (!FileExchange(*f, srvr::ReadBlockRequest(channel, x, y, width, height, colourTable), "ReadBlock", reply) ||
      ReplyCode(reply) != srvr::kReadBlock)
    return 1;
  int type = channel >= 0 && channel < f->count ? f->type[channel] : -1;
  return DecodeSrvrBlock(reply.pData, reply.iSize, type, x, y, width, height, buffer, width, height) ? 0 : 1;
}

SRVR_EXPORT int PXL_DRIVER_ReadBlockRsmpl(void* handle, int channel, int x, int y, int width, int height,
                                          void* buffer, int bufW, int bufH, bool colourTable) {
  StartUp();
  using Clock = std::chrono::steady_clock;
  auto ms = [](Clock::duration d) {
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
  };
  const auto start = Clock::now();
  int exchangeMs = 0;
  int result = 1;
  if (SrvrFile* f = Rec(handle)) {
    std::lock_guard<std::mutex> guard(f->lock);
    if (UseNative(*f)) {
      result = f->native->ReadBlockRsmplDrct(f->nativeHandle, channel, 1, x, y, width, height, buffer, bufW, bufH, 3,
                                             colourTable, false)
                   ? 0
                   : 1;
    } else if (f->sock != kNoSock) {
      DBuffer<char> reply;
      const auto before = Clock::now();
      bool ok = FileExchange(*f, srvr::ReadBlockRsmplRequest(channel, x, y, width, height, bufW, bufH, colourTable),
                         "ReadBlockRsmpl", reply);
      exchangeMs = ms(Clock::now() - before);
      if (ok && ReplyCode(reply) == srvr::kReadBlockRsmpl) {
        int type = channel >= 0 && channel < f->count ? f->type[channel] : -1;
        result = DecodeSrvrBlock(reply.pData, reply.iSize, type, x, y, width, height, buffer, bufW, bufH) ? 0 : 1;
      }
    }
  }
  Report::TraceMessage(0, "ReadBlockRsmpl processing time: %d (%d)", ms(Clock::now() - start), exchangeMs);
  return result;
}

SRVR_EXPORT int PXL_DRIVER_RsmplBlock3D(void* handle, int channel, int x, int y, int z, int t, int w, int h, int d,
                                        int fr, void* buffer, int o1, int o2, int o3, int o4, int o5, int o6,
                                        double zoom) {
  SrvrFile* f = Rec(handle);
  if (!f) return 1;
  std::lock_guard<std::mutex> guard(f->lock);
  if (UseNative(*f))
    return f->native->RsmplBlock3D(f->nativeHandle, channel, x, y, z, t, w, h, d, fr, buffer, o1, o2, o3, o4, o5, o6,
                                   zoom)
               ? 0
               : 1;
  const int box[8] = {x, y, z, t, w, h, d, fr};
  const int layout[6] = {o1, o2, o3, o4, o5, o6};
  DBuffer<char> reply;
  if (!FileExchange(*f, srvr::Rsmpl3DRequest(channel, box, layout, zoom), "RsmplBlock3D", reply) ||
      ReplyCode(reply) != srvr::kRsmplBlock3D || !buffer)
    return 1;
  srvr::WireIn in(reply.pData, reply.iSize);
  int32_t length = in.I32At(4);
  int32_t offset = in.I32At(8);
  if (!in.Ok() || length == 0) return 1;
  // The output block holds the four target extents' product of values.
  int bytes = channel >= 0 && channel < f->count ? PXLDataTypeSize(f->type[channel]) : 0;
  int64_t capacity = bytes;
  for (int extent : {o1, o2, o3, o4}) capacity *= extent > 0 ? extent : 0;
  if (!srvr::WireIn::Fits(reply.iSize, offset, length) || length > capacity) {
    ReportBadReply("RsmplBlock3D", "block data");
    return 1;
  }
  std::memcpy(buffer, reply.pData + offset, static_cast<size_t>(length));
  return 0;
}

// ---- thumbnails, statistics, file access ----

SRVR_EXPORT bool PXL_DRIVER_RequestThumbnails(const char* text) {
  StartUp();
  Servers s = GetServers();
  uint64_t sock = ConnectTo(kLoopback, s.localPort, true);
  if (sock == kNoSock) return false;
  DBuffer<char> reply;
  bool ok = Exchange(sock, srvr::ThumbnailsRequest(text), "RequestThumbnails", reply) &&
            ReplyCode(reply) == srvr::kRequestThumbnails;
  DSocket::Disconnect(sock);
  return ok;
}

SRVR_EXPORT int PXL_DRIVER_GetChnlStatistics(void* handle, int channel, bool approx, bool compute, double* min,
                                             double* max, double* mean, double* stdDev) {
  StartUp();
  SrvrFile* f = Rec(handle);
  if (!f) return 1;
  std::lock_guard<std::mutex> guard(f->lock);
  if (UseNative(*f))
    return f->native->GetChnlStatistics(f->nativeHandle, channel, approx, compute, min, max, mean, stdDev) ? 0 : 1;
  DBuffer<char> reply;
  if (!FileExchange(*f, srvr::StatisticsRequest(channel, compute, approx), "GetChnlStatistics", reply) ||
      ReplyCode(reply) != srvr::kGetChnlStatistics)
    return 1;
  srvr::WireIn in(reply.pData, reply.iSize, 8);
  double values[4] = {in.F64(), in.F64(), in.F64(), in.F64()};
  if (!in.Ok()) {
    ReportBadReply("GetChnlStatistics", "statistics");
    return 1;
  }
  double* out[4] = {min, max, mean, stdDev};
  for (int i = 0; i < 4; ++i)
    if (out[i]) *out[i] = values[i];
  return 0;
}

SRVR_EXPORT int PXL_DRIVER_RequestChnlStatistics(const char* t1, const char* t2, const char* t3, const char* t4,
                                                 const char* t5) {
  StartUp();
  Servers s = GetServers();
  uint64_t sock = ConnectTo(s.host, s.port, true);
  if (sock == kNoSock) return 1;
  DBuffer<char> reply;
  bool ok = Exchange(sock, srvr::RequestStatisticsRequest(t1, t2, t3, t4, t5), "RequestChnlStatistics", reply) &&
            ReplyCode(reply) == srvr::kRequestChnlStatistics;
  DSocket::Disconnect(sock);
  return ok ? 0 : 1;
}

SRVR_EXPORT int PXL_DRIVER_CheckFileAccess(const char* path, int mode, const char* driverId) {
  StartUp();
  std::string form = NetworkForm(path);
  Servers s = GetServers();
  const bool network = IsNetworkPath(form);
  const std::string host = network ? s.host : kLoopback;
  const int port = network ? s.port : s.localPort;
  uint64_t sock = ConnectTo(host, port, true);
  if (sock == kNoSock) return 3;
  srvr::WireOut m;
  m.U32(srvr::kCheckFileAccess).I32(1).Text(form.c_str()).Text(driverId).I32(mode).Text(OwnHostName().c_str());
  m.I32(GetCurProcessId());
  DBuffer<char> reply;
  int answer = 3;
  if (Exchange(sock, m.Str(), "CheckFileAccess", reply) && ReplyCode(reply) == srvr::kCheckFileAccess) {
    srvr::WireIn in(reply.pData, reply.iSize);
    int value = in.I32At(8);
    if (in.Ok()) answer = value;
    else Report::UserMessage("Error checking file access");
  }
  DSocket::Disconnect(sock);
  return answer;
}
