// Shared test helpers: temporary folders, environment guards, child processes.
#pragma once

#include <functional>
#include <string>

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
