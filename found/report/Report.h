// Report: the static reporting front end; DMsgDevice: the abstract message device;
// CtiticalExcpt: the fatal-error exception of the throwing exit mode.
#pragma once

#include "found/base/DContainers.h"
#include "found/base/DString.h"

#include <cstdarg>

#define VYR_PRINTF(f, a) __attribute__((format(printf, f, a)))

// Answers to a conflict question; -1 is an unresolved conflict.
enum ERslvCnflct : int { eRslvCnflctUnresolved = -1 };

class DMsgDevice {
public:
  DMsgDevice() = default;
  DMsgDevice(const DMsgDevice&) = delete;
  DMsgDevice& operator=(const DMsgDevice&) = delete;
  virtual ~DMsgDevice();

  virtual void DebugMessage(const DString& text) { Write(text); }
  virtual void TraceMessage(const DString& text) { Write(text); }
  virtual void ErrorMessage(const DString& text) { Write(text); }
  virtual void UserMessage(const DString& text) { Write(text); }
  virtual void UserNotificationEnforced(const DString& text, int /*n*/) { Write(text); }
  virtual void UserWarning(const DString& text) { Write(text); }
  virtual bool UserQuestion(const DString& text, bool dflt) { return Question(text, dflt); }
  virtual int UserQuestionYesNoCancel(const DString& text) { return Question(text, true) ? 6 : 7; }
  virtual bool UserQuestionDontAskAgain(const char* /*key*/, bool /*dflt*/, const DString& text) {
    return Question(text, true);
  }
  virtual ERslvCnflct UserQuestionRslvCnflct(const DString& text, const DString& key);
  virtual void ResetRslvCnflct(const DString& /*key*/) {}

  // Deletes the current echo device and takes ownership of the given one.
  void SetEchoDevice(DMsgDevice* device);
  DMsgDevice* GetEchoDevice() const { return pEcho; }
  void EchoMessage(const DString& text);

protected:
  virtual void Write(const DString& text) = 0;
  virtual bool Question(const DString& text, bool dflt) = 0;
  // Pushes "[yyyy-mm-dd hh:mm:ss.mmm] prefix" (local time) on the environment stack.
  // False when the stack refused the entry (suppressed, not time-stamped).
  bool PushTimeStamp(const char* prefix);

private:
  DMsgDevice* pEcho = nullptr;
};

class CtiticalExcpt {
public:
  explicit CtiticalExcpt(const DString& message) : sMsg(message) {}
  const DString& GetMessage() const { return sMsg; }
  DString sMsg;
};

class DFileMsgDevice;

class Report {
public:
  enum EErrorExitType { eErrorExitTerminate = 1, eErrorExitThrow = 2 };
  using CleanUpFn = void (*)(const char*);
  // Looks up the text of a string resource; null when the id is unknown.
  using StringResourceFn = const char* (*)(int id);

  Report() = delete;

  // User messages
  static void UserMessage(const char* format, ...) VYR_PRINTF(1, 2);
  static void UserMessage(int resourceId, ...);
  static void UserMessageNoFormat(const char* text);
  static void UserNotificationEnforced(const char* format, ...) VYR_PRINTF(1, 2);
  static void UserNotificationEnforced(int n, const char* format, ...) VYR_PRINTF(2, 3);
  static void UserNotificationEnforcedNoFormat(const char* text);
  static void UserWarning(const char* format, ...) VYR_PRINTF(1, 2);
  static void UserWarning(int resourceId);
  static void UserWarningNoFormat(const char* text);

  // Questions
  static bool UserQuestion(bool dflt, const char* format, ...) VYR_PRINTF(2, 3);
  static bool UserQuestion(int resourceId);
  static bool UserQuestionNoFormat(bool dflt, const char* text);
  static int UserQuestionYesNoCancel(const char* format, ...) VYR_PRINTF(1, 2);
  static int UserQuestionYesNoCancel(int resourceId);
  static bool UserQuestionDontAskAgain(const char* key, bool dflt, const char* format, ...) VYR_PRINTF(3, 4);
  static ERslvCnflct UserQuestionRslvCnflct(const char* text, const char* key);
  static void ResetRslvCnflct(const char* key);

  // Trace, debug, log and fatal errors
  static void TraceMessage(int level, const char* format, ...) VYR_PRINTF(2, 3);
  static void DebugMessage(int level, const char* format, ...) VYR_PRINTF(2, 3);
  static void Log(const char* format, ...) VYR_PRINTF(1, 2);
  static void LogNoFormat(const char* text);
  static void ErrorMessage(const char* format, ...) VYR_PRINTF(1, 2);
  static void ErrorMessageV(const char* format, va_list args);

  // Settings and devices
  static DMsgDevice* SetDeviceOut(DMsgDevice* device);
  static DMsgDevice* GetDeviceOut();
  static int& Level();
  static int& TraceLevel();
  static void SetDebugOut(int value);
  static int GetDebugOut();
  static void SetHasGUI(bool hasGUI);
  static bool GetHasGUI();
  static void SetExitType(EErrorExitType type);
  static EErrorExitType GetExitType();
  static void DebugOut(const DString&) {}
  static void AddExitCleanUpFnct(CleanUpFn fn);
  static void RmvExitCleanUpFnct(CleanUpFn fn);
  static void SetStringResources(StringResourceFn fn);
  static DString LoadResourceString(int resourceId);

  // Environment-string stack
  // False when nothing was pushed (user messages suppressed, log not time-stamped).
  static bool PushEnvStr(const DString& text);
  static void PopEnvStr();
  static const DString GetEnvName();
  static void ClearEnvStr();

  // Log file
  static bool StartLog(const char* path, bool restart, bool suppress, bool numbered, bool timeStamps);
  static void StopLog();
  static bool IsLogging();
  static bool IsSuppressed();

  // The device on standard output that the library installs when it is loaded.
  static DMsgDevice* GetStdOutDevice();

  static bool bHasGUI;
  static EErrorExitType eErrorExitType;
  static DVector<CleanUpFn> vpfnCleanUp;
  static DList<DString> lEnvStr;
};

// The fatal error of the marker registries.
void VyrMarker_ReportRegError(const char* text);

// A debugging object that shows nothing.
class VyrDebugMsg {
public:
  VyrDebugMsg(int level, const char* /*format*/, ...) : iLevel(level) {}
  int iLevel;
};
