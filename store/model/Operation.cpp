// Operation: the current workspace operation.
#include "store/model/Operation.h"

#include "store/workspace/Wksp.h"

Operation* Operation::pCurr = nullptr;

int64_t Operation::GetCurrWkspOperID() {
  if (!pCurr || pCurr->iWkspID != Wksp::Instance()->GetWkspID()) return 0;
  return pCurr->iObjID;
}
