// Checks made on a module file before it is loaded.
#pragma once

#include "found/base/DString.h"

// False, with the reason in why, when the module file, the folder it is found in
// or the folder it really lies in may be written by any user. A missing file passes:
// reporting it is the loader's business.
bool IsModuleFileSafe(const char* path, DString& why);

// True when the real location of the file lies inside the real location of folder
// (which is neither empty nor the root folder).
bool IsInFolder(const char* path, const char* folder);
