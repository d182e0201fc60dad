// The process-wide lock of the workspace data tree: changes of child lists, the
// object cache's lookups and project loading take it; the owning thread may
// take it again.
#pragma once

#include "found/os/DMutex.h"

extern DMutex& g_DataInstMutex;
