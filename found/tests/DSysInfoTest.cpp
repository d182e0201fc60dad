// DSysInfo: the snapshot of this machine and the version texts of given version records.
#include "found/sys/DSysInfo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sys/utsname.h>
#include <vector>

namespace {
DOSVersionInfo Version(int platform, int major, int minor, const char* servicePack = "", unsigned suite = 0,
                       unsigned product = 0) {
  DOSVersionInfo v;
  v.iPlatform = platform;
  v.iMajor = major;
  v.iMinor = minor;
  std::strncpy(v.szServicePack, servicePack, sizeof v.szServicePack - 1);
  v.iSuiteMask = suite;
  v.iProductType = product;
  return v;
}
} // namespace

TEST(DSysInfo, SnapshotOfThisMachineIsPlausible) {
  std::vector<char> block(32 << 20, 1); // touched, so the working set holds it
  DSysInfo info;
  EXPECT_GT(info.GetTotalPhys(), 0u);
  EXPECT_LE(info.GetAvailPhys(), info.GetTotalPhys());
  EXPECT_GT(info.GetTotalVirt(), info.GetTotalPhys() / 1024);
  EXPECT_GE(info.GetWorkingSetSize(), 32u << 20);
  EXPECT_GE(info.GetPeakWorkingSetSize(), info.GetWorkingSetSize());
  EXPECT_GE(info.GetPagefileUsage(), info.GetWorkingSetSize());
  EXPECT_GT(info.GetPageFaultCount(), 0);

  utsname u{};
  ASSERT_EQ(uname(&u), 0);
  EXPECT_TRUE(info.IsPltfLinux());
  EXPECT_FALSE(info.IsPltfNT());
  EXPECT_EQ(info.WinVerToStr(), DString::Printf("%s %s", u.sysname, u.release));
  EXPECT_EQ(info.GetWinMajorVer(), atoi(u.release));

  DSysInfo copy(info);
  EXPECT_EQ(copy.GetTotalPhys(), info.GetTotalPhys());
  EXPECT_EQ(copy.WinVerToStr(), info.WinVerToStr());
}

TEST(DSysInfo, VersionTextsOfGivenRecords) {
  struct Case {
    DOSVersionInfo version;
    const char* text;
  } cases[] = {
      {Version(eOSPltfNT, 4, 0), "WinNT 4.0"},
      {Version(eOSPltfNT, 5, 0), "Win2000"},
      {Version(eOSPltfNT, 5, 1, "Service Pack 3", 0x0200), "Windows XP (Home Edition) Service Pack 3"},
      {Version(eOSPltfNT, 5, 1, "SP2", 0, 1), "Windows XP (Professional) Service Pack 2"},
      {Version(eOSPltfNT, 5, 1, "none", 0, 3), "Windows XP"},
      {Version(eOSPltfNT, 5, 2, "Service Pack 1"), "Windows Server 2003"},
      {Version(eOSPltfNT, 6, 1), "WinXP or later"},
      {Version(eOSPltfNT, 6, 2), "Windows Server 2003"},
      {Version(eOSPltfNT, 6, 0), "MS Windows"},
      {Version(eOSPltfNT, 10, 0), "MS Windows"},
      {Version(eOSPltfWin9x, 4, 0), "Windows 95"},
      {Version(eOSPltfWin9x, 4, 10), "Windows 98"},
      {Version(eOSPltfWin9x, 4, 90), "MS Windows"},
  };
  for (const Case& c : cases) {
    DSysInfo info(c.version);
    EXPECT_EQ(info.WinVerToStr(), c.text) << c.version.iMajor << "." << c.version.iMinor;
  }
}

TEST(DSysInfo, VersionTestsAndServicePackNumber) {
  DSysInfo xp(Version(eOSPltfNT, 5, 1, "Service Pack 12a"));
  EXPECT_TRUE(xp.IsWinXP());
  EXPECT_TRUE(xp.IsWinXPorLater());
  EXPECT_TRUE(xp.IsWinNT4orLater());
  EXPECT_FALSE(xp.IsWin2000());
  EXPECT_EQ(xp.GetServicePackNT(), 12);
  EXPECT_EQ(DSysInfo(Version(eOSPltfNT, 5, 1, "")).GetServicePackNT(), 0);
  EXPECT_EQ(DSysInfo(Version(eOSPltfNT, 5, 1, "no digits")).GetServicePackNT(), 0);

  DSysInfo me(Version(eOSPltfWin9x, 4, 90));
  EXPECT_TRUE(me.IsWin98orLater());
  EXPECT_FALSE(me.IsWin98());
  EXPECT_FALSE(me.IsWinNT4orLater());
}
