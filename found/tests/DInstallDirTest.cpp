// Installation folders: found from where the foundation library was loaded.
#include "found/cnfg/DInstallDir.h"

#include "found/file/DPath.h"
#include "testsupport/TestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs this test program again with the foundation library loaded from libDir;
// the probe test writes the installation folders into the result file.
std::string ProbeWithLibraryIn(const std::string& libDir, const std::string& result) {
  std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
  pid_t pid = fork();
  if (pid == 0) {
    setenv("LD_LIBRARY_PATH", libDir.c_str(), 1);
    setenv("VYR_INSTALL_PROBE", result.c_str(), 1);
    execl(exe.c_str(), exe.c_str(), "--gtest_filter=DInstallDir.Probe", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return vyrtest::ReadFile(result);
}

// <tmp>/inst/bin holding a copy of the library, with config where asked.
std::string MakeInstallation(const vyrtest::TempDir& tmp, bool configInBin, bool configInParent) {
  std::string bin = tmp / "inst/bin";
  std::filesystem::create_directories(bin);
  std::filesystem::copy_file(std::string(std::getenv("VYR_BIN_DIR")) + "/libVyrFound.so", bin + "/libVyrFound.so");
  if (configInBin) mkdir((bin + "/config").c_str(), 0755);
  if (configInParent) mkdir((tmp / "inst/config").c_str(), 0755);
  return bin;
}

} // namespace

TEST(DInstallDir, Probe) {
  const char* out = std::getenv("VYR_INSTALL_PROBE");
  if (!out) GTEST_SKIP() << "runs only as the child of the installation tests";
  vyrtest::WriteFile(out, std::string(GetInstallBinDir(nullptr)) + "\n" + std::string(GetInstallDir()) + "\n" +
                              std::string(GetAppDir()));
}

TEST(DInstallDir, ParentWithConfigIsTheInstallation) {
  vyrtest::TempDir tmp;
  std::string bin = MakeInstallation(tmp, false, true);
  std::string inst = tmp / "inst/";
  EXPECT_EQ(ProbeWithLibraryIn(bin, tmp / "r"), bin + "/\n" + inst + "\n" + inst + "../applications");
}

TEST(DInstallDir, BinWithConfigIsTheInstallation) {
  vyrtest::TempDir tmp;
  std::string bin = MakeInstallation(tmp, true, true);
  mkdir((bin + "/applications").c_str(), 0755);
  EXPECT_EQ(ProbeWithLibraryIn(bin, tmp / "r"), bin + "/\n" + bin + "/\n" + bin + "/applications");
}

TEST(DInstallDir, NoConfigKeepsTheBinFolder) {
  vyrtest::TempDir tmp;
  std::string bin = MakeInstallation(tmp, false, false);
  EXPECT_EQ(ProbeWithLibraryIn(bin, tmp / "r"), bin + "/\n" + bin + "/\n" + bin + "/../applications");
}

TEST(DInstallDir, ModulesAndProgram) {
  std::string binDir = std::string(std::getenv("VYR_BIN_DIR")) + "/";
  EXPECT_EQ(std::string(GetInstallBinDir(nullptr)), binDir);
  EXPECT_EQ(std::string(GetInstallBinDir("libVyrFound.so")), binDir);
  EXPECT_EQ(GetExeName(), "VyrFoundTests");
  std::string exeDir = std::filesystem::read_symlink("/proc/self/exe").parent_path().string() + "/";
  EXPECT_EQ(std::string(GetInstallBinDir("no_such_module.so")), exeDir) << "the program's folder for unknown modules";
  EXPECT_EQ(GetInstallDir(), GetInstallDir());
}
