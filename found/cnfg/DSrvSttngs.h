// Settings of the image proxy server and the default folder of ArcSDE connection
// files, read from the system configuration and the user's settings.
#pragma once

#include "found/base/DString.h"

// The default folder of ArcSDE connection files, created when missing.
DString GetConnFileDefaultDir();
// Whether the image proxy server is used: the user's choice, else the installation's.
bool GetUseIPS();
void SetUseIPS(bool use);
// The image proxy server as "host:port", or empty.
DString GetIPSUrl();
// The port of an image proxy server on this computer; 0 when none is configured.
int GetLocalIPSPort();
