// Memory and version queries from sysinfo, getrlimit, getrusage, /proc and uname.
// The memory queries use no heap and no stdio, so a crash handler may call them.
#include "found/os/DSysQuery.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace {

// Reads a small /proc file into buf (NUL-terminated); false when it cannot be read.
bool ReadProcFile(const char* path, char* buf, size_t size) {
  int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  size_t used = 0;
  while (used + 1 < size) {
    ssize_t n = ::read(fd, buf + used, size - 1 - used);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    used += static_cast<size_t>(n);
  }
  ::close(fd);
  buf[used] = 0;
  return used > 0;
}

// Value of a "Key:   123 kB" line in bytes; false when the key is missing.
bool FindKB(const char* text, const char* key, uint64_t& bytes) {
  size_t keyLen = std::strlen(key);
  for (const char* line = text; line && *line;) {
    if (std::strncmp(line, key, keyLen) == 0 && line[keyLen] == ':') {
      const char* p = line + keyLen + 1;
      while (*p == ' ' || *p == '\t') ++p;
      uint64_t v = 0;
      while (*p >= '0' && *p <= '9') v = v * 10 + static_cast<uint64_t>(*p++ - '0');
      bytes = v * 1024;
      return true;
    }
    line = std::strchr(line, '\n');
    if (line) ++line;
  }
  return false;
}

void CopyText(char* to, size_t size, const char* from) {
  size_t n = 0;
  for (; n + 1 < size && from[n]; ++n) to[n] = from[n];
  to[n] = 0;
}

int ParseNumber(const char*& p) {
  int v = 0;
  while (*p >= '0' && *p <= '9') v = v * 10 + (*p++ - '0');
  return v;
}

} // namespace

bool QueryMemStatus(DMemStatus& status) {
  status = DMemStatus();
  struct sysinfo si {};
  if (::sysinfo(&si) != 0) return false;
  uint64_t unit = si.mem_unit ? si.mem_unit : 1;
  status.iTotalPhys = static_cast<uint64_t>(si.totalram) * unit;
  status.iAvailPhys = (static_cast<uint64_t>(si.freeram) + si.bufferram) * unit;
  char buf[8192];
  uint64_t avail = 0;
  if (ReadProcFile("/proc/meminfo", buf, sizeof buf) && FindKB(buf, "MemAvailable", avail)) status.iAvailPhys = avail;
  status.iTotalPageFile = status.iTotalPhys + static_cast<uint64_t>(si.totalswap) * unit;
  status.iAvailPageFile = status.iAvailPhys + static_cast<uint64_t>(si.freeswap) * unit;

  // The address space is the 47-bit user half on x86-64 unless a limit is set.
  status.iTotalVirtual = 1ULL << 47;
  struct rlimit rl {};
  if (::getrlimit(RLIMIT_AS, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY && rl.rlim_cur < status.iTotalVirtual)
    status.iTotalVirtual = rl.rlim_cur;
  uint64_t used = 0;
  if (ReadProcFile("/proc/self/status", buf, sizeof buf)) FindKB(buf, "VmSize", used);
  status.iAvailVirtual = used < status.iTotalVirtual ? status.iTotalVirtual - used : 0;
  return true;
}

bool QueryProcMemCounters(DProcMemCounters& counters) {
  counters = DProcMemCounters();
  struct rusage ru {};
  if (::getrusage(RUSAGE_SELF, &ru) == 0)
    counters.iPageFaultCount = static_cast<uint32_t>(ru.ru_minflt + ru.ru_majflt);
  char buf[8192];
  if (!ReadProcFile("/proc/self/status", buf, sizeof buf)) return false;
  FindKB(buf, "VmRSS", counters.iWorkingSetSize);
  FindKB(buf, "VmHWM", counters.iPeakWorkingSetSize);
  FindKB(buf, "VmSize", counters.iPagefileUsage);
  FindKB(buf, "VmPeak", counters.iPeakPagefileUsage);
  return true;
}

bool QueryOSVersion(DOSVersionInfo& version) {
  version = DOSVersionInfo();
  version.iPlatform = eOSPltfLinux;
  struct utsname u {};
  if (::uname(&u) != 0) return false;
  CopyText(version.szSysName, sizeof version.szSysName, u.sysname);
  CopyText(version.szRelease, sizeof version.szRelease, u.release);
  // "6.1.0-18-amd64": major, minor and the third number as the build.
  const char* p = u.release;
  version.iMajor = ParseNumber(p);
  if (*p == '.') version.iMinor = ParseNumber(++p);
  if (*p == '.') version.iBuild = ParseNumber(++p);
  return true;
}
