// POSIX implementation of the file opening helpers.
#include "found/os/DFileOs.h"

#include <cerrno>
#include <fcntl.h>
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
