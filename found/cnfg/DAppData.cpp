// DAppData, and the process-wide configuration state in the order in which the
// library's unload releases it: user document, system document, profile names,
// application data, system file name.
#include "found/cnfg/DAppData.h"

#include "found/cnfg/DCnfg.h"
#include "found/cnfg/DSysCnfg.h"
#include "found/file/DPath.h"
#include "found/os/DOs.h"

// Defined in this order on purpose: static objects are destroyed in reverse.
DString DAppData::s_strSysCnfgFileName("Lumigrafix.cfg");
bool DAppData::s_bUseLclSysCnfgFile = false;
DAppData* DAppData::m_pSingleInstance = nullptr;
DAppData::CAutoDel DAppData::m_autoDelete;
DString DCnfg::sCnfgPrdctName("NoAppName");
DString DCnfg::sCnfgPrdctPortalName("NoAppName");

namespace {

// Drops both documents, unsaved changes included, when the library unloads.
struct CnfgDataUnload {
  ~CnfgDataUnload() {
    DUserCnfgData::DeleteInstance();
    DSysCnfgData::DeleteInstance();
  }
} cnfgDataUnload;

} // namespace

DAppData* DAppData::Instance() {
  if (!m_pSingleInstance) m_pSingleInstance = new DAppData;
  return m_pSingleInstance;
}

void DAppData::DeleteInstance() {
  delete m_pSingleInstance;
  m_pSingleInstance = nullptr;
}

DString DAppData::GetPath() const {
  DString path = GetAppDataDir(false) + "Morvantis/" + sVrsn + "/";
  MkPath(path, nullptr, false);
  return path;
}
