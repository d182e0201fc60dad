// Operating-system layer: folders, locks, memory arithmetic, versions, modules.
#include "found/os/DMutex.h"
#include "found/os/DOs.h"
#include "found/os/DSysQuery.h"
#include "found/report/Report.h"
#include "testsupport/TestSupport.h"
#include "testsupport/UserCnfgSandbox.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

TEST(OsFolders, DirCreateRules) {
  vyrtest::TempDir dir;
  EXPECT_EQ(MakeDir((dir / "x/.").c_str()), 20);
  EXPECT_EQ(MakeDir((dir / "made///").c_str()), 0);
  EXPECT_EQ(IsDir((dir / "made").c_str()), 1);
  EXPECT_EQ(MakeDir((dir / "made").c_str()), -1);
  EXPECT_EQ(MakeDir((dir / "a/b").c_str()), -1) << "parents are not created";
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
  EXPECT_EQ(GetSysTempDir(), DString((dir.Path() + "/").c_str()));
  DString name = CreateTempFileName(nullptr, "pre");
  EXPECT_EQ(name.Find(DString((dir / "pre").c_str()).GetStr()), 0);
}

TEST(OsFiles, FullPathOfRelativeNamesNeedsACurrentFolder) {
  vyrtest::TempDir dir;
  std::string gone = dir / "gone";
  ASSERT_EQ(MakeDir(gone.c_str()), 0);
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
  EXPECT_EQ(GetStreamPos(tmp), 3);
  EXPECT_TRUE(SetStreamPos(tmp, 1));
  EXPECT_EQ(std::fgetc(tmp), 'b');
  std::fclose(tmp);
  EXPECT_EQ(GetStreamPos(nullptr), -1);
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
  EXPECT_EQ(GetHostAddr("localhost"), "127.0.0.1");
  EXPECT_TRUE(GetHostAddr("no-such-host.invalid").IsEmpty());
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

TEST(OsFiles, MoveNeverReplacesAndTmpStreamNeverFollowsLinks) {
  vyrtest::TempDir dir;
  vyrtest::WriteFile(dir / "a", "new");
  vyrtest::WriteFile(dir / "victim", "keep");
  ASSERT_EQ(::symlink((dir / "nowhere").c_str(), (dir / "dangling").c_str()), 0);
  EXPECT_FALSE(FileMove((dir / "a").c_str(), (dir / "dangling").c_str())) << "a link at the target is a target";
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(vyrtest::ReadFile(dir / "a"), "new");

  // Across file systems: copied beside the target, moved into place, the source removed.
  std::string shm = "/dev/shm/vyr-move-" + std::to_string(GetCurProcessId());
  if (IsDir("/dev/shm") && ::access("/dev/shm", W_OK) == 0) {
    vyrtest::WriteFile(shm, "far");
    EXPECT_FALSE(FileMove(shm.c_str(), (dir / "victim").c_str()));
    EXPECT_EQ(vyrtest::ReadFile(dir / "victim"), "keep");
    EXPECT_TRUE(FileMove(shm.c_str(), (dir / "moved").c_str()));
    EXPECT_EQ(vyrtest::ReadFile(dir / "moved"), "far");
    EXPECT_NE(::access(shm.c_str(), F_OK), 0);
    ::unlink(shm.c_str());
  }
  EXPECT_EQ(ListDirEntries(dir.Path().c_str()).size(), 4u) << "no temporary copy is left behind";

  ASSERT_EQ(::symlink((dir / "victim").c_str(), (dir / "stream").c_str()), 0);
  EXPECT_EQ(OpenTmpStream((dir / "stream").c_str()), nullptr);
  EXPECT_EQ(vyrtest::ReadFile(dir / "victim"), "keep");
  FILE* tmp = OpenTmpStream((dir / "fresh").c_str());
  ASSERT_NE(tmp, nullptr);
  EXPECT_NE(::access((dir / "fresh").c_str(), F_OK), 0) << "the name is gone at once";
  std::fclose(tmp);
}

TEST(OsFiles, CreationTimeIsTheBirthTime) {
  vyrtest::TempDir dir;
  std::string path = dir / "f";
  vyrtest::WriteFile(path, "x");
  int64_t created = 0, access = 0, written = 0;
  ASSERT_TRUE(GetFileTimes(path.c_str(), &created, &access, &written));
  SleepMs(20);
  ASSERT_EQ(::chmod(path.c_str(), 0600), 0); // changes the status-change time only
  int64_t createdAfter = -1;
  ASSERT_TRUE(GetFileTimes(path.c_str(), &createdAfter, nullptr, nullptr));
  EXPECT_EQ(createdAfter, created);
  if (created != 0) {
    EXPECT_LE(created, written);
    EXPECT_LT(GetSysFileTime() - created, 600LL * 10000000) << "a time of today, in 100 ns units since 1601";
  }
  EXPECT_FALSE(GetFileTimes((dir / "missing").c_str(), &created, nullptr, nullptr));
}

TEST(OsMemory, FreeMemoryComesFromTheMemoryStatus) {
  DMemStatus status;
  ASSERT_TRUE(QueryMemStatus(status));
  int64_t phys = GetFreePhysMemKB();
  EXPECT_GT(phys, 0);
  EXPECT_NEAR(static_cast<double>(phys), static_cast<double>(status.iAvailPhys / 1024), 64.0 * 1024);
  EXPECT_LE(GetFreeMemKB(), static_cast<int64_t>(status.iAvailPageFile / 1024) + 64 * 1024);

  // Under an address-space limit the headroom decides: 300 MB free gives 300 MB
  // less the reserve; 50 MB free gives 0.
  int status300 = vyrtest::RunInChild([] {
    struct rlimit rl {};
    uint64_t used = static_cast<uint64_t>(GetUsedVirtMemKB()) * 1024;
    rl.rlim_cur = rl.rlim_max = used + (300u << 20);
    if (::setrlimit(RLIMIT_AS, &rl) != 0) _exit(2);
    int64_t expected = (300 << 10) - 104448;
    int64_t got = GetFreeMemKB();
    _exit(got > expected - 20000 && got <= expected ? 0 : 1);
  });
  EXPECT_EQ(status300, 0);
  int status50 = vyrtest::RunInChild([] {
    struct rlimit rl {};
    rl.rlim_cur = rl.rlim_max = static_cast<uint64_t>(GetUsedVirtMemKB()) * 1024 + (50u << 20);
    if (::setrlimit(RLIMIT_AS, &rl) != 0) _exit(2);
    _exit(GetFreeMemKB() == 0 ? 0 : 1);
  });
  EXPECT_EQ(status50, 0);
}

TEST(OsDisk, SectorSizeIsTheDirectIOAlignment) {
  vyrtest::TempDir dir;
  unsigned bytes = 0;
  ASSERT_TRUE(GetSectorSize(dir.Path().c_str(), &bytes));
  EXPECT_GE(bytes, 512u);
  EXPECT_EQ(bytes & (bytes - 1), 0u) << "a power of two";
  std::string file = dir / "f";
  vyrtest::WriteFile(file, "x");
  struct statx sx {};
  if (::statx(AT_FDCWD, file.c_str(), 0, STATX_DIOALIGN, &sx) == 0 && (sx.stx_mask & STATX_DIOALIGN) &&
      sx.stx_dio_offset_align) {
    unsigned align = std::max(sx.stx_dio_offset_align, sx.stx_dio_mem_align);
    EXPECT_EQ(bytes, align) << "the folder answers what its files report";
    unsigned fileBytes = 0;
    ASSERT_TRUE(GetSectorSize(file.c_str(), &fileBytes));
    EXPECT_EQ(fileBytes, align);
  }
  EXPECT_FALSE(GetSectorSize((dir / "missing").c_str(), &bytes));
}

TEST(OsSettings, ProfileSettingsLiveInTheUserConfiguration) {
  vyrtest::UserCnfgSandbox sandbox;
  EXPECT_STREQ(ReadProfileSetting("k", "d"), "d");
  WriteProfileSetting("k", "v");
  DCnfg::Reload(); // from the file
  EXPECT_STREQ(ReadProfileSetting("k", "d"), "v");
  EXPECT_STREQ(DUserCnfg("Settings", false, DCnfg::eSttngPrdct).ReadString("k", ""), "v");
  for (const char* ignored : {".", "", static_cast<const char*>(nullptr)}) {
    WriteProfileSetting("k", ignored);
    EXPECT_STREQ(ReadProfileSetting("k", "d"), "v");
  }
  WriteProfileSetting("", "v");
  WriteProfileSetting(nullptr, "v");
  EXPECT_FALSE(DUserCnfg("Settings", false, DCnfg::eSttngPrdct).HasKey(""));
  EXPECT_STREQ(ReadProfileSetting(nullptr, "d"), "d");

  // No registry and no server query here.
  EXPECT_STREQ(RegReadString("HKLM", "Software\\x", "v", "fallback"), "fallback");
  EXPECT_EQ(GetServerClass("//server/share/folder/file.tif"), 0);
  vyrtest::EnvGuard org("VYR_REGISTERED_ORG", "Example Org");
  EXPECT_STREQ(GetRegisteredOrg(), "Example Org");
}

namespace {
std::atomic<int> handledSignal{0};
bool TakeSignal(int signal) {
  handledSignal = signal;
  return signal != SIGHUP;
}
} // namespace

TEST(OsProcess, CtrlHandlerTakesInterruptTerminateAndHangUp) {
  int handled = vyrtest::RunInChild([] {
    if (!SetCtrlHandler(TakeSignal)) _exit(2);
    for (int signal : {SIGINT, SIGTERM}) {
      ::raise(signal);
      if (handledSignal != signal) _exit(3);
    }
    _exit(0);
  });
  EXPECT_EQ(handled, 0) << "handled signals leave the process running";
  int unhandled = vyrtest::RunInChild([] {
    if (!SetCtrlHandler(TakeSignal)) _exit(2);
    ::raise(SIGHUP);
    _exit(0);
  });
  EXPECT_EQ(unhandled, 128 + SIGHUP) << "a signal nobody handles takes its default action";
  EXPECT_FALSE(SetCtrlHandler(nullptr));
}
