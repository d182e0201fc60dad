// Installation folders: the folder of the libraries, the installation folder
// (the one with "config"), the applications folder and the program's file name.
#pragma once

#include "found/base/DString.h"

// Folder of the named loaded module, or of the foundation library for null; ends with '/'.
DString GetInstallBinDir(const char* moduleFileName);
// The bin folder, or its parent when only the parent holds "config"; ends with '/'.
DString GetInstallDir();
// The installation's applications folder, without a trailing separator.
DString GetAppDir();
// File name of the program's executable.
DString GetExeName();
