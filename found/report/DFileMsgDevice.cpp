// DFileMsgDevice (log lines to a file or stream) and DMsgBoxDevice.
#include "found/report/DFileMsgDevice.h"

#include "found/file/DPath.h"
#include "found/os/DMutex.h"
#include "found/os/DOs.h"

#include <cstring>

namespace {

// One mutex for every file device of the process; always taken before the
// environment stack's mutex.
DMutex& FileDeviceMutex() {
  static DMutex mtx;
  return mtx;
}

DMsgBoxDevice::ShowFn pfnShow = nullptr;
DMsgBoxDevice::AskFn pfnAsk = nullptr;

} // namespace

DFileMsgDevice::DFileMsgDevice() = default;

DFileMsgDevice::DFileMsgDevice(FILE* stream) : pFile(stream) {}

DFileMsgDevice::DFileMsgDevice(const DFile& file, bool binary, long maxFileSize, bool overwrite) : bBinary(binary) {
  SetFile(file, static_cast<int>(maxFileSize), overwrite);
}

DFileMsgDevice::DFileMsgDevice(const char* path, bool binary, long maxFileSize, bool overwrite) : bBinary(binary) {
  if (path) SetFile(DFile(path), static_cast<int>(maxFileSize), overwrite);
}

DFileMsgDevice::~DFileMsgDevice() {
  if (IsPhysFile() && pFile) std::fclose(pFile);
  pFile = nullptr;
}

bool DFileMsgDevice::Open(const char* mode) {
  DString flags(mode, GetWriteFlags().GetStr());
  pFile = std::fopen(sPath.GetStr(), flags.GetStr());
  return pFile != nullptr;
}

bool DFileMsgDevice::SetFile(const DFile& file, int maxFileSize, bool overwrite) {
  if (IsPhysFile() && pFile) {
    std::fclose(pFile);
    pFile = nullptr;
  }
  // Log paths may come from files written on Windows.
  DString path = file.GetPhysFile();
  path.Replace('\\', '/');
  MkPath(StripFile(path), nullptr, false);
  sPath = path;
  iMaxSize = maxFileSize;
  if (Open(overwrite ? "w" : "a")) return true;
  Report::UserWarning("Cannot write %s", sPath.GetStr());
  return false;
}

void DFileMsgDevice::CloseFile() {
  if (IsPhysFile() && pFile) {
    std::fclose(pFile);
    pFile = nullptr;
  }
}

void DFileMsgDevice::SetUseTimeStamp(bool on, const char* prefix) {
  bTimeStamp = on;
  sTimeStampPrefix = prefix ? prefix : "";
}

void DFileMsgDevice::SetEnfrcStdOut(bool on) { SetEchoDevice(on ? new DFileMsgDevice(stdout) : nullptr); }

void DFileMsgDevice::Write(const DString& text) {
  DSingleLock lock(&FileDeviceMutex(), true);
  // Pop only what was pushed: a refused push must not take someone else's entry.
  bool pushed = bTimeStamp && PushTimeStamp(sTimeStampPrefix.GetStr());
  DString env = Report::GetEnvName();
  DString line;
  if (env.IsEmpty()) line.Format("%s\r\n", text.GetStr());
  else line.Format("%s : %s\r\n", env.GetStr(), text.GetStr());
  if (IsPhysFile()) {
    if (pFile) {
      std::fseek(pFile, 0, SEEK_END);
      int64_t end = GetStreamPos(pFile);
      if (iMaxSize > 0 && end + line.GetLength() > iMaxSize) {
        std::fclose(pFile);
        pFile = nullptr;
        Open("w");
      }
    }
    if (!pFile) Open("a");
  }
  if (pFile) {
    std::fprintf(pFile, "%s", line.GetStr());
    std::fflush(pFile);
  }
  EchoMessage(text);
  if (pushed) Report::PopEnvStr();
}

bool DFileMsgDevice::Question(const DString& text, bool) {
  Write(text);
  return true;
}

// ---- DMsgBoxDevice ----

void DMsgBoxDevice::SetHostFunctions(ShowFn show, AskFn ask) {
  pfnShow = show;
  pfnAsk = ask;
}

void DMsgBoxDevice::Write(const DString& text) {
  if (pfnShow) pfnShow(text);
  else std::fprintf(stderr, "%s\n", text.GetStr());
  EchoMessage(text);
}

bool DMsgBoxDevice::Question(const DString& text, bool dflt) {
  if (pfnAsk) return pfnAsk(text, false, dflt) == 6;
  std::fprintf(stderr, "%s [%s]\n", text.GetStr(), dflt ? "yes" : "no");
  return dflt;
}

int DMsgBoxDevice::UserQuestionYesNoCancel(const DString& text) {
  if (pfnAsk) return pfnAsk(text, true, true);
  std::fprintf(stderr, "%s [yes]\n", text.GetStr());
  return 6;
}
