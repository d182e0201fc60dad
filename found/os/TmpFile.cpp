// Temporary page files and mapped temporary files on Linux: open without
// following links, unlink at once, O_DIRECT where the file system takes it.
#include "found/os/TmpFile.h"

#include "found/file/DPath.h"
#include "found/os/DOs.h"
#include "found/sys/DOsHelpers.h"

#include <cerrno>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/mman.h>
#include <unistd.h>

namespace {

int64_t Join(int low, int high) {
  return static_cast<int64_t>(static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32 | static_cast<uint32_t>(low));
}

// "<what>.\n <error>\nCheck also available disk space on:<folder>." or "... on temporary path."
DString DiskSpaceText(const char* what, const char* path, int code) {
  DString folder = StripFile(DString(path));
  DString sys = GetLastErrorAsMsg(static_cast<unsigned long>(code), true);
  if (folder.IsEmpty())
    return DString::Printf("%s.\n %s\nCheck also available disk space on temporary path.", what, sys.GetStr());
  return DString::Printf("%s.\n %s\nCheck also available disk space on:%s.", what, sys.GetStr(), folder.GetStr());
}

void SetError(DString* error, const DString& text) {
  if (error) *error = text;
}

// A private temporary file (see OpenPrivateTmpFile); direct transfers where the
// file system takes them, else buffered (tmpfs refuses them).
int OpenPrivate(const char* path, bool direct) {
  int fd = OpenPrivateTmpFile(path, direct ? O_DIRECT : 0);
  if (fd < 0 && direct && errno == EINVAL) fd = OpenPrivateTmpFile(path, 0);
  return fd;
}

// Lengths of the views handed out by MapView, for UnmapView.
std::mutex viewMutex;
std::map<void*, size_t>& Views() {
  static std::map<void*, size_t> views;
  return views;
}

} // namespace

// ---- TmpFileHndl ----

void TmpFileHndl::Close() {
  if (iFd >= 0) ::close(iFd);
  iFd = -1;
}

bool TmpFileHndl::IsUnbuffered() const { return iFd >= 0 && (::fcntl(iFd, F_GETFL) & O_DIRECT) != 0; }

bool TmpFileHndl::Create(const char* path, bool noBuffering, DString* error) {
  Close();
  iFd = OpenPrivate(path, noBuffering);
  if (iFd >= 0) return true;
  SetError(error, DiskSpaceText("Failed to create temporary file", path, errno));
  return false;
}

bool TmpFileHndl::CreateSized(const char* path, bool noBuffering, int sizeLow, int sizeHigh, DString* error) {
  if (!Create(path, noBuffering, error)) return false;
  int64_t size = Join(sizeLow, sizeHigh);
  if (size < 0 || ::lseek(iFd, static_cast<off_t>(size), SEEK_SET) < 0) {
    SetError(error, DiskSpaceText("Failed to resize temporary file", path, size < 0 ? EINVAL : errno));
    return false;
  }
  if (::ftruncate(iFd, static_cast<off_t>(size)) != 0) {
    SetError(error, DiskSpaceText("Failed to grow temporary file", path, errno));
    return false;
  }
  return true;
}

bool TmpFileHndl::Seek(int low, int high) { return Seek64(Join(low, high)); }

bool TmpFileHndl::Seek64(int64_t position) {
  if (iFd < 0 || position < 0) {
    errno = iFd < 0 ? EBADF : EINVAL;
    return false;
  }
  return ::lseek(iFd, static_cast<off_t>(position), SEEK_SET) >= 0;
}

bool TmpFileHndl::Tell(int* low, int* high) const {
  if (!low || !high || iFd < 0) return false;
  off_t pos = ::lseek(iFd, 0, SEEK_CUR);
  if (pos < 0) return false;
  *low = static_cast<int>(static_cast<uint32_t>(pos));
  *high = static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(pos) >> 32));
  return true;
}

namespace {

// One transfer, repeated over short counts and interruptions. A direct transfer
// that the file system refuses for its alignment is done buffered instead.
template <typename Io, typename Ptr>
bool Transfer(int fd, Ptr data, int count, unsigned* done, Io io) {
  if (done) *done = 0;
  if (fd < 0 || count < 0 || (!data && count)) {
    errno = fd < 0 ? EBADF : EINVAL;
    return false;
  }
  size_t total = 0;
  bool retried = false;
  while (total < static_cast<size_t>(count)) {
    ssize_t n = io(fd, data + total, static_cast<size_t>(count) - total);
    if (n < 0) {
      int code = errno;
      if (code == EINTR) continue;
      int flags = code == EINVAL && !retried ? ::fcntl(fd, F_GETFL) : -1;
      if (flags >= 0 && (flags & O_DIRECT)) {
        retried = true;
        if (::fcntl(fd, F_SETFL, flags & ~O_DIRECT) == 0) continue;
      }
      errno = code;
      if (done) *done = static_cast<unsigned>(total);
      return false;
    }
    if (n == 0) break; // end of file
    total += static_cast<size_t>(n);
  }
  if (done) *done = static_cast<unsigned>(total);
  return true;
}

} // namespace

