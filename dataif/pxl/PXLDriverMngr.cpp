// PXLDriverMngr: singleton, loading with per-driver settings, lookups, opening files,
// shared opened files, closing idle files and the watcher thread.
#include "dataif/pxl/PXLDriverMngr.h"

#include "dataif/nvx/NVXMoniker.h"
#include "found/exec/DThread.h"
#include "found/report/Report.h"
#include "found/xml/XMLNode.h"
#include "pixkit/ips/IPSProxy.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

// Closes idle files of its manager every 20 seconds until it is stopped.
class PXLWatcher : public DThread {
public:
  explicit PXLWatcher(PXLDriverMngr* mngr) : DThread(false), pMngr(mngr) {}
  ~PXLWatcher() override = default;

  void Run() override {
    bRunning = true;
    std::unique_lock<std::mutex> lock(mtx);
    for (int tick = 0; !bStop; tick = (tick + 1) % 200) {
      if (tick == 0) {
        lock.unlock();
        pMngr->CleanOpenedFiles(false);
        lock.lock();
      }
      cv.wait_for(lock, std::chrono::milliseconds(100), [this] { return bStop; });
    }
    bRunning = false;
  }

  void Stop() {
    {
      std::lock_guard<std::mutex> lock(mtx);
      bStop = true;
    }
    cv.notify_all();
    Wait(-1);
  }

  PXLDriverMngr* pMngr;
  std::atomic<bool> bRunning{false};

private:
  std::mutex mtx;
  std::condition_variable cv;
  bool bStop = false;
};

// The one watcher of the process.
PXLWatcher* watcher = nullptr;
std::mutex watcherMtx;

} // namespace

// Defined after the watcher's state, so that it is destroyed before that state.
PXLDriverMngr* PXLDriverMngr::m_pSingleInstance = nullptr;
PXLDriverMngr::CAutoDel PXLDriverMngr::m_autoDelete;

PXLDriverMngr* PXLDriverMngr::Instance() {
  if (!m_pSingleInstance) m_pSingleInstance = new PXLDriverMngr;
  return m_pSingleInstance;
}

void PXLDriverMngr::DeleteInstance() {
  PXLDriverMngr* mngr = m_pSingleInstance;
  m_pSingleInstance = nullptr;
  delete mngr;
}

PXLDriverMngr::PXLDriverMngr() : DIOPluginMngr("RSTR_FRMT", "All raster files") {}

PXLDriverMngr::~PXLDriverMngr() {
  StopWatcher();
  CleanOpenedFiles(true);
  UnloadVirtualDrivers();
  if (m_pSingleInstance == this) m_pSingleInstance = nullptr;
}

void PXLDriverMngr::StartWatcher() {
  std::lock_guard<std::mutex> lock(watcherMtx);
  if (bWatcherStarted || watcher) return;
  watcher = new PXLWatcher(this);
  if (!watcher->Start()) {
    delete watcher;
    watcher = nullptr;
    return;
  }
  bWatcherStarted = true;
}

void PXLDriverMngr::StopWatcher() {
  PXLWatcher* stopping = nullptr;
  {
    std::lock_guard<std::mutex> lock(watcherMtx);
    if (!watcher || watcher->pMngr != this) return;
    stopping = watcher;
    watcher = nullptr;
    bWatcherStarted = false;
  }
  stopping->Stop();
  delete stopping;
}

bool PXLDriverMngr::IsWatching() const {
  std::lock_guard<std::mutex> lock(watcherMtx);
  return watcher && watcher->pMngr == this;
}

DIOPlugin* PXLDriverMngr::CreatePlugin() { return new PXLDriver; }

