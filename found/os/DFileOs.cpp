// POSIX implementation of the file opening helpers.
#include "found/os/DFileOs.h"

#include <cerrno>
#include <fcntl.h>
#include <stdio_ext.h>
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

namespace {

int SetOfdLock(FILE* stream, short type, int64_t start, int64_t length) {
  if (!stream) {
    errno = EINVAL;
    return -1;
  }
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = static_cast<off_t>(start);
  lock.l_len = static_cast<off_t>(length);
  lock.l_pid = 0; // required by open-file-description locks
  return fcntl(fileno(stream), F_OFD_SETLK, &lock);
}

} // namespace

int TryStreamLock(FILE* stream, EStreamLock kind, int64_t start, int64_t length) {
  if (SetOfdLock(stream, kind == eStreamLockWrite ? F_WRLCK : F_RDLCK, start, length) == 0) return 0;
  return errno == EAGAIN || errno == EACCES ? 1 : -1;
}

bool UnlockStream(FILE* stream, int64_t start, int64_t length) {
  return SetOfdLock(stream, F_UNLCK, start, length) == 0;
}

bool FlushStreamToDisk(FILE* stream) {
  if (!stream) {
    errno = EINVAL;
    return false;
  }
  return std::fflush(stream) == 0 && !std::ferror(stream) && fsync(fileno(stream)) == 0;
}

bool TruncateStream(FILE* stream, int64_t length) {
  if (!stream) {
    errno = EINVAL;
    return false;
  }
  __fpurge(stream);
  return ftruncate(fileno(stream), static_cast<off_t>(length)) == 0;
}
