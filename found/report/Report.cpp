// Report: formatting, the global reporting rules, the environment stack and the fatal path.
#include "found/report/Report.h"

#include "found/os/DMutex.h"
#include "found/os/DOs.h"
#include "found/report/DFileMsgDevice.h"

#include <ctime>

namespace {

// All reporting state lives in this translation unit so that it is built before the
// standard-output device that the library installs when it is loaded.
struct ReportState {
  DMsgDevice* pDevice = nullptr;
  DMsgDevice* pRemembered = nullptr;
  DFileMsgDevice* pLogDevice = nullptr;
  bool bSuppress = false;
  bool bLogging = false;
  bool bNumbered = false;
  int iLine = 1;
  bool bTimeStamped = false;
  int iLevel = 2;
  int iTraceLevel = 0;
  int iDebugOut = 0;
  Report::StringResourceFn pfnStrings = nullptr;
  struct OuterLog {
    DFileMsgDevice* pDevice;
    DMsgDevice* pRemembered;
  };
  DList<OuterLog> lOuterLogs;
};

ReportState& State() {
  static ReportState state;
  return state;
}

DMutex& EnvMutex() {
  static DMutex mtx;
  return mtx;
}

DString FormatText(const char* format, va_list args) {
  DString text;
  if (format) text.FormatV(format, args);
  return text;
}

bool Silent() { return !State().pDevice || State().bSuppress; }

} // namespace

bool Report::bHasGUI = false;
Report::EErrorExitType Report::eErrorExitType = Report::eErrorExitTerminate;
DVector<Report::CleanUpFn> Report::vpfnCleanUp;
DList<DString> Report::lEnvStr;

// ---- user messages ----

void Report::UserMessage(const char* format, ...) {
  if (Silent()) return;
  va_list args;
  va_start(args, format);
  DString text = FormatText(format, args);
  va_end(args);
  State().pDevice->UserMessage(text);
}

void Report::UserMessage(int resourceId, ...) {
  if (Silent()) return;
  DString format = LoadResourceString(resourceId);
  va_list args;
  va_start(args, resourceId);
  DString text = FormatText(format.GetStr(), args);
  va_end(args);
  State().pDevice->UserMessage(text);
}

void Report::UserMessageNoFormat(const char* text) {
  if (Silent()) return;
  State().pDevice->UserMessage(DString(text));
}

void Report::UserNotificationEnforced(const char* format, ...) {
  if (Silent()) return;
  va_list args;
  va_start(args, format);
  DString text = FormatText(format, args);
  va_end(args);
  State().pDevice->UserNotificationEnforced(text, 0);
}

void Report::UserNotificationEnforced(int n, const char* format, ...) {
  if (Silent()) return;
  va_list args;
  va_start(args, format);
  DString text = FormatText(format, args);
  va_end(args);
  State().pDevice->UserNotificationEnforced(text, n);
}

void Report::UserNotificationEnforcedNoFormat(const char* text) {
  if (Silent()) return;
  State().pDevice->UserNotificationEnforced(DString(text), 0);
}

void Report::UserWarning(const char* format, ...) {
  if (Silent() || !format) return;
  va_list args;
  va_start(args, format);
  DString text = FormatText(format, args);
  va_end(args);
  State().pDevice->UserWarning(text);
}

void Report::UserWarning(int resourceId) {
  if (Silent()) return;
  State().pDevice->UserWarning(LoadResourceString(resourceId));
}

void Report::UserWarningNoFormat(const char* text) {
  if (Silent() || !text) return;
  State().pDevice->UserWarning(DString(text));
}

// ---- questions ----

bool Report::UserQuestion(bool dflt, const char* format, ...) {
  if (Silent()) return true;
  if (!format) return false;
  va_list args;
  va_start(args, format);
  DString text = FormatText(format, args);
  va_end(args);
  return State().pDevice->UserQuestion(text, dflt);
}

bool Report::UserQuestion(int resourceId) {
  if (Silent()) return true;
  return State().pDevice->UserQuestion(LoadResourceString(resourceId), true);
}

bool Report::UserQuestionNoFormat(bool dflt, const char* text) {
  if (Silent()) return true;
  if (!text) return false;
  return State().pDevice->UserQuestion(DString(text), dflt);
}

int Report::UserQuestionYesNoCancel(const char* format, ...) {
  if (Silent()) return 1;
  if (!format) return 0;
  va_list args;
  va_start(args, format);
  DString text = FormatText(format, args);
  va_end(args);
  return State().pDevice->UserQuestionYesNoCancel(text);
}

