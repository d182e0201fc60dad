// IBrshmAlgrCntxt: what a line rasteriser calls at the start of a line, for each
// of its raster points in order (end points flagged), and at its end.
#pragma once

#include "kernel/map/PntTmplt.h"

class IBrshmAlgrCntxt {
public:
  IBrshmAlgrCntxt() = default;
  IBrshmAlgrCntxt(const IBrshmAlgrCntxt&) = default;
  IBrshmAlgrCntxt& operator=(const IBrshmAlgrCntxt&) = default;

  virtual void StartLine(const PntTmplt<int, int, double>& first, const PntTmplt<int, int, double>& last) {
    (void)first;
    (void)last;
  }
  virtual void EndLine(const PntTmplt<int, int, double>& first, const PntTmplt<int, int, double>& last) {
    (void)first;
    (void)last;
  }
  virtual void ProcPnt(const PntTmplt<int, int, double>& pnt, bool isEnd) = 0;

protected:
  // Callers never delete through the interface.
  ~IBrshmAlgrCntxt() = default;
};
