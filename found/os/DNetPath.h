// Network names of local paths, from the table of mounted file systems.
#pragma once

#include "found/base/DString.h"

// When the path lies on a mounted SMB or NFS file system, result receives its
// network name "//server/share/rest" (NFS "server:/export" gives "//server/export")
// and the answer is true. The mount point must match up to a separator; the
// innermost mount wins. mountsFile defaults to /proc/mounts.
bool GetNetworkPathName(const char* path, DString& result, const char* mountsFile = nullptr);

// Text of a system error code; empty for a code the system does not know.
DString GetSysErrorText(unsigned long code);
