// NVXDrvr: binding of browsing driver modules and the version-1 emulation.
#include "dataif/nvx/NVXDrvr.h"

#include "dataif/nvx/NVXDrvrMngr.h"
#include "found/os/DOs.h"
#include "found/report/Report.h"

namespace {

const char* const kPrefix1 = "NVX_DRVR";
const char* const kPrefix2 = "NVX_DRVR2";

NVXRepository V1Handle() { return reinterpret_cast<NVXRepository>(NVXDrvr::V1_REPOSITORY_HANDLE); }

// The search handle of a version-1 driver: the node at the search's position.
struct V1Search {
  NVXNode* pNode;
};

} // namespace

NVXDrvr::NVXDrvr() : DIOPlugin(kPrefix1) {}

NVXDrvr::~NVXDrvr() = default;

int NVXDrvr::DetectPluginVersion(HINSTANCE module) {
  if (!module) return 0;
  if (GetDynLibProc(module, "NVX_DRVR2_OpenNode")) return 2;
  if (GetDynLibProc(module, "NVX_DRVR_OpenNode")) return 1;
  return 0;
}

void NVXDrvr::PrepareCreation() {
  m_nVersion = DetectPluginVersion(GetInstH());
  if (m_nVersion == 1) SetPrefix(kPrefix1);
  else if (m_nVersion == 2) SetPrefix(kPrefix2);
}

void* NVXDrvr::Proc(const char* name) const { return GetInstH() ? GetDynLibProc(GetInstH(), name) : nullptr; }

tpfDrvrCreateErrCode NVXDrvr::Create(const DFile& file, const DString& initArgs, DString& message) {
  tpfDrvrCreateErrCode result = DIOPlugin::Create(file, initArgs, message);
  if (result != eDrvrCreated) return result;
  if (!pfnFrmtID || !pfnFrmtName || !pfnFrmtExtn) return eDrvrNotOfInterface;
  if (m_nVersion == 1) return LoadVersion1();
  if (m_nVersion == 2) return LoadVersion2();
  return eDrvrNotOfInterface;
}

tpfDrvrCreateErrCode NVXDrvr::LoadVersion1() {
  m_pfnCanReadPath = reinterpret_cast<CanReadFn>(Proc("NVX_DRVR_CanReadPath"));
  m_pfnOpenNodeByPath = reinterpret_cast<OpenPathFn>(Proc("NVX_DRVR_OpenNode"));
  m_pfnCloseNode = reinterpret_cast<CloseNodeFn>(Proc("NVX_DRVR_CloseNode"));
  m_pfnOpenChildNode = reinterpret_cast<ChildFn>(Proc("NVX_DRVR_OpenChildNode"));
  m_pfnGetNextNode = reinterpret_cast<NextFn>(Proc("NVX_DRVR_GetNextNode"));
  m_pfnParentNode = reinterpret_cast<NodeFn>(Proc("NVX_DRVR_OpenParentNode"));
  m_pfnCloneNode = reinterpret_cast<NodeFn>(Proc("NVX_DRVR_CloneNode"));
  m_pfnGetAttrString = reinterpret_cast<AttrStrFn>(Proc("NVX_DRVR_GetAttrString"));
  m_pfnGetAttrInt = reinterpret_cast<AttrIntFn>(Proc("NVX_DRVR_GetAttrInt"));
  m_pfnGetLastError = reinterpret_cast<LastErrFn>(Proc("NVX_DRVR_GetLastError"));
  bool complete = m_pfnCanReadPath && m_pfnOpenNodeByPath && m_pfnCloseNode && m_pfnOpenChildNode && m_pfnGetNextNode &&
                  m_pfnParentNode;
  return complete ? eDrvrCreated : eDrvrNotOfInterface;
}

