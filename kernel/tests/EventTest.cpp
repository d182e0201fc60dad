// Engine events: delivery to receivers, the event stack, forbidden types, chains,
// and delivery on the main thread through a host dispatcher.
#include "kernel/core/Event.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Records "B<type>" and "E<type>" for every delivery.
class Recorder : public EventReceiver {
public:
  explicit Recorder(ERcvrType type = eRcvrGUI) : EventReceiver(type) {}
  void OnBegin(Event* event) override {
    log.push_back("B" + std::to_string(event->GetType()));
    chainedOnBegin.push_back(IsChained(event));
    chainedGlblOnBegin.push_back(IsChainedGlbl(event));
    threads.push_back(std::this_thread::get_id());
  }
  void OnEnd(Event* event) override {
    log.push_back("E" + std::to_string(event->GetType()));
    threads.push_back(std::this_thread::get_id());
  }
  std::string Log() const {
    std::string text;
    for (const auto& entry : log) text += (text.empty() ? "" : " ") + entry;
    return text;
  }
  std::vector<std::string> log;
  std::vector<bool> chainedOnBegin;
  std::vector<bool> chainedGlblOnBegin;
  std::vector<std::thread::id> threads;
};

// A main thread that runs calls from other threads, one at a time, blocking the caller.
class MainThreadDispatcher : public EventDispatcher {
public:
  bool IsMainThread() override { return std::this_thread::get_id() == mainId; }
  void RunOnMainThread(const std::function<void()>& call) override {
    std::unique_lock<std::mutex> lock(mutex);
    bool done = false;
    queue.push_back([&] {
      call();
      std::lock_guard<std::mutex> guard(mutex);
      done = true;
      cv.notify_all();
    });
    cv.notify_all();
    cv.wait(lock, [&] { return done; });
  }
  // Runs queued calls on the main thread until the predicate holds.
  void PumpUntil(const std::function<bool()>& finished) {
    std::unique_lock<std::mutex> lock(mutex);
    while (true) {
      while (!queue.empty()) {
        auto call = std::move(queue.front());
        queue.pop_front();
        lock.unlock();
        call();
        lock.lock();
      }
      if (finished()) return;
      cv.wait(lock, [&] { return !queue.empty() || finished(); });
    }
  }
  std::mutex mutex;
  std::condition_variable cv;

private:
  std::thread::id mainId = std::this_thread::get_id();
  std::deque<std::function<void()>> queue;
};

// A host without a main window: calls go nowhere.
class NoWindowDispatcher : public EventDispatcher {
public:
  bool IsMainThread() override { return false; }
  void RunOnMainThread(const std::function<void()>&) override {}
};

class DispatcherGuard {
public:
  explicit DispatcherGuard(EventDispatcher* dispatcher) : previous(EventSender::SetDispatcher(dispatcher)) {}
  ~DispatcherGuard() { EventSender::SetDispatcher(previous); }

private:
  EventDispatcher* previous;
};

} // namespace

TEST(Event, ScopedEventAnnouncesBeginAndEnd) {
  Recorder gui, all(EventReceiver::eRcvrAll);
  int object = 0;
  {
    Event e(2001, &object, 7);
    EXPECT_TRUE(e.IsStarted());
    EXPECT_EQ(e.GetUserData(), 7);
    EXPECT_EQ(e.GetObj().GetPtr(), &object);
    EXPECT_EQ(Event::GetStackLength(), 1);
    EXPECT_EQ(gui.GetFrstEvent(2001), &e) << "the chain entry exists during OnBegin and after";
  }
  EXPECT_EQ(gui.Log(), "B2001 E2001");
  EXPECT_EQ(all.Log(), "B2001 E2001");
  EXPECT_EQ(Event::GetStackLength(), 0);
  EXPECT_EQ(gui.GetChainLength(), 0);

  Event plain(5504);
  EXPECT_EQ(plain.GetUserData(), Event::NoUserData);
  EXPECT_EQ(Event::NoUserData, -240998);
  EXPECT_TRUE(plain.GetObj().IsNull());
  Hndl32 handle(&object);
  Event withHandle(12, handle, 0);
  EXPECT_EQ(withHandle.GetObj(), handle);
}

TEST(Event, UnsentAndExplicitBeginEnd) {
  Recorder r;
  {
    Event never(3001, false);
    EXPECT_FALSE(never.IsStarted());
  }
  EXPECT_EQ(r.Log(), "") << "never begun: nothing at construction or destruction";

  {
    Event late(3002, false);
    late.End();
    EXPECT_FALSE(late.IsStarted());
  }
  EXPECT_EQ(r.Log(), "E3002") << "End announces even when never begun; the destructor then nothing";

  r.log.clear();
  int object = 0;
  {
    Event decided(3003, false, &object, 4);
    decided.Begin();
    EXPECT_TRUE(decided.IsStarted());
  }
  EXPECT_EQ(r.Log(), "B3003 E3003");
}

