// PXLDriver: the table of shared opened files, opening (locally, through the image
// server, from vector files), releasing and closing idle files.
#include "dataif/nvx/NVXDrvr.h"
#include "dataif/nvx/NVXMoniker.h"
#include "dataif/pxl/PXLAttrKeys.h"
#include "dataif/pxl/PXLDriver.h"
#include "dataif/pxl/PXLDriverMngr.h"
#include "dataif/pxl/PXLOptions.h"
#include "found/file/DFile.h"
#include "found/file/DFolderOps.h"
#include "found/os/DOs.h"
#include "found/report/DError.h"
#include "found/report/Report.h"
#include "pixkit/cache/ImageCacheDriver.h"
#include "pixkit/ips/IPSProxy.h"

#include <vector>

namespace {

constexpr int64_t kIdleTime = 100000000; // 10 s in 100 ns units

PXLFileReader* MakeImageCacheReader(const DString& indexPath, PXLDriver*, void*) {
  auto* reader = new ImageCacheDriver;
  if (reader->OpenIndex(indexPath.GetStr(), true)) return reader;
  reader->Delete();
  return nullptr;
}

DString NetworkForm(const char* path) { return MappedDrivePathToUNC(path ? path : ""); }

} // namespace

PXLDriver::ImageCacheFactory PXLDriver::pfnImageCacheFactory = MakeImageCacheReader;

PXLDriver::CallLock::CallLock(PXLDriver* driver, void* handle)
    : pFile(driver && handle ? driver->GetHandleInfo(handle, false) : nullptr) {
  if (pFile) pFile->mtxCall.Lock();
}

PXLDriver::CallLock::CallLock(PXLFile* file) : pFile(file) {
  if (pFile) pFile->mtxCall.Lock();
}

PXLDriver::CallLock::~CallLock() {
  if (pFile) pFile->mtxCall.Unlock();
}

PXLDriver::PXLFile* PXLDriver::GetHandleInfo(void* handle, bool addRef) {
  DSingleLock lock(&mtxOpened, true);
  auto it = mOpened.find(handle);
  if (it == mOpened.end()) return nullptr;
  if (addRef) ++it->second->iRefCount;
  return it->second;
}

void PXLDriver::AddOpenedFile(PXLFile* file) {
  if (!file) return;
  DSingleLock lock(&mtxOpened, true);
  if (mOpened.count(file->hFile)) return;
  file->iRefCount = 2;
  file->bTableRef = true;
  mOpened[file->hFile] = file;
}

void PXLDriver::RemoveOpenedFile(PXLFile* file) {
  if (!file) return;
  DSingleLock lock(&mtxOpened, true);
  if (file->iRefCount <= 0) return;
  if (--file->iRefCount == 0) mOpened.erase(file->hFile);
}

int PXLDriver::GetNumOpenedFiles() {
  DSingleLock lock(&mtxOpened, true);
  return static_cast<int>(mOpened.size());
}

void* PXLDriver::GetOpenedFile(const DString& path, const DString& options, bool) {
  DString unc = NetworkForm(path.GetStr());
  DSingleLock lock(&mtxOpened, true);
  for (auto& entry : mOpened) {
    PXLFile* file = entry.second;
    if (file->sPath == unc && file->sOptions == options) {
      ++file->iRefCount;
      return file->hFile;
    }
  }
  return nullptr;
}

bool PXLDriver::IsThreadSafeHandle(void* handle) {
  if (bVirtual) return false;
  PXLDriverMngr* mngr = GetMngr();
  return mngr && mngr->IsMultithreaded() && GetAttrIntDirect(PXL_ThreadSafe, handle, 0) == 1;
}

void PXLDriver::AddOpenedFile(void* handle, const char* path, const char* options, bool noPyramids) {
  if (!handle || IsThreadSafeHandle(handle)) return;
  DString unc = NetworkForm(path);
  auto* file = new PXLFile;
  file->hFile = handle;
  file->sPath = unc;
  file->sOptions = options ? options : "";

  if (bVirtual) {
    PXLDriverMngr* mngr = GetMngr();
    PXLDriver* local = nullptr;
    if (mngr) {
      DString localId = mngr->GetLocalDrvrId(GetDriverId().GetStr());
      local = mngr->GetDriver(localId.GetStr());
    }
    if (local && local->GetIPSUsage() != IPS_ALWAYS) {
      NVXMoniker plain{DFile(unc.GetStr())};
      file->hInner = local->OpenFile(plain, options, false);
    }
    file->pInnerDrvr = local;
    const char* cache = pfnGetAttrString ? pfnGetAttrString(PXL_IPS_Cache_Path, handle, 0) : nullptr;
    if (cache && *cache && pfnImageCacheFactory) file->pReader = pfnImageCacheFactory(DString(cache), local, file->hInner);
  } else if (!noPyramids && pfnZoomCacheFactory && UseExtImagePyramids(handle, -1)) {
    file->pReader = pfnZoomCacheFactory(unc, this, handle);
  }

  {
    DSingleLock lock(&mtxOpened, true);
    auto it = mOpened.find(handle);
    if (it == mOpened.end()) {
      file->iRefCount = 2;
      file->bTableRef = true;
      mOpened[handle] = file;
      return;
    }
    // The module gave out a handle that is in use already: the opener shares that record.
    ++it->second->iRefCount;
  }
  CloseRecord(file);
}

