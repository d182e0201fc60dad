// Progress counter, cancel flag, threads and task execution.
#include "found/exec/DPrgrsCntr.h"
#include "found/exec/DThread.h"
#include "found/report/Report.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

TEST(DPrgrsCntr, NestedLevelsGiveTheOverallProgress) {
  {
    DPrgrsCntr level("ten", 10);
    DPrgrsCntr::StepTo(5);
    EXPECT_FLOAT_EQ(DPrgrsCntr::GetProgress(), 0.5f);
    DPrgrsCntr::StepTo(10);
    EXPECT_FLOAT_EQ(DPrgrsCntr::GetProgress(), 0.9f) << "a finished level counts steps - 1 until closed";
  }
  EXPECT_EQ(DPrgrsCntr::GetLvl(), 0);
  EXPECT_FLOAT_EQ(DPrgrsCntr::GetProgress(), 0.0f);
  {
    DPrgrsCntr outer("outer", 4);
    DPrgrsCntr::Step();
    DPrgrsCntr inner("inner", 2);
    DPrgrsCntr::Step();
    EXPECT_FLOAT_EQ(DPrgrsCntr::GetProgress(), 0.375f);
    int remaining = -7;
    EXPECT_EQ(DPrgrsCntr::GetInfo(&remaining), "inner");
    EXPECT_EQ(remaining, 0);
  }
  {
    DPrgrsCntr nosteps("none", 0);
    DPrgrsCntr deeper("deeper", 2);
    DPrgrsCntr::Step();
    EXPECT_FLOAT_EQ(DPrgrsCntr::GetProgress(), 0.0f);
  }
}

TEST(DPrgrsCntr, ScopedCounterRestoresLevelAndDecrStopsAtZero) {
  {
    DPrgrsCntr level("a", 3);
    DPrgrsCntr::IncrLvl("b", 2);
    DPrgrsCntr::IncrLvl("c", 2);
    EXPECT_EQ(DPrgrsCntr::GetLvl(), 3);
  }
  EXPECT_EQ(DPrgrsCntr::GetLvl(), 0);
  DPrgrsCntr::DecrLvl();
  EXPECT_EQ(DPrgrsCntr::GetLvl(), 0);
}

TEST(DPrgrsCntr, CancelFlagAnswersStepsButCountsThem) {
  DPrgrsCntr level("c", 10);
  EXPECT_TRUE(DPrgrsCntr::Step());
  DPrgrsCntr::SetCancel(true);
  EXPECT_FALSE(DPrgrsCntr::Step());
  EXPECT_FALSE(DPrgrsCntr::Step(3));
  DPrgrsCntr::SetCancel(false);
  EXPECT_EQ(DPrgrsCntr::vLvls[1].iCrntStep.load(), 5);
}

TEST(DPrgrsCntr, DisallowedNestingStepsLevelZero) {
  DPrgrsCntr outer("one", 4);
  DPrgrsCntr::AllowNestedPrgrs(false);
  {
    DPrgrsCntr hidden("two", 2);
    DPrgrsCntr::Step();
    EXPECT_FLOAT_EQ(DPrgrsCntr::GetProgress(), 0.0f);
    EXPECT_EQ(DPrgrsCntr::GetInfo(nullptr), "one");
  }
  DPrgrsCntr::Step();
  EXPECT_FLOAT_EQ(DPrgrsCntr::GetProgress(), 0.25f);
  DPrgrsCntr::AllowNestedPrgrs(true);
  EXPECT_TRUE(DPrgrsCntr::IsNestedPrgrsAllowed());
}

TEST(DPrgrsCntr, ApproxTimeStartsOnFirstCall) {
  DPrgrsCntr level("t", 100);
  EXPECT_EQ(DPrgrsCntr::GetApproxTime(1), 0);
  DPrgrsCntr::vLvls[1].iStartTime -= 10; // pretend 10 s passed
  DPrgrsCntr::StepTo(10);
  EXPECT_NEAR(DPrgrsCntr::GetApproxTime(1), 90, 9);
  EXPECT_EQ(DPrgrsCntr::GetApproxTime(16), 0);
}

