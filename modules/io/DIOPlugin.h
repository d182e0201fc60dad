// DIOPlugin: the add-in object that wraps one loaded driver module for one data
// interface: loading, the common entry points, format lists, clean-up and unloading.
#pragma once

#include "found/base/DContainers.h"
#include "found/base/DString.h"
#include "found/base/ICheck.h"
#include "found/file/DFile.h"
#include "found/file/DFileFrmt.h"
#include "modules/addin/DAddin.h"

#include <atomic>
#include <cstdint>

// Results of DIOPlugin::Create.
enum tpfDrvrCreateErrCode : int {
  eDrvrCreated = 0,       // loaded, and _Init (when there is one) returned true
  eDrvrNotExist = 2,      // the file does not exist
  eDrvrLoadFailed = 3,    // the library could not be loaded
  eDrvrInitFailed = 4,    // _Init returned false
  eDrvrNotOfInterface = 5 // lacks an entry point that the interface requires
};

// A check that accepts everything.
class CheckEnblAll : public ICheck<DString> {
public:
  bool IsEnabled(const DString&) const override { return true; }
  bool IsDisabled(const DString&) const override { return false; }
};

class DIOPlugin : public DAddinBase {
public:
  // Marks the start time of the driver call in progress for the scope.
  class IOTimeWrapper {
  public:
    IOTimeWrapper();
    ~IOTimeWrapper();
    IOTimeWrapper(const IOTimeWrapper&) = delete;
    IOTimeWrapper& operator=(const IOTimeWrapper&) { return *this; }
  };

  static const char* const strPlgVersion;
  // Seconds since 1970 at which the driver operation in progress began; 0 when none.
  static std::atomic<int64_t> tCurrOperStartTime;

  explicit DIOPlugin(const char* prefix);
  // A copy would share the library and unload it twice.
  DIOPlugin(const DIOPlugin&) = delete;
  DIOPlugin& operator=(const DIOPlugin&) = delete;
  ~DIOPlugin() override;

  virtual tpfDrvrCreateErrCode Create(const DFile& file, const DString& initArgs, DString& message);
  virtual void Destroy();
  virtual DString GetDriverInfo() { return DString(); }
  virtual unsigned GetFrmtCaps(int /*format*/, int /*selector*/) { return 0xFFFFFFFFu; }
  virtual DString GetDriverId() = 0;
  virtual const char* GetLastError();
  virtual void PrepareCreation() {}

  // Calls the driver's clean-up without timing and without unloading.
  void CleanUp();
  const DString& GetDllPath() const { return sDllPath; }
  HINSTANCE GetInstH() const { return hModule; }
  static bool IsSameDll(const DIOPlugin* a, const DIOPlugin* b);

  // Formats
  const char* GetFrmt(int index);
  bool HasFrmt(const char* id);
  int GetFrmtIndx(const char* text, bool byPattern);
  DString GetFrmtName(const char* id);
  DString GetFrmtExtn(int index);
  void BuildFrmtList(DList<DFileFrmt*>* list, int selector, unsigned capsMask, const ICheck<DString>* check);

protected:
  using InitFn = bool (*)(const char*);
  using FrmtFn = const char* (*)(int);
  using CmptFn = const char* (*)(const char*);
  using CleanUpFn = void (*)();
  using LastErrorFn = const char* (*)();

  const DString& GetPrefix() const { return sPrefix; }
  void SetPrefix(const char* prefix) { sPrefix = prefix ? prefix : ""; }
  // The entry point prefix + suffix of the loaded library, or null.
  void* GetProc(const char* suffix) const;
  // Uses the other wrapper's module, path, prefix and common entry points; the other
  // wrapper keeps owning the module.
  void ShareModule(const DIOPlugin& other);
  // Forgets the module and the common entry points without cleaning up or unloading.
  void ForgetModule();

  InitFn pfnInit = nullptr;
  FrmtFn pfnFrmtID = nullptr;
  FrmtFn pfnFrmtName = nullptr;
  FrmtFn pfnFrmtExtn = nullptr;
  CleanUpFn pfnCleanUp = nullptr;
  CmptFn pfnCmptTBXFrmt = nullptr;
  LastErrorFn pfnLastError = nullptr;

private:
  void Unload();

  HINSTANCE hModule = nullptr;
  DString sDllPath;
  DString sPrefix;
};
