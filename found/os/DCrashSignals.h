// Crash reports on Linux: handlers of the fatal signals on an alternate stack, and
// a report writer that uses no heap, no locks and no stdio (async-signal-safe).
#pragma once

#include <cstdint>

// What is known about a crash: the signal, its code and the faulting address.
struct DCrashInfo {
  int iSignal = 0;
  int iCode = 0;
  const void* pAddr = nullptr;
  int64_t iThreadId = 0;
};

// Writes a crash report file, created anew with mode 0600: the comment text
// "Dump created with version: ..." with the memory lines, the signal (when info
// is given) and a backtrace of the calling thread. False when the file cannot
// be created or written. Async-signal-safe.
bool WriteCrashReport(const char* path, const char* version, const char* build, const DCrashInfo* info);

// Called on the crashing thread; the process ends when it returns.
using DCrashHandlerFn = void (*)(const DCrashInfo& info);

// Installs the handler for SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT. The calling
// thread gets an alternate signal stack, so a stack overflow is reported too.
// A second fault while the report is made ends the process at once.
bool InstallCrashHandler(DCrashHandlerFn handler);
// Gives the calling thread an alternate signal stack of its own.
bool InstallCrashAltStack();

// Async-signal-safe text helpers for handlers.
class DSafeText {
public:
  DSafeText() { szBuf[0] = 0; }
  DSafeText& Add(const char* text);
  DSafeText& AddInt(int64_t value);
  DSafeText& AddHex(uint64_t value);
  // bytes / 1048576 with two decimals, rounded as "%.2f" rounds it.
  DSafeText& AddMB(uint64_t bytes);
  const char* Get() const { return szBuf; }
  int Length() const { return iLen; }

private:
  char szBuf[2048];
  int iLen = 0;
};

// Writes all of text to the file descriptor; false on failure.
bool WriteAllFd(int fd, const char* text, int length);
void WriteStdErr(const char* text);
