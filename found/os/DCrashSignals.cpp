// Fatal-signal handlers and the async-signal-safe crash report writer.
#include "found/os/DCrashSignals.h"

#include "found/os/DSysQuery.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <execinfo.h>
#include <fcntl.h>
#include <new>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

namespace {

const int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
const int kFatalExit = 24091998;

DCrashHandlerFn gHandler = nullptr;
std::atomic<long> gOwner{0};
alignas(16) char gAltStack[128 * 1024];

const char* SignalName(int sig) {
  switch (sig) {
  case SIGSEGV: return "SIGSEGV";
  case SIGBUS: return "SIGBUS";
  case SIGFPE: return "SIGFPE";
  case SIGILL: return "SIGILL";
  case SIGABRT: return "SIGABRT";
  default: return "signal";
  }
}

long ThreadId() { return static_cast<long>(::syscall(SYS_gettid)); }

void OnFatalSignal(int sig, siginfo_t* si, void*) {
  int savedErrno = errno;
  long self = ThreadId();
  long expected = 0;
  if (!gOwner.compare_exchange_strong(expected, self)) {
    // A fault inside the handler ends the process; other threads wait for the first report.
    if (expected == self) ::_exit(kFatalExit);
    for (;;) ::pause();
  }
  DCrashInfo info;
  info.iSignal = sig;
  info.iCode = si ? si->si_code : 0;
  info.pAddr = si ? si->si_addr : nullptr;
  info.iThreadId = self;
  if (gHandler) gHandler(info);
  errno = savedErrno;
  ::_exit(kFatalExit);
}

} // namespace

DSafeText& DSafeText::Add(const char* text) {
  if (!text) return *this;
  while (*text && iLen + 1 < static_cast<int>(sizeof szBuf)) szBuf[iLen++] = *text++;
  szBuf[iLen] = 0;
  return *this;
}

DSafeText& DSafeText::AddInt(int64_t value) {
  char digits[24];
  int n = 0;
  uint64_t v = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  do {
    digits[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v);
  if (value < 0) digits[n++] = '-';
  char text[24];
  for (int i = 0; i < n; ++i) text[i] = digits[n - 1 - i];
  text[n] = 0;
  return Add(text);
}

DSafeText& DSafeText::AddHex(uint64_t value) {
  char text[19] = "0x";
  char digits[16];
  int n = 0;
  do {
    digits[n++] = "0123456789abcdef"[value & 15];
    value >>= 4;
  } while (value);
  for (int i = 0; i < n; ++i) text[2 + i] = digits[n - 1 - i];
  text[2 + n] = 0;
  return Add(text);
}

DSafeText& DSafeText::AddMB(uint64_t bytes) {
  // bytes / 2^20 is exact in a double; round its hundredths to nearest, ties to even, as printf does.
  const uint64_t divisor = 1048576;
  unsigned __int128 scaled = static_cast<unsigned __int128>(bytes) * 100;
  uint64_t hundredths = static_cast<uint64_t>(scaled / divisor);
  unsigned __int128 rest = scaled % divisor;
  unsigned __int128 twice = rest * 2;
  if (twice > divisor || (twice == divisor && (hundredths & 1))) ++hundredths;
  AddInt(static_cast<int64_t>(hundredths / 100));
  char frac[4] = {'.', static_cast<char>('0' + hundredths / 10 % 10), static_cast<char>('0' + hundredths % 10), 0};
  return Add(frac);
}

bool WriteAllFd(int fd, const char* text, int length) {
  while (length > 0) {
    ssize_t n = ::write(fd, text, static_cast<size_t>(length));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    text += n;
    length -= static_cast<int>(n);
  }
  return true;
}

void WriteStdErr(const char* text) {
  if (text) WriteAllFd(STDERR_FILENO, text, static_cast<int>(std::strlen(text)));
}

bool WriteCrashReport(const char* path, const char* version, const char* build, const DCrashInfo* info) {
  if (!path || !*path) return false;
  // Created anew: an old file (or a link planted in its place) is removed, not followed.
  ::unlink(path);
  int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;

  DMemStatus mem;
  DProcMemCounters proc;
  QueryMemStatus(mem);
  QueryProcMemCounters(proc);
  DSafeText text;
  text.Add("Dump created with version: ").Add(version).Add(" Build ").Add(build);
  text.Add("\nPhysical Memory Usage = ").AddMB(proc.iWorkingSetSize).Add(" MB");
  text.Add("\nTotal Physical Memory = ").AddMB(mem.iTotalPhys).Add(" MB");
  text.Add("\nTotal Virtual Memory = ").AddMB(mem.iTotalVirtual).Add(" MB\n\n");
  text.Add("Process: ").AddInt(::getpid()).Add("\n");
  if (info) {
    text.Add("Thread: ").AddInt(info->iThreadId).Add("\n");
    text.Add("Signal: ").AddInt(info->iSignal).Add(" (").Add(SignalName(info->iSignal)).Add("), code ");
    text.AddInt(info->iCode).Add(", address ").AddHex(reinterpret_cast<uintptr_t>(info->pAddr)).Add("\n");
  }
  text.Add("Backtrace:\n");
  bool ok = WriteAllFd(fd, text.Get(), text.Length());
  void* frames[64];
  int count = ::backtrace(frames, 64);
  if (count > 0) ::backtrace_symbols_fd(frames, count, fd);
  if (::close(fd) != 0) ok = false;
  return ok;
}

bool InstallCrashAltStack() {
  // The installing thread uses the static stack; other threads get their own block.
  static std::atomic<bool> staticUsed{false};
  stack_t ss{};
  if (::sigaltstack(nullptr, &ss) == 0 && !(ss.ss_flags & SS_DISABLE)) return true;
  ss = stack_t{};
  bool expected = false;
  if (staticUsed.compare_exchange_strong(expected, true)) {
    ss.ss_sp = gAltStack;
    ss.ss_size = sizeof gAltStack;
  } else {
    ss.ss_size = sizeof gAltStack;
    ss.ss_sp = new (std::nothrow) char[ss.ss_size]; // lives as long as the thread may crash
    if (!ss.ss_sp) return false;
  }
  return ::sigaltstack(&ss, nullptr) == 0;
}

bool InstallCrashHandler(DCrashHandlerFn handler) {
  gHandler = handler;
  // The first backtrace loads the unwinder; do it now, not inside the handler.
  void* frames[4];
  ::backtrace(frames, 4);
  bool ok = InstallCrashAltStack();
  struct sigaction sa {};
  sa.sa_sigaction = OnFatalSignal;
  // SA_NODEFER: a fault inside the handler re-enters it and ends the process.
  sa.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
  sigemptyset(&sa.sa_mask);
  for (int sig : kFatalSignals) {
    if (::sigaction(sig, &sa, nullptr) != 0) ok = false;
  }
  return ok;
}