tpfDrvrCreateErrCode NVXDrvr::LoadVersion2() {
  m_pfnCanReadPath = reinterpret_cast<CanReadFn>(Proc("NVX_DRVR2_CanReadPath"));
  m_pfnOpenRepository = reinterpret_cast<OpenRepoFn>(Proc("NVX_DRVR2_OpenRepository"));
  m_pfnCloseRepository = reinterpret_cast<CloseRepoFn>(Proc("NVX_DRVR2_CloseRepository"));
  m_pfnCloseNode = reinterpret_cast<CloseNodeFn>(Proc("NVX_DRVR2_CloseNode"));
  m_pfnParentNode = reinterpret_cast<NodeFn>(Proc("NVX_DRVR2_GetParentNode"));
  m_pfnCloneNode = reinterpret_cast<NodeFn>(Proc("NVX_DRVR2_CloneNode"));
  m_pfnFindFirstChildNode = reinterpret_cast<FindFirstFn>(Proc("NVX_DRVR2_FindFirstChildNode"));
  m_pfnFindNextChildNode = reinterpret_cast<FindNextFn>(Proc("NVX_DRVR2_FindNextChildNode"));
  m_pfnGetCurrentChildNode = reinterpret_cast<FindNextFn>(Proc("NVX_DRVR2_GetCurrentChildNode"));
  m_pfnFindClose = reinterpret_cast<FindCloseFn>(Proc("NVX_DRVR2_FindClose"));
  m_pfnOpenNodeInRepo = reinterpret_cast<OpenInRepoFn>(Proc("NVX_DRVR2_OpenNode"));
  m_pfnGetRepositoryPath = reinterpret_cast<RepoTextFn>(Proc("NVX_DRVR2_GetRepositoryPath"));
  m_pfnGetRepositoryDriverId = reinterpret_cast<RepoTextFn>(Proc("NVX_DRVR2_GetRepositoryDriverId"));
  m_pfnGetAttrString = reinterpret_cast<AttrStrFn>(Proc("NVX_DRVR2_GetAttrString"));
  m_pfnGetAttrInt = reinterpret_cast<AttrIntFn>(Proc("NVX_DRVR2_GetAttrInt"));
  m_pfnGetLastError = reinterpret_cast<LastErrFn>(Proc("NVX_DRVR2_GetLastError"));
  bool complete = m_pfnCanReadPath && m_pfnOpenRepository && m_pfnCloseRepository && m_pfnCloseNode &&
                  m_pfnParentNode && m_pfnCloneNode && m_pfnFindFirstChildNode && m_pfnGetRepositoryPath &&
                  m_pfnFindNextChildNode && m_pfnGetCurrentChildNode && m_pfnFindClose;
  return complete ? eDrvrCreated : eDrvrNotOfInterface;
}

// ---- identity and attributes ----

DString NVXDrvr::DrvrText(const char* name) {
  const char* text = m_pfnGetAttrString ? m_pfnGetAttrString(name, nullptr) : nullptr;
  return DString(text);
}

DString NVXDrvr::GetDriverInfo() { return DrvrText("NVX_Drvr_Info"); }

DString NVXDrvr::GetDriverId() { return DrvrText("NVX_Node_Drvr_ID"); }

DString NVXDrvr::GetDriverParameterString() { return DrvrText("NVX_ParameterString"); }

DString NVXDrvr::GetDriverPathParams() { return DrvrText("NVX_Path_Params"); }

DString NVXDrvr::GetDriverParameterString(NVXNode* node) {
  const char* text = m_pfnGetAttrString ? m_pfnGetAttrString("NVX_ParameterString", node) : nullptr;
  return DString(text);
}

const char* NVXDrvr::GetLastError() {
  if (m_pfnGetLastError) {
    const char* text = m_pfnGetLastError();
    return text ? text : "";
  }
  return DIOPlugin::GetLastError();
}

const char* NVXDrvr::GetNodeAttr(NVXNode* node, const char* name) {
  if (!node || !m_pfnGetAttrString) return nullptr;
  return m_pfnGetAttrString(name, node);
}

int32_t NVXDrvr::GetAttrInt(const char* name) { return m_pfnGetAttrInt ? m_pfnGetAttrInt(name, nullptr) : NO_INT_ATTR; }

int32_t NVXDrvr::GetNodeAttrInt(NVXNode* node, const char* name) {
  if (!node || !m_pfnGetAttrInt) return NO_INT_ATTR;
  return m_pfnGetAttrInt(name, node);
}

// ---- nodes ----

bool NVXDrvr::CanReadPath(const char* path) { return m_pfnCanReadPath && m_pfnCanReadPath(path); }

void NVXDrvr::ReportDriverException(const char* path) {
  DString text =
      DString::Printf("NVXDrvr::OpenNode: a serios error occured while attempting to access file %s", path ? path : "");
  // The open fails; the process goes on, with or without a user interface.
  SetErrorMsg("%s", text.GetStr());
  if (Report::bHasGUI) Report::UserWarningNoFormat(text);
  else Report::LogNoFormat(text);
}

NVXNode* NVXDrvr::OpenNode(const char* path) {
  if (!m_pfnOpenNodeByPath || !m_pfnCloseNode) return nullptr;
  try {
    return m_pfnOpenNodeByPath(path);
  } catch (...) {
    ReportDriverException(path);
    return nullptr;
  }
}

