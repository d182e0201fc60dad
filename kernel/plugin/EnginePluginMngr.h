// EnginePluginMngr: the engine's manager of its algorithm, feature and domain
// plug-ins: loads the modules and binds them to the plug-in interface, walks the
// plug-ins and their components, finds components by GUID and keeps the registry
// of legacy component GUIDs.
#pragma once

#include "found/base/DContainers.h"
#include "found/base/DString.h"
#include "kernel/plugin/EPIPlugin.h"
#include "modules/addin/DVyrModules.h"

#include <map>
#include <string>

// The holder of one loaded plug-in module.
class DPluginHolder : public DAddinHolder {
public:
  DPluginHolder(DAddinBase* plugin, HINSTANCE module, const DString& fileName, EPIFinalizeFn finalize)
      : DAddinHolder(plugin, module, fileName), pfnFinalize(finalize) {}
  ~DPluginHolder() override;

  // Calls the module's EPIFinalize, then unloads it; the plug-in object belongs
  // to the module and is not deleted.
  void CleanUp() override;

private:
  EPIFinalizeFn pfnFinalize;
};

class EnginePluginMngr : public DVyrModules {
public:
  // Over the loaded plug-ins in load order; a null manager is the engine's.
  class PluginItr : public PluginItrBase {
  public:
    explicit PluginItr(const DVyrModules* mngr);
    PluginItr(const PluginItr&) = default;
    PluginItr& operator=(const PluginItr&) = default;
    ~PluginItr() override;
    EPIPlugin* Crnt() const override;
    EPIPlugin* operator*() const override { return Crnt(); }
    EPIPlugin* operator->() const override { return Crnt(); }
  };

  // Over the component descriptions of one type in all loaded plug-ins, in load
  // order; with the unique flag a GUID it has returned is skipped. One pass:
  // Frst, then Next while Cont.
  class CompItr {
  public:
    CompItr(EPIComponentInfo::ECompType type, const DVyrModules* mngr, bool unique);
    void Frst();
    void Next();
    bool Cont() const { return bCont; }
    EPIComponentInfo* Crnt() const { return pCrnt; }
    EPIComponentInfo* operator->() const { return pCrnt; }
    EPIComponentInfo* operator*() const { return pCrnt; }

  private:
    // From the current plug-in on, the first qualifying description at or after
    // the index; false at the end of the pass.
    void Seek(bool checkUnique);

    EPIComponentInfo::ECompType eType;
    PluginItr itPlugin;
    DList<DString> lReturned;
    EPIComponentInfo* pCrnt = nullptr;
    int iIndx = 0;
    bool bCont = false;
    bool bUnique;
  };

  static EnginePluginMngr* Instance();
  static bool HasInstance();
  static void DeleteInstance();

  ~EnginePluginMngr() override;

  void LoadAll() override;

  // File name, without folder, of the module of a plug-in object; "" when none.
  DString GetDllPath(const EPIPlugin* plugin) const;
  // File name of the first module offering a component of that type and GUID.
  DString FindPluginByComp(EPIComponentInfo::ECompType type, const char* guid) const;

  void InitLegacyList();
  bool IsLegacyComp(const char* guid) const;
  void SetLegacyFlag(const char* guid);
  void ClearLegacyFlag(const char* guid);

  // The plug-in folder of an engine given the folder of its modules: that folder
  // without trailing separators, then "/plugins/Orbel"; "/Orbel" without one.
  static DString GetPluginFolder(const char* moduleFolder);

  // The engine's module suffix and its folder below the plug-in folder.
  static const char* const sFileExt;
  static const char* const sFolder;

protected:
  EnginePluginMngr() = default;

  DAddinHolder* Load(const DFile& file, const DString& args, XMLNode* entry) override;
  DString GetSearchPath() const override;
  DString GetConfigFileName() const override { return "plugin_orbel.cfg"; }
  DString GetConfigRootTag() const override { return "LoadOrder"; }

  void DisplayErrorMessages(bool display) { bDisplayErrors = display; }
  bool DisplayErrorMessages() const { return bDisplayErrors; }

private:
  static EnginePluginMngr* pInstance;

  std::map<std::string, bool> mLegacy;
  bool bDisplayErrors = false;
};
