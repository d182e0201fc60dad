// Symbolic links and file identities with lstat, readlink and symlink.
#include "found/os/DLinkOs.h"

#include <climits>
#include <sys/stat.h>
#include <unistd.h>

bool IsSymLink(const char* path) {
  struct stat st {};
  return path && ::lstat(path, &st) == 0 && S_ISLNK(st.st_mode);
}

bool IsDirNoLink(const char* path) {
  struct stat st {};
  return path && ::lstat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

bool GetFileIdentity(const char* path, DFileIdentity& id) {
  struct stat st {};
  if (!path || ::lstat(path, &st) != 0) return false;
  id.iDevice = static_cast<uint64_t>(st.st_dev);
  id.iInode = static_cast<uint64_t>(st.st_ino);
  return true;
}

bool CopySymLink(const char* from, const char* to) {
  if (!from || !to) return false;
  char target[PATH_MAX];
  ssize_t n = ::readlink(from, target, sizeof target - 1);
  if (n < 0) return false;
  target[n] = 0;
  return ::symlink(target, to) == 0;
}

bool RemoveSymLink(const char* path) { return IsSymLink(path) && ::unlink(path) == 0; }
