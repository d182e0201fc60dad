// The registry of execution tracers.
#include "kernel/core/ExecListener.h"

DVector<ExecListener*> ExecListener::vTracer;

void ExecListener::RegisterTracer(ExecListener* tracer) {
  if (vTracer.Find(tracer) < 0) vTracer.Add(tracer);
}

void ExecListener::DeRegisterTracer(ExecListener* tracer) {
  int index = vTracer.Find(tracer);
  if (index >= 0) vTracer.RmvAt(index);
}

DVector<ExecListener::TProcState> ExecListener::PreInitForAll(ProcCntxt* context) {
  DVector<TProcState> states;
  for (int i = 0; i < vTracer.GetSize(); ++i) {
    ExecListener* tracer = vTracer.GetAt(i);
    if (tracer) states.Add(tracer->PreInit(context));
  }
  return states;
}

void ExecListener::PostDoneForAll(ProcCntxt* context, DVector<TProcState> states) {
  for (int i = 0; i < vTracer.GetSize(); ++i) {
    ExecListener* tracer = vTracer.GetAt(i);
    if (!tracer) continue;
    for (int j = 0; j < states.GetSize(); ++j) {
      const TProcState& state = states.GetAt(j);
      if (state.listener == tracer) tracer->PostDone(context, state);
    }
  }
  states.RmvAll();
}
