// NVXMoniker: lazy driver look-up, node ownership and file-or-node answers.
#include "dataif/nvx/NVXMoniker.h"

#include "dataif/nvx/NVXDrvr.h"
#include "dataif/nvx/NVXDrvrMngr.h"
#include "found/file/DPath.h"

#include <strings.h>

namespace {

// Marks a moniker whose driver has not been looked up yet; only its address is used.
NVXDrvr s_unresolvedDrvr;

bool NeverADriverPath(const DString& text) {
  return text.IsEmpty() || text == "." || text == "\\" || text == "/" || text == "..";
}

} // namespace

NVXMoniker::NVXMoniker() : m_drvr(nullptr) {}

NVXMoniker::NVXMoniker(const DFile& file) : m_text(file.GetMoniker()), m_drvr(nullptr) { UpdateLinuxPath(m_text); }

NVXMoniker::NVXMoniker(const DString& text, NVXDrvr* drvr) : m_drvr(nullptr) {
  if (drvr) {
    m_text = text;
    UpdateLinuxPath(m_text);
    m_drvr = drvr;
  } else {
    SetMoniker(text);
  }
}

NVXMoniker::NVXMoniker(const NVXMoniker& source)
    : m_text(source.m_text), m_drvr(source.m_drvr), m_node(source.m_node), m_repo(source.m_repo) {
  source.m_node = nullptr;
  source.m_repo = nullptr;
}

NVXMoniker::NVXMoniker(NVXMoniker&& source) noexcept
    : m_text(source.m_text), m_drvr(source.m_drvr), m_node(source.m_node), m_repo(source.m_repo) {
  source.m_node = nullptr;
  source.m_repo = nullptr;
}

NVXMoniker& NVXMoniker::operator=(const NVXMoniker& other) {
  if (this == &other) return *this;
  Release();
  m_text = other.m_text;
  m_drvr = other.m_drvr;
  return *this;
}

NVXMoniker& NVXMoniker::operator=(NVXMoniker&& other) noexcept {
  if (this == &other) return *this;
  Release();
  m_text = other.m_text;
  m_drvr = other.m_drvr;
  m_node = other.m_node;
  m_repo = other.m_repo;
  other.m_node = nullptr;
  other.m_repo = nullptr;
  return *this;
}

NVXMoniker::~NVXMoniker() { Release(); }

bool NVXMoniker::HasRealDrvr() const { return m_drvr && m_drvr != &s_unresolvedDrvr; }

void NVXMoniker::Release() const {
  if (HasRealDrvr()) {
    if (m_node) m_drvr->CloseNode(m_node);
    if (m_repo) m_drvr->CloseRepository(m_repo);
  }
  m_node = nullptr;
  m_repo = nullptr;
}

void NVXMoniker::ResolveDrvr() const {
  if (m_drvr != &s_unresolvedDrvr) return;
  m_drvr = NeverADriverPath(m_text) ? nullptr : NVXDrvrMngr::Instance()->FindDriver(m_text);
}

void NVXMoniker::SetMoniker(const DString& text) {
  DString updated = text;
  UpdateLinuxPath(updated);
  if (updated == m_text) return;
  Release();
  m_text = updated;
  m_drvr = &s_unresolvedDrvr;
}

void NVXMoniker::SetDrvr(NVXDrvr* drvr) {
  Release();
  m_drvr = drvr;
}

NVXDrvr* NVXMoniker::GetDrvr() const {
  ResolveDrvr();
  return m_drvr;
}

NVXNode* NVXMoniker::GetNode() const {
  NVXDrvr* drvr = GetDrvr();
  if (!drvr) return nullptr;
  if (!m_node && !m_repo) m_repo = drvr->OpenRepository(m_text, &m_node);
  return m_node;
}

bool NVXMoniker::HasChldrn(int32_t mask) const {
  NVXDrvr* drvr = GetDrvr();
  NVXNode* node = GetNode();
  if (!drvr || !node) return false;
  NVXSearch search = drvr->FindFirstChildNode(node, mask);
  if (!search) return false;
  drvr->FindClose(search);
  return true;
}

bool NVXMoniker::Exist() const {
  if (DFile(m_text).Exist()) return true;
  return GetDrvr() && GetNode();
}

bool NVXMoniker::CanRead() const {
  if (DFile(m_text).CanRead()) return true;
  return GetDrvr() && GetNode();
}

bool NVXMoniker::Search(const char* text) {
  if (!IsPhysFilePath()) return Exist();
  DFile found(text);
  if (!DFile(m_text).Search(&found, nullptr)) return false;
  SetMoniker(found.GetMoniker());
  return true;
}

DString NVXMoniker::GetName() const {
  if (IsPhysFilePath()) return DFile(m_text).GetPhysFileName();
  NVXNode* node = GetNode();
  if (node && node->pszName) return DString(node->pszName);
  return m_text;
}

DString NVXMoniker::GetFrmtExtn() const {
  if (IsPhysFilePath()) return DFile(m_text).GetPhysFileExtn();
  NVXDrvr* drvr = GetDrvr();
  NVXNode* node = drvr ? GetNode() : nullptr;
  if (!node) return DString();
  return DString(drvr->GetNodeAttr(node, "NVX_Frmt_Ext"));
}

DString NVXMoniker::GetPathOnDisk() const {
  if (IsPhysFilePath()) return DFile(m_text).GetPhysFile();
  NVXDrvr* drvr = GetDrvr();
  if (!drvr) return DString();
  if (drvr->GetAttrInt("NVX_Filepath_In_Path") == 1) return DFile(m_text.Left(m_text.Find('?'))).GetPhysFile();
  NVXNode* node = GetNode();
  if (!node) return DString();
  return DString(drvr->GetNodeAttr(node, "NVX_Path_On_Disk"));
}

bool NVXMoniker::IsHttpPath() const {
  return m_text.GetLength() >= 7 && ::strncasecmp(m_text.GetStr(), "http://", 7) == 0;
}
