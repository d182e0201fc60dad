// WkspImpl: the data record of a workspace as its store row holds it.
#pragma once

#include "found/base/DString.h"

#include <cstdint>

class WkspImpl {
public:
  DString sName;
  DString sGuid;
  int64_t iKey = 0;
  int iAccessCtrlId = 0;
};
