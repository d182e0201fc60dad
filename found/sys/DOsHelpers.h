// Operating-system helpers: texts of system error codes and network names of local paths.
#pragma once

#include "found/base/DString.h"

// The system's text of the error code, with " (error code=%lu)" when asked; empty
// when the system has no text for the code.
DString GetLastErrorAsMsg(unsigned long code, bool withCode);
// Converts a local path on a mounted network file system into its network name
// ("//server/share/rest") in place. True when the path already is a network name
// or was changed.
bool GetUNCName(DString& path);
// Like GetUNCName; a path with a drive letter that has no network name becomes
// the administrative share "//host/C$/rest". Other paths stay as they are.
void ForceUNCPath(DString& path);
// True for "\\server..." and "//server...".
bool IsNetworkName(const DString& path);
