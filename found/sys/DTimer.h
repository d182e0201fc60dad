// DTimer: accumulated time and call count of a named piece of work;
// DProfiler: a timer in the process-wide list that is written as one report.
#pragma once

#include "found/base/DContainers.h"

#include <cstdint>
#include <cstdio>

class DTimer {
public:
  DTimer() : DTimer("timer") {}
  explicit DTimer(const char* name) : pName(name) {}
  DTimer(const DTimer& other) = default;
  DTimer& operator=(const DTimer& other) = default;
  ~DTimer() {
    Stop();
    pName = nullptr;
  }

  // Counts a call and starts the clock unless it runs.
  void Start() {
    ++iCalls;
    Cont();
  }
  // Starts the clock without counting a call, unless it runs.
  void Cont() {
    if (!iStart) iStart = Ticks();
  }
  void Stop() {
    if (iStart) {
      iTotal += Ticks() - iStart;
      iStart = 0;
    }
  }
  void Reset() {
    iTotal = 0;
    iCalls = 0;
    iStart = 0;
  }

  double GetNumCalls() const { return iCalls; }
  double GetSec() const { return dFreq > 0 ? static_cast<double>(iTotal) / dFreq : 0; }
  double AvgTimeMS() const { return iCalls && dFreq > 0 ? static_cast<double>(iTotal) / dFreq / iCalls * 1000 : 0; }
  const char* GetName() const { return pName; }
  bool IsRunning() const { return iStart != 0; }
  void Report(FILE* stream) const;

  static void Init() { dFreq = 1000; }
  // Millisecond ticks of a monotonic clock; never 0.
  static int64_t Ticks();

  int64_t iTotal = 0;
  int iCalls = 0;
  const char* pName = nullptr;
  int64_t iStart = 0;

  static double dFreq;
};

class DProfiler {
public:
  explicit DProfiler(const char* name);
  DProfiler(const DProfiler&) = delete;
  DProfiler& operator=(const DProfiler& other) {
    tTimer = other.tTimer;
    return *this;
  }
  ~DProfiler();

  DTimer& GetTimer() { return tTimer; }
  void Start() { tTimer.Start(); }
  void Cont() { tTimer.Cont(); }
  void Stop() { tTimer.Stop(); }

  // Writes every live profiler, longest total first, and resets them.
  static void WriteReportFile(const char* path);
  static const DVector<DProfiler*>& GetList() { return vList; }

  DTimer tTimer;

private:
  static DVector<DProfiler*> vList;
};