namespace {

struct CountingTask : DExecBase {
  std::thread::id ranOn;
  bool workingInside = false;
  int result = 0;
  void Run() override {
    ranOn = std::this_thread::get_id();
    workingInside = IsWorking();
    result = 42;
  }
};

// A controller that runs the task on a worker thread and waits for it.
void WorkerController(DExecBase* task, const char* caption) {
  DPrgrsCntr level(caption, 1);
  struct Worker : DThread {
    DExecBase* task;
    explicit Worker(DExecBase* t) : DThread(false), task(t) {}
    void Run() override { task->Run(); }
  } worker(task);
  DExecBase::IncrThreadCount();
  worker.Start();
  worker.Wait(-1);
  DExecBase::DecrThreadCount();
}

std::atomic<int> gDestroyed{0};
struct SelfDeleting : DThread {
  bool fail;
  explicit SelfDeleting(bool f) : DThread(true), fail(f) {}
  ~SelfDeleting() override { ++gDestroyed; }
  void Run() override {
    if (fail) throw std::runtime_error("boom");
  }
};

} // namespace

TEST(DExecBase, RunsInlineWithoutController) {
  ASSERT_EQ(DExecBase::pThrdCntrlr, nullptr);
  CountingTask task;
  task.Execute("Executing process");
  EXPECT_EQ(task.ranOn, std::this_thread::get_id());
  EXPECT_EQ(task.result, 42);
  EXPECT_FALSE(DExecBase::IsWorking());
}

TEST(DExecBase, ControllerRunsOnWorker) {
  DExecBase::pThrdCntrlr = WorkerController;
  CountingTask task;
  task.Execute("Loading project");
  DExecBase::pThrdCntrlr = nullptr;
  EXPECT_NE(task.ranOn, std::this_thread::get_id());
  EXPECT_TRUE(task.workingInside);
  EXPECT_FALSE(DExecBase::IsWorking());
  EXPECT_FALSE(task.IsAutoDelete()) << "the caller owns a task run by a controller";
  EXPECT_EQ(task.result, 42);
}

TEST(DThread, AutoDeleteAlsoWhenRunThrows) {
  DMsgDevice* saved = Report::SetDeviceOut(nullptr);
  gDestroyed = 0;
  (new SelfDeleting(false))->Start();
  (new SelfDeleting(true))->Start();
  for (int i = 0; i < 500 && gDestroyed < 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  Report::SetDeviceOut(saved);
  EXPECT_EQ(gDestroyed.load(), 2);
}

TEST(DThread, WaitTimeoutKeepsTheHandle) {
  std::atomic<bool> release{false};
  struct Blocking : DThread {
    std::atomic<bool>& release;
    explicit Blocking(std::atomic<bool>& r) : DThread(false), release(r) {}
    void Run() override {
      while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  } thread(release);
  ASSERT_NE(thread.Start(), nullptr);
  EXPECT_EQ(thread.IsStarted(), 1);
  EXPECT_EQ(thread.SetPriority(THREAD_PRIORITY_BELOW_NORMAL), 1);
  EXPECT_EQ(thread.Wait(0), WAIT_TIMEOUT);
  EXPECT_EQ(thread.IsStarted(), 1);
  release = true;
  EXPECT_EQ(thread.Wait(-1), 0);
  EXPECT_EQ(thread.IsStarted(), 0);
}

TEST(DThread, ObjectIsCompleteBeforeRunStarts) {
  // Run must see its own handle: the starting thread may not write into the
  // object after the new thread began (an auto-delete thread may be gone by then).
  struct Probe : DThread {
    int seen = -1;
    Probe() : DThread(false) {}
    void Run() override { seen = IsStarted(); }
  };
  for (int i = 0; i < 200; ++i) {
    Probe probe;
    ASSERT_NE(probe.Start(), nullptr);
    ASSERT_EQ(probe.Wait(-1), 0);
    ASSERT_EQ(probe.seen, 1) << "round " << i;
  }
}
