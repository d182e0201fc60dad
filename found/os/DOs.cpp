// Operating-system layer on Linux.
#include "found/os/DOs.h"

#include "found/cnfg/DSysCnfg.h"
#include "found/os/DFileOs.h"
#include "found/os/DSysQuery.h"

#include <string>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <mutex>
#include <netdb.h>
#include <arpa/inet.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <sys/sysinfo.h>
#include <sys/types.h>
#include <thread>
#include <time.h>
#include <unistd.h>

#ifndef VYR_VERSION_RESOURCE
#define VYR_VERSION_RESOURCE "1, 0, 0, 1"
#endif

// The version record of the installation, in the comma form of a version resource.
extern "C" __attribute__((visibility("default"))) const char VyrVersionResource[] = VYR_VERSION_RESOURCE;

namespace {

thread_local DString tlsDynLibError;

DString WithSlash(DString path) {
  if (path.IsEmpty() || path.GetAt(path.GetLength() - 1) != '/') path += '/';
  return path;
}

void MakeAllDirs(const DString& path) { DirCreateAll(path.GetStr()); }

DString ProductVersionOf(const char* resource) {
  DString v(resource);
  int comma = v.ReverseFind(',');
  if (comma < 0) return DString();
  DString r = v.Left(comma);
  r.Remove(' ');
  r.Replace(',', '.');
  return r;
}

} // namespace

// ---- processes and clocks ----

void TerminateSelf(int exitCode) { _exit(exitCode); }

int64_t GetEpochFileTime() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 10000000LL + ts.tv_nsec / 100;
}

int64_t GetSysFileTime() { return GetEpochFileTime() + 116444736000000000LL; }

uint32_t GetTickCnt() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000u + ts.tv_nsec / 1000000);
}

void SleepMs(unsigned milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

uint32_t GetProcessCPUSec() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return static_cast<uint32_t>(ru.ru_utime.tv_sec) + static_cast<uint32_t>(ru.ru_stime.tv_sec);
}

int32_t GetCurProcessId() { return static_cast<int32_t>(getpid()); }

int32_t GetNumProcessors() {
  long n = sysconf(_SC_NPROCESSORS_ONLN);
  return n < 1 ? 1 : static_cast<int32_t>(n);
}

int64_t GetCurThreadId() { return static_cast<int64_t>(syscall(SYS_gettid)); }

int SetThreadPriorityOf(int64_t threadId, int priority) {
  // Windows priorities run from -15 (idle) to 15 (time critical); nice from 19 to -20.
  int nice = -priority * 2;
  if (priority <= -15) nice = 19;
  if (nice > 19) nice = 19;
  if (nice < -20) nice = -20;
  if (setpriority(PRIO_PROCESS, static_cast<id_t>(threadId), nice) == 0) return 0;
  // Raising the priority needs rights a normal user lacks; keep the current one.
  return errno;
}

// ---- errors ----

unsigned GetDosErrno() { return static_cast<unsigned>(errno); }
uint32_t GetLastErr() { return static_cast<uint32_t>(errno); }

DString GetLastErrorText() {
  int code = errno;
  if (!code) return DString();
  char buf[256];
  const char* text = strerror_r(code, buf, sizeof buf);
  if (!text || !*text) return DString();
  return DString::Printf("%s (code=%lu)", text, static_cast<unsigned long>(code));
}

// ---- streams ----

int64_t GetStreamPos(FILE* stream) {
  if (!stream) return -1;
  return static_cast<int64_t>(ftello(stream));
}

bool SetStreamPos(FILE* stream, uint64_t position) {
  if (!stream) return false;
  return fseeko(stream, static_cast<off_t>(position), SEEK_SET) == 0;
}

int OpenPrivateTmpFile(const char* path, int extraFlags) {
  if (!path || !*path) {
    errno = ENOENT;
    return -1;
  }
  int fd = ::open(path, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | extraFlags, 0600);
  if (fd < 0) return -1;
  // Only a regular file of our own is taken (an existing name may be anyone's).
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
    ::close(fd);
    errno = EACCES;
    return -1;
  }
  ::fchmod(fd, 0600);
  ::unlink(path);
  return fd;
}

FILE* OpenTmpStream(const char* path) {
  int fd = OpenPrivateTmpFile(path, O_TRUNC);
  if (fd < 0) return nullptr;
  FILE* f = fdopen(fd, "w+b");
  if (!f) ::close(fd);
  return f;
}