bool TmpFileHndl::Write(const void* data, int count, unsigned* written) {
  return Transfer(iFd, static_cast<const char*>(data), count, written,
                  [](int fd, const char* p, size_t n) { return ::write(fd, p, n); });
}

bool TmpFileHndl::Read(void* data, int count, unsigned* read) {
  return Transfer(iFd, static_cast<char*>(data), count, read,
                  [](int fd, char* p, size_t n) { return ::read(fd, p, n); });
}

// ---- TmpFileMap ----

unsigned TmpFileMap::GetGranularity() {
  long page = ::sysconf(_SC_PAGESIZE);
  return page > 0 ? static_cast<unsigned>(page) : 4096u;
}

bool TmpFileMap::Create(int sizeLow, int sizeHigh, const char* path, DString* error) {
  Close();
  uint64_t granularity = GetGranularity();
  uint64_t size = static_cast<uint64_t>(Join(sizeLow, sizeHigh));
  size = (size + granularity - 1) / granularity * granularity;
  iSizeLow = static_cast<uint32_t>(size);
  iSizeHigh = static_cast<uint32_t>(size >> 32);
  DString folder = StripFile(DString(path));
  iFd = OpenPrivate(path, false);
  if (iFd < 0) {
    int code = errno;
    *this = TmpFileMap();
    SetError(error, DString::Printf("Failed to create temporary file. (ErrorCode=%d)\nCheck available disk space on:%s",
                                    code, folder.GetStr()));
    return false;
  }
  // The blocks are reserved on disk now: a full disk is an error here, never a
  // fault on first touch of the mapped memory.
  int rc = 0;
  if (static_cast<int64_t>(size) < 0) rc = EINVAL;
  else if (::fallocate(iFd, 0, 0, static_cast<off_t>(size)) != 0) rc = errno;
  if (rc == EOPNOTSUPP || rc == ENOSYS) rc = ::ftruncate(iFd, static_cast<off_t>(size)) == 0 ? 0 : errno;
  if (rc != 0) {
    SetError(error, DString::Printf("Failed to create file mapping. (ErrorCode=%d)\nCheck available disk space on:%s",
                                    rc, folder.GetStr()));
    return false;
  }
  bMappable = true;
  return true;
}

void* TmpFileMap::MapAll(DString* error) {
  int64_t size = GetSize();
  if (pView) return pView;
  if (!bMappable || size <= 0) {
    SetError(error, DString::Printf("Failed to allocate memory. Not enough system resources. (ErrorCode=%d)", EINVAL));
    return nullptr;
  }
  void* p = ::mmap(nullptr, static_cast<size_t>(size), PROT_READ | PROT_WRITE, MAP_SHARED, iFd, 0);
  if (p == MAP_FAILED) {
    SetError(error, DString::Printf("Failed to allocate memory. Not enough system resources. (ErrorCode=%d)", errno));
    return nullptr;
  }
  pView = p;
  return p;
}

void* TmpFileMap::MapView(int offsetLow, int offsetHigh, int count, DString* error) {
  int64_t offset = Join(offsetLow, offsetHigh);
  int code = EINVAL;
  if (bMappable && count > 0 && offset >= 0 && offset % GetGranularity() == 0 && offset + count <= GetSize()) {
    void* p = ::mmap(nullptr, static_cast<size_t>(count), PROT_READ | PROT_WRITE, MAP_SHARED, iFd,
                     static_cast<off_t>(offset));
    if (p != MAP_FAILED) {
      std::lock_guard<std::mutex> lock(viewMutex);
      Views()[p] = static_cast<size_t>(count);
      return p;
    }
    code = errno;
  }
  SetError(error, DString::Printf("Failed to allocate memory. Not enough system resources. (ErrorCode=%d)", code));
  return nullptr;
}

void TmpFileMap::FlushView(void* address, size_t size) {
  if (address) ::msync(address, size, MS_SYNC);
}

void TmpFileMap::PageOut(void* address, size_t size) {
  if (address) ::madvise(address, size, MADV_PAGEOUT);
}

void TmpFileMap::UnmapView(void* address) {
  if (!address) return;
  size_t length = 0;
  {
    std::lock_guard<std::mutex> lock(viewMutex);
    auto it = Views().find(address);
    if (it == Views().end()) return;
    length = it->second;
    Views().erase(it);
  }
  ::munmap(address, length);
}

void TmpFileMap::Close() {
  if (pView && bMappable) ::munmap(pView, static_cast<size_t>(GetSize()));
  if (iFd >= 0) ::close(iFd);
  *this = TmpFileMap();
}