NVXNode* NVXDrvr::OpenNode(NVXRepository repo, const char* path) {
  try {
    if (m_pfnOpenNodeInRepo) return m_pfnOpenNodeInRepo(repo, path);
    if (m_pfnOpenNodeByPath) return m_pfnOpenNodeByPath(path);
  } catch (...) {
    ReportDriverException(path);
  }
  return nullptr;
}

void NVXDrvr::CloseNode(NVXNode* node) {
  if (node && m_pfnCloseNode) m_pfnCloseNode(node);
}

NVXNode* NVXDrvr::CopyNode(NVXNode* node) {
  if (!node) return nullptr;
  if (m_pfnCloneNode) return m_pfnCloneNode(node);
  return OpenNode(static_cast<const char*>(node->pszPath));
}

NVXNode* NVXDrvr::CloneNode(NVXNode* node) { return CopyNode(node); }

NVXNode* NVXDrvr::GetParentNode(NVXNode* node) {
  if (!node || !m_pfnParentNode) return nullptr;
  return m_pfnParentNode(node);
}

// ---- repositories ----

NVXRepository NVXDrvr::OpenRepository(const char* path, NVXNode** node) {
  if (m_nVersion == 1) {
    if (!node) return nullptr;
    *node = OpenNode(path);
    return *node ? V1Handle() : nullptr;
  }
  if (m_nVersion != 2) return nullptr;

  DString id = GetDriverId();
  NVXDrvrMngr* mngr = NVXDrvrMngr::Instance();
  NVXRepository repo = mngr->GetOpenedRepository(path, id);
  if (repo) {
    if (node) *node = OpenNode(repo, path);
    return repo;
  }
  if (!m_pfnOpenRepository) return nullptr;
  try {
    IOTimeWrapper timing;
    repo = m_pfnOpenRepository(path, node);
  } catch (...) {
    ReportDriverException(path);
    if (node) *node = nullptr;
    return nullptr;
  }
  if (repo) mngr->AddOpenedRepository(path, id, repo);
  return repo;
}

void NVXDrvr::CloseRepository(NVXRepository repo) {
  if (m_nVersion != 2 || !repo) return;
  if (NVXDrvrMngr::Instance()->RequestRepositoryClose(repo) && m_pfnCloseRepository) {
    IOTimeWrapper timing;
    m_pfnCloseRepository(repo);
  }
}

const char* NVXDrvr::GetRepositoryPath(NVXRepository repo) {
  return repo && m_pfnGetRepositoryPath ? m_pfnGetRepositoryPath(repo) : nullptr;
}

const char* NVXDrvr::GetRepositoryDriverId(NVXRepository repo) {
  return repo && m_pfnGetRepositoryDriverId ? m_pfnGetRepositoryDriverId(repo) : nullptr;
}

// ---- child searches ----

NVXSearch NVXDrvr::FindFirstChildNode(NVXNode* parent, int32_t mask) {
  if (m_nVersion == 2) return m_pfnFindFirstChildNode ? m_pfnFindFirstChildNode(parent, mask) : nullptr;
  if (!m_pfnOpenChildNode) return nullptr;
  NVXNode* child = m_pfnOpenChildNode(parent, mask);
  if (!child) return nullptr;
  return new V1Search{child};
}

NVXNode* NVXDrvr::FindNextChildNode(NVXSearch& search) {
  if (!search) return nullptr;
  if (m_nVersion == 2) return m_pfnFindNextChildNode ? m_pfnFindNextChildNode(search) : nullptr;
  if (!m_pfnGetNextNode) return nullptr;
  auto* cell = static_cast<V1Search*>(search);
  NVXNode* current = cell->pNode;
  if (!current) return nullptr;
  // The driver moves a node in place: the copy walks on, the current node goes to the caller.
  NVXNode* copy = CopyNode(current);
  if (copy && !m_pfnGetNextNode(copy)) {
    CloseNode(copy);
    copy = nullptr;
  }
  cell->pNode = copy;
  return current;
}

NVXNode* NVXDrvr::GetCurrentChildNode(NVXSearch& search) {
  if (!search) return nullptr;
  if (m_nVersion == 2) return m_pfnGetCurrentChildNode ? m_pfnGetCurrentChildNode(search) : nullptr;
  if (!m_pfnGetNextNode) return nullptr;
  return CopyNode(static_cast<V1Search*>(search)->pNode);
}

void NVXDrvr::FindClose(NVXSearch search) {
  if (!search) return;
  if (m_nVersion == 2) {
    if (m_pfnFindClose) m_pfnFindClose(search);
    return;
  }
  if (m_nVersion != 1) return;
  auto* cell = static_cast<V1Search*>(search);
  CloseNode(cell->pNode);
  delete cell;
}