int Report::UserQuestionYesNoCancel(int resourceId) {
  if (Silent()) return 6;
  return State().pDevice->UserQuestionYesNoCancel(LoadResourceString(resourceId));
}

bool Report::UserQuestionDontAskAgain(const char* key, bool dflt, const char* format, ...) {
  if (Silent()) return true;
  if (!format) return false;
  va_list args;
  va_start(args, format);
  DString text = FormatText(format, args);
  va_end(args);
  return State().pDevice->UserQuestionDontAskAgain(key, dflt, text);
}

ERslvCnflct Report::UserQuestionRslvCnflct(const char* text, const char* key) {
  if (Silent()) return eRslvCnflctUnresolved;
  return State().pDevice->UserQuestionRslvCnflct(DString(text), DString(key));
}

void Report::ResetRslvCnflct(const char* key) {
  if (!State().pDevice) return;
  State().pDevice->ResetRslvCnflct(DString(key));
}

// ---- trace, log, fatal ----

void Report::TraceMessage(int level, const char* format, ...) {
  if (!State().pDevice || level > State().iTraceLevel) return;
  va_list args;
  va_start(args, format);
  DString text = FormatText(format, args);
  va_end(args);
  State().pDevice->TraceMessage(text);
}

void Report::DebugMessage(int, const char*, ...) {}

void Report::Log(const char* format, ...) {
  if (!State().pDevice || !State().bLogging || !format) return;
  va_list args;
  va_start(args, format);
  DString text = FormatText(format, args);
  va_end(args);
  LogNoFormat(text.GetStr());
}

void Report::LogNoFormat(const char* text) {
  ReportState& s = State();
  if (!s.pDevice || !s.bLogging || !text) return;
  DString line;
  if (s.bNumbered) line.Format("%d : %s", s.iLine++, text);
  else line = text;
  s.pDevice->UserWarning(line);
}

void Report::ErrorMessage(const char* format, ...) {
  if (!format) return;
  va_list args;
  va_start(args, format);
  ErrorMessageV(format, args);
  va_end(args);
}

void Report::ErrorMessageV(const char* format, va_list args) {
  if (!format) return;
  DString message = FormatText(format, args);
  DString terminating;
  terminating.Format("Terminating error: %s\nIf you need further information, please contact product support.\n\n"
                     "Program will abort !",
                     message.GetStr());
  if (State().pDevice) State().pDevice->ErrorMessage(terminating);
  // Last registered first; the list may change while the functions run.
  for (int i = vpfnCleanUp.GetSize() - 1; i >= 0; --i) {
    if (i >= vpfnCleanUp.GetSize()) i = vpfnCleanUp.GetSize() - 1;
    if (i < 0) break;
    CleanUpFn fn = vpfnCleanUp.GetAt(i);
    if (fn) fn(terminating.GetStr());
  }
  if (eErrorExitType == eErrorExitThrow) throw CtiticalExcpt(message);
  TerminateSelf(24091998);
}

// ---- settings ----

DMsgDevice* Report::SetDeviceOut(DMsgDevice* device) {
  DMsgDevice* previous = State().pDevice;
  State().pDevice = device;
  return previous;
}

DMsgDevice* Report::GetDeviceOut() { return State().pDevice; }
int& Report::Level() { return State().iLevel; }
int& Report::TraceLevel() { return State().iTraceLevel; }
void Report::SetDebugOut(int value) { State().iDebugOut = value; }
int Report::GetDebugOut() { return State().iDebugOut; }
void Report::SetHasGUI(bool hasGUI) { bHasGUI = hasGUI; }
bool Report::GetHasGUI() { return bHasGUI; }
void Report::SetExitType(EErrorExitType type) { eErrorExitType = type; }
Report::EErrorExitType Report::GetExitType() { return eErrorExitType; }

void Report::AddExitCleanUpFnct(CleanUpFn fn) { vpfnCleanUp.Add(fn); }

void Report::RmvExitCleanUpFnct(CleanUpFn fn) {
  int i = vpfnCleanUp.Find(fn);
  if (i >= 0) vpfnCleanUp.RmvAt(i);
}

void Report::SetStringResources(StringResourceFn fn) { State().pfnStrings = fn; }

DString Report::LoadResourceString(int resourceId) {
  if (!State().pfnStrings) return DString();
  return DString(State().pfnStrings(resourceId));
}

bool Report::IsLogging() { return State().bLogging; }
bool Report::IsSuppressed() { return State().bSuppress; }

// ---- environment-string stack ----

