// GMXDrvrMngr: the process-wide manager of the vector driver modules: finds a
// driver by format or identifier and opens vector files named by monikers.
#pragma once

#include "dataif/gmx/GMXDrvr.h"
#include "modules/io/DIOPluginMngr.h"

class NVXMoniker;

class GMXDrvrMngr : public DIOPluginMngr {
public:
  static GMXDrvrMngr* Instance();
  static bool HasInstance() { return m_pSingleInstance != nullptr; }
  static void DeleteInstance();

  GMXDrvrMngr();
  ~GMXDrvrMngr() override;

  // The first driver with the format (any letter case) that allows the access.
  GMXDrvr* GetDrvr(const char* format, GMXAccess access);
  // The first driver whose identifier equals the text exactly.
  GMXDrvr* GetDrvr(const char* id);
  bool OpenFile(const NVXMoniker& moniker, GMXDrvr** driver, void** handle, const char* options, DError* error,
                const char* driverId);

  DString GetConfigRootTag() const override { return "LoadOrder/GMX"; }

protected:
  DIOPlugin* CreatePlugin() override { return new GMXDrvr; }
  const char* GetCnfgFrmtTypeName() const override { return "DisplayGMXFormats"; }

private:
  class CAutoDel {
  public:
    ~CAutoDel() { GMXDrvrMngr::DeleteInstance(); }
  };
  static GMXDrvrMngr* m_pSingleInstance;
  static CAutoDel m_autoDelete;
};
