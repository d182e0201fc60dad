// DIOPluginMngr: loading drivers, failure records and the merged format list.
#include "modules/io/DIOPluginMngr.h"

#include "found/file/DPath.h"
#include "found/os/DOs.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

DIOPluginMngr::DIOPluginMngr(const char* allFormatsId, const char* allFormatsName)
    : sAllFrmtID(allFormatsId ? allFormatsId : ""), sAllFrmtName(allFormatsName ? allFormatsName : "") {}

DIOPluginMngr::~DIOPluginMngr() { DIOPluginMngr::UnLoadAll(); }

DString DIOPluginMngr::GetSearchPath() const {
  DString store = DString("VyrStore") + GetAddinFileExt();
  return StripFile(GetModulePath(store)) + "drivers";
}

DAddinHolder* DIOPluginMngr::Load(const DFile& file, const DString& args, XMLNode* /*entry*/) {
  if (file.GetMoniker().Find("pxlplug_ham") >= 0 && pfnCheck && !pfnCheck("VYR_HAM", nullptr)) return nullptr;
  DIOPlugin* plugin = CreatePlugin();
  if (!plugin) return nullptr;

  DString message;
  tpfDrvrCreateErrCode result = plugin->Create(file, args, message);
  if (result == eDrvrCreated) {
    if (pfnCheck && !pfnCheck(plugin->GetDriverId().GetStr(), nullptr)) {
      delete plugin;
      return nullptr;
    }
    return new DDriverHolder(plugin, plugin->GetInstH(), file.GetPhysFileName());
  }
  if (result != eDrvrNotOfInterface) {
    FailInfo fail;
    fail.sName = plugin->GetDriverInfo();
    if (fail.sName.IsEmpty()) fail.sName = file.GetPhysFileName();
    fail.sDrvrID = plugin->GetDriverId();
    fail.sMsg = message.IsEmpty() ? DString("No Extra Failure Info") : message;
    lFailures.Add(fail);
  }
  delete plugin;
  return nullptr;
}

const DIOPluginMngr::FailInfo* DIOPluginMngr::GetDriverFailInfo(const char* id) const {
  DString wanted(id ? id : "");
  FailItr it(this);
  for (it.Frst(); it.Cont(); it.Next())
    if (it->sDrvrID == wanted) return &*it;

  static const struct {
    const char* id;
    const char* sibling;
  } siblings[] = {{"MIRAX", "pxlplug_3dhis"}, {"MIRAX_3", "pxlplug_mirax"}};
  for (const auto& s : siblings) {
    if (wanted != s.id) continue;
    DString name = DString(s.sibling) + GetAddinFileExt();
    for (it.Frst(); it.Cont(); it.Next())
      if (it->sName.EqualNoCase(name)) return &*it;
  }
  return nullptr;
}

void DIOPluginMngr::BuildFrmtList(DList<DFileFrmt*>* list, int selector, unsigned capsMask,
                                  const ICheck<DString>* check) {
  DriverItr driver(this);
  for (driver.Frst(); driver.Cont(); driver.Next()) driver->BuildFrmtList(list, selector, capsMask, check);
  if (!list) return;

  // Of formats with the same name and pattern the first stays.
  std::vector<DFileFrmt*> kept;
  std::set<std::pair<std::string, std::string>> seen;
  DListItr<DFileFrmt*> it(list);
  for (it.Frst(); it.Cont(); it.Next()) {
    DFileFrmt* format = *it;
    if (seen.emplace(format->GetName().GetStr(), format->GetExtn().GetStr()).second) kept.push_back(format);
    else delete format;
  }
  list->RmvAll();
  for (DFileFrmt* format : kept) list->Add(format);

  if (selector != 0) return;
  DString joined;
  for (DFileFrmt* format : kept) {
    if (!joined.IsEmpty()) joined += ';';
    const DString& pattern = format->GetExtn();
    if (!pattern.IsEmpty() && pattern != "*.*") joined += pattern;
  }
  list->Add(new DFileFrmt(sAllFrmtID, sAllFrmtName, joined));
}

bool DIOPluginMngr::FindFrmtByID(DFileFrmt& format) {
  DList<DFileFrmt*> all;
  BuildFrmtList(&all, 1, 0xFFFFFFFFu, nullptr);
  bool found = false;
  DListItr<DFileFrmt*> it(&all);
  for (it.Frst(); it.Cont(); it.Next()) {
    if ((*it)->GetID() == format.GetID()) {
      format = **it;
      found = true;
    }
    delete *it;
  }
  return found;
}
