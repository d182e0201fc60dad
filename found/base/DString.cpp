// DString: block management, comparison, search, editing and formatting.
#include "found/base/DString.h"

#include <cctype>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <strings.h>

namespace {

inline bool IsAsciiSpace(unsigned char c) { return c < 0x80 && std::isspace(c); }
inline char AsciiUpper(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return u < 0x80 ? static_cast<char>(std::toupper(u)) : c;
}
inline char AsciiLower(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return u < 0x80 ? static_cast<char>(std::tolower(u)) : c;
}
// Case-insensitive comparison of bytes below 0x80, as the C run time's _stricmp does.
int StrICmp(const char* a, const char* b) {
  for (;; ++a, ++b) {
    int ca = static_cast<unsigned char>(AsciiLower(*a));
    int cb = static_cast<unsigned char>(AsciiLower(*b));
    if (ca != cb || !ca) return ca - cb;
  }
}
int StrNICmp(const char* a, const char* b, size_t n) {
  for (; n; --n, ++a, ++b) {
    int ca = static_cast<unsigned char>(AsciiLower(*a));
    int cb = static_cast<unsigned char>(AsciiLower(*b));
    if (ca != cb || !ca) return ca - cb;
  }
  return 0;
}

} // namespace

// ---- block functions ----

size_t DString::BlockSizeFor(size_t length) {
  size_t size = 32;
  while (size < length + 9) size <<= 1;
  return size;
}

char* DString::DString_Alloc(size_t bytes) {
  char* block = new char[bytes];
  *reinterpret_cast<uint64_t*>(block) = bytes;
  block[8] = 0;
  return block + 8;
}

size_t DString::DString_GetBufSize(const char* text) {
  if (!text) return 0;
  return static_cast<size_t>(*reinterpret_cast<const uint64_t*>(text - 8));
}

void DString::DString_Free(char* text) {
  if (text) delete[] (text - 8);
}

const char* DString::EmptyText() {
  static const char empty[1] = {0};
  return empty;
}

bool DString::GrowBuffer(size_t length, bool keep) {
  if (DString_GetBufSize(pStr) >= length + 9) return true;
  size_t size = BlockSizeFor(length);
  if (keep && pStr) {
    char* block = DString_Alloc(size);
    std::memcpy(block, pStr, std::strlen(pStr) + 1);
    DString_Free(pStr);
    pStr = block;
  } else {
    DString_Free(pStr);
    pStr = nullptr;
    pStr = DString_Alloc(size);
  }
  return pStr != nullptr;
}

void DString::SetStr(const char* text, size_t count) { SetStr(text, count, 0); }

void DString::SetStr(const char* text, size_t count, unsigned start) {
  if (!text || count == 0) {
    if (pStr) *pStr = 0;
    return;
  }
  // The source need not end within start + count bytes: nothing past them is read.
  size_t length = strnlen(text, count > SIZE_MAX - start ? SIZE_MAX : start + count);
  if (start >= length) return; // nothing to take; the previous text stays
  size_t n = length - start;
  if (count < n) n = count;
  if (pStr && text + start >= pStr && text + start < pStr + DString_GetBufSize(pStr) - 8) {
    // Source inside our own block: the block is large enough already.
    std::memmove(pStr, text + start, n);
    pStr[n] = 0;
    return;
  }
  if (DString_GetBufSize(pStr) < n + 9) {
    DString_Free(pStr);
    pStr = nullptr;
    pStr = DString_Alloc(BlockSizeFor(n));
  }
  std::memcpy(pStr, text + start, n);
  pStr[n] = 0;
}

// ---- construction and assignment ----

DString::DString(const char* text) : pStr(nullptr) {
  if (text) SetStr(text, std::strlen(text));
}

DString::DString(const char* first, const char* second) : pStr(nullptr) {
  if (first && second) {
    size_t a = std::strlen(first), b = std::strlen(second);
    pStr = DString_Alloc(BlockSizeFor(a + b));
    std::memcpy(pStr, first, a);
    std::memcpy(pStr + a, second, b + 1);
  } else if (first) {
    SetStr(first, std::strlen(first));
  } else if (second) {
    SetStr(second, std::strlen(second));
  }
}

DString::DString(const DString& other) : pStr(nullptr) {
  if (other.pStr) SetStr(other.pStr, std::strlen(other.pStr));
}