DAddinHolder* PXLDriverMngr::Load(const DFile& file, const DString& args, XMLNode* entry) {
  DAddinHolder* holder = DIOPluginMngr::Load(file, args, entry);
  if (!holder) return nullptr;
  auto* driver = dynamic_cast<PXLDriver*>(holder->GetAddin());
  if (!driver) return holder;
  driver->SetMngr(this);
  if (entry) {
    if (entry->HasAttr("external_pyramids")) {
      DString mode = entry->GetAttrStr("external_pyramids");
      if (mode.EqualNoCase("auto")) driver->SetExtImgPyramidMode(PXLDriver::EXT_PYR_AUTO);
      else if (mode.EqualNoCase("on")) driver->SetExtImgPyramidMode(PXLDriver::EXT_PYR_ON);
      else if (mode.EqualNoCase("off")) driver->SetExtImgPyramidMode(PXLDriver::EXT_PYR_OFF);
    }
    DString extent = entry->GetAttrStr("cache_extent", "pyramid");
    driver->SetCacheExtent(extent.EqualNoCase("none")       ? PXLDriver::CACHE_NONE
                           : extent.EqualNoCase("complete") ? PXLDriver::CACHE_COMPLETE
                                                            : PXLDriver::CACHE_PYRAMID);
    DString usage = entry->GetAttrStr("use_image_server", "auto");
    if (usage.EqualNoCase("always")) driver->SetIPSUsage(PXLDriver::IPS_ALWAYS);
    else if (usage.EqualNoCase("never")) driver->SetIPSUsage(PXLDriver::IPS_NEVER);
    driver->SetForceIPSOverview(entry->GetAttrBool("force_ips_overview", false));
  }
  if (driver->IsIPSDriver()) sFileSrvrDrvrId = driver->GetDriverId();
  return holder;
}

void PXLDriverMngr::LoadAll() {
  DVyrModules::LoadAll();
  if (IPSProxy::GetUseIPS()) LoadVirtualDrivers();
  StartWatcher();
}

void PXLDriverMngr::LoadFromList(const DList<DFile>& files) {
  // The watcher walks the loaded drivers: it pauses while the list grows.
  bool watching = IsWatching();
  if (watching) StopWatcher();
  DIOPluginMngr::LoadFromList(files);
  if (watching) StartWatcher();
}

void PXLDriverMngr::UnLoadAll() {
  StopWatcher();
  CleanOpenedFiles(true);
  UnloadVirtualDrivers();
  DIOPluginMngr::UnLoadAll();
}

PXLDriver* PXLDriverMngr::GetDriver(const char* id) {
  if (!id || !*id) return nullptr;
  if (IPSProxy::GetUseIPS()) {
    DSingleLock lock(&mtxVirtual, true);
    auto it = mVirtual.find(DString(id));
    if (it != mVirtual.end()) return it->second;
  }
  DriverItr it(this);
  for (it.Frst(); it.Cont(); it.Next()) {
    auto* driver = static_cast<PXLDriver*>(it.Crnt());
    if (driver && driver->GetDriverId() == id) return driver;
  }
  return nullptr;
}

PXLDriver* PXLDriverMngr::GetDriver(const char* format, VMITypes::PXLDataType type, int kind) {
  if (IPSProxy::GetUseIPS() && kind == 0) {
    if (PXLDriver* server = GetFileServerDriver()) {
      DString id = server->FindVirtualDriver(format, type, 0);
      if (PXLDriver* driver = GetDriver(id.GetStr())) return driver;
    }
  }
  DriverItr it(this);
  for (it.Frst(); it.Cont(); it.Next()) {
    auto* driver = static_cast<PXLDriver*>(it.Crnt());
    if (!driver) continue;
    int index = driver->GetFrmtIndx(format, false);
    if (index < 0) continue;
    unsigned caps = driver->GetFrmtCaps(index, kind);
    if (caps != 0xFFFFFFFFu && (caps & static_cast<unsigned>(type))) return driver;
  }
  return nullptr;
}

