// DVyrModules: holders in load order, load-order files, excluded files.
#include "modules/addin/DVyrModules.h"

#include "found/cnfg/DInstallDir.h"
#include "found/file/DPath.h"
#include "found/os/DOs.h"
#include "found/report/Report.h"
#include "found/xml/XMLNode.h"
#include "modules/addin/DModuleFile.h"

#include <cstring>

const char* const DVyrModules::sVars[3] = {"{:Drvr.Path}", "{:Appl.Path}", "{:Used.Path}"};
const char* const DVyrModules::sDfltExt = ".so";

namespace {

DString LowerAscii(const DString& text) {
  DString lower = text;
  lower.ToLower();
  return lower;
}

// The folder with '/' separators and without trailing separators.
DString CleanFolder(DString folder) {
  folder.TrimRight("\\/");
  folder.Replace('\\', '/');
  return folder;
}

} // namespace

DVyrModules::DVyrModules() : sFileExt(sDfltExt) {}

DVyrModules::~DVyrModules() { DVyrModules::UnLoadAll(); }

bool DVyrModules::SetAddinPath(const char* path) {
  sAddinPath = path ? path : "";
  if (!path) return true;
  sAddinPath.TrimRight("\\/");
  if (DFile(sAddinPath).Exist()) return true;
  DString relative = sAddinPath;
  relative.TrimLeft("\\/");
  relative.Replace('\\', '/');
  sAddinPath = CleanFolder(GetSearchPath()) + "/" + relative;
  return DFile(sAddinPath).Exist();
}

DString DVyrModules::GetAddinPath() const {
  DString folder = CleanFolder(sAddinPath.IsEmpty() ? GetSearchPath() : sAddinPath);
  folder += '/';
  return folder;
}

void DVyrModules::SetAddinFileExt(const char* suffix) { sFileExt = suffix ? suffix : sDfltExt; }

DString DVyrModules::GetCurrentDir() {
  DString dir = GetCwd();
  if (dir.IsEmpty()) return dir;
  dir.TrimRight("\\/");
  dir += '/';
  return dir;
}

DString DVyrModules::TranslateArgs(const DString& args, const DString& driverPath, const DString& usedPath) {
  DString text = args;
  text.Replace(sVars[0], driverPath.GetStr());
  text.Replace(sVars[2], usedPath.GetStr());
  if (text.Find(sVars[1]) >= 0) text.Replace(sVars[1], GetInstallBinDir(nullptr).GetStr());
  return text;
}

bool DVyrModules::AddToList(DAddinHolder* holder) {
  if (!holder) return false;
  DString key = LowerAscii(holder->GetName());
  if (lHolders.Contains(key)) {
    holder->CleanUp();
    delete holder;
    return false;
  }
  lHolders.AddLast(holder, key);
  return true;
}

void DVyrModules::Exclude(const DFile& file) {
  DString key = file.GetPhysFile();
  if (!mExcluded.Contains(key)) mExcluded.emplace(key, file);
}

bool DVyrModules::CheckModuleFile(const DFile& file) const {
  DString path = file.GetMoniker();
  DString why;
  if (!IsModuleFileSafe(path, why)) {
    Report::UserWarningNoFormat(why);
    return false;
  }
  DString install = GetInstallDir();
  DString addins = GetAddinPath();
  if (!GetRealPath(path).IsEmpty() && !IsInFolder(path, install) && !IsInFolder(path, addins)) {
    Report::UserWarning("Module '%s' not loaded: it lies outside the installation folder '%s' and the module folder '%s'",
                        path.GetStr(), install.GetStr(), addins.GetStr());
    return false;
  }
  return true;
}

void DVyrModules::LoadAll() {
  DFile config(GetInstallDir() + "config/" + GetConfigFileName());
  DString folder = GetAddinPath();
  // Modules are loaded from absolute paths, whatever the working folder.
  if (!IsAbsolutePath(folder)) folder = GetFullPath(folder);
  DString suffix = GetAddinFileExt();
  if (!config.Exist()) return;

  DString tag = GetConfigRootTag();
  XMLNode* section = XMLNode::Open(&config, tag);
  if (!section) {
    Report::UserWarning("Could not find XML node %s in file '%s'\n", tag.GetStr(), config.GetMoniker().GetStr());
    return;
  }

  DString home = GetCwd();
  XMLNode::ChldItr entry(section);
  for (entry.Frst(); entry.Cont(); entry.Next()) {
    const char* kind = entry->GetName();
    if (!kind) continue;
    bool isLoad = std::strcmp(kind, "Load") == 0;
    if (!isLoad && std::strcmp(kind, "Ignore") != 0) continue;
    DString name(entry->GetText());
    name.Trim();
    DFile file(folder + name + suffix);
    if (!isLoad) {
      Exclude(file);
      continue;
    }

    DString usePath = entry->GetAttrStr("use_path");
    DString initArgs = entry->GetAttrStr("init_args");
    DString driverPath, usedPath;
    bool moved = false;
    if (file.Exist()) {
      if (!CheckModuleFile(file)) {
        Exclude(file);
        continue;
      }
      // The module is loaded and initialised with its own folder (or use_path) current.
      DString dir = file.GetPhysFilePath();
      if (DFile::ChDir(dir)) {
        moved = true;
        driverPath = GetCurrentDir();
      } else {
        Report::UserWarning("Attempt to change working directory to %s failed.", dir.GetStr());
      }
      if (!usePath.IsEmpty()) {
        if (DFile::ChDir(usePath)) moved = true;
        else
          Report::UserWarning("%s: invalid path: %s\nFile path provided is not correct",
                              file.GetPhysFileName().GetStr(), usePath.GetStr());
      }
      usedPath = GetCurrentDir();
    }
    DAddinHolder* holder = Load(file, TranslateArgs(initArgs, driverPath, usedPath), entry.Crnt());
    if (moved && !home.IsEmpty()) DFile::ChDir(home);
    if (holder) AddToList(holder);
    else Exclude(file);
  }
  if (!home.IsEmpty()) DFile::ChDir(home);
  delete section;
}

void DVyrModules::LoadFromList(const DList<DFile>& files) {
  DListItr<DFile> it(&files);
  for (it.Frst(); it.Cont(); it.Next()) {
    const DFile& file = *it;
    if (IsExcluded(file)) continue;
    if (lHolders.Contains(LowerAscii(file.GetPhysFileName()))) continue;
    if (file.Exist() && !CheckModuleFile(file)) {
      Exclude(file);
      continue;
    }
    DAddinHolder* holder = Load(file, DString(), nullptr);
    if (holder) AddToList(holder);
    else Exclude(file);
  }
}

void DVyrModules::UnLoadAll() {
  HolderList::ElemItr it(&lHolders);
  for (it.Frst(); it.Cont(); it.Next()) {
    DAddinHolder* holder = *it;
    holder->CleanUp();
    delete holder;
  }
  lHolders.RmvAll();
}
