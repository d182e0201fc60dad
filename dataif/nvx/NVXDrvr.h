// NVXDrvr: the wrapper of one browsing driver module. Binds the version-1 or
// version-2 entry points and makes a version-1 driver look like a version-2 one
// (repository handles, search handles, node copies).
#pragma once

#include "dataif/nvx/NVXTypes.h"
#include "found/report/DError.h"
#include "modules/io/DIOPlugin.h"

#include <cstdint>

class NVXDrvr : public DIOPlugin, public DError {
public:
  // The repository handle of a version-1 driver: it only means that the node was opened.
  static constexpr uintptr_t V1_REPOSITORY_HANDLE = 0x0FFFFEEE;
  // Answer of the integer attributes when the driver cannot give one.
  static constexpr int32_t NO_INT_ATTR = 2147483647;

  NVXDrvr();
  ~NVXDrvr() override;

  tpfDrvrCreateErrCode Create(const DFile& file, const DString& initArgs, DString& message) override;
  DString GetDriverInfo() override;
  DString GetDriverId() override;
  const char* GetLastError() override;
  // Decides the version of the freshly loaded module and the prefix of its common entry points.
  void PrepareCreation() override;

  int GetVersion() const { return m_nVersion; }
  // 2 with "NVX_DRVR2_OpenNode", 1 with "NVX_DRVR_OpenNode", else 0.
  static int DetectPluginVersion(HINSTANCE module);

  // Nodes
  bool CanReadPath(const char* path);
  NVXNode* OpenNode(NVXRepository repo, const char* path);
  void CloseNode(NVXNode* node);
  NVXNode* CloneNode(NVXNode* node);
  NVXNode* GetParentNode(NVXNode* node);

  // Repositories, shared through the manager's table of opened repositories
  NVXRepository OpenRepository(const char* path, NVXNode** node);
  void CloseRepository(NVXRepository repo);
  const char* GetRepositoryPath(NVXRepository repo);
  const char* GetRepositoryDriverId(NVXRepository repo);

  // Child searches; each handle from FindFirstChildNode is ended with FindClose.
  NVXSearch FindFirstChildNode(NVXNode* parent, int32_t mask);
  NVXNode* FindNextChildNode(NVXSearch& search);
  NVXNode* GetCurrentChildNode(NVXSearch& search);
  void FindClose(NVXSearch search);

  // Attributes
  const char* GetNodeAttr(NVXNode* node, const char* name);
  int32_t GetAttrInt(const char* name);
  int32_t GetNodeAttrInt(NVXNode* node, const char* name);
  DString GetDriverParameterString();
  DString GetDriverParameterString(NVXNode* node);
  DString GetDriverPathParams();

protected:
  // The version-1 open by path, guarded against exceptions of the driver.
  NVXNode* OpenNode(const char* path);

private:
  using CanReadFn = bool (*)(const char*);
  using NodeFn = NVXNode* (*)(NVXNode*);
  using CloseNodeFn = void (*)(NVXNode*);
  using AttrStrFn = const char* (*)(const char*, NVXNode*);
  using AttrIntFn = int32_t (*)(const char*, NVXNode*);
  using LastErrFn = const char* (*)();
  using OpenPathFn = NVXNode* (*)(const char*);
  using ChildFn = NVXNode* (*)(NVXNode*, int32_t);
  using NextFn = bool (*)(NVXNode*);
  using OpenRepoFn = NVXRepository (*)(const char*, NVXNode**);
  using CloseRepoFn = void (*)(NVXRepository);
  using FindFirstFn = NVXSearch (*)(NVXNode*, int32_t);
  using FindNextFn = NVXNode* (*)(NVXSearch);
  using FindCloseFn = void (*)(NVXSearch);
  using OpenInRepoFn = NVXNode* (*)(NVXRepository, const char*);
  using RepoTextFn = const char* (*)(NVXRepository);

  tpfDrvrCreateErrCode LoadVersion1();
  tpfDrvrCreateErrCode LoadVersion2();
  void* Proc(const char* name) const;
  DString DrvrText(const char* name);
  // A new node equal to the given one: the clone entry point, or the node's path opened again.
  NVXNode* CopyNode(NVXNode* node);
  // Reports an exception that left the driver while opening the path.
  void ReportDriverException(const char* path);

  int32_t m_nVersion = 0;
  CanReadFn m_pfnCanReadPath = nullptr;
  CloseNodeFn m_pfnCloseNode = nullptr;
  NodeFn m_pfnParentNode = nullptr;
  NodeFn m_pfnCloneNode = nullptr;
  AttrStrFn m_pfnGetAttrString = nullptr;
  AttrIntFn m_pfnGetAttrInt = nullptr;
  LastErrFn m_pfnGetLastError = nullptr;
  OpenPathFn m_pfnOpenNodeByPath = nullptr;
  ChildFn m_pfnOpenChildNode = nullptr;
  NextFn m_pfnGetNextNode = nullptr;
  OpenRepoFn m_pfnOpenRepository = nullptr;
  CloseRepoFn m_pfnCloseRepository = nullptr;
  FindFirstFn m_pfnFindFirstChildNode = nullptr;
  FindNextFn m_pfnFindNextChildNode = nullptr;
  FindNextFn m_pfnGetCurrentChildNode = nullptr;
  FindCloseFn m_pfnFindClose = nullptr;
  OpenInRepoFn m_pfnOpenNodeInRepo = nullptr;
  RepoTextFn m_pfnGetRepositoryPath = nullptr;
  RepoTextFn m_pfnGetRepositoryDriverId = nullptr;
};
