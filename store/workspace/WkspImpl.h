// WkspImpl: the data record of a workspace as its store row holds it.
#pragma once

#include "found/base/DContainers.h"
#include "found/base/DString.h"

#include <cstdint>

class WkspImpl {
public:
  DString sName;
  DString sGuid;
  int64_t iKey = 0;
  int iAccessCtrlId = 0;
  // From the information rows (LoadWkspInfo).
  int64_t iRlstVerID = 0;
  int64_t iStatusTime = 1;
  int64_t iSubWkspChngTime = 0;
  DVector<int64_t> vRsltIDs;
  DVectorSafe<DString> vRsltNames;
  DVector<int64_t> vRsltRlstVerIDs;
};
