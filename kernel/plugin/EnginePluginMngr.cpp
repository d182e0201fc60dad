// EnginePluginMngr: loading plug-in modules, component passes, look-ups and the
// legacy registry.
#include "kernel/plugin/EnginePluginMngr.h"

#include "found/cnfg/DInstallDir.h"
#include "found/file/DFileFind.h"
#include "found/file/DPath.h"
#include "found/os/DOs.h"
#include "found/report/Report.h"

#include <cstring>

const char* const EnginePluginMngr::sFileExt = "Orbel.so";
const char* const EnginePluginMngr::sFolder = "Orbel";
EnginePluginMngr* EnginePluginMngr::pInstance = nullptr;

namespace {

bool SameText(const char* a, const char* b) { return std::strcmp(a ? a : "", b ? b : "") == 0; }

// Over the holders of a manager, in load order.
class HolderItr : public PluginItrBase {
public:
  explicit HolderItr(const DVyrModules* mngr) : PluginItrBase(mngr) {}
  const DAddinHolder* Holder() const { return itr.Crnt(); }
};

// The plug-in object of a holder when it is one of the engine's.
EPIPlugin* PluginOf(const DAddinHolder* holder) { return dynamic_cast<EPIPlugin*>(holder->GetAddin()); }

} // namespace

// ---- holder ----

DPluginHolder::~DPluginHolder() = default;

void DPluginHolder::CleanUp() {
  if (pfnFinalize) pfnFinalize();
  pfnFinalize = nullptr;
  if (hModule) FreeDynLib(hModule);
  hModule = nullptr;
  pAddin = nullptr;
}

// ---- singleton ----

EnginePluginMngr* EnginePluginMngr::Instance() {
  if (!pInstance) pInstance = new EnginePluginMngr;
  return pInstance;
}

bool EnginePluginMngr::HasInstance() { return pInstance != nullptr; }

void EnginePluginMngr::DeleteInstance() {
  delete pInstance;
  pInstance = nullptr;
}

EnginePluginMngr::~EnginePluginMngr() {
  UnLoadAll();
  if (pInstance == this) pInstance = nullptr;
}

DString EnginePluginMngr::GetSearchPath() const { return GetInstallBinDir(nullptr) + "plugins"; }

// ---- loading ----

void EnginePluginMngr::LoadAll() {
  DString folder = GetAddinPath();
  if (!IsAbsolutePath(folder)) folder = GetFullPath(folder);
  DString suffix = GetAddinFileExt();

  DisplayErrorMessages(true);
  DVyrModules::LoadAll();
  DisplayErrorMessages(false);

  // The modules of the folder, silently; the base skips the names already held
  // and the files that failed or are ignored.
  DList<DFile> found;
  DFileFind find(folder, (DString("*") + suffix).GetStr(), false, true, false, false, 0);
  for (const DFile& file : *find.GetFiles()) found.Add(file);
  LoadFromList(found);
  InitLegacyList();
}

DAddinHolder* EnginePluginMngr::Load(const DFile& file, const DString& args, XMLNode* /*entry*/) {
  DString path = file.GetMoniker();
  void* module = LoadDynLib(path);
  if (!module) {
    if (DisplayErrorMessages()) Report::UserWarning("Could not load the plug-in '%s'\n", path.GetStr());
    return nullptr;
  }
  auto major = reinterpret_cast<EPIGetVersionMajorFn>(GetDynLibProc(module, "EPIGetVersionMajor"));
  auto minor = reinterpret_cast<EPIGetVersionMinorFn>(GetDynLibProc(module, "EPIGetVersionMinor"));
  auto getPlugin = reinterpret_cast<EPIGetPluginFn>(GetDynLibProc(module, "EPIGetPlugin"));
  auto init = reinterpret_cast<EPIInitFn>(GetDynLibProc(module, "EPIInit"));
  auto finalize = reinterpret_cast<EPIFinalizeFn>(GetDynLibProc(module, "EPIFinalize"));

  if (!major || !minor || !getPlugin) {
    FreeDynLib(module);
    if (DisplayErrorMessages()) Report::UserWarning("Could not find mandatory exports '%s'\n", path.GetStr());
    return nullptr;
  }
  if (init && !init(args.GetStr())) {
    FreeDynLib(module);
    if (DisplayErrorMessages())
      Report::UserWarning("Plugin %s Failed in EPIInit '%s'\n", path.GetStr(), args.GetStr());
    return nullptr;
  }
  DAddinBase* plugin = getPlugin();
  if (!plugin) {
    FreeDynLib(module);
    if (DisplayErrorMessages())
      Report::UserWarning("Plugin Class-Interface could not be created '%s'\n", path.GetStr());
    return nullptr;
  }
  return new DPluginHolder(plugin, module, file.GetPhysFileName(), finalize);
}

