// DVyrModules: the base of every manager of modules loaded by name at run time.
// Keeps the holders in load order, reads the manager's section of a load-order
// file, remembers excluded files and unloads everything in load order.
#pragma once

#include "found/base/DContainers.h"
#include "found/base/DString.h"
#include "found/file/DFile.h"
#include "modules/addin/DAddin.h"

class XMLNode;
class PluginItrBase;

class DVyrModules {
public:
  using HolderList = DIndxList<DAddinHolder*, DString>;

  DVyrModules();
  // A copy would share the holders and clean them up twice.
  DVyrModules(const DVyrModules&) = delete;
  DVyrModules& operator=(const DVyrModules&) = delete;
  virtual ~DVyrModules();

  virtual void LoadFromList(const DList<DFile>& files);
  virtual void LoadAll();
  virtual void UnLoadAll();

  int GetNumPlugins() const { return lHolders.GetSize(); }
  bool SetAddinPath(const char* path);
  DString GetAddinPath() const;
  void SetAddinFileExt(const char* suffix);
  DString GetAddinFileExt() const { return sFileExt; }
  // True when the file's stored path text is among the files not to load again.
  bool IsExcluded(const DFile& file) const { return mExcluded.Contains(file.GetPhysFile()); }

  // The argument tokens: "{:Drvr.Path}", "{:Appl.Path}", "{:Used.Path}".
  static const char* const sVars[3];
  // File suffix of modules on this platform.
  static const char* const sDfltExt;

protected:
  virtual DAddinHolder* Load(const DFile& file, const DString& args, XMLNode* entry) = 0;
  virtual DString GetSearchPath() const = 0;
  virtual DString GetConfigFileName() const = 0;
  virtual DString GetConfigRootTag() const = 0;

  bool AddToList(DAddinHolder* holder);
  static DString GetCurrentDir();
  static DString TranslateArgs(const DString& args, const DString& driverPath, const DString& usedPath);
  // False, with a warning, when the module file lies outside the installation and
  // the add-in folder or may be written by any user.
  bool CheckModuleFile(const DFile& file) const;

private:
  friend class PluginItrBase;
  void Exclude(const DFile& file);

  HolderList lHolders;
  DString sAddinPath;
  DString sFileExt;
  DMap<DString, DFile> mExcluded;
};

// Iterator over the add-in objects of a manager, in load order.
class PluginItrBase {
public:
  explicit PluginItrBase(const DVyrModules* mngr) : itr(mngr ? &mngr->lHolders : nullptr) {}
  PluginItrBase(const PluginItrBase&) = default;
  PluginItrBase& operator=(const PluginItrBase&) = default;
  virtual ~PluginItrBase() = default;

  void Frst() { itr.Frst(); }
  void Next() { itr.Next(); }
  bool Cont() const { return itr.Cont(); }
  virtual DAddinBase* Crnt() const { return itr.Crnt()->GetAddin(); }
  virtual DAddinBase* operator*() const { return Crnt(); }
  virtual DAddinBase* operator->() const { return Crnt(); }

protected:
  DVyrModules::HolderList::ElemItr itr;
};
