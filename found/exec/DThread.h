// DThread: a thread object with a virtual body; DExecBase: a task that a
// host-installed thread controller runs.
#pragma once

#include <atomic>
#include <memory>

// Answer of DThread::Wait when the time is up.
constexpr int WAIT_TIMEOUT = 258;
// Priorities on the Windows scale that hosts pass to SetPriority.
constexpr int THREAD_PRIORITY_BELOW_NORMAL = -1;
constexpr int THREAD_PRIORITY_NORMAL = 0;

class DThread {
public:
  struct Handle;

  explicit DThread(bool autoDelete);
  virtual ~DThread();
  DThread(const DThread&) = delete;
  DThread& operator=(const DThread&) = delete;

  virtual void Run() = 0;

  // Starts the thread; null when it could not be created.
  Handle* Start();
  int IsStarted() const { return pHndl ? 1 : 0; }
  int SetPriority(int priority);
  // Waits until the thread has ended or the time is up (negative: no limit).
  // 0 when it ended (the handle is then released), WAIT_TIMEOUT otherwise
  // (the handle is kept so that the owner can wait again).
  int Wait(int milliseconds);
  bool IsAutoDelete() const { return bAutoDelete; }
  void SetAutoDelete(bool autoDelete) { bAutoDelete = autoDelete; }

protected:
  bool bAutoDelete;
  Handle* pHndl = nullptr;

private:
  static void StartRoutine(DThread* thread, std::shared_ptr<Handle> handle);
  std::shared_ptr<Handle> spHndl;
};

class DExecBase : public DThread {
public:
  using ThrdCntrlrFn = void (*)(DExecBase* task, const char* caption);

  DExecBase() : DThread(true) {}
  ~DExecBase() override = default;

  // Runs the task: through the installed controller (which returns after Run has
  // returned; the caller then owns the task), else directly on this thread.
  void Execute(const char* caption);

  static bool IsWorking() { return iThreadCount.load(std::memory_order_relaxed) > 0; }
  static int GetNumThread() { return iThreadCount.load(std::memory_order_relaxed); }
  // Controllers count the tasks they run on worker threads.
  static void IncrThreadCount() { iThreadCount.fetch_add(1, std::memory_order_relaxed); }
  static void DecrThreadCount() { iThreadCount.fetch_sub(1, std::memory_order_relaxed); }

  static ThrdCntrlrFn pThrdCntrlr;

protected:
  static std::atomic<int> iThreadCount;
};