// ---- files and folders ----

int IsDir(const char* path) {
  struct stat st {};
  if (!path || ::stat(path, &st) != 0) return 0;
  return S_ISDIR(st.st_mode) ? 1 : 0;
}

int MakeDir(const char* path) {
  DString p(path);
  while (!p.IsEmpty()) {
    char last = p.GetAt(p.GetLength() - 1);
    if (last != '/' && last != '\\') break;
    p.Delete(p.GetLength() - 1, 1);
  }
  if (!p.IsEmpty() && p.GetAt(p.GetLength() - 1) == '.') return 20;
  if (p.IsEmpty()) {
    errno = ENOENT;
    return -1;
  }
  return ::mkdir(p.GetStr(), 0777) == 0 ? 0 : -1;
}

bool DirCreateAll(const char* path) {
  if (!path || !*path) return false;
  DString part;
  for (int i = 0; path[i]; ++i) {
    char c = path[i] == '\\' ? '/' : path[i];
    if (c == '/' && i > 0 && !IsDir(part.GetStr())) ::mkdir(part.GetStr(), 0777);
    part += c;
  }
  if (!IsDir(part.GetStr())) ::mkdir(part.GetStr(), 0777);
  return IsDir(part.GetStr()) == 1;
}

int RemoveDir(const char* path) { return path && ::rmdir(path) == 0 ? 0 : -1; }

