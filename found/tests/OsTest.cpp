// Operating-system layer: folders, locks, memory arithmetic, versions, modules.
#include "found/os/DMutex.h"
#include "found/os/DOs.h"
#include "found/report/Report.h"
#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

TEST(OsFolders, DirCreateRules) {
  vyrtest::TempDir dir;
  EXPECT_EQ(DirCreate((dir / "x/.").c_str()), 20);
  EXPECT_EQ(DirCreate((dir / "made///").c_str()), 0);
  EXPECT_EQ(IsDir((dir / "made").c_str()), 1);
  EXPECT_EQ(DirCreate((dir / "made").c_str()), -1);
  EXPECT_EQ(DirCreate((dir / "a/b").c_str()), -1) << "parents are not created";
  EXPECT_TRUE(DirCreateAll((dir / "a/b/c").c_str()));
  EXPECT_EQ(IsDir((dir / "a/b/c").c_str()), 1);
  EXPECT_EQ(IsDir("/nonexistent/path"), 0);
}

TEST(OsFolders, UserFoldersFollowTheEnvironment) {
  vyrtest::TempDir dir;
  vyrtest::EnvGuard data("XDG_DATA_HOME", (dir / "data").c_str());
  vyrtest::EnvGuard common("VYR_COMMON_APPDATA", (dir / "common").c_str());
  vyrtest::EnvGuard tmp("TMPDIR", dir.Path().c_str());
  EXPECT_EQ(GetAppDataDir(false), DString((dir / "data/").c_str()));
  EXPECT_EQ(IsDir((dir / "data").c_str()), 1) << "created when missing";
  EXPECT_EQ(GetAppDataDir(true), DString((dir / "common/").c_str()));
  EXPECT_EQ(GetTempDir(), DString((dir.Path() + "/").c_str()));
  DString name = CreateTempFileName(nullptr, "pre");
  EXPECT_EQ(name.Find(DString((dir / "pre").c_str()).GetStr()), 0);
}

TEST(OsFiles, FullPathOfRelativeNamesNeedsACurrentFolder) {
  vyrtest::TempDir dir;
  std::string gone = dir / "gone";
  ASSERT_EQ(DirCreate(gone.c_str()), 0);
  int status = vyrtest::RunInChild([&] {
    if (::chdir(gone.c_str()) != 0 || ::rmdir(gone.c_str()) != 0) _exit(2);
    _exit(GetFullPath("x").IsEmpty() && GetFullPath("/a/./b") == "/a/b" ? 0 : 1);
  });
  EXPECT_EQ(status, 0);
}

TEST(OsFiles, ReplacingAFileNeverWritesThroughALinkAtTheTemporaryName) {
  vyrtest::TempDir dir;
  vyrtest::WriteFile(dir / "victim", "keep");
  vyrtest::WriteFile(dir / "a", "new");
  std::string suffix = ".tmp" + std::to_string(GetCurProcessId());
  for (const char* target : {"copied", "written"}) {
    std::string tmp = dir / (std::string(target) + suffix);
    ASSERT_EQ(::symlink((dir / "victim").c_str(), tmp.c_str()), 0);
  }
  EXPECT_TRUE(FileCopy((dir / "a").c_str(), (dir / "copied").c_str()));
  EXPECT_TRUE(WriteFileReplace((dir / "written").c_str(), "text", 4));
  EXPECT_EQ(vyrtest::ReadFile(dir / "victim"), "keep");
  EXPECT_EQ(vyrtest::ReadFile(dir / "copied"), "new");
  EXPECT_EQ(vyrtest::ReadFile(dir / "written"), "text");
}

TEST(OsFiles, CopyOverwritesAndMoveRefusesExistingTarget) {
  vyrtest::TempDir dir;
  vyrtest::WriteFile(dir / "a", "new");
  vyrtest::WriteFile(dir / "b", "old");
  EXPECT_TRUE(FileCopy((dir / "a").c_str(), (dir / "b").c_str()));
  EXPECT_EQ(vyrtest::ReadFile(dir / "b"), "new");
  EXPECT_FALSE(FileCopy((dir / "missing").c_str(), (dir / "b").c_str()));
  EXPECT_EQ(vyrtest::ReadFile(dir / "b"), "new");
  EXPECT_FALSE(FileMove((dir / "a").c_str(), (dir / "b").c_str()));
  EXPECT_TRUE(FileMove((dir / "a").c_str(), (dir / "c").c_str()));
  EXPECT_EQ(vyrtest::ReadFile(dir / "c"), "new");
  FILE* tmp = OpenTmpStream((dir / "t").c_str());
  ASSERT_NE(tmp, nullptr);
  std::fputs("abc", tmp);
  EXPECT_EQ(GetFilePos(tmp), 3);
  EXPECT_TRUE(SetFilePos(tmp, 1));
  EXPECT_EQ(std::fgetc(tmp), 'b');
  std::fclose(tmp);
  EXPECT_EQ(GetFilePos(nullptr), -1);
}

TEST(OsMemory, FreeMemoryThreshold) {
  EXPECT_EQ(FreeMemKBFrom(106955775ULL, 1ULL << 40), 0);
  EXPECT_EQ(FreeMemKBFrom(106955776ULL, 1ULL << 40), 106955776 / 1024 - 104448);
  EXPECT_EQ(FreeMemKBFrom(1ULL << 40, 2048), 2);
  EXPECT_GT(GetUsedVirtMemKB(), 0);
}

