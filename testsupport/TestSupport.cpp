// Shared test helpers: temporary folders, environment guards, child processes.
#include "testsupport/TestSupport.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vyrtest {

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string templ = std::string(base && *base ? base : "/tmp") + "/vyrtest.XXXXXX";
  if (!mkdtemp(templ.data()))
    throw std::runtime_error("cannot create temporary folder " + templ);
  path = templ;
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
}

EnvGuard::EnvGuard(const char* n, const char* value) : name(n) {
  const char* cur = std::getenv(n);
  had = cur != nullptr;
  if (had) old = cur;
  if (value) setenv(n, value, 1);
  else unsetenv(n);
}

EnvGuard::~EnvGuard() {
  if (had) setenv(name.c_str(), old.c_str(), 1);
  else unsetenv(name.c_str());
}

Sandbox::Sandbox()
    : common("VYR_COMMON_APPDATA", dir.Path().c_str()), user("XDG_DATA_HOME", (dir / "user").c_str()),
      temp("TMPDIR", dir.Path().c_str()) {}

ConfigFile::ConfigFile(const std::string& prefix, const std::string& text) {
  static int counter = 0;
  name = prefix + "-" + std::to_string(getpid()) + "-" + std::to_string(++counter) + ".cfg";
  path = ConfigDir() + "/" + name;
  WriteFile(path, text);
}

ConfigFile::~ConfigFile() { std::remove(path.c_str()); }

GuardedBytes::GuardedBytes(const std::string& bytes) : size(bytes.size()) {
  size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  size_t pages = (size + page - 1) / page + 1;
  mapped = pages * page;
  void* at = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (at == MAP_FAILED) throw std::runtime_error("GuardedBytes: mmap failed");
  base = static_cast<char*>(at);
  if (mprotect(base + mapped - page, page, PROT_NONE) != 0) throw std::runtime_error("GuardedBytes: mprotect failed");
  data = base + mapped - page - size;
  if (size) std::memcpy(data, bytes.data(), size);
}

GuardedBytes::~GuardedBytes() {
  if (base) munmap(base, mapped);
}

int RunInChild(const std::function<void()>& body) {
  fflush(nullptr);
  pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    try {
      body();
    } catch (...) {
      _exit(251);
    }
    _exit(0);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

std::string BinDir() { return VYR_TS_BIN_DIR; }
std::string TestDir() { return VYR_TS_TEST_DIR; }
std::string ConfigDir() { return VYR_TS_CONFIG_DIR; }
std::string SourceDir() { return VYR_TS_SOURCE_DIR; }

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

} // namespace vyrtest
