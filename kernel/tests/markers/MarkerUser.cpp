// A module loaded by name that instantiates the TestMarked registry itself.
#define MARKER_INSTANTIATE_IMPLICITLY
#include "kernel/tests/markers/TestMarked.h"

extern "C" __attribute__((visibility("default"))) unsigned MarkerUserRegister() { return TestMarked::RegisterMarker(); }
