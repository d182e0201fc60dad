// NVXDrvrMngr: driver look-ups, opening paths and the opened-repository table.
#include "dataif/nvx/NVXDrvrMngr.h"

#include "found/report/Report.h"

#include <vector>

NVXDrvrMngr* NVXDrvrMngr::m_pSingleInstance = nullptr;
NVXDrvrMngr::CAutoDel NVXDrvrMngr::m_autoDelete;

namespace {

const unsigned kLockSeconds = 120;

NVXDrvr* AsNVX(DIOPlugin* plugin) { return static_cast<NVXDrvr*>(plugin); }

} // namespace

NVXDrvrMngr::NVXDrvrMngr() : DIOPluginMngr("REPO_FRMT", "All repository files") {}

NVXDrvrMngr::~NVXDrvrMngr() {
  for (OpenedRepo* entry : m_repos) delete entry;
  m_repos.RmvAll();
}

NVXDrvrMngr* NVXDrvrMngr::Instance() {
  if (!m_pSingleInstance) m_pSingleInstance = new NVXDrvrMngr;
  return m_pSingleInstance;
}

void NVXDrvrMngr::DeleteInstance() {
  NVXDrvrMngr* mngr = m_pSingleInstance;
  m_pSingleInstance = nullptr;
  delete mngr;
}

void NVXDrvrMngr::BuildFrmtList(DList<DFileFrmt*>* list, int selector, unsigned capsMask,
                                const ICheck<DString>* check) {
  DriverItr driver(this);
  for (driver.Frst(); driver.Cont(); driver.Next())
    if (driver.Crnt()) driver->BuildFrmtList(list, selector, capsMask, check);
  if (!list) return;

  std::vector<DFileFrmt*> kept;
  DListItr<DFileFrmt*> it(list);
  for (it.Frst(); it.Cont(); it.Next()) {
    DFileFrmt* format = *it;
    bool repeated = false;
    for (DFileFrmt* earlier : kept)
      if (earlier->GetExtn() == format->GetExtn() && earlier->GetName() == format->GetName()) repeated = true;
    if (repeated) delete format;
    else kept.push_back(format);
  }
  list->RmvAll();
  for (DFileFrmt* format : kept) list->Add(format);
}

NVXDrvr* NVXDrvrMngr::FindDriver(const char* path) {
  DString text(path);
  const char* asked = path;
  if (text.Find("{:Wksp.InputFolder") >= 0) {
    int close = text.Find('}');
    asked = close >= 0 ? path + close + 1 : nullptr;
  }
  DriverItr driver(this);
  for (driver.Frst(); driver.Cont(); driver.Next()) {
    NVXDrvr* nvx = AsNVX(driver.Crnt());
    if (nvx && nvx->CanReadPath(asked)) return nvx;
  }
  return nullptr;
}

NVXDrvr* NVXDrvrMngr::GetDrvr(const char* id) {
  if (!id || !*id) return nullptr;
  DriverItr driver(this);
  for (driver.Frst(); driver.Cont(); driver.Next()) {
    NVXDrvr* nvx = AsNVX(driver.Crnt());
    if (nvx && nvx->GetDriverId() == id) return nvx;
  }
  return nullptr;
}

NVXDrvr* NVXDrvrMngr::FindDriverByFrmt(const char* id) {
  if (!id || !*id) return nullptr;
  DString wanted(id);
  DriverItr driver(this);
  for (driver.Frst(); driver.Cont(); driver.Next()) {
    NVXDrvr* nvx = AsNVX(driver.Crnt());
    if (!nvx) continue;
    for (int i = 0;; ++i) {
      const char* format = nvx->GetFrmt(i);
      if (!format) break;
      if (wanted == format) return nvx;
    }
  }
  return nullptr;
}

NVXRepository NVXDrvrMngr::OpenFile(const char* path, NVXDrvr** drvr, NVXNode** node, const char* /*unused*/,
                                    DError* error) {
  DString failures;
  DriverItr driver(this);
  for (driver.Frst(); driver.Cont(); driver.Next()) {
    NVXDrvr* nvx = AsNVX(driver.Crnt());
    if (!nvx) continue;
    NVXNode* opened = nullptr;
    NVXRepository repo = nvx->OpenRepository(path, node ? &opened : nullptr);
    if (repo && opened) {
      if (drvr) *drvr = nvx;
      *node = opened;
      Report::DebugMessage(1, "NVX::OpenFile : %s", path ? path : "");
      return repo;
    }
    // A repository without a node counts as failed: its use is given back.
    nvx->CloseNode(opened);
    nvx->CloseRepository(repo);
    if (nvx->IsError()) {
      if (!failures.IsEmpty()) failures += '\n';
      failures += nvx->GetErrorMsg(true);
    }
  }
  if (node) *node = nullptr;
  if (error) {
    error->SetErrorMsg("NVX::OpenFile : Can't open '%s'.\nNo valid NVX Driver found.", path ? path : "");
    if (!failures.IsEmpty()) error->SetErrorMsg("%s", failures.GetStr());
  }
  return nullptr;
}

// ---- opened repositories ----

void NVXDrvrMngr::AddOpenedRepository(const char* path, const char* drvrId, NVXRepository repo) {
  DSingleWarnLock lock(&m_hMutex, "NVXDrvrMngr::AddOpenedRepository", kLockSeconds);
  m_repos.Add(new OpenedRepo{DString(path), DString(drvrId), repo, 1});
}

NVXRepository NVXDrvrMngr::GetOpenedRepository(const char* path, const char* drvrId) {
  DSingleWarnLock lock(&m_hMutex, "NVXDrvrMngr::GetOpenedRepository", kLockSeconds);
  DString wanted(path);
  for (OpenedRepo* entry : m_repos) {
    if (entry->strPath != wanted) continue;
    if (drvrId && entry->strDrvrId != drvrId) continue;
    ++entry->nRefs;
    return entry->pRepo;
  }
  return nullptr;
}

bool NVXDrvrMngr::RequestRepositoryClose(NVXRepository repo) {
  DSingleWarnLock lock(&m_hMutex, "NVXDrvrMngr::RequestRepositoryClose", kLockSeconds);
  for (int i = 0; i < m_repos.GetSize(); ++i) {
    OpenedRepo* entry = m_repos[i];
    if (entry->pRepo != repo) continue;
    if (--entry->nRefs > 0) return false;
    delete entry;
    m_repos.RmvAt(i);
    return true;
  }
  return true;
}

int NVXDrvrMngr::GetOpenedRepositoryCount() {
  DSingleWarnLock lock(&m_hMutex, "NVXDrvrMngr::GetOpenedRepositoryCount", kLockSeconds);
  return m_repos.GetSize();
}
