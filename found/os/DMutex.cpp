// Process-local recursive mutexes and their scoped locks.
#include "found/os/DMutex.h"

#include "found/report/Report.h"

#include <chrono>
#include <pthread.h>
#include <thread>

bool DMutex::Lock() {
  mtx.lock();
  return true;
}

bool DMutex::Lock(unsigned milliseconds) { return mtx.try_lock_for(std::chrono::milliseconds(milliseconds)); }

bool DMutex::Unlock() {
  // Only the owner may release; anyone else gets false (the mutex is recursive,
  // so the system checks the owner).
  return pthread_mutex_unlock(mtx.native_handle()) == 0;
}

DSingleLock::DSingleLock(DMutex* mutex, bool lockNow) : pMutex(mutex), bHeld(false) {
  if (lockNow && pMutex) bHeld = pMutex->Lock();
}

DSingleLock::~DSingleLock() {
  if (bHeld && pMutex) pMutex->Unlock();
  bHeld = false;
  pMutex = nullptr;
}

bool DSingleLock::Lock() {
  if (!pMutex) return false;
  if (!bHeld) bHeld = pMutex->Lock();
  return bHeld;
}

bool DSingleLock::Lock(unsigned milliseconds) {
  if (!pMutex) return false;
  if (!bHeld) bHeld = pMutex->Lock(milliseconds);
  return bHeld;
}

bool DSingleLock::Unlock() {
  if (bHeld && pMutex) bHeld = !pMutex->Unlock();
  return !bHeld;
}

DSingleWarnLock::DSingleWarnLock(DMutex* mutex, const char* functionName, unsigned seconds)
    : DSingleLock(mutex, false) {
  if (!pMutex) return;
  if (seconds == 0) seconds = 1;
  for (int attempt = 1;; ++attempt) {
    if (pMutex->Lock(seconds * 1000u)) {
      bHeld = true;
      return;
    }
    Report::UserWarning("Mutex timeout %d of %d s in function %s", attempt, static_cast<int>(seconds),
                        functionName ? functionName : "");
  }
}

void DUseCntr::AddUse() {
  DSingleLock lock(&mtx, true);
  ++iCount;
}

void DUseCntr::RmvUse() {
  DSingleLock lock(&mtx, true);
  --iCount;
}

void DUseCntr::WaitZero() const {
  while (iCount.load() > 0) std::this_thread::yield();
}

DUseCntrLock::DUseCntrLock(DUseCntr* counter) : pCntr(counter) {
  if (pCntr) pCntr->AddUse();
}

DUseCntrLock::~DUseCntrLock() {
  if (pCntr) pCntr->RmvUse();
  pCntr = nullptr;
}
