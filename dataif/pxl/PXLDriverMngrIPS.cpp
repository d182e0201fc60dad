// PXLDriverMngr: virtual drivers of the image server, virtual and local driver ids,
// the file-access check and the decision whether a file is read through the server.
#include "dataif/nvx/NVXMoniker.h"
#include "dataif/pxl/PXLAttrKeys.h"
#include "dataif/pxl/PXLDriverMngr.h"
#include "found/file/DFile.h"
#include "found/file/DFileFind.h"
#include "found/file/DPath.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr int64_t kLargeChannel = 16777216; // 4096 x 4096 pixels
constexpr size_t kPrefixLength = sizeof(PXLDriverMngr::kVirtualPrefix) - 1;

} // namespace

PXLDriver* PXLDriverMngr::GetFileServerDriver() {
  if (sFileSrvrDrvrId.IsEmpty()) return nullptr;
  return GetDriver(sFileSrvrDrvrId.GetStr());
}

bool PXLDriverMngr::IsVirtualDrvrId(const char* id) {
  return id && std::strncmp(id, kVirtualPrefix, kPrefixLength) == 0;
}

DString PXLDriverMngr::GetVirtualDrvrId(const char* id) {
  if (!id) return DString();
  DString key = IsVirtualDrvrId(id) ? DString(id) : DString(kVirtualPrefix) + id;
  DSingleLock lock(&mtxVirtual, true);
  return mVirtual.count(key) ? key : DString();
}

DString PXLDriverMngr::GetLocalDrvrId(const char* id) {
  if (!id) return DString();
  DString local(IsVirtualDrvrId(id) ? id + kPrefixLength : id);
  return GetDriver(local.GetStr()) ? local : DString();
}

bool PXLDriverMngr::HasVirtualDrivers() {
  DSingleLock lock(&mtxVirtual, true);
  return !mVirtual.empty();
}

std::vector<PXLDriver*> PXLDriverMngr::AllVirtualDrivers() {
  DSingleLock lock(&mtxVirtual, true);
  std::vector<PXLDriver*> all;
  for (auto& entry : mVirtual) all.push_back(entry.second);
  all.insert(all.end(), vRetired.begin(), vRetired.end());
  return all;
}

PXLDriver* PXLDriverMngr::CreateVirtualDriver(PXLDriver* source, const char* id) {
  auto* driver = static_cast<PXLDriver*>(CreatePlugin());
  driver->Copy(source, true, id);
  driver->SetMngr(this);
  DSingleLock lock(&mtxVirtual, true);
  PXLDriver*& slot = mVirtual[DString(id)];
  if (slot) vRetired.push_back(slot);
  slot = driver;
  return driver;
}

bool PXLDriverMngr::LoadVirtualDrivers() {
  DSingleLock lock(&mtxVirtual, true);
  // Drivers of the last load may be in use on other threads: a driver the server
  // still offers is kept, the others are retired until the drivers are unloaded.
  std::map<DString, PXLDriver*> previous;
  previous.swap(mVirtual);
  if (PXLDriver* server = GetFileServerDriver()) {
    server->Init(nullptr);
    int count = server->GetServerDriverCount();
    for (int i = 0; i < count; ++i) {
      const char* id = server->GetServerDriverId(i);
      if (!id) continue;
      DString key(id);
      auto old = previous.find(key);
      if (old != previous.end()) {
        mVirtual[key] = old->second;
        previous.erase(old);
      } else if (!mVirtual.count(key)) {
        CreateVirtualDriver(server, id);
      }
    }
  }
  for (auto& entry : previous) vRetired.push_back(entry.second);
  return !mVirtual.empty();
}

void PXLDriverMngr::UnloadVirtualDrivers() {
  DSingleLock lock(&mtxVirtual, true);
  for (PXLDriver* driver : AllVirtualDrivers()) {
    driver->CleanOpenedFiles(true);
    delete driver;
  }
  mVirtual.clear();
  vRetired.clear();
}

int PXLDriverMngr::CheckFileAccess(const char* path, const char* driverId, int mode) {
  if (!driverId || !*driverId) return 3;
  PXLDriver* driver = GetDriver(GetLocalDrvrId(driverId).GetStr());
  if (!driver) driver = GetDriver(driverId);
  if (!driver) return 3;
  return driver->CheckFileAccess(path, mode);
}

bool PXLDriverMngr::CanOpenWithIPS(const DString& path, const DString& driverId) {
  if (path.IsEmpty() || IsVirtualDrvrId(driverId.GetStr())) return true;
  int query = path.Find('?');
  DFile file(query >= 0 ? path.Left(query).GetStr() : path.GetStr());
  DString folder = file.GetPhysFilePath();
  if (folder.IsEmpty()) return true;

  DString marker = folder;
  AppendPath(marker, "info");
  AppendPath(marker, (file.GetPhysFileName() + ".no_cache").GetStr());
  if (PathExist(marker.GetStr())) return false;

  for (PXLDriver* driver : AllVirtualDrivers()) {
    if (void* handle = driver->GetOpenedFile(path, DString(), true)) {
      driver->CloseFile(handle, true); // the look-up counted a use
      return true;
    }
  }

  DString zoom = folder;
  AppendPath(zoom, "_zoom_cache");
  bool hasZoomFolder = PathExist(zoom.GetStr());

  NVXMoniker plain{DFile(path.GetStr())};
  PXLDriver* driver = driverId.IsEmpty() ? nullptr : GetDriver(driverId.GetStr());
  void* handle = driver ? driver->OpenFile(plain, nullptr, false) : nullptr;
  if (!driver) {
    DriverItr it(this);
    for (it.Frst(); it.Cont() && !handle; it.Next()) {
      driver = static_cast<PXLDriver*>(it.Crnt());
      if (driver) handle = driver->OpenFile(plain, nullptr, false);
    }
  }
  if (!handle) return true;

  bool viaServer = false;
  int channels = driver->GetNumChnl(handle);
  for (int c = 0; c < channels; ++c) {
    int64_t pixels = static_cast<int64_t>(driver->GetChnlSizeX(handle, c)) * driver->GetChnlSizeY(handle, c);
    if (pixels <= kLargeChannel) continue;
    if (hasZoomFolder && HasZoomCache(driver, handle, path)) viaServer = false;
    else viaServer = driver->GetAttrInt(PXL_Has_Overview, handle, -1) != 1;
    break;
  }
  driver->CloseFile(handle, true);
  return viaServer;
}

bool PXLDriverMngr::HasZoomCache(PXLDriver* driver, void* handle, const DString& path) {
  if (!driver || !handle) return false;
  DString folder = driver->GetAttrString(PXL_File_DirPath, handle, 0);
  DString name = driver->GetAttrString(PXL_File_FileName, handle, 0);
  if (folder.IsEmpty()) folder = StripFile(path);
  if (name.IsEmpty()) name = StripExtn(StripPath(path));
  if (folder.IsEmpty() || name.IsEmpty()) return false;
  DString cache = folder;
  AppendPath(cache, "_zoom_cache");
  if (!PathExist(cache.GetStr())) return false;
  DFileFind find(cache.GetStr(), (name + "*").GetStr(), false, false, false, false, 1);
  return find.GetFiles() && find.GetFiles()->GetSize() > 0;
}
