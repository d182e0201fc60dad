// NVXDrvrMngr: the process-wide manager of the browsing drivers: look-ups by path,
// identifier and format, opening a path with the first driver that can, and the
// table of opened repositories that monikers share.
#pragma once

#include "dataif/nvx/NVXDrvr.h"
#include "found/base/DContainers.h"
#include "found/os/DMutex.h"
#include "modules/io/DIOPluginMngr.h"

class NVXDrvrMngr : public DIOPluginMngr {
public:
  // One repository in use, with the number of its users.
  struct OpenedRepo {
    DString strPath;
    DString strDrvrId;
    NVXRepository pRepo;
    int32_t nRefs;
  };

  static NVXDrvrMngr* Instance();
  static bool HasInstance() { return m_pSingleInstance != nullptr; }
  static void DeleteInstance();

  NVXDrvrMngr(const NVXDrvrMngr&) = delete;
  NVXDrvrMngr& operator=(const NVXDrvrMngr&) = delete;

  DString GetConfigRootTag() const override { return "LoadOrder/NVX"; }
  const char* GetCnfgFrmtTypeName() const override { return "DisplayNVXFormats"; }
  DIOPlugin* CreatePlugin() override { return new NVXDrvr; }
  // The formats of all drivers; of entries with equal name and pattern the first stays.
  void BuildFrmtList(DList<DFileFrmt*>* list, int selector, unsigned capsMask, const ICheck<DString>* check) override;

  NVXDrvr* FindDriver(const char* path);
  NVXDrvr* GetDrvr(const char* id);
  NVXDrvr* FindDriverByFrmt(const char* id);
  // The repository of the first driver that yields a node for the path; the caller
  // gives node and repository back through the returned driver.
  NVXRepository OpenFile(const char* path, NVXDrvr** drvr, NVXNode** node, const char* unused, DError* error);

  void AddOpenedRepository(const char* path, const char* drvrId, NVXRepository repo);
  NVXRepository GetOpenedRepository(const char* path, const char* drvrId);
  // True when the caller is to close the repository in the driver.
  bool RequestRepositoryClose(NVXRepository repo);
  int GetOpenedRepositoryCount();

private:
  class CAutoDel {
  public:
    ~CAutoDel() { NVXDrvrMngr::DeleteInstance(); }
  };

  NVXDrvrMngr();
  ~NVXDrvrMngr() override;

  DVector<OpenedRepo*> m_repos;
  DMutex m_hMutex;

  static NVXDrvrMngr* m_pSingleInstance;
  static CAutoDel m_autoDelete;
};
