// Helpers of the browsing interface tests: the fake tree drivers loaded through
// the real manager, tree files, the drivers' counters.
#pragma once

#include "dataif/nvx/NVXDrvrMngr.h"
#include "found/os/DOs.h"
#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace nvxtest {

inline std::string Fixture(const std::string& name) { return std::string(NVX_FIXTURE_DIR) + "/" + name + ".so"; }

using Sandbox = vyrtest::Sandbox;

// Loads the named fake drivers, in order, into the singleton manager; deletes it at the end.
class Drivers {
public:
  Drivers(std::initializer_list<const char*> names) {
    NVXDrvrMngr* mngr = NVXDrvrMngr::Instance();
    mngr->SetAddinPath(NVX_FIXTURE_DIR);
    DList<DFile> files;
    for (const char* name : names) files.Add(DFile(Fixture(name).c_str()));
    mngr->LoadFromList(files);
  }
  ~Drivers() { NVXDrvrMngr::DeleteInstance(); }
  Drivers(const Drivers&) = delete;
  Drivers& operator=(const Drivers&) = delete;

  NVXDrvrMngr* operator->() const { return NVXDrvrMngr::Instance(); }
  NVXDrvr* Get(const char* id) const { return NVXDrvrMngr::Instance()->GetDrvr(id); }
};

// A counter of a fake driver: "nodes", "repos", "repo_opens", "repo_closes", "searches".
inline int Count(NVXDrvr* drvr, const char* what) {
  auto fn = reinterpret_cast<int (*)(const char*)>(GetDynLibProc(drvr->GetInstH(), "TREEFIX_Count"));
  return fn ? fn(what) : -1;
}

inline std::string Path(const NVXNode* node) { return node && node->pszPath ? node->pszPath : "(null)"; }

} // namespace nvxtest
