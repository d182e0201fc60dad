// ICheck: a caller's filter that accepts or rejects values (format identifiers and the like).
#pragma once

template <class T>
class ICheck {
public:
  virtual bool IsEnabled(const T& value) const = 0;
  virtual bool IsDisabled(const T& value) const { return !IsEnabled(value); }

protected:
  ~ICheck() = default;
};
