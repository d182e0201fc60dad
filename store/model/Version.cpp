// Version: parsing, checking, writing and comparing dotted version numbers.
#include "store/model/Version.h"

#include "found/base/DNumFunc.h"

void Version::Init(short value) {
  for (short& part : sParts) part = value;
  iCount = -1;
}

int Version::MinLen(const Version& a, const Version& b) {
  int len = a.Length();
  if (b.iCount >= 0 && b.iCount < len) len = b.iCount;
  return len;
}

int Version::FirstDiff(const Version& other) const {
  int n = MinLen(*this, other);
  for (int i = 0; i < n; ++i)
    if (sParts[i] != other.sParts[i]) return i;
  return -1;
}

bool Version::operator<(const Version& other) const {
  int i = FirstDiff(other);
  return i >= 0 && sParts[i] < other.sParts[i];
}

bool Version::operator>(const Version& other) const {
  int i = FirstDiff(other);
  return i >= 0 && sParts[i] > other.sParts[i];
}

bool Version::operator==(const Version& other) const {
  int n = MinLen(*this, other);
  for (int i = 0; i < n; ++i) {
    if (sParts[i] < 0 || other.sParts[i] < 0) return true;
    if (sParts[i] != other.sParts[i]) return false;
  }
  return true;
}

bool Version::operator!=(const Version& other) const { return FirstDiff(other) >= 0; }

bool Version::GetVersionToken(const DString& text, int index, DString& token) {
  if (text.IsEmpty() || index < 0) return false;
  int start = 0;
  for (int i = 0; i < index; ++i) {
    int dot = text.Find('.', start);
    if (dot < 0) return false;
    start = dot + 1;
  }
  int end = text.Find('.', start);
  token = end < 0 ? text.Mid(start) : text.Mid(start, end - start);
  return true;
}

int Version::ParseVersion(const DString& text, short* parts, int count, short fill) {
  if (!parts) return 0;
  for (int i = 0; i < count; ++i) parts[i] = -1;
  int read = 0;
  DString token;
  for (int i = 0; i < count; ++i) {
    if (GetVersionToken(text, i, token)) {
      int value = StrToInt(token, -1);
      parts[i] = static_cast<short>(value);
      if (value >= 0) ++read;
    }
    if (parts[i] == -1) break;
  }
  for (int i = 0; i < count; ++i)
    if (parts[i] == -1) parts[i] = fill;
  return read;
}

int Version::FromString(const DString& text, int fill) {
  iCount = ParseVersion(text, sParts, 4, static_cast<short>(fill));
  return iCount;
}

DString Version::ToString() const {
  DString text("");
  int n = Length();
  for (int i = 0; i < n; ++i) {
    if (i > 0) text += ".";
    text += IntToStr(sParts[i]);
  }
  return text;
}

int Version::Test(const DString& text) {
  int counter = 0;
  bool last = false;
  DString token;
  for (int i = 0; GetVersionToken(text, i, token); ++i) {
    if (last) return 0;
    if (IsNumber(token)) {
      int value = StrToInt(token, -1);
      if (value >= 0 && (i > 0 || value > 0)) {
        ++counter;
        continue;
      }
    }
    if (token == "last") {
      last = true;
      ++counter;
      continue;
    }
    return 0;
  }
  return counter;
}
