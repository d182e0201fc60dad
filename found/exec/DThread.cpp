// DThread and DExecBase on std::thread.
#include "found/exec/DThread.h"

#include "found/exec/DPrgrsCntr.h"
#include "found/os/DOs.h"
#include "found/report/DError.h"
#include "found/report/Report.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

struct DThread::Handle {
  std::thread thread;
  std::mutex mtx;
  std::condition_variable cv;
  bool bDone = false;
  int64_t iTid = 0;
  int iPriority = 0;
  bool bPrioritySet = false;
};

DExecBase::ThrdCntrlrFn DExecBase::pThrdCntrlr = nullptr;
std::atomic<int> DExecBase::iThreadCount{0};

DThread::DThread(bool autoDelete) : bAutoDelete(autoDelete) {}

DThread::~DThread() {
  if (!spHndl) return;
  if (spHndl->thread.joinable()) {
    // Deleted by its own thread (auto-delete) or abandoned by its owner: never block here.
    if (spHndl->thread.get_id() == std::this_thread::get_id()) spHndl->thread.detach();
    else {
      std::unique_lock<std::mutex> lock(spHndl->mtx);
      bool done = spHndl->bDone;
      lock.unlock();
      if (done) spHndl->thread.join();
      else spHndl->thread.detach();
    }
  }
  pHndl = nullptr;
  spHndl.reset();
}

void DThread::StartRoutine(DThread* self, std::shared_ptr<Handle> handle) {
  {
    std::lock_guard<std::mutex> lock(handle->mtx);
    handle->iTid = GetCurThreadId();
    if (handle->bPrioritySet) SetThreadPriorityOf(handle->iTid, handle->iPriority);
  }
  bool autoDelete = self->bAutoDelete;
  try {
    self->Run();
  } catch (const DPrgrsCntr::CnclExcpt&) {
  } catch (DException* e) {
    Report::UserWarning("Unhandled exception in thread: %s", e->GetDescription().GetStr());
    e->Delete();
  } catch (const std::exception& e) {
    Report::UserWarning("Unhandled exception in thread: %s", e.what());
  } catch (...) {
    Report::UserWarningNoFormat("Unhandled exception in thread");
  }
  {
    std::lock_guard<std::mutex> lock(handle->mtx);
    handle->bDone = true;
  }
  handle->cv.notify_all();
  if (autoDelete) delete self;
}

DThread::Handle* DThread::Start() {
  if (spHndl) return pHndl;
  auto handle = std::make_shared<Handle>();
  spHndl = handle;
  pHndl = handle.get();
  // The start routine waits for this lock, so the object is complete before Run
  // starts; an auto-delete thread may be gone once the lock is released.
  std::lock_guard<std::mutex> lock(handle->mtx);
  try {
    handle->thread = std::thread(&DThread::StartRoutine, this, handle);
  } catch (...) {
    spHndl.reset();
    pHndl = nullptr;
    return nullptr;
  }
  return handle.get();
}

int DThread::SetPriority(int priority) {
  if (!spHndl) return -1;
  std::lock_guard<std::mutex> lock(spHndl->mtx);
  spHndl->iPriority = priority;
  spHndl->bPrioritySet = true;
  if (spHndl->iTid) return SetThreadPriorityOf(spHndl->iTid, priority) == 0 ? 1 : 0;
  return 1;
}

int DThread::Wait(int milliseconds) {
  if (!spHndl) return 0;
  std::shared_ptr<Handle> handle = spHndl;
  {
    std::unique_lock<std::mutex> lock(handle->mtx);
    if (milliseconds < 0) handle->cv.wait(lock, [&] { return handle->bDone; });
    else if (!handle->cv.wait_for(lock, std::chrono::milliseconds(milliseconds), [&] { return handle->bDone; }))
      return WAIT_TIMEOUT;
  }
  if (handle->thread.joinable()) handle->thread.join();
  spHndl.reset();
  pHndl = nullptr;
  return 0;
}

void DExecBase::Execute(const char* caption) {
  if (pThrdCntrlr) {
    bAutoDelete = false;
    pThrdCntrlr(this, caption);
  } else {
    Run();
  }
}
