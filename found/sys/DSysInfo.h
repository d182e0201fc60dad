// DSysInfo: a snapshot of the computer's memory, the process's memory use and
// the operating-system version, with version tests and a display text.
#pragma once

#include "found/base/DString.h"
#include "found/os/DSysQuery.h"

#include <cstdint>

class DSysInfo {
public:
  DSysInfo();
  // Snapshot of memory with the given version record (describes another system).
  explicit DSysInfo(const DOSVersionInfo& version);
  DSysInfo(const DSysInfo&) = default;
  DSysInfo& operator=(const DSysInfo&) = default;
  virtual ~DSysInfo() = default;

  uint64_t GetTotalPhys() const { return mMem.iTotalPhys; }
  uint64_t GetAvailPhys() const { return mMem.iAvailPhys; }
  uint64_t GetTotalVirt() const { return mMem.iTotalVirtual; }
  uint64_t GetWorkingSetSize() const { return mProc.iWorkingSetSize; }
  uint64_t GetPeakWorkingSetSize() const { return mProc.iPeakWorkingSetSize; }
  uint64_t GetQuotaPagedPoolUsage() const { return mProc.iQuotaPagedPoolUsage; }
  uint64_t GetQuotaPeakPagedPoolUsage() const { return mProc.iQuotaPeakPagedPoolUsage; }
  uint64_t GetQuotaNonPagedPoolUsage() const { return mProc.iQuotaNonPagedPoolUsage; }
  uint64_t GetQuotaPeakNonPagedPoolUsage() const { return mProc.iQuotaPeakNonPagedPoolUsage; }
  uint64_t GetPagefileUsage() const { return mProc.iPagefileUsage; }
  uint64_t GetPeakPagefileUsage() const { return mProc.iPeakPagefileUsage; }
  int GetPageFaultCount() const { return static_cast<int>(mProc.iPageFaultCount); }

  int GetWinMajorVer() const { return mVer.iMajor; }
  int GetWinMinorVer() const { return mVer.iMinor; }
  const DOSVersionInfo& GetOSVersion() const { return mVer; }

  bool IsPltfNT() const { return mVer.iPlatform == eOSPltfNT; }
  bool IsPltfWin9x() const { return mVer.iPlatform == eOSPltfWin9x; }
  bool IsPltfLinux() const { return mVer.iPlatform == eOSPltfLinux; }
  bool IsWinNT4() const { return IsPltfNT() && mVer.iMajor == 4 && mVer.iMinor == 0; }
  bool IsWinNT4orLater() const { return IsPltfNT() && mVer.iMajor > 3; }
  bool IsWin2000() const { return IsPltfNT() && mVer.iMajor == 5 && mVer.iMinor == 0; }
  bool IsWinXP() const { return IsPltfNT() && mVer.iMajor == 5 && mVer.iMinor == 1; }
  bool IsWin2003() const { return IsPltfNT() && mVer.iMajor > 4 && mVer.iMinor == 2; }
  bool IsWin95() const { return IsPltfWin9x() && mVer.iMajor == 4 && mVer.iMinor == 0; }
  bool IsWin98() const { return IsPltfWin9x() && mVer.iMajor == 4 && mVer.iMinor == 10; }
  bool IsWin98orLater() const { return IsPltfWin9x() && mVer.iMajor == 4 && mVer.iMinor > 9; }
  bool IsWinXPorLater() const { return IsPltfNT() && mVer.iMajor > 4 && mVer.iMinor > 0; }

  int GetServicePackNT() const;
  // Display text of the version; a Linux system reads "<system> <release>".
  DString WinVerToStr() const;

private:
  DMemStatus mMem;
  DProcMemCounters mProc;
  DOSVersionInfo mVer;
};
