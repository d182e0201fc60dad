// Owns the registry of TestMarked.
#include "kernel/tests/markers/TestMarked.h"

VYR_MARKER_INSTANTIATE(TestMarked)

extern "C" int MarkerOwnerCount() { return TestMarked::GetNumRegisteredMarker(); }
