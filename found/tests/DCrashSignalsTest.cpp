// Crash reports: the report file, its mode, the memory lines, and a real crash in a child.
#include "found/os/DCrashSignals.h"

#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <regex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

TEST(DSafeText, FormatsLikePrintf) {
  // 131072 and 393216 bytes are exact ties (0.125 and 0.375 MB).
  const uint64_t cases[] = {0, 1048576, 5767168, 12345678, 1ULL << 47, 5242, 5243, 131072, 393216, 1048575};
  for (uint64_t bytes : cases) {
    char expected[64];
    std::snprintf(expected, sizeof expected, "%.2f", static_cast<double>(bytes) / 1048576);
    DSafeText t;
    t.AddMB(bytes);
    EXPECT_STREQ(t.Get(), expected) << bytes;
  }
  DSafeText t;
  t.AddInt(-42).Add(" ").AddInt(0).Add(" ").AddHex(0xbeef);
  EXPECT_STREQ(t.Get(), "-42 0 0xbeef");
}

TEST(CrashReport, WritesCommentMemoryLinesAndBacktraceWithOwnerOnlyMode) {
  vyrtest::TempDir dir;
  std::string path = dir / "crash.dmp";
  vyrtest::WriteFile(path, "old content that must go");
  ASSERT_EQ(chmod(path.c_str(), 0644), 0);

  DCrashInfo info;
  info.iSignal = SIGSEGV;
  ASSERT_TRUE(WriteCrashReport(path.c_str(), "1.0.0", "7", &info));
  std::string text = vyrtest::ReadFile(path);
  EXPECT_TRUE(std::regex_search(text, std::regex("^Dump created with version: 1\\.0\\.0 Build 7\n"
                                                 "Physical Memory Usage = [0-9]+\\.[0-9]{2} MB\n"
                                                 "Total Physical Memory = [0-9]+\\.[0-9]{2} MB\n"
                                                 "Total Virtual Memory = [0-9]+\\.[0-9]{2} MB\n")))
      << text;
  EXPECT_NE(text.find("SIGSEGV"), std::string::npos);
  EXPECT_NE(text.find("Backtrace:\n"), std::string::npos);
  EXPECT_EQ(text.find("old content"), std::string::npos);
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // Without crash information the report still holds the comment.
  ASSERT_TRUE(WriteCrashReport(path.c_str(), "1.0.0", "7", nullptr));
  EXPECT_EQ(vyrtest::ReadFile(path).find("Signal:"), std::string::npos);

  EXPECT_FALSE(WriteCrashReport((dir / "missing/crash.dmp").c_str(), "1", "1", nullptr));
}

namespace {
std::string gChildReport;
void WriteChildReport(const DCrashInfo& info) { WriteCrashReport(gChildReport.c_str(), "1", "1", &info); }
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winfinite-recursion"
int Recurse(int depth) {
  volatile char pad[4096];
  pad[0] = static_cast<char>(depth);
  return Recurse(depth + 1) + pad[0];
}
#pragma GCC diagnostic pop
} // namespace

TEST(CrashReport, HandlerRunsOnAltStackForNullPointerAndStackOverflow) {
  VYR_SKIP_UNDER_ASAN();
  vyrtest::TempDir dir;
  gChildReport = dir / "child.dmp";
  int status = vyrtest::RunInChild([] {
    InstallCrashHandler(WriteChildReport);
    volatile int* p = nullptr;
    *p = 1;
  });
  EXPECT_EQ(status, 94);
  EXPECT_NE(vyrtest::ReadFile(gChildReport).find("SIGSEGV"), std::string::npos);

  gChildReport = dir / "overflow.dmp";
  status = vyrtest::RunInChild([] {
    InstallCrashHandler(WriteChildReport);
    Recurse(0);
  });
  EXPECT_EQ(status, 94) << "a stack overflow is reported on the alternate stack";
  EXPECT_NE(vyrtest::ReadFile(gChildReport).find("Dump created with version: "), std::string::npos);
}
