// DIOPluginMngr: the common base of the driver managers of the data interfaces:
// driver folder, loading through the interface's wrapper, failure records, the
// merged format list and the configuration check.
#pragma once

#include "found/base/DContainers.h"
#include "found/base/ICheck.h"
#include "found/file/DFileFrmt.h"
#include "found/report/DError.h"
#include "modules/addin/DVyrModules.h"
#include "modules/io/DIOPlugin.h"

class DIOPluginMngr : public DVyrModules, public DError {
public:
  struct FailInfo {
    DString sName;   // the driver's description, or its file name
    DString sDrvrID; // the driver's identifier
    DString sMsg;    // why it failed
  };

  // Walks the loaded drivers in load order.
  class DriverItr : public PluginItrBase {
  public:
    explicit DriverItr(const DVyrModules* mngr) : PluginItrBase(mngr) {}
    DriverItr(const DriverItr&) = default;
    DriverItr& operator=(const DriverItr&) = default;
    ~DriverItr() override = default;
    DIOPlugin* Crnt() const override { return static_cast<DIOPlugin*>(PluginItrBase::Crnt()); }
    DIOPlugin* operator*() const override { return Crnt(); }
    DIOPlugin* operator->() const override { return Crnt(); }
  };

  // Walks the failures; Frst starts it.
  class FailItr : public DListItr<FailInfo> {
  public:
    explicit FailItr(const DIOPluginMngr* mngr) : DListItr<FailInfo>(mngr ? &mngr->lFailures : nullptr) {}
  };

  using ConfigCheckFn = bool (*)(const char* name, const char* extra);

  DIOPluginMngr(const char* allFormatsId, const char* allFormatsName);
  ~DIOPluginMngr() override;

  void SetConfigControlFunction(ConfigCheckFn check) { pfnCheck = check; }
  const FailInfo* GetDriverFailInfo(const char* id) const;
  virtual void BuildFrmtList(DList<DFileFrmt*>* list, int selector, unsigned capsMask, const ICheck<DString>* check);
  bool FindFrmtByID(DFileFrmt& format);

protected:
  DAddinHolder* Load(const DFile& file, const DString& args, XMLNode* entry) override;
  DString GetSearchPath() const override;
  DString GetConfigFileName() const override { return "drivers.cfg"; }
  // A new, empty wrapper of the interface.
  virtual DIOPlugin* CreatePlugin() = 0;
  // The name under which the product configuration lists the interface's formats.
  virtual const char* GetCnfgFrmtTypeName() const = 0;

private:
  DList<FailInfo> lFailures;
  DString sAllFrmtID;
  DString sAllFrmtName;
  ConfigCheckFn pfnCheck = nullptr;
};
