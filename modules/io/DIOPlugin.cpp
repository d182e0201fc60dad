// DIOPlugin: loading a driver module, its common entry points and its formats.
#include "modules/io/DIOPlugin.h"

#include "found/os/DOs.h"
#include "found/report/Report.h"
#include "modules/addin/DModuleFile.h"

#include <cstring>
#include <strings.h>

const char* const DIOPlugin::strPlgVersion = "5.0.5";
std::atomic<int64_t> DIOPlugin::tCurrOperStartTime{0};

namespace {

int64_t NowSeconds() { return GetEpochFileTime() / 10000000; }

bool SameNoCase(const char* a, const char* b) { return a && b && ::strcasecmp(a, b) == 0; }

} // namespace

DIOPlugin::IOTimeWrapper::IOTimeWrapper() { tCurrOperStartTime = NowSeconds(); }

DIOPlugin::IOTimeWrapper::~IOTimeWrapper() { tCurrOperStartTime = 0; }

DIOPlugin::DIOPlugin(const char* prefix) : sPrefix(prefix ? prefix : "") {}

DIOPlugin::~DIOPlugin() { DIOPlugin::Destroy(); }

void* DIOPlugin::GetProc(const char* suffix) const {
  if (!hModule) return nullptr;
  return GetDynLibProc(hModule, (sPrefix + suffix).GetStr());
}

tpfDrvrCreateErrCode DIOPlugin::Create(const DFile& file, const DString& initArgs, DString& message) {
  VyrDebugMsg debug(0, "-------- DIOPlugin::Create %s ---------", file.GetPhysFile().GetStr());
  (void)debug;
  if (hModule) Destroy();
  DString path = file.GetMoniker();
  DString args = initArgs.IsEmpty() ? file.GetPhysFilePath() : initArgs;
  if (!file.Exist()) {
    message = DString::Printf("DLL: '%s' Does Not Exist ", path.GetStr());
    return eDrvrNotExist;
  }

  // Always from an absolute path, so that no search path is consulted.
  DString refusal;
  if (IsModuleFileSafe(path, refusal)) {
    hModule = LoadDynLib(GetFullPath(path));
    if (!hModule) Report::DebugMessage(1, "%s", GetDynLibError().GetStr());
  }
  PrepareCreation();
  sDllPath = path;
  if (!hModule) {
    message = refusal.IsEmpty() ? DString::Printf("Error loading library '%s'", path.GetStr()) : refusal;
    return eDrvrLoadFailed;
  }

  pfnInit = reinterpret_cast<InitFn>(GetProc("_Init"));
  pfnFrmtID = reinterpret_cast<FrmtFn>(GetProc("_GetFormatID"));
  pfnFrmtName = reinterpret_cast<FrmtFn>(GetProc("_GetFormatName"));
  pfnFrmtExtn = reinterpret_cast<FrmtFn>(GetProc("_GetFormatExtn"));
  pfnCmptTBXFrmt = reinterpret_cast<CmptFn>(GetProc("_GetCmptTBXFormat"));
  pfnCleanUp = reinterpret_cast<CleanUpFn>(GetProc("_CleanUp"));
  pfnLastError = reinterpret_cast<LastErrorFn>(GetProc("_GetLastError"));

  if (pfnInit && !pfnInit(args.GetStr())) {
    message = GetLastError();
    return eDrvrInitFailed;
  }
  return eDrvrCreated;
}

void DIOPlugin::Unload() {
  if (hModule) FreeDynLib(hModule);
  ForgetModule();
}

void DIOPlugin::Destroy() {
  if (pfnCleanUp) {
    IOTimeWrapper timing;
    pfnCleanUp();
  }
  Unload();
}

void DIOPlugin::CleanUp() {
  if (pfnCleanUp) pfnCleanUp();
}

const char* DIOPlugin::GetLastError() {
  const char* text = pfnLastError ? pfnLastError() : nullptr;
  return text ? text : "";
}

bool DIOPlugin::IsSameDll(const DIOPlugin* a, const DIOPlugin* b) { return a && b && a->sDllPath == b->sDllPath; }

const char* DIOPlugin::GetFrmt(int index) {
  if (!pfnFrmtID || index < 0) return nullptr;
  return pfnFrmtID(index);
}

bool DIOPlugin::HasFrmt(const char* id) {
  if (!pfnFrmtID || !pfnFrmtExtn || !id) return false;
  for (int i = 0;; ++i) {
    const char* fid = pfnFrmtID(i);
    if (!fid) return false;
    if (SameNoCase(fid, id)) return true;
  }
}

int DIOPlugin::GetFrmtIndx(const char* text, bool byPattern) {
  if (!pfnFrmtID || !pfnFrmtExtn || !text) return -1;
  for (int i = 0;; ++i) {
    // The list ends at the first missing identifier, also when searching by pattern.
    const char* id = pfnFrmtID(i);
    if (!id) return -1;
    const char* value = byPattern ? pfnFrmtExtn(i) : id;
    if (!value) return -1;
    if (!byPattern) {
      if (SameNoCase(value, text)) return i;
      continue;
    }
    const char* star = std::strstr(value, "*.");
    if (star && SameNoCase(star + 2, text)) return i;
  }
}

DString DIOPlugin::GetFrmtName(const char* id) {
  if (!pfnFrmtID || !pfnFrmtName || !pfnFrmtExtn || !id) return DString();
  for (int i = 0;; ++i) {
    const char* fid = pfnFrmtID(i);
    if (!fid) return DString();
    if (SameNoCase(fid, id)) return DString(pfnFrmtName(i));
  }
}

DString DIOPlugin::GetFrmtExtn(int index) {
  if (!pfnFrmtID || !pfnFrmtExtn || index < 0) return DString();
  for (int i = 0; i <= index; ++i)
    if (!pfnFrmtID(i)) return DString();
  return DString(pfnFrmtExtn(index));
}

void DIOPlugin::BuildFrmtList(DList<DFileFrmt*>* list, int selector, unsigned capsMask, const ICheck<DString>* check) {
  static const CheckEnblAll all;
  if (!check) check = &all;
  if (!pfnFrmtID || !pfnFrmtName || !pfnFrmtExtn) return;
  for (int i = 0;; ++i) {
    const char* id = pfnFrmtID(i);
    if (!id) break;
    const char* name = pfnFrmtName(i);
    const char* pattern = pfnFrmtExtn(i);
    if ((capsMask & GetFrmtCaps(i, selector)) && list && name && pattern && check->IsEnabled(DString(id)))
      list->Add(new DFileFrmt(id, name, pattern));
  }
}

void DIOPlugin::ShareModule(const DIOPlugin& other) {
  hModule = other.hModule;
  sDllPath = other.sDllPath;
  sPrefix = other.sPrefix;
  pfnInit = other.pfnInit;
  pfnFrmtID = other.pfnFrmtID;
  pfnFrmtName = other.pfnFrmtName;
  pfnFrmtExtn = other.pfnFrmtExtn;
  pfnCleanUp = other.pfnCleanUp;
  pfnCmptTBXFrmt = other.pfnCmptTBXFrmt;
  pfnLastError = other.pfnLastError;
}

void DIOPlugin::ForgetModule() {
  hModule = nullptr;
  pfnInit = nullptr;
  pfnFrmtID = pfnFrmtName = pfnFrmtExtn = nullptr;
  pfnCleanUp = nullptr;
  pfnCmptTBXFrmt = nullptr;
  pfnLastError = nullptr;
}