bool Report::PushEnvStr(const DString& text) {
  DSingleLock lock(&EnvMutex(), true);
  if (State().bSuppress && !State().bTimeStamped) return false;
  lEnvStr.AddHead(text);
  return true;
}

void Report::PopEnvStr() {
  DSingleLock lock(&EnvMutex(), true);
  if (!lEnvStr.IsEmpty()) lEnvStr.RmvHead();
}

const DString Report::GetEnvName() {
  DSingleLock lock(&EnvMutex(), true);
  return lEnvStr.IsEmpty() ? DString() : DString(lEnvStr.Head());
}

void Report::ClearEnvStr() {
  DSingleLock lock(&EnvMutex(), true);
  lEnvStr.RmvAll();
}

// ---- log ----

bool Report::StartLog(const char* path, bool restart, bool suppress, bool numbered, bool timeStamps) {
  ReportState& s = State();
  auto* device = new DFileMsgDevice(path, false, 0, restart);
  device->SetUseTimeStamp(timeStamps, "");
  s.bNumbered = numbered && !timeStamps;
  if (restart) s.iLine = 1;
  s.bSuppress = suppress;
  s.bLogging = true;
  s.bTimeStamped = timeStamps;
  // Logs do not nest: a second log remembers the first log device and returns to it.
  if (s.pLogDevice) s.lOuterLogs.AddHead({s.pLogDevice, s.pRemembered});
  s.pRemembered = s.pDevice;
  s.pLogDevice = device;
  s.pDevice = device;
  ClearEnvStr();
  return device->IsPhysFile();
}

void Report::StopLog() {
  ReportState& s = State();
  if (!s.pLogDevice) return;
  s.bLogging = false;
  s.bSuppress = false;
  s.bTimeStamped = false;
  DFileMsgDevice* log = s.pLogDevice;
  s.pDevice = s.pRemembered;
  s.pRemembered = nullptr;
  s.pLogDevice = nullptr;
  if (!s.lOuterLogs.IsEmpty()) {
    // The outer log device is current again; the next StopLog ends it.
    ReportState::OuterLog outer = s.lOuterLogs.RmvHead();
    s.pLogDevice = outer.pDevice;
    s.pRemembered = outer.pRemembered;
  }
  delete log;
}

// ---- library load and unload ----

namespace {

struct StdOutHolder {
  DFileMsgDevice* pDevice;
  StdOutHolder() : pDevice(new DFileMsgDevice(stdout)) {
    Report::GetEnvName(); // builds the stack's mutex before this holder, so it outlives it
    Report::SetDeviceOut(pDevice);
  }
  ~StdOutHolder() {
    Report::ClearEnvStr();
    delete pDevice; // clears the output device when it is still current
    pDevice = nullptr;
  }
};

StdOutHolder& StdOut() {
  static StdOutHolder holder;
  return holder;
}

// Installs the standard-output device when the library is loaded.
const bool bStdOutInstalled = (StdOut(), true);

} // namespace

DMsgDevice* Report::GetStdOutDevice() { return StdOut().pDevice; }

// ---- DMsgDevice ----

DMsgDevice::~DMsgDevice() {
  if (Report::GetDeviceOut() == this) Report::SetDeviceOut(nullptr);
  delete pEcho;
  pEcho = nullptr;
}

ERslvCnflct DMsgDevice::UserQuestionRslvCnflct(const DString& text, const DString&) {
  Write(DString("Unresolved conflict: ", text.GetStr()));
  return eRslvCnflctUnresolved;
}

void DMsgDevice::SetEchoDevice(DMsgDevice* device) {
  if (device == pEcho) return;
  delete pEcho;
  pEcho = device;
}

void DMsgDevice::EchoMessage(const DString& text) {
  if (pEcho) pEcho->Write(text);
}

bool DMsgDevice::PushTimeStamp(const char* prefix) {
  int64_t now = GetEpochFileTime();
  time_t seconds = static_cast<time_t>(now / 10000000);
  int millis = static_cast<int>((now % 10000000) / 10000);
  tm local{};
  DString stamp;
  if (localtime_r(&seconds, &local))
    stamp.Format("[%04d-%02d-%02d %02d:%02d:%02d.%03d] %s", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                 local.tm_hour, local.tm_min, local.tm_sec, millis, prefix ? prefix : "");
  return Report::PushEnvStr(stamp);
}

// ---- free functions ----

void VyrMarker_ReportRegError(const char* text) {
  if (text) Report::ErrorMessage("DM01: %s", text);
  else Report::ErrorMessage("DM01: No Marker available");
}
