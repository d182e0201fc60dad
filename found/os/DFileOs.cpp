// POSIX implementation of the file opening helpers.
#include "found/os/DFileOs.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

FILE* CreateFileNoFollow(const char* path) {
  if (!path || !*path) {
    errno = EINVAL;
    return nullptr;
  }
  int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return nullptr;
  FILE* f = fdopen(fd, "wb");
  if (!f) close(fd);
  return f;
}

int OpenFileLock(const char* path, bool* sole) {
  if (sole) *sole = false;
  if (!path || !*path) {
    errno = EINVAL;
    return -1;
  }
  bool writable = true;
  int fd = open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    writable = false;
    fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
  }
  if (writable && flock(fd, LOCK_EX | LOCK_NB) == 0) {
    if (sole) *sole = true;
    flock(fd, LOCK_SH); // kept as shared: later openers see the file in use
    return fd;
  }
  // Another opener may be turning its exclusive lock into a shared one.
  for (int attempt = 0; attempt < 50; ++attempt) {
    if (flock(fd, LOCK_SH | LOCK_NB) == 0) break;
    usleep(10000);
  }
  return fd;
}

void CloseFileLock(int fd) {
  if (fd >= 0) close(fd);
}
