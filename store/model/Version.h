// Version: a dotted version number of up to four parts, such as 7.1.2.
#pragma once

#include "found/base/DString.h"

#include <cstdint>

class Version {
public:
  Version() { Init(-1); }
  Version(const Version& other) = default;
  Version& operator=(const Version& other) = default;

  // All four parts set to value, the count unset.
  void Init(short value);

  // The common length of two versions: a's effective length, or b's count when
  // that is known and smaller.
  static int MinLen(const Version& a, const Version& b);

  // Parts compared as signed 16-bit numbers over the common length; an unset
  // part makes == true from there on.
  bool operator<(const Version& other) const;
  bool operator>(const Version& other) const;
  bool operator<=(const Version& other) const { return !(*this > other); }
  bool operator>=(const Version& other) const { return !(*this < other); }
  bool operator==(const Version& other) const;
  bool operator!=(const Version& other) const;

  // Reads up to count dotted parts into parts (the rest take fill); the number read.
  static int ParseVersion(const DString& text, short* parts, int count, short fill);
  int FromString(const DString& text, int fill);
  DString ToString() const;
  // The number of parts of a valid version text ("last" may end it); 0 when invalid.
  static int Test(const DString& text);

  short GetPart(int i) const { return i >= 0 && i < 4 ? sParts[i] : -1; }
  int GetCount() const { return iCount; }

protected:
  // Part index (from 0) of a dotted text; false when the text is empty or shorter.
  static bool GetVersionToken(const DString& text, int index, DString& token);

private:
  int Length() const { return iCount >= 0 && iCount <= 3 ? iCount : 4; }
  // The first index below the common length where the parts differ; -1 when none.
  int FirstDiff(const Version& other) const;

  short sParts[4];
  int32_t iCount = -1;
};
