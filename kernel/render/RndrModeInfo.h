// RndrModeInfo: the render modes of a map's views, six lists of them.
#pragma once

#include "found/base/DContainers.h"

class RndrMode;

struct RndrModeInfo {
  static constexpr int kNumLists = 6;
  DVector<RndrMode*> vModes[kNumLists];
};
