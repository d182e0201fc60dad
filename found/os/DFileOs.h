// File opening helpers of the OS layer beyond the C run time.
#pragma once

#include <cstdint>
#include <cstdio>

// Creates or empties a file for binary writing ("wb") without following a
// symbolic link in its last component; null when that fails (errno set).
FILE* CreateFileNoFollow(const char* path);

// An advisory lock on a file, held through a descriptor of its own for as long
// as the descriptor stays open. The file is opened (a missing file is created
// empty), for reading and writing when allowed, else for reading. When no other
// descriptor holds a lock on it and it could be opened for writing, the
// exclusive lock is granted: *sole becomes true and the lock is kept as a shared
// one. Otherwise a shared lock is taken and *sole is false. Answers the
// descriptor, or -1 when the file cannot be opened (*sole false).
// Closing any descriptor of a file drops every POSIX record lock that the
// process holds on it, so the descriptor is closed only after other users of
// the file in this process (a database connection) have closed theirs.
int OpenFileLock(const char* path, bool* sole);
void CloseFileLock(int fd);

// Record locks of the stream's open file description (F_OFD_SETLK): they belong
// to that opening of the file, not to the process, so two streams of one process
// exclude each other as streams of two processes do, and closing another
// descriptor of the file drops nothing. A length of 0 reaches to the end of the
// file, wherever it grows. Answers 0 when granted, 1 when another opening holds
// a conflicting lock, -1 on any other failure (errno set).
enum EStreamLock : int { eStreamLockRead = 0, eStreamLockWrite = 1 };
int TryStreamLock(FILE* stream, EStreamLock kind, int64_t start, int64_t length);
bool UnlockStream(FILE* stream, int64_t start, int64_t length);
// Writes what the stream buffers and flushes the file to disk; false with errno set.
bool FlushStreamToDisk(FILE* stream);
// Discards what the stream still buffers and cuts its file to the length (undoes
// a failed append); false with errno set.
bool TruncateStream(FILE* stream, int64_t length);