DString::DString(size_t capacity) : pStr(DString_Alloc(BlockSizeFor(capacity))) {}

DString::DString(int capacity) : pStr(DString_Alloc(BlockSizeFor(capacity < 0 ? 0 : static_cast<size_t>(capacity)))) {}

DString::DString(char c, int count) : pStr(nullptr) {
  if (count < 0) count = 0;
  pStr = DString_Alloc(BlockSizeFor(static_cast<size_t>(count)));
  std::memset(pStr, c, static_cast<size_t>(count));
  pStr[count] = 0;
}

DString& DString::operator=(const DString& other) {
  if (this != &other) SetStr(other.pStr, other.pStr ? std::strlen(other.pStr) : 0);
  return *this;
}

DString& DString::operator=(DString&& other) noexcept {
  if (this != &other) {
    DString_Free(pStr);
    pStr = other.pStr;
    other.pStr = nullptr;
  }
  return *this;
}

DString& DString::operator=(const char* text) {
  SetStr(text);
  return *this;
}

void DString::SetStr(const char* text) { SetStr(text, text ? std::strlen(text) : 0); }

void DString::SetString(const char* text, int count) {
  if (count < 0) return;
  SetStr(text, static_cast<size_t>(count));
}

void DString::SetString(const char* text, int count, unsigned start) {
  if (count < 0) return;
  SetStr(text, static_cast<size_t>(count), start);
}

// ---- access and buffer control ----

int DString::GetLength() const { return pStr ? static_cast<int>(std::strlen(pStr)) : 0; }

char DString::GetAt(int i) const {
  if (i < 0 || !pStr) return 0;
  return i < GetLength() ? pStr[i] : 0;
}

bool DString::SetBufferSize(int n) {
  if (n < 0) n = 0;
  return GrowBuffer(static_cast<size_t>(n), true);
}

void DString::ReleaseBuffer(size_t n) {
  if (!GrowBuffer(n, true)) return;
  pStr[n] = 0;
}

void DString::DeleteBuffer() {
  DString_Free(pStr);
  pStr = nullptr;
}

// ---- comparison ----

bool DString::Equal(const char* text) const { return std::strcmp(GetStr(), text ? text : "") == 0; }

