// Snapshots of the computer's memory, the process's memory counters and the
// operating-system version. The memory queries are async-signal-safe.
#pragma once

#include <cstdint>

struct DMemStatus {
  uint64_t iTotalPhys = 0;
  uint64_t iAvailPhys = 0;
  uint64_t iTotalPageFile = 0; // physical memory plus swap
  uint64_t iAvailPageFile = 0;
  uint64_t iTotalVirtual = 0; // the process's address-space limit
  uint64_t iAvailVirtual = 0;
};

struct DProcMemCounters {
  uint32_t iPageFaultCount = 0;
  uint64_t iPeakWorkingSetSize = 0;
  uint64_t iWorkingSetSize = 0;
  uint64_t iQuotaPeakPagedPoolUsage = 0; // no pools on Linux: 0
  uint64_t iQuotaPagedPoolUsage = 0;
  uint64_t iQuotaPeakNonPagedPoolUsage = 0;
  uint64_t iQuotaNonPagedPoolUsage = 0;
  uint64_t iPagefileUsage = 0; // virtual size of the process
  uint64_t iPeakPagefileUsage = 0;
};

// Platform codes of a version record.
enum EOSPlatform : int { eOSPltfWin9x = 1, eOSPltfNT = 2, eOSPltfLinux = 3 };

struct DOSVersionInfo {
  int iMajor = 0;
  int iMinor = 0;
  int iBuild = 0;
  int iPlatform = 0;
  char szServicePack[128] = {0};
  unsigned iSuiteMask = 0;
  unsigned iProductType = 0;
  char szSysName[65] = {0}; // uname: system name and release
  char szRelease[65] = {0};
};

bool QueryMemStatus(DMemStatus& status);
bool QueryProcMemCounters(DProcMemCounters& counters);
bool QueryOSVersion(DOSVersionInfo& version);
