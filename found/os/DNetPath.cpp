// Mounted network file systems from /proc/mounts, and system error texts.
#include "found/os/DNetPath.h"

#include <cstdio>
#include <cstring>
#include <string.h>

namespace {

// Undoes the octal escapes of the mounts table ("\040" for a space).
DString Unescape(const char* field) {
  DString out;
  for (const char* p = field; *p; ++p) {
    if (p[0] == '\\' && p[1] >= '0' && p[1] <= '7' && p[2] >= '0' && p[2] <= '7' && p[3] >= '0' && p[3] <= '7') {
      out += static_cast<char>((p[1] - '0') * 64 + (p[2] - '0') * 8 + (p[3] - '0'));
      p += 3;
    } else {
      out += *p;
    }
  }
  return out;
}

bool IsNetworkType(const char* type) {
  static const char* const kTypes[] = {"cifs", "smb3", "smbfs", "nfs", "nfs4"};
  for (const char* t : kTypes)
    if (std::strcmp(type, t) == 0) return true;
  return false;
}

// Network name of the mounted device: "//server/share" or, for NFS, "//server/export".
DString RemoteName(const DString& device) {
  DString remote(device);
  remote.Replace('\\', '/');
  if (!(remote.GetAt(0) == '/' && remote.GetAt(1) == '/')) {
    int colon = remote.Find(":/");
    if (colon <= 0) return DString();
    remote = "//" + remote.Left(colon) + remote.Mid(colon + 1);
  }
  while (remote.GetLength() > 2 && remote.GetAt(remote.GetLength() - 1) == '/') remote.Delete(remote.GetLength() - 1);
  return remote;
}

// Length of the mount point when it holds the path (ending at a separator), else -1.
int MatchMountPoint(const DString& path, const DString& mountPoint) {
  int n = mountPoint.GetLength();
  while (n > 1 && mountPoint.GetAt(n - 1) == '/') --n;
  if (n == 0 || std::strncmp(path.GetStr(), mountPoint.GetStr(), static_cast<size_t>(n)) != 0) return -1;
  if (n == 1) return 1; // the root holds every absolute path
  char next = path.GetAt(n);
  return next == 0 || next == '/' ? n : -1;
}

} // namespace

bool GetNetworkPathName(const char* path, DString& result, const char* mountsFile) {
  DString p(path);
  p.Replace('\\', '/');
  if (p.GetAt(0) != '/') return false;
  FILE* f = std::fopen(mountsFile ? mountsFile : "/proc/mounts", "re");
  if (!f) return false;
  int best = -1;
  DString bestDevice, bestType;
  char line[4096];
  while (std::fgets(line, sizeof line, f)) {
    char* save = nullptr;
    char* device = strtok_r(line, " \t\n", &save);
    char* dir = device ? strtok_r(nullptr, " \t\n", &save) : nullptr;
    char* type = dir ? strtok_r(nullptr, " \t\n", &save) : nullptr;
    if (!type) continue;
    int len = MatchMountPoint(p, Unescape(dir));
    // Later lines mount over earlier ones at the same point.
    if (len >= best && len > 0) {
      best = len;
      bestDevice = Unescape(device);
      bestType = type;
    }
  }
  std::fclose(f);
  if (best < 0 || !IsNetworkType(bestType)) return false;
  DString remote = RemoteName(bestDevice);
  if (remote.IsEmpty()) return false;
  DString rest = p.Mid(best);
  rest.TrimLeft('/');
  if (!rest.IsEmpty()) remote += "/" + rest;
  result = remote;
  return true;
}

DString GetSysErrorText(unsigned long code) {
  if (code > 4095 || !strerrorname_np(static_cast<int>(code))) return DString();
  char buf[256];
  const char* text = strerror_r(static_cast<int>(code), buf, sizeof buf);
  return DString(text);
}
