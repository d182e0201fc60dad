// Crash dumper: a crashing child leaves its report in the dump folder of the
// application data and ends with the fatal exit code.
#include "found/sys/DCrashDump.h"

#include "found/cnfg/DAppData.h"
#include "found/os/DCrashSignals.h"
#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <regex>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

TEST(DCrashDump, WriterAnswersForTheFile) {
  vyrtest::TempDir dir;
  std::string path = dir / "direct.dmp";
  ASSERT_TRUE(WriteCrashMiniDump(nullptr, path.c_str()));
  EXPECT_EQ(vyrtest::ReadFile(path).rfind("Dump created with version: ", 0), 0u);
  EXPECT_FALSE(WriteCrashMiniDump(nullptr, (dir / "no/such/folder.dmp").c_str()));
  DCrashInfo info;
  info.iSignal = 8;
  ASSERT_TRUE(WriteCrashMiniDump(&info, path.c_str()));
  EXPECT_NE(vyrtest::ReadFile(path).find("SIGFPE"), std::string::npos);
}

TEST(DCrashDump, CrashingChildLeavesAReportAndExitsFatally) {
  VYR_SKIP_UNDER_ASAN();
  vyrtest::TempDir dir;
  vyrtest::EnvGuard data("XDG_DATA_HOME", dir.Path().c_str());
  std::string errors = dir / "stderr.txt";
  static const char* kMessage = "The program stopped after an internal error.";

  int status = vyrtest::RunInChild([&] {
    int fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fd, 2);
    DAppData::Instance()->SetVrsn("1.0");
    InstallCrashDumper("Studio", kMessage);
    volatile int* p = nullptr;
    *p = 1;
  });
  EXPECT_EQ(status, 94);

  fs::path dumpDir = fs::path(dir.Path()) / "Morvantis" / "1.0" / "dump";
  ASSERT_TRUE(fs::is_directory(dumpDir));
  std::vector<fs::path> dumps(fs::directory_iterator(dumpDir), fs::directory_iterator{});
  ASSERT_EQ(dumps.size(), 1u);
  EXPECT_TRUE(std::regex_match(dumps[0].filename().string(), std::regex("Studio[0-9]+\\.dmp")));
  std::string report = vyrtest::ReadFile(dumps[0].string());
  EXPECT_EQ(report.rfind("Dump created with version: ", 0), 0u) << report;
  EXPECT_NE(report.find("SIGSEGV"), std::string::npos);
  EXPECT_EQ(fs::status(dumps[0]).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

  std::string said = vyrtest::ReadFile(errors);
  EXPECT_EQ(said, std::string(kMessage) + "\nDump file '" + dumps[0].string() + "' generated.\n");
}
