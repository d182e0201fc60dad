// DRegEx: a regular expression (Perl syntax, case-insensitive) with search and replace.
#pragma once

#include "found/base/DString.h"

class DRegEx {
public:
  explicit DRegEx(const char* pattern);
  DRegEx(const DRegEx& other) = default;
  DRegEx& operator=(const DRegEx& other) = default;
  ~DRegEx() = default;

  // Text of group index of the first match; empty on a miss or a bad index.
  DString FindStr(const DString& text, unsigned index) const;
  // Position of group index in the whole text, searching from start; -1 on failure.
  int FindPos(const DString& text, DString& match, int start, unsigned index) const;
  int FindPos(const DString& text, int& length, int start, unsigned index) const;
  // Replaces every match by the format ($1, $& ...); an invalid pattern changes nothing.
  void Replace(DString& text, const DString& format) const;

  const DString& GetPattern() const { return sPattern; }

private:
  // Position and length of the group, or -1.
  int Search(const DString& text, int start, unsigned index, int& length) const;

  DString sPattern;
};