bool FileCopy(const char* from, const char* to) {
  if (!from || !to) return false;
  // Non-blocking open: a FIFO without writer must not hang the copy.
  int in = ::open(from, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (in < 0) return false;
  struct stat st {};
  if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(in);
    errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    return false;
  }
  // Write beside the target, then rename over it: an existing target is never lost.
  // A unique, newly created name: concurrent copies never share it, and a link
  // placed there beforehand is not followed.
  DString tmp = DString::Printf("%s.tmpXXXXXX", to);
  int out = ::mkostemp(tmp.GetBuffer(), O_CLOEXEC);
  if (out >= 0) ::fchmod(out, st.st_mode & 0777);
  if (out < 0) {
    int e = errno;
    ::close(in);
    errno = e;
    return false;
  }
  char buf[1 << 16];
  bool ok = true;
  for (;;) {
    ssize_t n = ::read(in, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    for (ssize_t done = 0; done < n;) {
      ssize_t w = ::write(out, buf + done, static_cast<size_t>(n - done));
      if (w < 0) {
        if (errno == EINTR) continue;
        ok = false;
        break;
      }
      done += w;
    }
    if (!ok) break;
  }
  int e = errno;
  ::close(in);
  if (ok && ::fsync(out) != 0) ok = false;
  if (::close(out) != 0) ok = false;
  if (ok && ::rename(tmp.GetStr(), to) != 0) ok = false;
  if (!ok) {
    e = errno ? errno : e;
    ::unlink(tmp.GetStr());
    errno = e;
  }
  return ok;
}

namespace {

// Renames without ever replacing the target, in one step. Where the file system
// has no such rename, a hard link (which fails on an existing name) stands in.
bool RenameNoReplace(const char* from, const char* to) {
  if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  if (::link(from, to) != 0) return false;
  ::unlink(from);
  return true;
}

} // namespace

bool FileMove(const char* from, const char* to) {
  if (!from || !to) return false;
  if (RenameNoReplace(from, to)) return true;
  if (errno != EXDEV) return false;
  // Another file system: a whole copy beside the target, then moved into place.
  DString folder(to);
  int slash = folder.ReverseFind('/');
  folder = slash >= 0 ? folder.Left(slash + 1) : DString("./");
  DString tmp = CreateTempFileName(folder.GetStr(), ".vyrmove");
  if (tmp.IsEmpty()) return false;
  bool ok = FileCopy(from, tmp.GetStr()) && RenameNoReplace(tmp.GetStr(), to);
  int e = errno;
  if (!ok) {
    ::unlink(tmp.GetStr());
    errno = e;
    return false;
  }
  return ::unlink(from) == 0;
}

bool GetFileTimes(const char* path, int64_t* creation, int64_t* lastAccess, int64_t* lastWrite) {
  struct statx sx {};
  if (!path || ::statx(AT_FDCWD, path, 0, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) return false;
  auto ft = [](const statx_timestamp& t) {
    return static_cast<int64_t>(t.tv_sec) * 10000000LL + t.tv_nsec / 100 + 116444736000000000LL;
  };
  if (creation) *creation = (sx.stx_mask & STATX_BTIME) ? ft(sx.stx_btime) : 0;
  if (lastAccess) *lastAccess = ft(sx.stx_atime);
  if (lastWrite) *lastWrite = ft(sx.stx_mtime);
  return true;
}

DString GetFullPath(const char* path) {
  if (!path || !*path) return DString();
  DString p(path);
  p.Replace('\\', '/');
  if (p.GetAt(0) != '/') {
    // Without a current folder a relative path has no full form (not "/" + path).
    DString cwd = GetCwd();
    if (cwd.IsEmpty()) return DString();
    p = WithSlash(cwd) + p;
  }
  // Collapse "." and ".." textually (the path need not exist).
  DString out;
  int i = 0, n = p.GetLength();
  const char* s = p.GetStr();
  while (i < n) {
    while (i < n && s[i] == '/') ++i;
    int j = i;
    while (j < n && s[j] != '/') ++j;
    DString part;
    part.SetString(s + i, j - i);
    if (part == ".." ) {
      int k = out.ReverseFind('/');
      if (k >= 0) out = out.Left(k);
    } else if (!part.IsEmpty() && part != ".") {
      out += '/';
      out += part;
    }
    i = j;
  }
  if (out.IsEmpty()) out = "/";
  if (p.GetAt(p.GetLength() - 1) == '/' && out != "/") out += '/';
  return out;
}

DString GetCwd() {
  char buf[PATH_MAX];
  if (!::getcwd(buf, sizeof buf)) return DString();
  return DString(buf);
}

DString CreateTempFileName(const char* folder, const char* prefix) {
  DString dir = folder && *folder ? WithSlash(DString(folder)) : GetSysTempDir();
  DString templ = dir + (prefix ? prefix : "") + "XXXXXX";
  int fd = ::mkstemp(templ.GetBuffer());
  if (fd < 0) return DString();
  ::close(fd);
  return templ;
}

// ---- user and system folders ----

DString GetOSUserName() {
  static std::mutex mtx;
  static DString name;
  std::lock_guard<std::mutex> lock(mtx); // first calls may come from several threads
  if (name.IsEmpty()) {
    passwd pw{};
    passwd* result = nullptr;
    char buf[1024];
    if (getpwuid_r(geteuid(), &pw, buf, sizeof buf, &result) == 0 && result && result->pw_name)
      name.SetString(result->pw_name, 256);
    else if (const char* user = std::getenv("USER"))
      name.SetString(user, 256);
  }
  return name;
}

DString GetSysTempDir() {
  const char* dir = std::getenv("TMPDIR");
  if (dir && *dir) return WithSlash(DString(dir));
  return DString("/tmp/");
}

DString GetAppDataDir(bool common) {
  DString dir;
  if (common) {
    const char* c = std::getenv("VYR_COMMON_APPDATA");
    dir = c && *c ? c : "/var/lib";
  } else {
    const char* x = std::getenv("XDG_DATA_HOME");
    if (x && *x) {
      dir = x;
    } else {
      const char* home = std::getenv("HOME");
      if (!home || !*home) return GetSysTempDir();
      dir = DString(home, "/.local/share");
    }
  }
  if (!IsDir(dir)) MakeAllDirs(dir);
  if (!IsDir(dir)) return GetSysTempDir();
  return WithSlash(dir);
}

// ---- modules and versions ----

namespace {
struct ModuleSearch {
  const char* name;
  DString path;
};

DString BaseName(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return DString(slash ? slash + 1 : path);
}

int FindModule(dl_phdr_info* info, size_t, void* data) {
  auto* search = static_cast<ModuleSearch*>(data);
  if (!info->dlpi_name || !*info->dlpi_name) return 0;
  DString base = BaseName(info->dlpi_name);
  DString wanted = BaseName(search->name);
  // Accept the file name with or without the "lib" prefix and the ".so" suffix.
  if (base == wanted || base == wanted + ".so" || base == "lib" + wanted || base == "lib" + wanted + ".so") {
    search->path = info->dlpi_name;
    return 1;
  }
  return 0;
}
} // namespace

DString GetModulePath(const char* moduleFileName) {
  if (moduleFileName && *moduleFileName) {
    ModuleSearch search{moduleFileName, DString()};
    dl_iterate_phdr(FindModule, &search);
    if (!search.path.IsEmpty()) return search.path.Left(260);
  }
  char buf[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return DString();
  buf[n] = 0;
  return DString(buf).Left(260);
}

DString GetModuleVersionStr() {
  DString v(VyrVersionResource);
  int comma = v.ReverseFind(',');
  DString r = comma >= 0 ? v.Mid(comma + 1) : v;
  r.Remove(' ');
  return r;
}

DString GetFileProductVersion(const char* path) {
  if (!path || !*path) return DString();
  void* h = dlopen(path, RTLD_LAZY | RTLD_NOLOAD);
  if (!h) return DString();
  auto* resource = static_cast<const char*>(dlsym(h, "VyrVersionResource"));
  DString r = resource ? ProductVersionOf(resource) : DString();
  dlclose(h);
  return r;
}

DString GetEngineProductVersion() { return ProductVersionOf(VyrVersionResource); }

DString GetRegisteredOrg() {
  const char* org = std::getenv("VYR_REGISTERED_ORG");
  return DString(org);
}

int GetServerClass(const char*) { return 0; }

void* LoadDynLib(const char* path) {
  if (!path) return nullptr;
  void* h = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (!h) {
    const char* e = dlerror();
    tlsDynLibError = e ? e : "";
  }
  return h;
}

bool FreeDynLib(void* module) { return module && dlclose(module) == 0; }

void* GetDynLibProc(void* module, const char* name) {
  if (!module || !name) return nullptr;
  dlerror();
  void* p = dlsym(module, name);
  if (!p) {
    const char* e = dlerror();
    tlsDynLibError = e ? e : "";
  }
  return p;
}

DString GetDynLibError() { return tlsDynLibError; }

// ---- network identity ----

DString GetHostName() {
  char buf[257];
  if (gethostname(buf, 256) != 0) return DString();
  buf[256] = 0;
  return DString(buf);
}

DString GetHostAddr(const char* name) {
  DString host = name && *name ? DString(name) : GetHostName();
  addrinfo hints{};
  hints.ai_family = AF_INET;
  addrinfo* res = nullptr;
  if (getaddrinfo(host.GetStr(), nullptr, &hints, &res) != 0 || !res) return DString();
  char buf[INET_ADDRSTRLEN] = {0};
  auto* sin = reinterpret_cast<sockaddr_in*>(res->ai_addr);
  inet_ntop(AF_INET, &sin->sin_addr, buf, sizeof buf);
  freeaddrinfo(res);
  return DString(buf);
}

// ---- memory and disk ----

int64_t FreeMemKBFrom(uint64_t freeVirtualBytes, uint64_t freePageFileBytes) {
  if (freeVirtualBytes < 106955776ULL) return 0;
  int64_t virt = static_cast<int64_t>(freeVirtualBytes / 1024) - 104448;
  int64_t page = static_cast<int64_t>(freePageFileBytes / 1024);
  return virt < page ? virt : page;
}

int64_t GetFreeMemKB() {
  DMemStatus status;
  if (!QueryMemStatus(status)) return 0;
  return FreeMemKBFrom(status.iAvailVirtual, status.iAvailPageFile);
}

int64_t GetFreePhysMemKB() {
  DMemStatus status;
  if (!QueryMemStatus(status)) return 0;
  return static_cast<int64_t>(status.iAvailPhys / 1024);
}

int64_t GetUsedVirtMemKB() {
  FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return 0;
  long long pages = 0;
  if (std::fscanf(f, "%lld", &pages) != 1) pages = 0;
  std::fclose(f);
  return pages * sysconf(_SC_PAGESIZE) / 1024;
}

namespace {

// Direct-I/O alignment of a file, or of a nameless probe file in a folder; 0 where
// the file system reports none.
unsigned DirectIOAlignment(const char* path, bool folder) {
  struct statx sx {};
  int rc = -1;
  if (folder) {
    int fd = ::open(path, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) return 0;
    rc = ::statx(fd, "", AT_EMPTY_PATH, STATX_DIOALIGN, &sx);
    ::close(fd);
  } else {
    rc = ::statx(AT_FDCWD, path, 0, STATX_DIOALIGN, &sx);
  }
  if (rc != 0 || !(sx.stx_mask & STATX_DIOALIGN) || !sx.stx_dio_offset_align) return 0;
  return sx.stx_dio_offset_align > sx.stx_dio_mem_align ? sx.stx_dio_offset_align : sx.stx_dio_mem_align;
}

} // namespace

bool GetSectorSize(const char* path, unsigned* bytes) {
  struct statvfs sv {};
  if (!path || !bytes || ::statvfs(path, &sv) != 0) return false;
  if (unsigned align = DirectIOAlignment(path, IsDir(path) == 1)) {
    *bytes = align;
    return true;
  }
  // The fundamental block size stands in for the sector size; never below 512.
  unsigned size = static_cast<unsigned>(sv.f_frsize ? sv.f_frsize : sv.f_bsize);
  if (size == 0) return false;
  *bytes = size < 512 ? 512 : size;
  return true;
}

// ---- identity ----

DString CreateGUIDStr() {
  unsigned char b[16];
  FILE* f = std::fopen("/dev/urandom", "rb");
  if (!f) return DString();
  size_t n = std::fread(b, 1, sizeof b, f);
  std::fclose(f);
  if (n != sizeof b) return DString();
  b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);
  b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);
  return DString::Printf("%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", b[0], b[1], b[2],
                         b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
}

// ---- text ----

int RemoveChar(DString& text, char c) { return text.Remove(c); }

// ---- file access and attributes ----

#include <dirent.h>

bool PathAccess(const char* path, int mode) {
  if (!path || !*path) return false;
  int m = F_OK;
  if (mode & eAccessWrite) m |= W_OK;
  if (mode & eAccessRead) m |= R_OK;
  if (mode & eAccessSearch) m |= X_OK;
  return ::access(path, m) == 0;
}

int64_t GetFileSize64(const char* path) {
  struct stat st {};
  if (!path || ::stat(path, &st) != 0) return -1;
  return static_cast<int64_t>(st.st_size);
}

bool SetCwd(const char* path) { return path && ::chdir(path) == 0; }

bool MakeFileWritable(const char* path, bool readable) {
  struct stat st {};
  if (!path || ::stat(path, &st) != 0) return false;
  mode_t mode = (st.st_mode & 07777) | S_IWUSR;
  if (readable) mode |= S_IRUSR;
  return ::chmod(path, mode) == 0;
}

namespace {
int64_t FileTimeOf(const timespec& t) {
  return static_cast<int64_t>(t.tv_sec) * 10000000LL + t.tv_nsec / 100 + 116444736000000000LL;
}
} // namespace

bool GetFileAttrData(const char* path, DFileAttrData& data) {
  struct stat st {};
  if (!path || ::stat(path, &st) != 0) return false;
  uint32_t attr = 0;
  if (S_ISDIR(st.st_mode)) attr |= eFileAttrDirectory;
  if (::access(path, W_OK) != 0 && errno != ENOENT) attr |= eFileAttrReadOnly;
  const char* name = std::strrchr(path, '/');
  name = name ? name + 1 : path;
  if (name[0] == '.' && name[1] && !(name[1] == '.' && !name[2])) attr |= eFileAttrHidden;
  if (!attr) attr = eFileAttrNormal;
  data.dwFileAttributes = attr;
  data.ftCreationTime = FileTimeOf(st.st_ctim);
  data.ftLastAccessTime = FileTimeOf(st.st_atim);
  data.ftLastWriteTime = FileTimeOf(st.st_mtim);
  data.nFileSize = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
  return true;
}

bool SetFileAttrBits(const char* path, uint32_t attributes) {
  struct stat st {};
  if (!path || ::stat(path, &st) != 0) return false;
  mode_t mode = st.st_mode & 07777;
  if (attributes & eFileAttrReadOnly) mode &= ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH);
  else mode |= S_IWUSR;
  return ::chmod(path, mode) == 0;
}

bool IsNetworkErrno(int code) {
  switch (code) {
  case ENETDOWN:
  case ENETUNREACH:
  case ENETRESET:
  case ECONNABORTED:
  case ECONNRESET:
  case ECONNREFUSED:
  case EHOSTDOWN:
  case EHOSTUNREACH:
  case ETIMEDOUT:
  case ESTALE:
  case EREMOTEIO:
  case ENOLINK:
  case ECOMM:
    return true;
  default:
    return false;
  }
}

bool ListDir(const char* path, void (*add)(const DDirEntry& entry, void* context), void* context) {
  if (!path || !*path || !add) return false;
  DIR* dir = ::opendir(path);
  if (!dir) return false;
  DString base(path);
  if (base.GetAt(base.GetLength() - 1) != '/') base += '/';
  while (dirent* e = ::readdir(dir)) {
    if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, "..")) continue;
    DDirEntry entry;
    entry.sName = e->d_name;
    DString full = base + e->d_name;
    struct stat st {};
    if (::lstat(full.GetStr(), &st) != 0) continue;
    if (S_ISLNK(st.st_mode)) {
      entry.bLink = true;
      struct stat target {};
      if (::stat(full.GetStr(), &target) == 0) st = target;
    }
    entry.bDir = S_ISDIR(st.st_mode);
    entry.iSize = entry.bDir ? 0 : static_cast<int64_t>(st.st_size);
    entry.iWriteTime = FileTimeOf(st.st_mtim);
    add(entry, context);
  }
  ::closedir(dir);
  return true;
}

