// DSocketBuffer: growable message buffer of the image-server protocol
// (command word, version word, body of little-endian values).
#pragma once

#include "found/base/DString.h"

class DSocketBuffer {
public:
  explicit DSocketBuffer(unsigned command = 0, int size = 10240, int growStep = 10240);
  // Wraps (copy false) or copies (copy true) a received message.
  DSocketBuffer(void* data, int length, bool copy);
  DSocketBuffer(const DSocketBuffer&) = delete;
  DSocketBuffer& operator=(const DSocketBuffer&) = delete;
  ~DSocketBuffer();

  unsigned GetCommand() const;
  void SetCommand(unsigned command);
  int GetVersion() const;
  void SetVersion(int version);

  void* GetBuffer() { return pData; }
  int GetBufferSize() const { return iUsed; }
  int GetPos() const { return iPos; }
  void* GetCurPos() { return pData ? pData + iPos : nullptr; }
  void* Seek(int pos);
  void Reset(unsigned command);
  void* Reserve(int length);

  int Write(const void* data, int length);
  void* Read(void* out, int length);

  int Write(bool value);
  int Write(char value) { return Write(&value, 1); }
  int Write(int value) { return Write(&value, 4); }
  int Write(unsigned int value) { return Write(&value, 4); }
  int Write(float value) { return Write(&value, 4); }
  int Write(double value) { return Write(&value, 8); }
  int Write(const DString& value);
  int WriteBuffer(const void* data, int length);

  void* Read(bool& value);
  void* Read(char& value) { return Read(&value, 1); }
  void* Read(int& value) { return Read(&value, 4); }
  void* Read(unsigned int& value) { return Read(&value, 4); }
  void* Read(float& value) { return Read(&value, 4); }
  void* Read(double& value) { return Read(&value, 8); }
  void* Read(DString& value);
  void* ReadBuffer(void* out, int& length);

  DSocketBuffer& operator<<(bool value) { return Put(value); }
  DSocketBuffer& operator<<(char value) { return Put(value); }
  DSocketBuffer& operator<<(int value) { return Put(value); }
  DSocketBuffer& operator<<(unsigned int value) { return Put(value); }
  DSocketBuffer& operator<<(float value) { return Put(value); }
  DSocketBuffer& operator<<(double value) { return Put(value); }
  DSocketBuffer& operator<<(const DString& value) { return Put(value); }
  DSocketBuffer& operator>>(bool& value) { return Get(value); }
  DSocketBuffer& operator>>(char& value) { return Get(value); }
  DSocketBuffer& operator>>(int& value) { return Get(value); }
  DSocketBuffer& operator>>(unsigned int& value) { return Get(value); }
  DSocketBuffer& operator>>(float& value) { return Get(value); }
  DSocketBuffer& operator>>(double& value) { return Get(value); }
  DSocketBuffer& operator>>(DString& value) { return Get(value); }

protected:
  void GrowBuffer(int size);

private:
  template <class T>
  DSocketBuffer& Put(const T& value) {
    Write(value);
    return *this;
  }
  template <class T>
  DSocketBuffer& Get(T& value) {
    Read(value);
    return *this;
  }
  void DropUnowned();

  char* pData = nullptr;
  int iSize = 0;
  int iPos = 0;
  bool bOwned = false;
  int iGrowStep = 0;
  int iHeaderSize = 8;
  int iUsed = 0;
};
