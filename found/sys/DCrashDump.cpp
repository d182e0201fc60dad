// Crash dumper: texts are prepared at installation, so the signal handler only
// formats into fixed buffers and makes async-signal-safe calls.
#include "found/sys/DCrashDump.h"

#include "found/cnfg/DAppData.h"
#include "found/file/DPath.h"
#include "found/os/DCrashSignals.h"
#include "found/os/DOs.h"

#include <cstring>

namespace {

const char* gPrefix = nullptr;
const char* gMessage = nullptr;
char gDumpDir[4096];
char gVersion[128];
char gBuild[64];

void CopyText(char* to, size_t size, const char* from) {
  std::strncpy(to, from ? from : "", size - 1);
  to[size - 1] = 0;
}

void OnCrash(const DCrashInfo& info) {
  DSafeText path;
  path.Add(gDumpDir).Add(gPrefix).AddInt(GetCurProcessId()).Add(".dmp");
  bool written = gDumpDir[0] && WriteCrashReport(path.Get(), gVersion, gBuild, &info);
  DSafeText text;
  text.Add(gMessage).Add("\n");
  if (written) text.Add("Dump file '").Add(path.Get()).Add("' generated.\n");
  WriteStdErr(text.Get());
}

} // namespace

bool WriteCrashMiniDump(void* exceptionInfo, const char* fileName) {
  try {
    DString version = GetEngineProductVersion();
    DString build = GetModuleVersionStr();
    return WriteCrashReport(fileName, version.GetStr(), build.GetStr(), static_cast<const DCrashInfo*>(exceptionInfo));
  } catch (...) {
    return false;
  }
}

bool InstallCrashDumper(const char* filePrefix, const char* message) {
  gPrefix = filePrefix;
  gMessage = message;
  DString dir = DAppData::Instance()->GetPath() + "dump/";
  MkPath(dir, nullptr, false);
  CopyText(gDumpDir, sizeof gDumpDir, dir.GetStr());
  CopyText(gVersion, sizeof gVersion, GetEngineProductVersion().GetStr());
  CopyText(gBuild, sizeof gBuild, GetModuleVersionStr().GetStr());
  InstallCrashHandler(OnCrash);
  return true;
}