TEST(Event, ForbiddenTypeReachesOnlyUnrestrictedReceivers) {
  Recorder gui1, gui2, all(EventReceiver::eRcvrAll);
  Event::FrbdGUI(4004);
  EXPECT_TRUE(Event::IsFrbdGUI(4004));
  EXPECT_FALSE(Event::WasFrbdn(4004));
  {
    Event e(4004);
  }
  EXPECT_EQ(gui1.Log(), "");
  EXPECT_EQ(gui2.Log(), "");
  EXPECT_EQ(all.Log(), "B4004 E4004");
  EXPECT_TRUE(Event::WasFrbdn(4004));
  Event::FrbdGUI(4004);
  EXPECT_TRUE(Event::WasFrbdn(4004)) << "forbidding again keeps the flag";

  // Other types still reach everyone.
  {
    Event other(4001);
  }
  EXPECT_EQ(gui1.Log(), "B4001 E4001");

  Event::AllwGUI(4004);
  EXPECT_FALSE(Event::IsFrbdGUI(4004));
  EXPECT_FALSE(Event::WasFrbdn(4004));
  {
    Event e(4004);
  }
  EXPECT_EQ(gui1.Log(), "B4001 E4001 B4004 E4004");
}

TEST(Event, ForbidStateIsReadAtBeginAndAtEnd) {
  Recorder gui;
  Event::FrbdGUI(5504);
  {
    Event e(5504);
    Event::AllwGUI(5504);
  }
  EXPECT_EQ(gui.Log(), "E5504") << "begun while forbidden, ended after";
  EXPECT_EQ(gui.GetChainLength(), 0) << "an end without a chain entry is ignored";

  gui.log.clear();
  {
    Event e(5504);
    Event::FrbdGUI(5504);
  }
  EXPECT_EQ(gui.Log(), "B5504") << "begun while allowed, ended while forbidden";
  Event::AllwGUI(5504);
}

TEST(Event, StackAndEnclosingEvents) {
  Recorder r;
  Event outer(5504);
  Event middle(605);
  Event inner(2001);
  EXPECT_EQ(Event::GetStackLength(), 3);
  EXPECT_EQ(inner.GetParent(), &middle);
  EXPECT_EQ(outer.GetParent(), nullptr) << "bottom event";
  EXPECT_EQ(inner.FindParent(5504), &outer);
  EXPECT_EQ(inner.FindParent(2001), nullptr) << "only below the event";
  EXPECT_EQ(outer.FindParent(5504), nullptr);

  DISet types{2001, 5504};
  EXPECT_EQ(inner.FindParent(types, true), &inner);
  EXPECT_EQ(inner.FindParent(types, false), &outer);
  EXPECT_EQ(middle.FindParent(DISet{605}, false), nullptr);

  Event offStack(1, false);
  EXPECT_EQ(offStack.GetParent(), nullptr);
  EXPECT_EQ(offStack.FindParent(5504), nullptr);
  EXPECT_EQ(offStack.FindParent(types, true), nullptr);
}

TEST(Event, EventsMayEndOutOfOrderAndBeginTwice) {
  Recorder r;
  Event a(1, false);
  a.Begin();
  Event b(2);
  a.Begin(); // stack: a b a
  EXPECT_EQ(Event::GetStackLength(), 3);
  EXPECT_EQ(a.GetParent(), &b) << "the topmost occurrence is the one searched";
  a.End(); // removes the lowest occurrence
  EXPECT_EQ(Event::GetStackLength(), 2);
  EXPECT_EQ(b.GetParent(), nullptr) << "b is now at the bottom";
  EXPECT_EQ(a.GetParent(), &b);
  b.End();
  EXPECT_EQ(Event::GetStackLength(), 1);
  a.End();
  EXPECT_EQ(Event::GetStackLength(), 0);
  a.End();
  EXPECT_EQ(Event::GetStackLength(), 0) << "an end of an event not on the stack changes nothing";
  EXPECT_EQ(r.Log(), "B1 B2 B1 E1 E2 E1 E1");
}

