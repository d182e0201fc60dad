// An object type with a marker registry owned by the test library VyrMarkerOwnerTest.
#pragma once

#include "found/base/VyrMarker.h"

struct TestMarked : VyrMarker<TestMarked> {};

#ifndef MARKER_INSTANTIATE_IMPLICITLY
VYR_MARKER_EXTERN(TestMarked)
#endif

// Registry count as the owner library sees it.
extern "C" int MarkerOwnerCount();
