// TBXDrvrMngr: table driver look-ups and opening tables.
#include "dataif/tbx/TBXDrvrMngr.h"

#include "dataif/nvx/NVXMoniker.h"
#include "found/report/Report.h"

TBXDrvrMngr* TBXDrvrMngr::m_pSingleInstance = nullptr;
TBXDrvrMngr::CAutoDel TBXDrvrMngr::m_autoDelete;

namespace {

TBXDrvr* AsTBX(DIOPlugin* plugin) { return static_cast<TBXDrvr*>(plugin); }

bool Qualifies(TBXDrvr* drvr, const char* format, int access) {
  int index = drvr->GetFrmtIndx(format, false);
  return index >= 0 && drvr->GetFrmtCaps(index, access) != 0;
}

// Into the error object when there is one, else as a user warning.
void Tell(DError* error, const DString& text) {
  if (error) error->SetErrorMsg("%s", text.GetStr());
  else Report::UserWarningNoFormat(text);
}

} // namespace

TBXDrvrMngr::TBXDrvrMngr() : DIOPluginMngr("ATTR_FRMT", "All attribute data files") {}

TBXDrvrMngr::~TBXDrvrMngr() = default;

TBXDrvrMngr* TBXDrvrMngr::Instance() {
  if (!m_pSingleInstance) m_pSingleInstance = new TBXDrvrMngr;
  return m_pSingleInstance;
}

void TBXDrvrMngr::DeleteInstance() {
  TBXDrvrMngr* mngr = m_pSingleInstance;
  m_pSingleInstance = nullptr;
  delete mngr;
}

TBXDrvr* TBXDrvrMngr::GetDrvr(const char* format, int access) {
  DriverItr driver(this);
  for (driver.Frst(); driver.Cont(); driver.Next()) {
    TBXDrvr* tbx = AsTBX(driver.Crnt());
    if (tbx && Qualifies(tbx, format, access)) return tbx;
  }
  // A stale text of an earlier look-up would end up in the next table's error.
  ClearError();
  SetErrorMsg("No Driver for writing this format found");
  return nullptr;
}

TBXDrvr* TBXDrvrMngr::GetDrvr(const char* id) {
  if (!id || !*id) return nullptr;
  DriverItr driver(this);
  for (driver.Frst(); driver.Cont(); driver.Next()) {
    TBXDrvr* tbx = AsTBX(driver.Crnt());
    if (tbx && tbx->GetDriverId() == id) return tbx;
  }
  return nullptr;
}

TBXDrvr* TBXDrvrMngr::GetCmptDrvr(const char* format, DIOPlugin* partner, int access) {
  DriverItr driver(this);
  for (driver.Frst(); driver.Cont(); driver.Next()) {
    TBXDrvr* tbx = AsTBX(driver.Crnt());
    if (tbx && DIOPlugin::IsSameDll(tbx, partner) && Qualifies(tbx, format, access)) return tbx;
  }
  for (driver.Frst(); driver.Cont(); driver.Next()) {
    TBXDrvr* tbx = AsTBX(driver.Crnt());
    if (tbx && Qualifies(tbx, format, access)) return tbx;
  }
  return nullptr;
}

bool TBXDrvrMngr::OpenFile(const NVXMoniker& moniker, TBXDrvr** drvr, void** table, const char* options, DError* error,
                           const char* drvrId) {
  if (!drvr || !table) {
    if (error) error->SetErrorMsg("TBX::OpenFile : parameter is NULL");
    return false;
  }
  const char* text = moniker.GetMoniker().GetStr();
  if (!moniker.Exist()) {
    Tell(error, DString::Printf("TBX::OpenFile : File '%s' not found", text));
    return false;
  }

  *drvr = GetDrvr(drvrId);
  if (*drvr) {
    *table = (*drvr)->OpenFile(moniker, options);
    if (*table) {
      Report::DebugMessage(1, "TBX::OpenFile : %s with %s", text, (*drvr)->GetDriverInfo().GetStr());
      return true;
    }
    (*drvr)->ClearError();
    Tell(error, DString::Printf("Can't open '%s' with %s.", text, (*drvr)->GetDriverInfo().GetStr()));
    return false;
  }

  auto attempt = [&](TBXDrvr* tbx) {
    void* opened = tbx->OpenFile(moniker, options);
    if (!opened) {
      tbx->ClearError();
      return false;
    }
    *drvr = tbx;
    *table = opened;
    Report::DebugMessage(1, "TBX::OpenFile : %s", text);
    return true;
  };

  // First the drivers that have the extension as a format, then every driver.
  DString extn = moniker.GetFrmtExtn();
  DriverItr driver(this);
  if (!extn.IsEmpty()) {
    extn.ToUpper();
    for (driver.Frst(); driver.Cont(); driver.Next()) {
      TBXDrvr* tbx = AsTBX(driver.Crnt());
      if (tbx && tbx->GetFrmtIndx(extn, false) >= 0 && attempt(tbx)) return true;
    }
  }
  for (driver.Frst(); driver.Cont(); driver.Next()) {
    TBXDrvr* tbx = AsTBX(driver.Crnt());
    if (tbx && attempt(tbx)) return true;
  }
  Tell(error, DString::Printf("TBX::OpenFile : Cannot open '%s'.\nA valid TBX driver was not found.", text));
  return false;
}
