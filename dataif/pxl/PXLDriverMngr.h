// PXLDriverMngr: the process-wide manager of the raster drivers: loading with the
// settings of the load-order file, lookup by id and format, opening files by trying
// drivers in order, finding shared opened files, closing idle ones (also from a
// watcher thread), and the virtual drivers and routing of the image server.
#pragma once

#include "dataif/pxl/PXLDriver.h"
#include "found/os/DMutex.h"
#include "found/report/DError.h"
#include "modules/io/DIOPluginMngr.h"

#include <atomic>
#include <map>
#include <vector>

class NVXMoniker;

class PXLDriverMngr : public DIOPluginMngr {
public:
  enum DRIVER_TYPE : int { DT_ALL = 0, DT_LOCAL = 1, DT_VIRTUAL = 2 };
  static constexpr char kVirtualPrefix[] = "IMGSVR\\";

  static PXLDriverMngr* Instance();
  static bool HasInstance() { return m_pSingleInstance != nullptr; }
  static void DeleteInstance();

  PXLDriverMngr();
  ~PXLDriverMngr() override;

  void LoadFromList(const DList<DFile>& files) override;
  void LoadAll() override;
  void UnLoadAll() override;
  void SetMultithreaded(bool multithreaded) { bMultithreaded = multithreaded; }
  bool IsMultithreaded() const { return bMultithreaded; }

  // Lookup
  PXLDriver* GetDriver(const char* id);
  PXLDriver* GetDriver(const char* format, VMITypes::PXLDataType type, int kind);

  // Files
  bool OpenFile(const NVXMoniker& file, PXLDriver** driver, void** handle, const char* options, DError* error,
                const char* driverId);
  int GetNumChnl(const NVXMoniker& file, const char* options);
  bool GetChnlStatistics(PXLDriver* driver, void* handle, int channel, bool approx, bool compute, double* min,
                         double* max, double* mean, double* stdDev);
  void* FindOpenedFile(const DString& path, const char* options, DString& driverId, DRIVER_TYPE type);
  void* GetOpenedFile(const DString& path, const char* options, const char* driverId, DRIVER_TYPE type);
  int CleanOpenedFiles(bool all);

  // Image server
  PXLDriver* GetFileServerDriver();
  static bool IsVirtualDrvrId(const char* id);
  DString GetVirtualDrvrId(const char* id);
  DString GetLocalDrvrId(const char* id);
  bool HasVirtualDrivers();
  bool LoadVirtualDrivers();
  void UnloadVirtualDrivers();
  int CheckFileAccess(const char* path, const char* driverId, int mode);
  bool CanOpenWithIPS(const DString& path, const DString& driverId);
  bool HasZoomCache(PXLDriver* driver, void* handle, const DString& path);

  // Whether the watcher thread of this manager runs.
  bool IsWatching() const;

protected:
  DAddinHolder* Load(const DFile& file, const DString& args, XMLNode* entry) override;
  DString GetConfigRootTag() const override { return "LoadOrder/PXL"; }
  DIOPlugin* CreatePlugin() override;
  const char* GetCnfgFrmtTypeName() const override { return "DisplayPXLFormats"; }
  PXLDriver* CreateVirtualDriver(PXLDriver* source, const char* id);

private:
  void StartWatcher();
  void StopWatcher();
  // The virtual drivers in use and those retired by a reload (kept until unloading).
  std::vector<PXLDriver*> AllVirtualDrivers();

  std::map<DString, PXLDriver*> mVirtual;
  std::vector<PXLDriver*> vRetired;
  DMutex mtxVirtual;
  DString sFileSrvrDrvrId;
  std::atomic<bool> bMultithreaded{false};
  bool bWatcherStarted = false;

  class CAutoDel {
  public:
    ~CAutoDel() { PXLDriverMngr::DeleteInstance(); }
  };
  static PXLDriverMngr* m_pSingleInstance;
  static CAutoDel m_autoDelete;
};