TEST(OsIdentity, GuidAndVersions) {
  DString a = CreateGUIDStr(), b = CreateGUIDStr();
  EXPECT_EQ(a.GetLength(), 36);
  EXPECT_NE(a, b);
  EXPECT_EQ(a.Find('{'), -1);
  EXPECT_EQ(a, DString(a).MakeUpper());
  EXPECT_EQ(GetEngineProductVersion(), "1.0.0");
  EXPECT_EQ(GetModuleVersionStr(), "1");
  EXPECT_FALSE(GetOSUserName().IsEmpty());
  EXPECT_FALSE(GetModulePath(nullptr).IsEmpty());
  EXPECT_NE(GetModulePath("VyrFound").Find("libVyrFound.so"), -1);
  EXPECT_EQ(GetHostIPAddr("localhost"), "127.0.0.1");
  EXPECT_TRUE(GetHostIPAddr("no-such-host.invalid").IsEmpty());
}

TEST(OsModules, LoadAndLookUp) {
  void* h = LoadDynLib(GetModulePath("VyrFound"));
  ASSERT_NE(h, nullptr);
  EXPECT_NE(GetDynLibProc(h, "VyrVersionResource"), nullptr);
  EXPECT_EQ(GetDynLibProc(h, "NoSuchExport"), nullptr);
  EXPECT_TRUE(FreeDynLib(h));
  EXPECT_EQ(LoadDynLib("/nonexistent/module.so"), nullptr);
  EXPECT_FALSE(GetDynLibError().IsEmpty());
}

TEST(DMutex, RecursiveAndScoped) {
  DMutex mtx;
  EXPECT_TRUE(mtx.Lock());
  EXPECT_TRUE(mtx.Lock());
  mtx.Unlock();
  mtx.Unlock();
  {
    DSingleLock idle(&mtx, false);
    EXPECT_FALSE(idle.IsLocked());
  }
  std::atomic<bool> got{false};
  {
    DSingleLock held(&mtx, true);
    std::thread other([&] { got = mtx.Lock(10); });
    other.join();
    EXPECT_FALSE(got);
  }
  std::thread after([&] {
    got = mtx.Lock(1000);
    if (got) mtx.Unlock();
  });
  after.join();
  EXPECT_TRUE(got);
}

TEST(DMutex, OnlyTheOwnerReleases) {
  DMutex mtx;
  EXPECT_FALSE(mtx.Unlock()) << "nobody holds it";
  ASSERT_TRUE(mtx.Lock());
  bool released = true;
  std::thread other([&] { released = mtx.Unlock(); });
  other.join();
  EXPECT_FALSE(released);
  std::atomic<bool> got{true};
  std::thread probe([&] { got = mtx.Lock(10); });
  probe.join();
  EXPECT_FALSE(got) << "still held by its owner";
  EXPECT_TRUE(mtx.Unlock());
}

namespace {
std::vector<std::string> gWarnings;
class WarnDevice : public DMsgDevice {
protected:
  void Write(const DString& text) override { gWarnings.emplace_back(text.GetStr()); }
  bool Question(const DString&, bool) override { return true; }
};
} // namespace

TEST(DSingleWarnLock, WarnsAfterEverySlice) {
  WarnDevice dev;
  DMsgDevice* saved = Report::SetDeviceOut(&dev);
  DMutex mtx;
  std::atomic<bool> locked{false};
  std::thread holder([&] {
    DSingleLock lock(&mtx, true);
    locked = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  });
  while (!locked) std::this_thread::yield();
  {
    DSingleWarnLock lock(&mtx, "LoadProject", 1);
    EXPECT_TRUE(lock.IsLocked());
  }
  holder.join();
  Report::SetDeviceOut(saved);
  ASSERT_GE(gWarnings.size(), 2u);
  EXPECT_EQ(gWarnings[0], "Mutex timeout 1 of 1 s in function LoadProject");
  EXPECT_EQ(gWarnings[1], "Mutex timeout 2 of 1 s in function LoadProject");
}

TEST(DUseCntr, WaitZeroReturnsWhenUsersAreDone) {
  DUseCntr counter;
  { DUseCntrLock none(nullptr); }
  std::thread user;
  {
    DUseCntrLock lock(&counter);
    EXPECT_EQ(counter.GetCount(), 1);
    counter.AddUse();
    user = std::thread([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      counter.RmvUse();
    });
  }
  counter.WaitZero();
  EXPECT_EQ(counter.GetCount(), 0);
  user.join();
}

TEST(OsIdentity, UserNameOnConcurrentFirstCalls) {
  std::atomic<bool> go{false};
  std::vector<std::string> names(8);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < names.size(); ++i)
    threads.emplace_back([&, i] {
      while (!go) std::this_thread::yield();
      names[i] = GetOSUserName().GetStr();
    });
  go = true;
  for (auto& t : threads) t.join();
  for (const auto& n : names) EXPECT_EQ(n, names[0]);
  EXPECT_FALSE(names[0].empty());
}

TEST(OsFiles, ConcurrentCopiesToOneTargetStayWhole) {
  vyrtest::TempDir dir;
  const std::string a(1 << 18, 'a'), b(1 << 18, 'b');
  vyrtest::WriteFile(dir / "a", a);
  vyrtest::WriteFile(dir / "b", b);
  const std::string target = dir / "t";
  std::atomic<int> failures{0};
  auto copy = [&](const std::string& from) {
    for (int i = 0; i < 20; ++i)
      if (!FileCopy(from.c_str(), target.c_str())) ++failures;
  };
  std::thread ta(copy, dir / "a"), tb(copy, dir / "b");
  ta.join();
  tb.join();
  EXPECT_EQ(failures.load(), 0);
  std::string result = vyrtest::ReadFile(target);
  EXPECT_TRUE(result == a || result == b);
  EXPECT_EQ(ListDirEntries(dir.Path().c_str()).size(), 3u) << "no temporary file is left behind";
}
