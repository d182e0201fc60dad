// Add-in objects and their holders: the object a loaded module supplies, and the
// record that ties it to the module handle and the module's file name.
#pragma once

#include "found/base/DString.h"

using HINSTANCE = void*;

class DAddinBase {
public:
  DAddinBase() = default;
  DAddinBase(const DAddinBase&) = default;
  DAddinBase& operator=(const DAddinBase&) = default;
  virtual ~DAddinBase() = 0;
};

class DAddinHolder {
public:
  DAddinHolder(DAddinBase* addin, HINSTANCE module, const DString& name)
      : pAddin(addin), hModule(module), sName(name) {}
  DAddinHolder(const DAddinHolder&) = default;
  DAddinHolder& operator=(const DAddinHolder&) = default;
  // Neither deletes the add-in object nor unloads the module: CleanUp does that.
  virtual ~DAddinHolder();

  // Releases the add-in object and performs or prepares the unloading of the module.
  virtual void CleanUp() = 0;

  DAddinBase* GetAddin() const { return pAddin; }
  HINSTANCE GetModule() const { return hModule; }
  const DString& GetName() const { return sName; }

protected:
  DAddinBase* pAddin;
  HINSTANCE hModule;
  DString sName;
};

class DDriverHolder : public DAddinHolder {
public:
  DDriverHolder(DAddinBase* addin, HINSTANCE module, const DString& name)
      : DAddinHolder(addin, module, name) {}
  DDriverHolder(const DDriverHolder&) = default;
  DDriverHolder& operator=(const DDriverHolder&) = default;
  ~DDriverHolder() override = default;

  // Deletes the driver wrapper, which cleans up the driver and unloads it.
  void CleanUp() override;
  bool ConfiguredEntry() const { return bCnfgEntry; }

private:
  bool bCnfgEntry = false;
};
