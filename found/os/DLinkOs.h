// Symbolic links and file identities for recursive folder operations, which must
// never follow a link out of the tree they work on.
#pragma once

#include <cstdint>

struct DFileIdentity {
  uint64_t iDevice = 0;
  uint64_t iInode = 0;
  bool operator==(const DFileIdentity& other) const { return iDevice == other.iDevice && iInode == other.iInode; }
};

// True when the path itself is a symbolic link (it is not followed).
bool IsSymLink(const char* path);
// True when the path itself is a folder, not a link to one.
bool IsDirNoLink(const char* path);
// Device and inode of the path itself (not followed); false when it does not exist.
bool GetFileIdentity(const char* path, DFileIdentity& id);
// Creates a link at to with the same target text as the link at from.
bool CopySymLink(const char* from, const char* to);
// Removes the link itself, never what it points to.
bool RemoveSymLink(const char* path);
