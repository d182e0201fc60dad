// Shared test helpers: temporary folders, environment guards, child processes.
#pragma once

#include <functional>
#include <string>

// Tests that install their own fatal-signal handlers cannot run under AddressSanitizer,
// which owns those signals.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VYR_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(VYR_TEST_ASAN)
#define VYR_SKIP_UNDER_ASAN() GTEST_SKIP() << "the sanitizer owns the fatal signals"
#else
#define VYR_SKIP_UNDER_ASAN() (void)0
#endif

namespace vyrtest {

// A fresh folder under $TMPDIR (or /tmp), removed with everything in it on destruction.
class TempDir {
public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& Path() const { return path; }
  // Path of an entry inside the folder.
  std::string operator/(const std::string& name) const { return path + "/" + name; }

private:
  std::string path;
};

// Sets (or with a null value unsets) an environment variable for the scope.
class EnvGuard {
public:
  EnvGuard(const char* name, const char* value);
  ~EnvGuard();
  EnvGuard(const EnvGuard&) = delete;
  EnvGuard& operator=(const EnvGuard&) = delete;

private:
  std::string name;
  std::string old;
  bool had;
};

// A temporary folder with the user, all-users and temporary folders pointed into it.
class Sandbox {
public:
  Sandbox();
  std::string operator/(const std::string& name) const { return dir / name; }
  const std::string& Path() const { return dir.Path(); }

private:
  TempDir dir;
  EnvGuard common, user, temp;
};

// A file of a unique name ("<prefix>-<pid>-<n>.cfg") in the build's config folder,
// removed at the end; for settings that are read only from the installation.
class ConfigFile {
public:
  ConfigFile(const std::string& prefix, const std::string& text);
  ~ConfigFile();
  ConfigFile(const ConfigFile&) = delete;
  ConfigFile& operator=(const ConfigFile&) = delete;
  std::string name;
  std::string path;
};

// Runs body in a forked child; returns the child's exit status (or 128 + signal).
int RunInChild(const std::function<void()>& body);

// Folders of the build tree and the source tree (no trailing '/').
std::string BinDir();
std::string TestDir();
std::string ConfigDir();
std::string SourceDir();

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& text);

} // namespace vyrtest
