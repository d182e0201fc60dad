// DPrgrsCntr: nested progress levels, the overall progress and the time estimate.
#include "found/exec/DPrgrsCntr.h"

#include "found/os/DMutex.h"

#include <ctime>

namespace {
DMutex& InfoMutex() {
  static DMutex mtx;
  return mtx;
}
} // namespace

std::atomic<int> DPrgrsCntr::iLvl{0};
std::atomic<int> DPrgrsCntr::iMaxLvl{DPrgrsCntr::MaxLvls};
DPrgrsCntr::LvlInfo DPrgrsCntr::vLvls[DPrgrsCntr::MaxLvls];
std::atomic<std::atomic<int64_t>*> DPrgrsCntr::pCurrStep{&DPrgrsCntr::vLvls[0].iCrntStep};
std::atomic<bool> DPrgrsCntr::bCncld{false};

DPrgrsCntr::DPrgrsCntr(const char* info, int64_t steps) : iSavedLvl(iLvl.load(std::memory_order_relaxed)) {
  SetLvl(iSavedLvl + 1);
  SetInfo(info);
  SetSteps(steps);
}

DPrgrsCntr::~DPrgrsCntr() { SetLvl(iSavedLvl); }

void DPrgrsCntr::SetLvl(int level) {
  if (level < 0) return;
  iLvl.store(level, std::memory_order_relaxed);
  int entry = level < iMaxLvl.load(std::memory_order_relaxed) ? level : 0;
  pCurrStep.store(&vLvls[entry].iCrntStep, std::memory_order_relaxed);
}

void DPrgrsCntr::IncrLvl(const char* info, int64_t steps) {
  SetLvl(iLvl.load(std::memory_order_relaxed) + 1);
  SetInfo(info);
  SetSteps(steps);
}

void DPrgrsCntr::DecrLvl() {
  int level = iLvl.load(std::memory_order_relaxed) - 1;
  if (level >= 0) SetLvl(level);
}

void DPrgrsCntr::SetSteps(int64_t steps) {
  int level = iLvl.load(std::memory_order_relaxed);
  if (level >= iMaxLvl.load(std::memory_order_relaxed)) return;
  LvlInfo& info = vLvls[level];
  info.iSteps.store(steps, std::memory_order_relaxed);
  info.iCrntStep.store(0, std::memory_order_relaxed);
  info.iStartTime.store(0, std::memory_order_relaxed);
}

void DPrgrsCntr::SetInfo(const char* text) {
  DSingleLock lock(&InfoMutex(), true);
  int level = iLvl.load(std::memory_order_relaxed);
  if (level < iMaxLvl.load(std::memory_order_relaxed)) vLvls[level].sInfo = text ? text : "";
}

void DPrgrsCntr::ResetInfo() {
  DSingleLock lock(&InfoMutex(), true);
  vLvls[0].sInfo = "";
}

float DPrgrsCntr::GetProgress() {
  int top = iLvl.load(std::memory_order_relaxed);
  int maxLvl = iMaxLvl.load(std::memory_order_relaxed);
  if (top > maxLvl - 1) top = maxLvl - 1;
  double p = 0;
  for (int level = top; level >= 1; --level) {
    int64_t steps = vLvls[level].iSteps.load(std::memory_order_relaxed);
    if (steps == 0) {
      p = 0;
      continue;
    }
    int64_t step = vLvls[level].iCrntStep.load(std::memory_order_relaxed);
    if (step > steps - 1) step = steps - 1;
    p = (static_cast<double>(step) + p) / static_cast<double>(steps);
  }
  return static_cast<float>(p);
}

int DPrgrsCntr::GetApproxTime(int level) {
  if (level < 0 || level >= iMaxLvl.load(std::memory_order_relaxed)) return 0;
  LvlInfo& info = vLvls[level];
  int64_t now = static_cast<int64_t>(std::time(nullptr));
  int64_t step = info.iCrntStep.load(std::memory_order_relaxed);
  int64_t startTime = info.iStartTime.load(std::memory_order_relaxed);
  if (startTime == 0) {
    info.iStartStep.store(step, std::memory_order_relaxed);
    info.iStartTime.store(now, std::memory_order_relaxed);
    return 0;
  }
  int64_t startStep = info.iStartStep.load(std::memory_order_relaxed);
  int64_t steps = info.iSteps.load(std::memory_order_relaxed);
  if (startStep < step && step < steps)
    return static_cast<int>(static_cast<double>(now - startTime) / static_cast<double>(step - startStep) *
                            static_cast<double>(steps - step));
  return 0;
}

DString DPrgrsCntr::GetInfo(int* remainingSeconds) {
  DSingleLock lock(&InfoMutex(), true);
  int top = iLvl.load(std::memory_order_relaxed);
  int maxLvl = iMaxLvl.load(std::memory_order_relaxed);
  if (top > maxLvl - 1) top = maxLvl - 1;
  for (int level = top; level >= 0; --level) {
    if (!vLvls[level].sInfo.IsEmpty()) {
      if (remainingSeconds) *remainingSeconds = GetApproxTime(level);
      return vLvls[level].sInfo;
    }
  }
  return DString();
}

void DPrgrsCntr::AllowNestedPrgrs(bool allow) {
  int level = iLvl.load(std::memory_order_relaxed);
  if (allow || level + 1 > MaxLvls) iMaxLvl.store(MaxLvls, std::memory_order_relaxed);
  else iMaxLvl.store(level + 1, std::memory_order_relaxed);
}
