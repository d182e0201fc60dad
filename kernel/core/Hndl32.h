// Hndl32: the pointer-sized handle of an engine object in its pool;
// HndlTyped32: its typed view.
#pragma once

#include <cstdint>

class Hndl32 {
public:
  Hndl32() = default;
  explicit Hndl32(const void* object) : uWord(reinterpret_cast<uintptr_t>(object)) {}

  void* GetPtr() const { return reinterpret_cast<void*>(uWord); }
  uint64_t GetWord() const { return uWord; }
  void SetPtr(const void* object) { uWord = reinterpret_cast<uintptr_t>(object); }
  bool IsNull() const { return uWord == 0; }
  void SetNull() { uWord = 0; }

  bool operator==(const Hndl32& other) const { return uWord == other.uWord; }
  bool operator!=(const Hndl32& other) const { return uWord != other.uWord; }

private:
  uint64_t uWord = 0;
};
static_assert(sizeof(Hndl32) == 8, "a handle is one 64-bit word");

template <class T>
class HndlTyped32 {
public:
  HndlTyped32() = default;
  HndlTyped32(const Hndl32& handle) : hData(handle) {}
  HndlTyped32(const HndlTyped32& other) : hData(other.hData) {}
  HndlTyped32& operator=(const HndlTyped32& other) {
    hData = other.hData;
    return *this;
  }
  ~HndlTyped32() {}

  const Hndl32& GetHData() const { return hData; }

protected:
  T* ObjPtr() const { return static_cast<T*>(hData.GetPtr()); }
  Hndl32& AccssHData() { return hData; }

private:
  Hndl32 hData;
};
