// DError: the error text that an object carries; DException: the exception thrown by pointer.
#pragma once

#include "found/base/DString.h"

#include <cstdarg>
#include <type_traits>

class DError {
public:
  DError() = default;
  DError(const DError& other);
  DError& operator=(const DError& other);
  virtual ~DError();

  bool IsError() const { return !sErrMsg.IsEmpty(); }
  // Appends the formatted text behind a line feed when an error is already set.
  void SetErrorMsg(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void SetErrorMsgV(const char* format, va_list args);
  // Only a real argument list selects this form; a literal 0 or null argument
  // goes to the printf-style form above.
  template <class V>
    requires(!std::is_integral_v<V> && !std::is_null_pointer_v<V> &&
             requires(V v, void (*takesList)(va_list)) { takesList(v); })
  void SetErrorMsg(const char* format, V args) {
    SetErrorMsgV(format, args);
  }
  DString GetErrorMsg(bool clear = false) const;
  // Takes over the other's error (clearing it there); replaces this object's message.
  void GetError(const DError& other) const;
  void GetError(const DError* other) const;
  void ClearError();

private:
  mutable DString sErrMsg;
};

class DException {
public:
  DException() = default;
  explicit DException(const DString& description) : sDscr(description) {}
  DException(const DException&) = default;
  DException& operator=(const DException&) = default;
  ~DException() = default;

  const DString& GetDescription() const { return sDscr; }
  void Delete() { delete this; }
  [[noreturn]] static void ThrowException(const DString& description);
  [[noreturn]] static void ThrowException(DException* exception);

private:
  DString sDscr;
};