TEST(Event, ChainsTellNestingOfOneType) {
  Recorder r;
  {
    Event outerA(2004);
    {
      Event b(3008);
      {
        Event innerA(2004);
        EXPECT_EQ(r.GetFrstEvent(2004), &outerA);
        EXPECT_TRUE(r.IsChained(&innerA));
        EXPECT_FALSE(r.IsChained(&outerA));
        EXPECT_TRUE(r.IsChainedGlbl(&b));
        EXPECT_EQ(r.GetChainLength(), 2);
      }
      EXPECT_EQ(r.GetFrstEvent(2004), &outerA) << "the outer one is still running";
    }
    EXPECT_FALSE(r.IsChainedGlbl(&outerA));
  }
  EXPECT_EQ(r.GetChainLength(), 0);
  EXPECT_EQ(r.GetFrstEvent(2004), nullptr);
  EXPECT_EQ(r.chainedOnBegin, (std::vector<bool>{false, false, true}));
  EXPECT_EQ(r.chainedGlblOnBegin, (std::vector<bool>{false, true, true}));
  EXPECT_FALSE(r.IsChained(nullptr));
}

TEST(Event, ReceiverRegistrationFollowsItsLifetime) {
  ASSERT_NE(EventReceiver::pSender, nullptr);
  ASSERT_EQ(Event::pSender, EventReceiver::pSender);
  int before = EventReceiver::pSender->GetNumReceiver();
  {
    Recorder r;
    Recorder copy(r);
    EXPECT_EQ(EventReceiver::pSender->GetNumReceiver(), before + 1) << "a copy is not registered";
    Event e(1);
    EXPECT_EQ(copy.Log(), "");
  }
  EXPECT_EQ(EventReceiver::pSender->GetNumReceiver(), before);

  // A receiver made during a delivery walk gets the same begin.
  struct Spawner : Recorder {
    void OnBegin(Event* event) override {
      Recorder::OnBegin(event);
      if (!child) child = std::make_unique<Recorder>();
    }
    std::unique_ptr<Recorder> child;
  } spawner;
  {
    Event e(5501);
  }
  ASSERT_TRUE(spawner.child);
  EXPECT_EQ(spawner.child->Log(), "B5501 E5501");
}

TEST(Event, SenderCopyIsNotTheGlobalSender) {
  EventSender* global = Event::pSender;
  Recorder r;
  Event::FrbdGUI(7001);
  {
    EventSender copy(*global);
    EXPECT_EQ(copy.GetNumReceiver(), global->GetNumReceiver());
    EXPECT_TRUE(copy.IsFrbdGUI(7001));
    Event unsent(7002, false);
    copy.OnSendBegin(&unsent);
    EXPECT_EQ(copy.GetEventStackLength(), 1);
    EXPECT_EQ(global->GetEventStackLength(), 0);
    copy.OnSendEnd(&unsent);
  }
  EXPECT_EQ(Event::pSender, global);
  EXPECT_EQ(EventReceiver::pSender, global);
  Event::AllwGUI(7001);
}

TEST(Event, WorkerEventsArriveOnTheMainThread) {
  MainThreadDispatcher dispatcher;
  DispatcherGuard guard(&dispatcher);
  Recorder gui, all(EventReceiver::eRcvrAll);

  bool workerDone = false;
  std::string seenAfterBegin, seenAfterEnd;
  std::thread worker([&] {
    {
      Event e(2200);
      // Delivery has happened before the raiser goes on.
      seenAfterBegin = all.Log();
    }
    seenAfterEnd = all.Log();
    std::lock_guard<std::mutex> lock(dispatcher.mutex);
    workerDone = true;
    dispatcher.cv.notify_all();
  });
  dispatcher.PumpUntil([&] { return workerDone; });
  worker.join();

  EXPECT_EQ(seenAfterBegin, "B2200");
  EXPECT_EQ(seenAfterEnd, "B2200 E2200");
  EXPECT_EQ(gui.Log(), "B2200 E2200");
  for (const auto& id : all.threads) EXPECT_EQ(id, std::this_thread::get_id());
  for (const auto& id : gui.threads) EXPECT_EQ(id, std::this_thread::get_id());
  EXPECT_EQ(Event::GetStackLength(), 0);

  // On the main thread itself delivery is direct.
  {
    Event e(1);
  }
  EXPECT_EQ(gui.Log(), "B2200 E2200 B1 E1");
}

TEST(Event, WithoutAMainWindowWorkerEventsGoNowhere) {
  NoWindowDispatcher dispatcher;
  DispatcherGuard guard(&dispatcher);
  Recorder all(EventReceiver::eRcvrAll);
  {
    Event e(2200);
    EXPECT_EQ(Event::GetStackLength(), 0);
  }
  EXPECT_EQ(all.Log(), "");
}

TEST(Event, WithoutADispatcherEventsStayOnTheRaisingThread) {
  ASSERT_EQ(EventSender::GetDispatcher(), nullptr);
  Recorder all(EventReceiver::eRcvrAll);
  std::thread worker([] { Event e(2200); });
  worker.join();
  ASSERT_EQ(all.threads.size(), 2u);
  EXPECT_NE(all.threads[0], std::this_thread::get_id());
}
