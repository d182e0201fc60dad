// File opening helpers of the OS layer beyond the C run time.
#pragma once

#include <cstdio>

// Creates or empties a file for binary writing ("wb") without following a
// symbolic link in its last component; null when that fails (errno set).
FILE* CreateFileNoFollow(const char* path);
