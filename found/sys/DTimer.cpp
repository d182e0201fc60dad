// Timer report lines and the profiler report file.
#include "found/sys/DTimer.h"

#include "found/os/DOs.h"

#include <algorithm>
#include <chrono>

double DTimer::dFreq = 0;
DVector<DProfiler*> DProfiler::vList;

int64_t DTimer::Ticks() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count() + 1;
}

void DTimer::Report(FILE* stream) const {
  if (!stream) return;
  double avg = AvgTimeMS();
  double sec = GetSec();
  const char* name = pName ? pName : "";
  if (avg > 1000)
    std::fprintf(stream, "%30s: #calls:%5d | total(s):% 5.4lf | avg( s):%05.4lf\n", name, iCalls, sec, avg / 1000);
  else if (avg > 0.01)
    std::fprintf(stream, "%30s: #calls:%5d | total(s):% 5.4lf | avg(ms):%05.4lf\n", name, iCalls, sec, avg);
  else
    std::fprintf(stream, "%30s: #calls:%5d | total(s):% 5.4lf | avg(ns):%05.4lf\n", name, iCalls, sec, avg * 1000000);
}

DProfiler::DProfiler(const char* name) : tTimer(name) { vList.Add(this); }

DProfiler::~DProfiler() {
  int i = vList.Find(this);
  if (i >= 0) vList.RmvShift(i);
  tTimer.Stop();
}

void DProfiler::WriteReportFile(const char* path) {
  std::sort(vList.begin(), vList.end(),
            [](const DProfiler* a, const DProfiler* b) { return a->tTimer.iTotal > b->tTimer.iTotal; });
  if (vList.IsEmpty() || !path) return;
  // Written beside the target and renamed over it, so an old report is never half replaced.
  DString tmp;
  FILE* f = OpenReplaceStream(path, &tmp);
  if (!f) return;
  for (DProfiler* p : vList) {
    p->tTimer.Report(f);
    p->tTimer.iCalls = 0;
    p->tTimer.iTotal = 0;
    p->tTimer.iStart = 0;
  }
  CloseReplaceStream(f, tmp, path, true);
}
