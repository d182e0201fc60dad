// The data-tree lock. It is never destroyed, so that clean-up that runs while
// the library unloads can still take it.
#include "store/model/DataInstLock.h"

DMutex& g_DataInstMutex = *new DMutex;
