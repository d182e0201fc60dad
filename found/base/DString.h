// DString: the system's 8-bit, NUL-terminated string that owns its buffer.
// The buffer is one heap block: a 64-bit block size followed by the text.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

class DString {
public:
  DString() : pStr(nullptr) {}
  DString(const char* text);
  DString(const char* first, const char* second);
  DString(const DString& other);
  DString(DString&& other) noexcept : pStr(other.pStr) { other.pStr = nullptr; }
  explicit DString(size_t capacity);
  explicit DString(int capacity);
  DString(char c, int count);
  ~DString() { DString_Free(pStr); }

  DString& operator=(const DString& other);
  DString& operator=(DString&& other) noexcept;
  DString& operator=(const char* text);
  void SetStr(const char* text);
  void SetString(const char* text, int count);
  void SetString(const char* text, int count, unsigned start);

  // Access
  int GetLength() const;
  bool IsEmpty() const { return !pStr || !*pStr; }
  const char* GetStr() const { return pStr ? pStr : EmptyText(); }
  operator const char*() const { return GetStr(); }
  char* GetBuffer() { return pStr; }
  char GetAt(int i) const;
  void SetAt(int i, char c) {
    if (pStr) pStr[i] = c;
  }

  // Buffer control
  bool SetBufferSize(int n);
  void ReleaseBuffer(size_t n);
  void ReleaseBuffer() {}
  void DeleteBuffer();
  // Size of the block in bytes (count included); 0 without a block.
  size_t GetBufSize() const { return DString_GetBufSize(pStr); }

  // Comparison
  bool Equal(const char* text) const;
  bool operator==(const char* text) const { return Equal(text); }
  bool operator==(const DString& other) const { return Equal(other.pStr); }
  bool operator!=(const char* text) const { return !Equal(text); }
  bool operator!=(const DString& other) const { return !Equal(other.pStr); }
  bool operator<(const char* text) const { return Compare(text) < 0; }
  bool operator<=(const char* text) const { return Compare(text) <= 0; }
  bool operator>(const char* text) const { return Compare(text) > 0; }
  bool operator>=(const char* text) const { return Compare(text) >= 0; }
  bool operator<(const DString& other) const { return Compare(other.pStr) < 0; }
  bool operator<=(const DString& other) const { return Compare(other.pStr) <= 0; }
  bool operator>(const DString& other) const { return Compare(other.pStr) > 0; }
  bool operator>=(const DString& other) const { return Compare(other.pStr) >= 0; }
  int Compare(const char* text) const;
  int CompareNoCase(const char* text) const;
  bool EqualNoCase(const char* text) const { return CompareNoCase(text) == 0; }
  int FindFirstDifference(const DString& other) const;
  int FindFirstIDifference(const DString& other) const;

  // Search
  int Find(char c, int start = 0) const;
  int Find(const char* text, int start = 0) const;
  int FindNoCase(const char* text, int start = 0) const;
  int ReverseFind(char c) const;
  int ReverseFind(char c, int start) const;
  int ReverseFind(const char* text) const;

  // Editing
  DString& operator+=(char c);
  DString& operator+=(const char* text);
  DString& operator+=(const DString& other) { return *this += other.GetStr(); }
  int Replace(char from, char to);
  int Replace(const char* from, const char* to);
  int ReplaceNoCase(const char* from, const char* to);
  int Remove(char c);
  void Delete(int start, int count = 1);
  void Reverse();
  void TrimLeft();
  DString& TrimRight();
  DString& Trim();
  DString& TrimLeft(char c);
  DString& TrimRight(char c);
  DString& TrimLeft(const char* set);
  DString& TrimRight(const char* set);
  void ToUpper();
  void ToLower();
  DString& MakeUpper();
  DString& MakeLower();

  // Sub-strings
  DString Left(int n) const;
  DString Right(int n) const;
  DString Mid(int start) const;
  DString Mid(int start, int count) const;
  DString SubStr(int count) const;
  DString SubStr(int count, unsigned start) const;

  // Formatting
  int Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
  int FormatV(const char* format, va_list args);
  static DString Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

  // Block functions (the buffer layout is shared by every module).
  static char* DString_Alloc(size_t bytes);
  static size_t DString_GetBufSize(const char* text);
  static void DString_Free(char* text);
  // Block size that holds a text of the given length.
  static size_t BlockSizeFor(size_t length);

private:
  static const char* EmptyText();
  void SetStr(const char* text, size_t count);
  void SetStr(const char* text, size_t count, unsigned start);
  bool GrowBuffer(size_t length, bool keep);

  char* pStr;
};

inline DString operator+(const DString& a, const char* b) { return DString(a.GetStr(), b); }
inline DString operator+(const char* a, const DString& b) { return DString(a, b.GetStr()); }
inline DString operator+(const DString& a, const DString& b) { return DString(a.GetStr(), b.GetStr()); }
inline bool operator==(const char* a, const DString& b) { return b == a; }
inline bool operator!=(const char* a, const DString& b) { return b != a; }
