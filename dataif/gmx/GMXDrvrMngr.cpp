// GMXDrvrMngr: the singleton, driver look-ups and opening vector files.
#include "dataif/gmx/GMXDrvrMngr.h"

#include "dataif/nvx/NVXMoniker.h"
#include "found/report/Report.h"

GMXDrvrMngr* GMXDrvrMngr::m_pSingleInstance = nullptr;
GMXDrvrMngr::CAutoDel GMXDrvrMngr::m_autoDelete;

GMXDrvrMngr* GMXDrvrMngr::Instance() {
  if (!m_pSingleInstance) m_pSingleInstance = new GMXDrvrMngr;
  return m_pSingleInstance;
}

void GMXDrvrMngr::DeleteInstance() {
  delete m_pSingleInstance;
  m_pSingleInstance = nullptr;
}

GMXDrvrMngr::GMXDrvrMngr() : DIOPluginMngr("VCTR_FRMT", "All vector files") {}

GMXDrvrMngr::~GMXDrvrMngr() = default;

GMXDrvr* GMXDrvrMngr::GetDrvr(const char* format, GMXAccess access) {
  if (!format) return nullptr;
  DriverItr it(this);
  for (it.Frst(); it.Cont(); it.Next()) {
    auto* driver = static_cast<GMXDrvr*>(*it);
    if (!driver) continue;
    int index = driver->GetFrmtIndx(format, false);
    if (index >= 0 && driver->GetFrmtCaps(index, access) != 0) return driver;
  }
  return nullptr;
}

GMXDrvr* GMXDrvrMngr::GetDrvr(const char* id) {
  if (!id || !*id) return nullptr;
  DriverItr it(this);
  for (it.Frst(); it.Cont(); it.Next()) {
    auto* driver = static_cast<GMXDrvr*>(*it);
    if (driver && driver->GetDriverId() == id) return driver;
  }
  return nullptr;
}

bool GMXDrvrMngr::OpenFile(const NVXMoniker& moniker, GMXDrvr** driver, void** handle, const char* options,
                           DError* error, const char* driverId) {
  DString text = moniker.GetMoniker();
  int query = text.Find('?');
  bool exists = query >= 0 ? NVXMoniker(text.Left(query), nullptr).Exist() : moniker.Exist();
  if (!moniker.IsHttpPath() && !exists) {
    if (error) error->SetErrorMsg("GMX::OpenFile : File '%s' not found", text.GetStr());
    return false;
  }
  if (!driver) return false;

  *driver = GetDrvr(driverId);
  if (*driver) {
    void* opened = handle ? (*driver)->OpenFile(moniker, options) : nullptr;
    if (handle) *handle = opened;
    if (opened) {
      Report::DebugMessage(1, "GMX::OpenFile : %s with %s", text.GetStr(), (*driver)->GetDriverInfo().GetStr());
      return true;
    }
    if (error) error->SetErrorMsg("Can't open '%s' with %s.", text.GetStr(), (*driver)->GetDriverInfo().GetStr());
    return false;
  }

  if (handle) {
    DriverItr it(this);
    for (it.Frst(); it.Cont(); it.Next()) {
      auto* candidate = static_cast<GMXDrvr*>(*it);
      if (!candidate) continue;
      *handle = candidate->OpenFile(moniker, options);
      if (*handle) {
        *driver = candidate;
        Report::DebugMessage(1, "GMX::OpenFile : %s", text.GetStr());
        return true;
      }
    }
  }
  if (error) error->SetErrorMsg("GMX::OpenFile : Can't open '%s'.\nNo valid GMX Driver found.", text.GetStr());
  return false;
}
