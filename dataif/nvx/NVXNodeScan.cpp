// NVXNodeScan and NVXNodeItr: folder scans through a browsing driver and the
// depth-first child-node walk.
#include "dataif/nvx/NVXNodeScan.h"

#include "dataif/nvx/NVXDrvr.h"
#include "dataif/nvx/NVXDrvrMngr.h"
#include "found/exec/DPrgrsCntr.h"
#include "found/file/DFileFind.h"
#include "found/file/DPath.h"
#include "found/os/DOs.h"

#include <algorithm>
#include <cstring>
#include <vector>

// ---- NVXNodeItr ----

NVXNodeItr::NVXNodeItr(NVXDrvr* drvr, NVXNode* parent, bool recursive, int32_t mask)
    : m_pDrvr(drvr), m_pParent(parent), m_bRecursive(recursive), m_nMask(mask) {}

void NVXNodeItr::SetCrnt(NVXNode* node) {
  if (m_pCrnt && m_pDrvr) m_pDrvr->CloseNode(m_pCrnt);
  m_pCrnt = node;
}

void NVXNodeItr::PopSearch() {
  NVXSearch search = m_searches.Pop();
  if (m_pDrvr) m_pDrvr->FindClose(search);
}

void NVXNodeItr::Close() {
  SetCrnt(nullptr);
  while (!m_searches.IsEmpty()) PopSearch();
}

void NVXNodeItr::Frst() {
  Close();
  if (!m_pDrvr) return;
  NVXSearch search = m_pDrvr->FindFirstChildNode(m_pParent, m_bRecursive ? m_nMask | NVX_KIND_CONTAINER : m_nMask);
  if (!search) return;
  m_searches.Add(search);
  m_pCrnt = m_pDrvr->FindNextChildNode(m_searches.Last());
}

void NVXNodeItr::Next() {
  if (m_searches.IsEmpty() || !m_searches.Last()) return;
  if (!m_bRecursive) {
    SetCrnt(m_pDrvr->FindNextChildNode(m_searches.Last()));
    return;
  }
  // Enter the current node first.
  if (m_pCrnt) {
    NVXSearch search = m_pDrvr->FindFirstChildNode(m_pCrnt, m_nMask | NVX_KIND_CONTAINER);
    if (search) {
      NVXNode* first = m_pDrvr->FindNextChildNode(search);
      if (first) {
        m_searches.Add(search);
        SetCrnt(first);
        return;
      }
      // A search without a node: go on with the siblings.
      m_pDrvr->FindClose(search);
    }
  }
  while (!m_searches.IsEmpty()) {
    NVXNode* next = m_pDrvr->FindNextChildNode(m_searches.Last());
    if (next) {
      SetCrnt(next);
      return;
    }
    PopSearch();
  }
  SetCrnt(nullptr);
}

// ---- NVXNodeScan ----

namespace {

bool Cancelled() { return DPrgrsCntr::IsCncld(); }

void AddSubFolder(const DDirEntry& entry, void* context) {
  // Links are not followed: a link to a parent folder would never end.
  if (entry.bDir && !entry.bLink) static_cast<std::vector<DString>*>(context)->push_back(entry.sName);
}

} // namespace

bool NVXNodeScan::IsIgnoreFldr(const char* name) const {
  DString wanted(name);
  DListItr<DString> it(&m_ignoreFldrs);
  for (it.Frst(); it.Cont(); it.Next())
    if (*it == wanted) return true;
  return false;
}

void NVXNodeScan::DoScan(const char* folder, const char* pattern, bool recursive, const char* drvrId, int32_t mask) {
  NVXDrvr* drvr = drvrId && *drvrId ? NVXDrvrMngr::Instance()->GetDrvr(drvrId) : nullptr;
  DoScanRcrs(drvr, DString(folder), pattern, recursive, mask);
}

void NVXNodeScan::Collect(NVXDrvr* drvr, NVXNode* node) {
  DString text(node->pszPath);
  if (!m_params.IsEmpty() && text.Find(m_params) < 0) text += DString("?") + m_params;
  m_files.Add(NVXMoniker(text, drvr));
}

bool NVXNodeScan::ScanWithDrvr(NVXDrvr* drvr, const DString& path, bool recursive, int32_t mask) {
  if (!drvr) return false;
  DString repoPath = m_params.IsEmpty() ? path : path + "?" + m_params;
  NVXNode* top = nullptr;
  NVXRepository repo = drvr->OpenRepository(repoPath, &top);
  if (!top) {
    drvr->CloseRepository(repo);
    return false;
  }
  if (top->nKind & mask) Collect(drvr, top);

  bool cancelled = false;
  {
    NVXNodeItr walk(drvr, top, recursive, mask);
    for (walk.Frst(); walk.Crnt(); walk.Next()) {
      if (walk.Crnt()->nKind & mask) Collect(drvr, walk.Crnt());
      if (Cancelled()) {
        cancelled = true;
        break;
      }
    }
    walk.Close();
  }
  drvr->CloseNode(top);
  drvr->CloseRepository(repo);
  return !cancelled;
}

bool NVXNodeScan::DoScanRcrs(NVXDrvr* drvr, const DString& folder, const char* pattern, bool recursive, int32_t mask) {
  // A folder that the driver opens is one repository.
  if (ScanWithDrvr(drvr, folder, recursive, mask)) return true;
  if (Cancelled()) return false;

  {
    DFileFind find(folder, pattern, false, true, false, true, 0);
    DVectorSafe<DFile>* files = find.GetFiles();
    for (const DFile& file : *files) {
      if (drvr) ScanWithDrvr(drvr, file.GetMoniker(), recursive, mask);
      else m_files.Add(NVXMoniker(file));
      if (Cancelled()) return false;
    }
  }
  if (!recursive) return true;

  DString base = folder;
  if (base.IsEmpty() || !IsPathSep(base.GetAt(base.GetLength() - 1))) base += '/';
  std::vector<DString> names;
  ListDir(base, AddSubFolder, &names);
  if (Cancelled()) return false;
  std::vector<DString> subFolders;
  for (const DString& name : names) subFolders.push_back(base + name);
  std::sort(subFolders.begin(), subFolders.end(), [](const DString& a, const DString& b) {
    int c = a.CompareNoCase(b);
    return c != 0 ? c < 0 : std::strcmp(a, b) < 0;
  });

  for (const DString& sub : subFolders) {
    if (IsIgnoreFldr(StripPath(sub))) continue;
    if (!DoScanRcrs(drvr, sub, pattern, recursive, mask)) return false;
  }
  return true;
}
