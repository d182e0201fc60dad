// DFileFind: the entries of a folder (optionally of all its sub-folders) that
// match a wildcard pattern, as DFile references. The search runs in the constructor.
#pragma once

#include "found/base/DContainers.h"
#include "found/file/DFile.h"

class DFileFind {
public:
  DFileFind(const char* folder, const char* pattern, bool recursive, bool sorted, bool withFolders, bool cancellable,
            int maxCount);
  DFileFind(const DFileFind&) = delete;
  DFileFind& operator=(const DFileFind&) = delete;
  ~DFileFind();

  DVectorSafe<DFile>* GetFiles() const { return pFiles; }

  // Windows wildcard rules: '*' any run, '?' one character, case ignored,
  // "*.*" matches every name and a trailing ".*" also matches names without a point.
  static bool MatchPattern(const char* name, const char* pattern);

private:
  void SearchFolder(DString folder);

  DVectorSafe<DFile>* pFiles;
  DString sPattern;
  bool bRecursive;
  bool bSorted;
  bool bWithFolders;
  bool bCancellable;
  int iMaxCount;
};