std::vector<DDirEntry> ListDirEntries(const char* path, bool* opened) {
  std::vector<DDirEntry> entries;
  bool ok = ListDir(
      path, [](const DDirEntry& entry, void* context) { static_cast<std::vector<DDirEntry>*>(context)->push_back(entry); },
      &entries);
  if (opened) *opened = ok;
  return entries;
}

// ---- calendar ----

bool ToCalendarTime(int64_t seconds, bool local, DCalendarTime& out) {
  time_t t = static_cast<time_t>(seconds);
  tm fields{};
  if (!(local ? localtime_r(&t, &fields) : gmtime_r(&t, &fields))) return false;
  out.iYear = fields.tm_year + 1900;
  out.iMonth = fields.tm_mon + 1;
  out.iDay = fields.tm_mday;
  out.iHour = fields.tm_hour;
  out.iMinute = fields.tm_min;
  out.iSecond = fields.tm_sec;
  return true;
}

// ---- file status and replacing files ----

bool GetPathStat(const char* path, DFileStat& out) {
  struct stat st {};
  if (!path || ::stat(path, &st) != 0) return false;
  auto ns = [](const timespec& t) { return static_cast<int64_t>(t.tv_sec) * 1000000000LL + t.tv_nsec; };
  out.iDev = st.st_dev;
  out.iIno = st.st_ino;
  out.iRdev = st.st_rdev;
  out.iMode = st.st_mode;
  out.iNLink = static_cast<uint32_t>(st.st_nlink);
  out.iUid = st.st_uid;
  out.iGid = st.st_gid;
  out.iSize = static_cast<int64_t>(st.st_size);
  out.iATime = ns(st.st_atim);
  out.iMTime = ns(st.st_mtim);
  out.iCTime = ns(st.st_ctim);
  return true;
}

