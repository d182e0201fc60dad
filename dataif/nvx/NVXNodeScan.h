// NVXNodeScan: collects monikers of everything below a folder that a browsing
// driver opens (or of the plain files without a driver). NVXNodeItr: the
// depth-first walk over the child nodes of one node.
#pragma once

#include "dataif/nvx/NVXMoniker.h"
#include "found/base/DContainers.h"

class NVXDrvr;

class NVXNodeItr {
public:
  NVXNodeItr(NVXDrvr* drvr, NVXNode* parent, bool recursive, int32_t mask);
  NVXNodeItr(const NVXNodeItr&) = delete;
  NVXNodeItr& operator=(const NVXNodeItr&) = delete;
  ~NVXNodeItr() { Close(); }

  // Closes what is open and moves to the first node of the walk.
  void Frst();
  void Next();
  // Closes the current node and every open search.
  void Close();
  // The node the walk stands on (owned by the iterator); null when the walk is over.
  NVXNode* Crnt() const { return m_pCrnt; }

private:
  void SetCrnt(NVXNode* node);
  void PopSearch();

  DVector<NVXSearch> m_searches; // one open search per level; the last is the deepest
  NVXDrvr* m_pDrvr;
  NVXNode* m_pParent;
  bool m_bRecursive;
  int32_t m_nMask;
  NVXNode* m_pCrnt = nullptr;
};

class NVXNodeScan {
public:
  NVXNodeScan() = default;
  NVXNodeScan(const NVXNodeScan&) = default;
  NVXNodeScan& operator=(const NVXNodeScan&) = default;
  ~NVXNodeScan() = default;

  // Text appended after a '?' to every path the scan opens and every node path it collects.
  void SetParams(const char* params) { m_params = params; }
  void AddIgnoreFldr(const char* name) { m_ignoreFldrs.Add(DString(name)); }
  // Exact, case-sensitive comparison.
  bool IsIgnoreFldr(const char* name) const;
  // Adds what lies below the folder; an empty or unknown driver id scans plain files.
  void DoScan(const char* folder, const char* pattern, bool recursive, const char* drvrId, int32_t mask);
  DVectorSafe<NVXMoniker>* GetFiles() { return &m_files; }

private:
  // False when the scan was cancelled.
  bool DoScanRcrs(NVXDrvr* drvr, const DString& folder, const char* pattern, bool recursive, int32_t mask);
  // True when the driver opened the path and the walk was not cancelled.
  bool ScanWithDrvr(NVXDrvr* drvr, const DString& path, bool recursive, int32_t mask);
  void Collect(NVXDrvr* drvr, NVXNode* node);

  DVectorSafe<NVXMoniker> m_files;
  DList<DString> m_ignoreFldrs;
  DString m_params;
};
