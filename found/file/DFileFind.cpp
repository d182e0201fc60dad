// DFileFind: depth-first folder search with wildcard patterns.
#include "found/file/DFileFind.h"

#include "found/exec/DPrgrsCntr.h"
#include "found/os/DOs.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

namespace {

using Listed = DDirEntry;

int CompareNoCase(const DString& a, const DString& b) { return a.CompareNoCase(b); }

bool GlobNoCase(const char* name, const char* pattern) {
  // Iterative matcher with one backtrack point for the last '*'.
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*name) {
    if (*pattern == '*') {
      star = pattern++;
      resume = name;
    } else if (*pattern == '?' ||
               std::tolower(static_cast<unsigned char>(*pattern)) == std::tolower(static_cast<unsigned char>(*name))) {
      ++pattern;
      ++name;
    } else if (star) {
      pattern = star + 1;
      name = ++resume;
    } else {
      return false;
    }
  }
  while (*pattern == '*') ++pattern;
  return !*pattern;
}

// The listing of a folder in a fixed order: "." and ".." first (below the root),
// then the names ignoring case.
std::vector<Listed> ListFolder(const DString& folder, bool& opened) {
  std::vector<Listed> entries = ListDirEntries(folder, &opened);
  if (!opened) return entries;
  std::sort(entries.begin(), entries.end(), [](const Listed& a, const Listed& b) {
    int c = CompareNoCase(a.sName, b.sName);
    return c != 0 ? c < 0 : std::strcmp(a.sName, b.sName) < 0;
  });
  if (folder != "/") {
    entries.insert(entries.begin(), {DString(".."), true, false});
    entries.insert(entries.begin(), {DString("."), true, false});
  }
  return entries;
}

bool IsDotEntry(const DString& name) { return name == "." || name == ".."; }

bool Cancelled(bool cancellable) { return cancellable && DPrgrsCntr::IsCncld(); }

} // namespace

bool DFileFind::MatchPattern(const char* name, const char* pattern) {
  if (!name || !pattern) return false;
  if (std::strcmp(pattern, "*.*") == 0 || std::strcmp(pattern, "*") == 0) return true;
  if (GlobNoCase(name, pattern)) return true;
  size_t n = std::strlen(pattern);
  if (std::strchr(name, '.')) return false;
  // A name without a point also matches a pattern ending in ".*" or ".".
  size_t cut = 0;
  if (n >= 2 && pattern[n - 2] == '.' && pattern[n - 1] == '*') cut = 2;
  else if (n >= 2 && pattern[n - 1] == '.' && pattern[n - 2] != '.') cut = 1;
  if (!cut) return false;
  DString head;
  head.SetString(pattern, static_cast<int>(n - cut));
  return GlobNoCase(name, head);
}

DFileFind::DFileFind(const char* folder, const char* pattern, bool recursive, bool sorted, bool withFolders,
                     bool cancellable, int maxCount)
    : pFiles(new DVectorSafe<DFile>), sPattern(pattern ? pattern : ""), bRecursive(recursive), bSorted(sorted),
      bWithFolders(withFolders), bCancellable(cancellable), iMaxCount(maxCount) {
  SearchFolder(DString(folder));
}

DFileFind::~DFileFind() {
  delete pFiles;
  pFiles = nullptr;
}

void DFileFind::SearchFolder(DString folder) {
  folder.Replace('\\', '/');
  if (folder.IsEmpty() || folder.GetAt(folder.GetLength() - 1) != '/') folder += '/';

  DVectorSafe<DFile> own;
  own.Reserve(16);
  std::vector<DString> subFolders;
  bool star = sPattern == "*";
  bool limited = false;

  bool opened = false;
  std::vector<Listed> listing = ListFolder(folder, opened);
  bool first = true;
  for (const Listed& entry : listing) {
    if (!first && iMaxCount > 0 && own.GetSize() + pFiles->GetSize() >= iMaxCount) {
      limited = true;
      break;
    }
    first = false;
    if (Cancelled(bCancellable)) return;
    if (!MatchPattern(entry.sName, sPattern)) continue;
    if (bRecursive && star && entry.bDir) {
      if (IsDotEntry(entry.sName)) continue;
      // Links are listed but never followed: a link to a parent would never end.
      if (!entry.bLink) subFolders.push_back(entry.sName);
      if (bWithFolders) own.Add(DFile(DString(folder, entry.sName)));
      continue;
    }
    if (!entry.bDir || bWithFolders) own.Add(DFile(DString(folder, entry.sName)));
  }

  if (!limited) {
    if (bRecursive && !star) {
      for (const Listed& entry : listing) {
        if (Cancelled(bCancellable)) return;
        if (entry.bDir && !entry.bLink && !IsDotEntry(entry.sName)) subFolders.push_back(entry.sName);
      }
    }
    if (bSorted)
      std::sort(subFolders.begin(), subFolders.end(),
                [](const DString& a, const DString& b) { return CompareNoCase(a, b) < 0; });
    for (const DString& name : subFolders) {
      if (Cancelled(bCancellable)) return;
      SearchFolder(folder + name);
    }
  }

  if (bSorted)
    std::sort(own.begin(), own.end(), [](const DFile& a, const DFile& b) {
      return CompareNoCase(a.GetPhysFileName(), b.GetPhysFileName()) < 0;
    });
  for (const DFile& file : own) pFiles->Add(file);
}