bool WriteFileReplace(const char* path, const char* data, size_t size) {
  if (!path || !*path || (!data && size)) return false;
  DString tmp;
  FILE* f = OpenReplaceStream(path, &tmp);
  if (!f) return false;
  bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
  return CloseReplaceStream(f, tmp, path, ok);
}

// ---- replacing files ----

namespace {

DString ReplaceTarget(const char* target) {
  struct stat st {};
  if (::lstat(target, &st) == 0 && S_ISLNK(st.st_mode)) {
    if (char* real = ::realpath(target, nullptr)) {
      DString path(real);
      std::free(real);
      return path;
    }
  }
  return DString(target);
}

} // namespace

FILE* OpenReplaceStream(const char* target, DString* tmpPath) {
  if (!target || !*target || !tmpPath) return nullptr;
  DString path = ReplaceTarget(target);
  struct stat st {};
  bool exists = ::stat(path.GetStr(), &st) == 0;
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    DString tmp = DString::Printf("%s.~%d.%u", path.GetStr(), static_cast<int>(getpid()), ++counter);
    int fd = ::open(tmp.GetStr(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return nullptr;
    }
    if (exists) (void)::fchmod(fd, st.st_mode & 07777);
    FILE* f = ::fdopen(fd, "w");
    if (!f) {
      ::close(fd);
      ::unlink(tmp.GetStr());
      return nullptr;
    }
    *tmpPath = tmp;
    return f;
  }
  errno = EEXIST;
  return nullptr;
}

