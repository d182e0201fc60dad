// ExecListener: base of execution tracers, and the registry that brackets the
// execution of a process context with calls to every registered tracer.
#pragma once

#include "found/base/DContainers.h"

#include <cstdint>

class ProcCntxt;

class ExecListener {
public:
  // A tracer's state for one execution; handed back only to its listener.
  struct TProcState {
    int32_t first = -1;
    void* second = nullptr;
    ExecListener* listener = nullptr;
  };

  ExecListener() = default;
  ExecListener(const ExecListener&) = default;
  ExecListener& operator=(const ExecListener&) = default;

  virtual TProcState PreInit(ProcCntxt* context) = 0;
  virtual void PostDone(ProcCntxt* context, TProcState state) = 0;

  // Appends the tracer unless it is registered already; the registry does not own it.
  static void RegisterTracer(ExecListener* tracer);
  // Removes the first occurrence; nothing when absent.
  static void DeRegisterTracer(ExecListener* tracer);
  // One state per registered tracer, in registration order.
  static DVector<TProcState> PreInitForAll(ProcCntxt* context);
  // Hands every state back to the registered tracer that made it, tracers in
  // registration order; states of no or of deregistered tracers are dropped.
  static void PostDoneForAll(ProcCntxt* context, DVector<TProcState> states);

  static DVector<ExecListener*> vTracer;

protected:
  // Tracers deregister themselves before they are destroyed.
  ~ExecListener() = default;
};
