// TBXDrvrMngr: the process-wide manager of the table drivers: look-ups by format,
// identifier and partner module, and opening a table with the first driver that can.
#pragma once

#include "dataif/tbx/TBXDrvr.h"
#include "modules/io/DIOPluginMngr.h"

class NVXMoniker;

class TBXDrvrMngr : public DIOPluginMngr {
public:
  static TBXDrvrMngr* Instance();
  static bool HasInstance() { return m_pSingleInstance != nullptr; }
  static void DeleteInstance();

  TBXDrvrMngr(const TBXDrvrMngr&) = delete;
  TBXDrvrMngr& operator=(const TBXDrvrMngr&) = delete;

  DString GetConfigRootTag() const override { return "LoadOrder/TBX"; }
  const char* GetCnfgFrmtTypeName() const override { return "DisplayTBXFormats"; }
  DIOPlugin* CreatePlugin() override { return new TBXDrvr; }

  // The first driver with the format (identifier without regard to case) and the
  // access; null with the manager's error set when there is none.
  TBXDrvr* GetDrvr(const char* format, int access);
  // The first driver whose identifier equals the text exactly.
  TBXDrvr* GetDrvr(const char* id);
  // The table driver that goes with a raster or vector driver: one of the same module first.
  TBXDrvr* GetCmptDrvr(const char* format, DIOPlugin* partner, int access);
  bool OpenFile(const NVXMoniker& moniker, TBXDrvr** drvr, void** table, const char* options, DError* error,
                const char* drvrId);

private:
  class CAutoDel {
  public:
    ~CAutoDel() { TBXDrvrMngr::DeleteInstance(); }
  };

  TBXDrvrMngr();
  ~TBXDrvrMngr() override;

  static TBXDrvrMngr* m_pSingleInstance;
  static CAutoDel m_autoDelete;
};