DString EnginePluginMngr::GetPluginFolder(const char* moduleFolder) {
  DString folder(moduleFolder ? moduleFolder : "");
  if (folder.IsEmpty()) return DString("/") + sFolder;
  folder.TrimRight("\\/");
  return folder + "/plugins/" + sFolder;
}

// ---- look-ups ----

DString EnginePluginMngr::GetDllPath(const EPIPlugin* plugin) const {
  if (!plugin) return DString();
  for (HolderItr it(this); it.Cont(); it.Next())
    if (it.Holder()->GetAddin() == plugin) return it.Holder()->GetName();
  return DString();
}

DString EnginePluginMngr::FindPluginByComp(EPIComponentInfo::ECompType type, const char* guid) const {
  for (HolderItr it(this); it.Cont(); it.Next()) {
    EPIPlugin* plugin = PluginOf(it.Holder());
    if (!plugin) continue;
    EPIComponentInfo** list = plugin->GetComponentList();
    if (!list) return DString();
    for (; *list; ++list)
      if ((*list)->GetComponentType() == type && SameText((*list)->GetVersionGUID(), guid))
        return it.Holder()->GetName();
  }
  return DString();
}

// ---- legacy registry ----

void EnginePluginMngr::InitLegacyList() {
  mLegacy.clear();
  for (PluginItr it(this); it.Cont(); it.Next()) {
    EPIPlugin* plugin = it.Crnt();
    const char** list = plugin ? plugin->GetLegacyGUIDList() : nullptr;
    if (!list) continue;
    for (; *list; ++list) mLegacy.emplace(*list, true);
  }
}

bool EnginePluginMngr::IsLegacyComp(const char* guid) const { return guid && mLegacy.count(guid) != 0; }

void EnginePluginMngr::SetLegacyFlag(const char* guid) {
  if (guid) mLegacy.emplace(guid, true);
}

void EnginePluginMngr::ClearLegacyFlag(const char* guid) {
  if (guid) mLegacy.erase(guid);
}

// ---- iterators ----

EnginePluginMngr::PluginItr::PluginItr(const DVyrModules* mngr) : PluginItrBase(mngr ? mngr : Instance()) {}

EnginePluginMngr::PluginItr::~PluginItr() = default;

EPIPlugin* EnginePluginMngr::PluginItr::Crnt() const { return dynamic_cast<EPIPlugin*>(PluginItrBase::Crnt()); }

EnginePluginMngr::CompItr::CompItr(EPIComponentInfo::ECompType type, const DVyrModules* mngr, bool unique)
    : eType(type), itPlugin(mngr), bUnique(unique) {}

void EnginePluginMngr::CompItr::Frst() {
  iIndx = 0;
  bCont = false;
  pCrnt = nullptr;
  itPlugin.Frst();
  Seek(false);
}

void EnginePluginMngr::CompItr::Next() {
  ++iIndx;
  bCont = false;
  pCrnt = nullptr;
  Seek(bUnique);
}

void EnginePluginMngr::CompItr::Seek(bool checkUnique) {
  for (; itPlugin.Cont(); itPlugin.Next(), iIndx = 0) {
    EPIPlugin* plugin = itPlugin.Crnt();
    EPIComponentInfo** list = plugin ? plugin->GetComponentList() : nullptr;
    if (!list) return; // a plug-in without list ends the pass
    for (int i = 0; list[i]; ++i) {
      if (i < iIndx) continue;
      EPIComponentInfo* info = list[i];
      if (info->GetComponentType() != eType) continue;
      const char* guid = info->GetVersionGUID();
      if (checkUnique) {
        bool returned = false;
        DListItr<DString> it(&lReturned);
        for (it.Frst(); it.Cont() && !returned; it.Next()) returned = SameText(*it, guid);
        if (returned) continue;
      }
      iIndx = i;
      pCrnt = info;
      bCont = true;
      lReturned.Add(DString(guid ? guid : ""));
      return;
    }
  }
}
