// Operation: the current workspace operation.
#include "store/model/Operation.h"

Operation* Operation::pCurr = nullptr;