void* PXLDriver::OpenFileDirect(const char* path, const char* options) {
  return pfnOpen ? pfnOpen(path, options) : nullptr;
}

void PXLDriver::CloseFileDirect(void* handle) {
  if (!handle || !pfnClose) return;
  IOTimeWrapper timing;
  pfnClose(handle);
}

void PXLDriver::ReportOpenException(const NVXMoniker& file) {
  const char* format = "PXLDriver::OpenFile: a serious error occured while attempting to access file %s";
  DString path = file.GetMoniker();
  if (Report::GetHasGUI()) Report::UserWarning(format, path.GetStr());
  else Report::ErrorMessage(format, path.GetStr());
}

DString PXLDriver::ComposeVirtualOptions(const NVXMoniker& file, const char* options, bool& refused) {
  PXLOptions composed;
  refused = !composed.Add("PXLDRIVER", sRealDrvrId.GetStr());
  if (NVXDrvr* browser = const_cast<NVXMoniker&>(file).GetDrvr())
    refused = !composed.Add("NVXDRIVER", browser->GetDriverId().GetStr()) || refused;
  composed.AddCallerOptions(options);
  return composed.GetText();
}

void* PXLDriver::OpenFile(const NVXMoniker& file, const char* options, bool noPyramids) {
  DString path = file.GetMoniker();
  if (GetDriverId() == "IMAGESERVER" || path.IsEmpty()) return nullptr;
  DString given(options ? options : "");
  void* handle = nullptr;
  try {
    handle = GetOpenedFile(path, given, false);
    if (handle) {
      PXLFile* record = bVirtual ? GetHandleInfo(handle, false) : nullptr;
      if (record && record->pReader) {
        int ready = 0;
        bool answered;
        {
          CallLock lock(record);
          answered = record->pReader->GetAttrInt(PXL_File_Ready, 0, ready);
        }
        if (answered && ready != 1) {
          IPSProxy* proxy = DFile(path.GetStr()).IsUNC() ? static_cast<IPSProxy*>(IPSCentralProxy::Instance())
                                                         : static_cast<IPSProxy*>(IPSLocalProxy::Instance());
          DString answer;
          proxy->RequestCache(path.GetStr(), given.GetStr(), GetDriverId().GetStr(), answer);
        }
      }
      return handle;
    }
    if (!bVirtual) {
      handle = OpenFileDirect(path.GetStr(), options);
    } else {
      bool refused = false;
      DString composed = ComposeVirtualOptions(file, options, refused);
      if (refused) return nullptr;
      handle = OpenFileDirect(path.GetStr(), composed.GetStr());
    }
    if (handle) AddOpenedFile(handle, path.GetStr(), given.GetStr(), noPyramids);
  } catch (DException* e) {
    e->Delete();
    ReportOpenException(file);
  } catch (...) {
    ReportOpenException(file);
  }
  return handle;
}

