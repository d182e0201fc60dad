// Table driver modules loaded by path into the singleton manager for a scope.
#pragma once

#include "dataif/tbx/TBXDrvrMngr.h"
#include "found/os/DOs.h"

#include <initializer_list>
#include <string>

namespace tbxtest {

class TbxModules {
public:
  TbxModules(const std::string& folder, std::initializer_list<const char*> names) {
    DList<DFile> files;
    for (const char* name : names) files.Add(DFile((folder + "/" + name + ".so").c_str()));
    TBXDrvrMngr* mngr = TBXDrvrMngr::Instance();
    mngr->SetAddinPath(folder.c_str());
    mngr->LoadFromList(files);
  }
  ~TbxModules() { TBXDrvrMngr::DeleteInstance(); }
  TbxModules(const TbxModules&) = delete;
  TbxModules& operator=(const TbxModules&) = delete;

  TBXDrvrMngr* operator->() const { return TBXDrvrMngr::Instance(); }
  TBXDrvr* Get(const char* id) const { return TBXDrvrMngr::Instance()->GetDrvr(id); }
  // An entry point of the driver's module.
  template <class Fn> static Fn Entry(TBXDrvr* drvr, const char* name) {
    return drvr ? reinterpret_cast<Fn>(GetDynLibProc(drvr->GetInstH(), name)) : nullptr;
  }
};

} // namespace tbxtest
