// Execution listeners: registration and the bracket calls around an execution.
#include "kernel/core/ExecListener.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> calls;

class Tracer : public ExecListener {
public:
  explicit Tracer(const char* n) : name(n) {}
  ~Tracer() { DeRegisterTracer(this); }
  TProcState PreInit(ProcCntxt*) override {
    calls.push_back(name + ".pre");
    TProcState state;
    state.first = ++made;
    state.listener = this;
    return state;
  }
  void PostDone(ProcCntxt* context, TProcState state) override {
    calls.push_back(name + ".post" + std::to_string(state.first));
    EXPECT_EQ(state.listener, this);
    lastContext = context;
  }
  std::string name;
  int made = 0;
  ProcCntxt* lastContext = nullptr;
};

ProcCntxt* const context = reinterpret_cast<ProcCntxt*>(0x1000);

} // namespace

TEST(ExecListener, RegistrationIsUniqueAndOrdered) {
  Tracer a("a");
  ExecListener::RegisterTracer(&a);
  ExecListener::RegisterTracer(&a);
  EXPECT_EQ(ExecListener::vTracer.GetSize(), 1);
  Tracer b("b");
  ExecListener::DeRegisterTracer(&b); // not registered: no change
  EXPECT_EQ(ExecListener::vTracer.GetSize(), 1);
  ExecListener::DeRegisterTracer(&a);
  EXPECT_EQ(ExecListener::vTracer.GetSize(), 0);

  // Nothing registered: an empty bracket.
  calls.clear();
  DVector<ExecListener::TProcState> states = ExecListener::PreInitForAll(context);
  EXPECT_EQ(states.GetSize(), 0);
  ExecListener::PostDoneForAll(context, states);
  EXPECT_TRUE(calls.empty());
}

TEST(ExecListener, StatesReturnToTheirTracersInRegistrationOrder) {
  Tracer a("a"), b("b");
  ExecListener::RegisterTracer(&a);
  ExecListener::RegisterTracer(&b);
  calls.clear();

  DVector<ExecListener::TProcState> first = ExecListener::PreInitForAll(context);
  ASSERT_EQ(first.GetSize(), 2);
  EXPECT_EQ(first.GetAt(0).listener, &a);
  EXPECT_EQ(first.GetAt(1).listener, &b);

  // B's state before A's, a second state of A, and a state of no tracer.
  DVector<ExecListener::TProcState> mixed;
  mixed.Add(first.GetAt(1));
  mixed.Add(first.GetAt(0));
  ExecListener::TProcState again = a.PreInit(context);
  mixed.Add(again);
  mixed.Add(ExecListener::TProcState{});
  EXPECT_EQ(ExecListener::TProcState{}.first, -1);
  EXPECT_EQ(ExecListener::TProcState{}.second, nullptr);

  calls.clear();
  ExecListener::PostDoneForAll(context, mixed);
  EXPECT_EQ(calls, (std::vector<std::string>{"a.post1", "a.post2", "b.post1"}));
  EXPECT_EQ(a.lastContext, context);

  // A deregistered tracer's states are dropped.
  ExecListener::DeRegisterTracer(&b);
  calls.clear();
  ExecListener::PostDoneForAll(context, first);
  EXPECT_EQ(calls, (std::vector<std::string>{"a.post1"}));
}