void* PXLDriver::OpenFileFS(const NVXMoniker& file, const char* options, PXLDriver** driver) {
  if (!pfnOpenEx || GetDriverId() != "IMAGESERVER") return nullptr;
  if (!pfnOpen || !pfnGetNumChnl || !pfnGetSizeX || !pfnGetSizeY || !pfnGetDataType || !pfnClose || !pfnReadBlock)
    return nullptr;
  if (!const_cast<NVXMoniker&>(file).Exist()) return nullptr;
  DString path = file.GetMoniker();
  DString given(options ? options : "");
  DString text = given;
  if (bVirtual) {
    bool refused = false;
    text = ComposeVirtualOptions(file, options, refused);
    if (refused) return nullptr;
  }
  PXLDriverMngr* mngr = GetMngr();
  if (mngr) {
    DString id;
    void* found = mngr->FindOpenedFile(path, given, id, PXLDriverMngr::DT_VIRTUAL);
    if (found) {
      if (driver) *driver = mngr->GetDriver(id.GetStr());
      return found;
    }
  }

  void* handle = nullptr;
  char realId[33] = {};
  try {
    IOTimeWrapper timing;
    handle = pfnOpenEx(path.GetStr(), text.GetStr(), realId, 32);
  } catch (DException* e) {
    e->Delete();
    ReportOpenException(file);
    return nullptr;
  } catch (...) {
    ReportOpenException(file);
    return nullptr;
  }
  if (!handle || !driver) return handle;
  realId[32] = 0;
  PXLDriver* owner = mngr ? mngr->GetDriver(realId) : nullptr;
  if (!owner && mngr) {
    mngr->LoadVirtualDrivers();
    owner = mngr->GetDriver(realId);
  }
  if (!owner) {
    CloseFileDirect(handle);
    return nullptr;
  }
  *driver = owner;
  owner->AddOpenedFile(handle, path.GetStr(), given.GetStr(), false);
  return handle;
}

void* PXLDriver::OpenGMXRasterFile(const NVXMoniker& vectorFile, const char* vectorDrvrId, const char* attrFile,
                                   const char* tableDrvrId, FS_GEOINFO* geo, const char* text,
                                   const char* options) {
  if (GetDriverId() != "IMAGESERVER") return nullptr;
  PXLOptions composed;
  bool ok = true;
  if (vectorDrvrId && *vectorDrvrId) ok = composed.Add("GMXDRIVER", vectorDrvrId);
  if (attrFile) {
    ok = composed.Add("TBXDRIVER", tableDrvrId ? tableDrvrId : "") && ok;
    ok = composed.Add("ATTFILE", attrFile) && ok;
  }
  composed.AddCallerOptions(options);
  if (!ok) return nullptr;
  if (!const_cast<NVXMoniker&>(vectorFile).Exist() || !pfnOpenGMXRasterFile || !pfnClose || !pfnReadBlock)
    return nullptr;
  IOTimeWrapper timing;
  DString path = vectorFile.GetMoniker();
  return pfnOpenGMXRasterFile(path.GetStr(), vectorDrvrId, geo, text, composed.GetText().GetStr());
}

void PXLDriver::CloseRecord(PXLFile* file) {
  if (file->pReader) file->pReader->Delete();
  file->pReader = nullptr;
  if (file->pInnerDrvr && file->hInner) file->pInnerDrvr->CloseFile(file->hInner, true);
  CloseFileDirect(file->hFile);
  delete file;
}

void PXLDriver::CloseFile(void* handle, bool keep) {
  if (!handle) return;
  PXLFile* file = nullptr;
  {
    DSingleLock lock(&mtxOpened, true);
    auto it = mOpened.find(handle);
    if (it != mOpened.end()) {
      file = it->second;
      if (file->iRefCount > 0) --file->iRefCount;
      // A release without keeping also gives back the table's reference, once.
      if (!keep && file->bTableRef && file->iRefCount > 0) {
        --file->iRefCount;
        file->bTableRef = false;
      }
      if (file->iRefCount > 0) {
        file->iReleaseTime = GetSysFileTime();
        return;
      }
      mOpened.erase(it);
    }
  }
  if (!file) {
    CloseFileDirect(handle);
    return;
  }
  CloseRecord(file);
}

int PXLDriver::CleanOpenedFiles(bool all) {
  DSingleLock lock(&mtxOpened, true);
  int64_t now = GetSysFileTime();
  std::vector<PXLFile*> idle;
  for (auto& entry : mOpened) {
    PXLFile* file = entry.second;
    // Only the table holds it: no user does.
    if (file->bTableRef && file->Users() <= 0 && (all || now - file->iReleaseTime > kIdleTime)) idle.push_back(file);
  }
  for (PXLFile* file : idle) {
    mOpened.erase(file->hFile);
    CloseRecord(file);
  }
  return static_cast<int>(mOpened.size());
}

bool PXLDriver::UseExtImagePyramids(void* handle, int channel) {
  IOTimeWrapper timing;
  switch (iExtPyrMode) {
  case EXT_PYR_AUTO:
    if (pfnGetAttrInt && GetAttrInt(PXL_Drvr_Sppt_Intrnl_RslPrmd, handle, channel) == 1) return false;
    return GetAttrInt(PXL_Has_Overview, handle, channel) != 1;
  case EXT_PYR_ON: return true;
  case EXT_PYR_OFF: return false;
  default: return true;
  }
}