bool PXLDriverMngr::OpenFile(const NVXMoniker& file, PXLDriver** driver, void** handle, const char* options,
                             DError* error, const char* driverId) {
  NVXMoniker& moniker = const_cast<NVXMoniker&>(file);
  DString path = moniker.GetMoniker();
  bool named = driverId && *driverId;

  bool exists;
  if (named) {
    int access = CheckFileAccess(path.GetStr(), driverId, 1);
    exists = access == 3 ? moniker.Exist() : access == 1;
  } else {
    exists = moniker.Exist();
  }
  if (!exists) {
    if (error) error->SetErrorMsg("Image '%s' not found", path.GetStr());
    return false;
  }
  if (!driver) return false;
  if (!handle) {
    if (error) error->SetErrorMsg("Can't open '%s'.\nNo valid Driver found.", path.GetStr());
    return false;
  }
  *handle = nullptr;

  *driver = named ? GetDriver(driverId) : nullptr;
  if (!*driver && named && IsVirtualDrvrId(driverId)) *driver = GetDriver(GetLocalDrvrId(driverId).GetStr());

  if (*driver) {
    errno = 0;
    *handle = (*driver)->OpenFile(file, options, false);
    if (*handle) {
      Report::DebugMessage(1, "PXL::OpenFile : %s with %s", path.GetStr(), (*driver)->GetDriverInfo().GetStr());
      return true;
    }
    int code = errno;
    if (error) {
      DString info = (*driver)->GetDriverInfo();
      DString last = (*driver)->GetLastError();
      if (last.IsEmpty())
        error->SetErrorMsg("Can't open '%s' with %s (errorcode:%d,%d, reschedule)", path.GetStr(), info.GetStr(), code,
                           code);
      else
        error->SetErrorMsg("Can't open '%s' with %s: %s (errorcode:%d,%d, reschedule)", path.GetStr(), info.GetStr(),
                           last.GetStr(), code, code);
    }
    return false;
  }

  if (IPSProxy::GetUseIPS() && CanOpenWithIPS(path, DString())) {
    if (PXLDriver* server = GetFileServerDriver()) {
      NVXMoniker plain{DFile(path.GetStr())};
      PXLDriver* owner = nullptr;
      *handle = server->OpenFileFS(plain, options, &owner);
      if (*handle && owner) {
        *driver = owner;
        return true;
      }
      if (*handle) server->CloseFileDirect(*handle);
      *handle = nullptr;
    }
  }

  DriverItr it(this);
  for (it.Frst(); it.Cont(); it.Next()) {
    auto* candidate = static_cast<PXLDriver*>(it.Crnt());
    if (!candidate) continue;
    *handle = candidate->OpenFile(file, options, false);
    if (*handle) {
      *driver = candidate;
      Report::DebugMessage(1, "PXL::OpenFile : %s with %s", path.GetStr(), candidate->GetDriverInfo().GetStr());
      return true;
    }
  }
  *driver = nullptr;
  if (error) error->SetErrorMsg("Can't open '%s'.\nNo valid Driver found.", path.GetStr());
  return false;
}

int PXLDriverMngr::GetNumChnl(const NVXMoniker& file, const char* options) {
  PXLDriver* driver = nullptr;
  void* handle = nullptr;
  DError error;
  int count = 0;
  if (OpenFile(file, &driver, &handle, options, &error, nullptr)) {
    count = driver->GetNumChnl(handle);
    driver->CloseFile(handle, true);
  }
  error.ClearError();
  return count;
}

bool PXLDriverMngr::GetChnlStatistics(PXLDriver* driver, void* handle, int channel, bool approx, bool compute,
                                      double* min, double* max, double* mean, double* stdDev) {
  if (!driver || !handle || channel < 0 || !min || !max || !mean || !stdDev) return false;
  return driver->GetChnlStatistics(handle, channel, approx, compute, min, max, mean, stdDev);
}

void* PXLDriverMngr::FindOpenedFile(const DString& path, const char* options, DString& driverId, DRIVER_TYPE type) {
  DString given(options ? options : "");
  if (type != DT_LOCAL) {
    DSingleLock lock(&mtxVirtual, true);
    for (auto& entry : mVirtual) {
      if (void* handle = entry.second->GetOpenedFile(path, given, true)) {
        driverId = entry.second->GetDriverId();
        return handle;
      }
    }
  }
  if (type != DT_VIRTUAL) {
    DriverItr it(this);
    for (it.Frst(); it.Cont(); it.Next()) {
      auto* driver = static_cast<PXLDriver*>(it.Crnt());
      if (!driver) continue;
      if (void* handle = driver->GetOpenedFile(path, given, true)) {
        driverId = driver->GetDriverId();
        return handle;
      }
    }
  }
  return nullptr;
}

void* PXLDriverMngr::GetOpenedFile(const DString& path, const char* options, const char* driverId, DRIVER_TYPE type) {
  if (driverId && *driverId) {
    PXLDriver* driver = GetDriver(driverId);
    return driver ? driver->GetOpenedFile(path, DString(options ? options : ""), true) : nullptr;
  }
  DString id;
  return FindOpenedFile(path, options, id, type);
}

int PXLDriverMngr::CleanOpenedFiles(bool all) {
  {
    DSingleLock lock(&mtxVirtual, true);
    for (PXLDriver* driver : AllVirtualDrivers()) driver->CleanOpenedFiles(all);
  }
  int left = 0;
  for (int pass = 0; pass < 11; ++pass) {
    left = 0;
    DriverItr it(this);
    for (it.Frst(); it.Cont(); it.Next())
      if (auto* driver = static_cast<PXLDriver*>(it.Crnt())) left += driver->CleanOpenedFiles(all);
    if (left == 0) break;
  }
  return left;
}
