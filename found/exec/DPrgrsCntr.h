// DPrgrsCntr: the process-wide nested progress counter with the global cancel flag.
#pragma once

#include "found/base/DString.h"

#include <atomic>
#include <cstdint>

class DPrgrsCntr {
public:
  enum { MaxLvls = 16 };

  struct LvlInfo {
    std::atomic<int64_t> iSteps{0};
    std::atomic<int64_t> iCrntStep{0};
    DString sInfo;
    // Written by the stepping thread (SetSteps) and the polling thread (GetApproxTime).
    std::atomic<int64_t> iStartStep{0};
    std::atomic<int64_t> iStartTime{0};
  };

  // The cancel exception, thrown by long operations that find the flag set.
  class CnclExcpt {};

  explicit DPrgrsCntr(const char* info = nullptr, int64_t steps = 0);
  ~DPrgrsCntr();
  DPrgrsCntr(const DPrgrsCntr&) = delete;
  DPrgrsCntr& operator=(const DPrgrsCntr& other) {
    iSavedLvl = other.iSavedLvl;
    return *this;
  }

  static void IncrLvl(const char* info, int64_t steps);
  static void DecrLvl();
  static void SetSteps(int64_t steps);
  static bool Step() {
    pCurrStep.load(std::memory_order_relaxed)->fetch_add(1, std::memory_order_relaxed);
    return !bCncld.load(std::memory_order_relaxed);
  }
  static bool Step(int n) {
    pCurrStep.load(std::memory_order_relaxed)->fetch_add(n, std::memory_order_relaxed);
    return !bCncld.load(std::memory_order_relaxed);
  }
  static bool StepTo(int n) {
    pCurrStep.load(std::memory_order_relaxed)->store(n, std::memory_order_relaxed);
    return !bCncld.load(std::memory_order_relaxed);
  }
  static void SetCancel(bool cancel) { bCncld.store(cancel, std::memory_order_relaxed); }
  static bool IsCncld() { return bCncld.load(std::memory_order_relaxed); }
  static void SetInfo(const char* text);
  static void ResetInfo();
  static DString GetInfo(int* remainingSeconds);
  static float GetProgress();
  static int GetApproxTime(int level);
  static void AllowNestedPrgrs(bool allow);
  static bool IsNestedPrgrsAllowed() { return iMaxLvl.load(std::memory_order_relaxed) == MaxLvls; }
  static int GetLvl() { return iLvl.load(std::memory_order_relaxed); }

  static std::atomic<int> iLvl;
  static std::atomic<int> iMaxLvl;
  static LvlInfo vLvls[MaxLvls];
  static std::atomic<std::atomic<int64_t>*> pCurrStep;
  static std::atomic<bool> bCncld;

private:
  static void SetLvl(int level);
  int iSavedLvl;
};

// A progress level opened for a scope and closed on every way out; none when
// not asked for.
class DPrgrsLvl {
public:
  DPrgrsLvl(const char* info, int64_t steps, bool on = true) : bOn(on) {
    if (bOn) DPrgrsCntr::IncrLvl(info, steps);
  }
  ~DPrgrsLvl() {
    if (bOn) DPrgrsCntr::DecrLvl();
  }
  DPrgrsLvl(const DPrgrsLvl&) = delete;
  DPrgrsLvl& operator=(const DPrgrsLvl&) = delete;

private:
  bool bOn;
};
