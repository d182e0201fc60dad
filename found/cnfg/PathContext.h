// PathContext: runs an action with the working folder set to the folder of a
// reference file and the path written relative to it; helpers for relative paths.
#pragma once

#include "found/base/DString.h"

class DFile;

class PathContext {
public:
  explicit PathContext(bool changeFolders);
  PathContext(const PathContext& other);
  PathContext& operator=(const PathContext& other);
  virtual ~PathContext();

  // The action: workFolder is the folder it runs in, path is relative to it where
  // possible; arg1 and arg2 are the arguments RunInContext received.
  virtual int ExecInContext(const char* workFolder, const char* path, const char* arg1, const char* arg2) = 0;
  int RunInContext(const char* path, const char* reference);

  static bool IsAbsolute(const DString& path);
  // The drive letter of "X:..." (text longer than two characters), else 0.
  static char WindowsDriveFormat(const DString& path);
  // The path written relative to the base (a folder only when it ends with a separator).
  static DString Resolve(const DString& path, const DString& base);
  // Whether the file exists when relative paths start in the reference file's folder.
  static bool FileExistsInContext(const DFile& reference, const DFile& file);

protected:
  // The stored working folder, or null.
  const char* GetStoredCurrentWorkingDir() const { return bStored ? sStoredDir.GetStr() : nullptr; }

private:
  void GetCurrentWorkingDir();
  bool SetCurrentWorkingDirTo(const char* folder);
  void Cleanup();
  static bool CheckDir(DString& path);
  static DString GetPathDir(const DString& path);
  void CheckAbsOrRelative(DString& path, DString& reference);
  void ConformPaths(DString& path, DString& reference);

  DString sStoredDir;
  bool bStored = false;
  bool bChangeFolders;
};