DString CreateTempFileBeside(const char* target) {
  if (!target || !*target) return DString();
  const std::string path = ReplaceTarget(target).GetStr();
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string name = path.substr(folder.size());
  const size_t dot = name.rfind('.');
  const std::string extension = dot == std::string::npos || dot == 0 ? "" : name.substr(dot);
  std::string templ = folder + "." + name.substr(0, name.size() - extension.size()) + ".~XXXXXX" + extension;
  int fd = ::mkstemps(templ.data(), static_cast<int>(extension.size()));
  if (fd < 0) return DString();
  ::close(fd);
  return DString(templ.c_str());
}

FileBeside::FileBeside(const char* target) : tmp(CreateTempFileBeside(target)), target(target ? target : "") {}

FileBeside::~FileBeside() {
  if (!done && !tmp.IsEmpty()) ::unlink(tmp.GetStr());
}

bool FileBeside::Commit() {
  if (done || tmp.IsEmpty()) {
    errno = ENOENT;
    return false;
  }
  done = true;
  // The unique name was made private; the file takes the target's mode, or
  // that of a new image.
  struct stat st {};
  const DString real = ReplaceTarget(target.GetStr());
  (void)::chmod(tmp.GetStr(), ::stat(real.GetStr(), &st) == 0 ? (st.st_mode & 07777) : 0644);
  if (RenameOver(tmp.GetStr(), target.GetStr())) return true;
  int e = errno;
  ::unlink(tmp.GetStr());
  errno = e;
  return false;
}