int DString::Compare(const char* text) const {
  int r = std::strcmp(GetStr(), text ? text : "");
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int DString::CompareNoCase(const char* text) const { return StrICmp(GetStr(), text ? text : ""); }

int DString::FindFirstDifference(const DString& other) const {
  const char* a = GetStr();
  const char* b = other.GetStr();
  int la = GetLength(), lb = other.GetLength();
  int n = la < lb ? la : lb;
  for (int i = 0; i < n; ++i)
    if (a[i] != b[i]) return i;
  return la == lb ? -1 : n;
}

int DString::FindFirstIDifference(const DString& other) const {
  const char* a = GetStr();
  const char* b = other.GetStr();
  int la = GetLength(), lb = other.GetLength();
  int n = la < lb ? la : lb;
  for (int i = 0; i < n; ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return i;
  return la == lb ? -1 : n;
}

// ---- search ----

int DString::Find(char c, int start) const {
  if (IsEmpty() || c == 0) return -1;
  if (start < 0 || start > GetLength()) return -1;
  const char* p = std::strchr(pStr + start, c);
  return p ? static_cast<int>(p - pStr) : -1;
}

int DString::Find(const char* text, int start) const {
  if (!pStr) return -1;
  if (!text) return 0;
  if (start < 0 || start > GetLength()) return -1;
  if (!*text) return start;
  const char* p = std::strstr(pStr + start, text);
  return p ? static_cast<int>(p - pStr) : -1;
}

int DString::FindNoCase(const char* text, int start) const {
  if (!text || !*text || IsEmpty()) return -1;
  int length = GetLength();
  if (static_cast<unsigned>(start) >= static_cast<unsigned>(length)) return -1;
  size_t n = std::strlen(text);
  for (int i = start; i < length; ++i)
    if (StrNICmp(pStr + i, text, n) == 0) return i;
  return -1;
}

int DString::ReverseFind(char c) const {
  if (IsEmpty()) return -1;
  const char* p = std::strrchr(pStr, c);
  return p && c ? static_cast<int>(p - pStr) : -1;
}

int DString::ReverseFind(char c, int start) const {
  int length = GetLength();
  if (length < start || start < 0 || !pStr) return -1;
  for (int i = start; i >= 0; --i)
    if (pStr[i] == c && i < length) return i;
  return -1;
}

int DString::ReverseFind(const char* text) const {
  if (!text || !*text || IsEmpty()) return -1;
  int n = static_cast<int>(std::strlen(text));
  for (int i = GetLength() - n; i >= 0; --i)
    if (std::strncmp(pStr + i, text, static_cast<size_t>(n)) == 0) return i;
  return -1;
}

// ---- editing ----

DString& DString::operator+=(char c) {
  size_t length = static_cast<size_t>(GetLength());
  GrowBuffer(length + 1, true);
  if (pStr) {
    pStr[length] = c;
    pStr[length + 1] = 0;
  }
  return *this;
}

DString& DString::operator+=(const char* text) {
  if (!text || !*text) return *this;
  if (pStr && text >= pStr && text < pStr + DString_GetBufSize(pStr) - 8) {
    // Appending (part of) the own text: the block may move or the terminator be overwritten.
    DString copy(text);
    return *this += copy.GetStr();
  }
  if (IsEmpty()) {
    SetStr(text);
    return *this;
  }
  size_t a = std::strlen(pStr), b = std::strlen(text);
  if (GrowBuffer(a + b, true)) std::memcpy(pStr + a, text, b + 1);
  return *this;
}

int DString::Replace(char from, char to) {
  if (from == to || IsEmpty()) return 0;
  int count = 0;
  for (char* p = pStr; *p; ++p)
    if (*p == from) {
      *p = to;
      ++count;
    }
  return count;
}

int DString::Replace(const char* from, const char* to) {
  if (!from || !to || !*from || IsEmpty()) return 0;
  size_t lf = std::strlen(from), lt = std::strlen(to);
  int count = 0;
  for (const char* p = std::strstr(pStr, from); p; p = std::strstr(p + lf, from)) ++count;
  if (!count) return 0;
  size_t length = std::strlen(pStr);
  if (lt > lf && !GrowBuffer(length + count * (lt - lf), true)) return 0;
  char* p = std::strstr(pStr, from);
  while (p) {
    size_t tail = std::strlen(p + lf);
    std::memmove(p + lt, p + lf, tail + 1);
    std::memcpy(p, to, lt);
    p = std::strstr(p + lt, from);
  }
  return count;
}

int DString::ReplaceNoCase(const char* from, const char* to) {
  if (IsEmpty() || !from || !*from) return 0;
  if (!to) to = "";
  size_t lf = std::strlen(from), lt = std::strlen(to);
  size_t length = std::strlen(pStr);
  int count = 0;
  for (size_t i = 0; i < length;) {
    if (StrNICmp(pStr + i, from, lf) == 0) {
      ++count;
      i += lf;
    } else {
      ++i;
    }
  }
  if (!count) return 0;
  size_t final = length - count * lf + count * lt;
  char* block = DString_Alloc(BlockSizeFor(final));
  char* out = block;
  for (size_t i = 0; i < length;) {
    if (StrNICmp(pStr + i, from, lf) == 0) {
      std::memcpy(out, to, lt);
      out += lt;
      i += lf;
    } else {
      *out++ = pStr[i++];
    }
  }
  *out = 0;
  DString_Free(pStr);
  pStr = block;
  return count;
}

int DString::Remove(char c) {
  if (IsEmpty()) return 0;
  char* out = pStr;
  int count = 0;
  for (char* p = pStr; *p; ++p) {
    if (*p == c) ++count;
    else *out++ = *p;
  }
  *out = 0;
  return count;
}

void DString::Delete(int start, int count) {
  if (!pStr || count <= 0 || start < 0) return;
  int length = GetLength();
  if (start >= length) return;
  if (start + count > length) count = length - start;
  std::memmove(pStr + start, pStr + start + count, static_cast<size_t>(length - start - count + 1));
}

void DString::Reverse() {
  int length = GetLength();
  for (int i = 0, j = length - 1; i < j; ++i, --j) {
    char t = pStr[i];
    pStr[i] = pStr[j];
    pStr[j] = t;
  }
}

void DString::TrimLeft() {
  if (IsEmpty()) return;
  char* p = pStr;
  while (*p && IsAsciiSpace(static_cast<unsigned char>(*p))) ++p;
  if (p != pStr) std::memmove(pStr, p, std::strlen(p) + 1);
}

DString& DString::TrimRight() {
  if (IsEmpty()) return *this;
  int i = GetLength();
  while (i > 0 && IsAsciiSpace(static_cast<unsigned char>(pStr[i - 1]))) --i;
  pStr[i] = 0;
  return *this;
}

DString& DString::Trim() {
  TrimRight();
  TrimLeft();
  return *this;
}

DString& DString::TrimLeft(char c) {
  char set[2] = {c, 0};
  return TrimLeft(set);
}

DString& DString::TrimRight(char c) {
  if (IsEmpty()) return *this;
  int i = GetLength();
  while (i > 0 && pStr[i - 1] == c) --i;
  pStr[i] = 0;
  return *this;
}

DString& DString::TrimLeft(const char* set) {
  if (!set || IsEmpty()) return *this;
  char* p = pStr;
  // Left trimming stops at the first byte of 0x80 or above.
  while (*p && static_cast<unsigned char>(*p) < 0x80 && std::strchr(set, *p)) ++p;
  if (p != pStr) std::memmove(pStr, p, std::strlen(p) + 1);
  return *this;
}

DString& DString::TrimRight(const char* set) {
  if (!set || IsEmpty()) return *this;
  int i = GetLength();
  while (i > 0 && std::strchr(set, pStr[i - 1])) --i;
  pStr[i] = 0;
  return *this;
}

void DString::ToUpper() {
  if (pStr)
    for (char* p = pStr; *p; ++p) *p = AsciiUpper(*p);
}

void DString::ToLower() {
  if (pStr)
    for (char* p = pStr; *p; ++p) *p = AsciiLower(*p);
}

DString& DString::MakeUpper() {
  ToUpper();
  return *this;
}

DString& DString::MakeLower() {
  ToLower();
  return *this;
}

// ---- sub-strings ----

DString DString::Left(int n) const {
  DString r;
  if (n > 0 && !IsEmpty()) r.SetStr(pStr, static_cast<size_t>(n));
  return r;
}

DString DString::Right(int n) const {
  DString r;
  int length = GetLength();
  if (n > 0 && length) {
    if (n > length) n = length;
    r.SetStr(pStr + length - n, static_cast<size_t>(n));
  }
  return r;
}

DString DString::Mid(int start) const {
  DString r;
  if (start >= 0 && start < GetLength()) r.SetStr(pStr + start);
  return r;
}

DString DString::Mid(int start, int count) const {
  DString r;
  if (start >= 0 && start < GetLength() && count >= 0) r.SetStr(pStr + start, static_cast<size_t>(count));
  return r;
}

DString DString::SubStr(int count) const {
  DString r;
  if (count >= 0 && pStr) r.SetStr(pStr, static_cast<size_t>(count));
  return r;
}

DString DString::SubStr(int count, unsigned start) const {
  DString r;
  if (count >= 0 && pStr && start < static_cast<unsigned>(GetLength())) r.SetStr(pStr, static_cast<size_t>(count), start);
  return r;
}

// ---- formatting ----

int DString::FormatV(const char* format, va_list args) {
  if (!format) return -1;
  va_list measure;
  va_copy(measure, args);
  int length = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  if (length < 0) return -1;
  // The arguments may point into this string's own text: format aside first,
  // then take the result over (a new block, or a copy into the old one).
  size_t n = static_cast<size_t>(length);
  if (DString_GetBufSize(pStr) < n + 9) {
    char* block = DString_Alloc(BlockSizeFor(n));
    int written = std::vsnprintf(block, n + 1, format, args);
    DString_Free(pStr);
    pStr = block;
    return written;
  }
  char local[256];
  char* tmp = n < sizeof local ? local : DString_Alloc(BlockSizeFor(n));
  int written = std::vsnprintf(tmp, n + 1, format, args);
  std::memcpy(pStr, tmp, n + 1);
  if (tmp != local) DString_Free(tmp);
  return written;
}

int DString::Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  int r = FormatV(format, args);
  va_end(args);
  return r;
}

DString DString::Printf(const char* format, ...) {
  DString r;
  va_list args;
  va_start(args, format);
  r.FormatV(format, args);
  va_end(args);
  return r;
}
