// Process-local recursive mutexes and their scoped locks.
#pragma once

#include <atomic>
#include <mutex>

class DMutex {
public:
  DMutex() = default;
  ~DMutex() = default;
  DMutex(const DMutex&) = delete;
  DMutex& operator=(const DMutex&) = delete;

  // Waits without limit; the owning thread may lock again and must unlock as often.
  bool Lock();
  bool Lock(unsigned milliseconds);
  bool Unlock();

private:
  std::recursive_timed_mutex mtx;
};

class DSingleLock {
public:
  DSingleLock(DMutex* mutex, bool lockNow);
  virtual ~DSingleLock();
  DSingleLock(const DSingleLock&) = delete;
  DSingleLock& operator=(const DSingleLock&) = delete;

  bool Lock();
  bool Lock(unsigned milliseconds);
  bool Unlock();
  bool IsLocked() const { return bHeld; }

protected:
  DMutex* pMutex;
  bool bHeld;
};

// Waits in slices of the given seconds and warns after every slice that passes
// without the mutex.
class DSingleWarnLock : public DSingleLock {
public:
  DSingleWarnLock(DMutex* mutex, const char* functionName, unsigned seconds);
  ~DSingleWarnLock() override = default;
};

// Counts users of an object so that one thread can wait until the others are done.
class DUseCntr {
public:
  void AddUse();
  void RmvUse();
  void WaitZero() const;
  int GetCount() const { return iCount.load(std::memory_order_relaxed); }

private:
  std::atomic<int> iCount{0};
  DMutex mtx;
};

class DUseCntrLock {
public:
  explicit DUseCntrLock(DUseCntr* counter);
  ~DUseCntrLock();
  DUseCntrLock(const DUseCntrLock&) = delete;
  DUseCntrLock& operator=(const DUseCntrLock&) = delete;

private:
  DUseCntr* pCntr;
};