bool RenameOver(const char* tmpPath, const char* target) {
  if (!tmpPath || !target) {
    errno = EINVAL;
    return false;
  }
  return ::rename(tmpPath, ReplaceTarget(target).GetStr()) == 0;
}

bool CloseReplaceStream(FILE* stream, const DString& tmpPath, const char* target, bool ok) {
  if (!stream) return false;
  bool written = ok && FlushStreamToDisk(stream);
  if (std::fclose(stream) != 0) written = false;
  if (written && target && RenameOver(tmpPath.GetStr(), target)) return true;
  int e = errno;
  ::unlink(tmpPath.GetStr());
  errno = e;
  return false;
}

// ---- module-file safety ----

DString GetRealPath(const char* path) {
  if (!path || !*path) return DString();
  char resolved[PATH_MAX];
  if (!::realpath(path, resolved)) return DString();
  return DString(resolved);
}

bool IsWorldWritable(const char* path) {
  struct stat st {};
  if (!path || !*path || ::stat(path, &st) != 0) return false;
  return (st.st_mode & S_IWOTH) != 0;
}


// ---- console control ----

namespace {

constexpr int kMaxCtrlHandlers = 8;
std::atomic<DCtrlHandlerFn> ctrlHandlers[kMaxCtrlHandlers];
std::atomic<int> ctrlHandlerCount{0};

void OnCtrlSignal(int signal) {
  int saved = errno;
  for (int i = ctrlHandlerCount.load() - 1; i >= 0; --i) {
    DCtrlHandlerFn handler = ctrlHandlers[i].load();
    if (handler && handler(signal)) {
      errno = saved;
      return;
    }
  }
  // Nobody handled it: the default action (ending the process).
  struct sigaction dflt {};
  dflt.sa_handler = SIG_DFL;
  ::sigemptyset(&dflt.sa_mask);
  ::sigaction(signal, &dflt, nullptr);
  ::raise(signal);
  errno = saved;
}

} // namespace

bool SetCtrlHandler(DCtrlHandlerFn handler) {
  static std::mutex mtx;
  std::lock_guard<std::mutex> lock(mtx);
  if (!handler) return false;
  int n = ctrlHandlerCount.load();
  if (n == kMaxCtrlHandlers) return false;
  ctrlHandlers[n].store(handler);
  ctrlHandlerCount.store(n + 1);
  if (n > 0) return true;
  struct sigaction sa {};
  sa.sa_handler = OnCtrlSignal;
  ::sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  bool ok = true;
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) ok = ::sigaction(signal, &sa, nullptr) == 0 && ok;
  if (!ok) ctrlHandlerCount.store(0);
  return ok;
}

// ---- settings ----

DString RegReadString(const char*, const char*, const char*, const char* dflt) { return DString(dflt); }

DString ReadProfileSetting(const char* key, const char* dflt) {
  if (!key || !*key) return DString(dflt);
  return DUserCnfg("Settings", false, DCnfg::eSttngPrdct).ReadString(key, DString(dflt));
}

void WriteProfileSetting(const char* key, const char* value) {
  if (!key || !*key || !value || !*value || std::strcmp(value, ".") == 0) return;
  DUserCnfg("Settings", true, DCnfg::eSttngPrdct).WriteString(key, value);
}
