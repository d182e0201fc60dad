// DTimer and DProfiler: call counting, continuation, report lines and the report file.
#include "found/sys/DTimer.h"

#include "found/os/DOs.h"
#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {
std::string ReportLine(const DTimer& t) {
  char buf[256] = {0};
  FILE* f = fmemopen(buf, sizeof buf - 1, "w");
  t.Report(f);
  std::fclose(f);
  return buf;
}
} // namespace

TEST(DTimer, CountsCallsAndIntervals) {
  DTimer::Init();
  DTimer t("work");
  t.Start();
  t.Start(); // still one running interval
  SleepMs(20);
  t.Stop();
  EXPECT_EQ(t.GetNumCalls(), 2);
  double first = t.GetSec();
  EXPECT_GE(first, 0.015);
  EXPECT_FALSE(t.IsRunning());

  t.Stop(); // not running: nothing added
  EXPECT_EQ(t.GetSec(), first);

  t.Cont();
  SleepMs(20);
  t.Stop();
  EXPECT_EQ(t.GetNumCalls(), 2) << "Cont counts no call";
  EXPECT_GE(t.GetSec(), first + 0.015);

  t.Start();
  t.Reset();
  EXPECT_EQ(t.GetNumCalls(), 0);
  EXPECT_EQ(t.GetSec(), 0);
  EXPECT_FALSE(t.IsRunning()) << "Reset drops a running interval";
  EXPECT_EQ(t.AvgTimeMS(), 0);
  EXPECT_STREQ(DTimer().GetName(), "timer");
}

TEST(DTimer, ReportLinePicksTheUnitOfTheAverage) {
  DTimer::Init();
  struct Case {
    int calls;
    int64_t ticks;
    const char* expected;
  } cases[] = {
      {3, 6000, "                          load: #calls:    3 | total(s): 6.0000 | avg( s):2.0000\n"},
      {2, 20, "                          load: #calls:    2 | total(s): 0.0200 | avg(ms):10.0000\n"},
      {0, 0, "                          load: #calls:    0 | total(s): 0.0000 | avg(ns):0.0000\n"},
  };
  for (const Case& c : cases) {
    DTimer t("load");
    t.iCalls = c.calls;
    t.iTotal = c.ticks;
    EXPECT_EQ(ReportLine(t), c.expected);
  }
}

TEST(DProfiler, ListFollowsLifetimeAndReportSortsAndResets) {
  DTimer::Init();
  vyrtest::TempDir dir;
  std::string path = dir / "Lumigrafix_Profile.txt";

  DProfiler::WriteReportFile(path.c_str());
  EXPECT_FALSE(std::filesystem::exists(path)) << "no profilers, no file";

  DProfiler a("short");
  {
    DProfiler gone("gone");
    EXPECT_EQ(DProfiler::GetList().GetSize(), 2);
  }
  DProfiler b("long");
  ASSERT_EQ(DProfiler::GetList().GetSize(), 2);
  EXPECT_EQ(DProfiler::GetList().GetAt(0), &a);
  EXPECT_EQ(DProfiler::GetList().GetAt(1), &b);

  a.tTimer.iCalls = 1;
  a.tTimer.iTotal = 5;
  b.tTimer.iCalls = 1;
  b.tTimer.iTotal = 3000;
  DProfiler::WriteReportFile(path.c_str());
  std::string text = vyrtest::ReadFile(path);
  size_t posLong = text.find("long:");
  size_t posShort = text.find("short:");
  ASSERT_NE(posLong, std::string::npos);
  ASSERT_NE(posShort, std::string::npos);
  EXPECT_LT(posLong, posShort);
  for (DProfiler* p : DProfiler::GetList()) {
    EXPECT_EQ(p->tTimer.GetNumCalls(), 0);
    EXPECT_EQ(p->tTimer.GetSec(), 0);
  }

  DProfiler c("copy");
  c = b;
  EXPECT_EQ(DProfiler::GetList().GetSize(), 3) << "assignment does not touch the list";
}
