// Message buffer of the image-server protocol.
#include "found/net/DSocketBuffer.h"

#include "found/report/DError.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

static_assert(sizeof(int) == 4 && sizeof(float) == 4 && sizeof(double) == 8, "wire sizes");

DSocketBuffer::DSocketBuffer(unsigned command, int size, int growStep) : iGrowStep(growStep) {
  if (size < 0) size = 0;
  int64_t bytes = static_cast<int64_t>(size) + iHeaderSize;
  if (bytes <= INT_MAX) pData = static_cast<char*>(std::calloc(static_cast<size_t>(bytes), 1));
  if (pData) {
    bOwned = true;
    iSize = static_cast<int>(bytes);
    std::memcpy(pData, &command, 4);
    int version = 1;
    std::memcpy(pData + 4, &version, 4);
  }
  iPos = iUsed = iHeaderSize;
}

DSocketBuffer::DSocketBuffer(void* data, int length, bool copy) {
  if (length < 0) length = 0;
  iUsed = length;
  iPos = iHeaderSize;
  if (copy) {
    if (length > 0) pData = static_cast<char*>(std::calloc(static_cast<size_t>(length), 1));
    if (pData) {
      bOwned = true;
      iSize = length;
      if (data) std::memcpy(pData, data, static_cast<size_t>(length));
    } else {
      iUsed = 0;
    }
  } else {
    // The wrapped block's length is known, so reads of the header stay inside it.
    pData = static_cast<char*>(data);
    iSize = pData ? length : 0;
    if (!pData) iUsed = 0;
  }
}

DSocketBuffer::~DSocketBuffer() {
  if (bOwned) std::free(pData);
}

unsigned DSocketBuffer::GetCommand() const {
  if (!pData || iSize < 4) return 0xFFFFFFFFu;
  unsigned command;
  std::memcpy(&command, pData, 4);
  return command;
}

void DSocketBuffer::SetCommand(unsigned command) {
  if (iSize < iHeaderSize) GrowBuffer(iHeaderSize);
  if (pData && iSize >= 4) std::memcpy(pData, &command, 4);
}

int DSocketBuffer::GetVersion() const {
  if (!pData || iSize < 8) return -1;
  int version;
  std::memcpy(&version, pData + 4, 4);
  return version;
}

void DSocketBuffer::SetVersion(int version) {
  if (pData && iSize >= 8) std::memcpy(pData + 4, &version, 4);
}

void* DSocketBuffer::Seek(int pos) {
  if (!pData) return nullptr;
  if (pos >= 0) iPos = pos;
  return pData + iPos;
}

void DSocketBuffer::DropUnowned() {
  if (!bOwned) {
    pData = nullptr;
    iSize = 0;
  }
}

void DSocketBuffer::Reset(unsigned command) {
  DropUnowned();
  GrowBuffer(iGrowStep > iHeaderSize ? iGrowStep : iHeaderSize);
  if (pData && iSize >= iHeaderSize) {
    std::memcpy(pData, &command, 4);
    int version = 1;
    std::memcpy(pData + 4, &version, 4);
  }
  iPos = iUsed = iHeaderSize;
}

void* DSocketBuffer::Reserve(int length) {
  DropUnowned();
  if (length < 0) return nullptr;
  GrowBuffer(length > iHeaderSize ? length : iHeaderSize);
  if (!pData || iSize < length) return nullptr;
  iPos = iHeaderSize;
  iUsed = length;
  return pData;
}

void DSocketBuffer::GrowBuffer(int size) {
  if (size <= 0 || size <= iSize) return;
  if (!pData) {
    pData = static_cast<char*>(std::calloc(static_cast<size_t>(size), 1));
    if (pData) {
      bOwned = true;
      iSize = size;
    }
    return;
  }
  int need = size > iHeaderSize ? size : iHeaderSize;
  int64_t grown = static_cast<int64_t>(iSize) + (iGrowStep > need ? iGrowStep : need);
  if (grown > INT_MAX) grown = INT_MAX;
  if (grown < size) return;
  if (bOwned) {
    auto* block = static_cast<char*>(std::realloc(pData, static_cast<size_t>(grown)));
    if (!block) return;
    std::memset(block + iSize, 0, static_cast<size_t>(grown - iSize));
    pData = block;
  } else {
    auto* block = static_cast<char*>(std::calloc(static_cast<size_t>(grown), 1));
    if (!block) return;
    std::memcpy(block, pData, static_cast<size_t>(iSize));
    pData = block;
    bOwned = true;
  }
  iSize = static_cast<int>(grown);
}

int DSocketBuffer::Write(const void* data, int length) {
  if (length < 0) DException::ThrowException(DString("Invalid parameter"));
  if (length == 0) return -1;
  if (iPos < 0 || static_cast<int64_t>(iPos) + length > INT_MAX) return iPos;
  GrowBuffer(iPos + length);
  if (!pData || iSize < iPos + length) return iPos;
  int at = iPos;
  if (data) std::memcpy(pData + iPos, data, static_cast<size_t>(length));
  iPos += length;
  if (iUsed < iPos) iUsed = iPos;
  return at;
}

void* DSocketBuffer::Read(void* out, int length) {
  if (length < 0 || iPos < 0 || static_cast<int64_t>(iPos) + length > iUsed)
    DException::ThrowException(DString("Invalid parameter"));
  if (!pData) DException::ThrowException(DString("Invalid buffer"));
  if (length == 0) return nullptr;
  char* at = pData + iPos;
  if (out) std::memcpy(out, at, static_cast<size_t>(length));
  iPos += length;
  return at;
}

int DSocketBuffer::Write(bool value) {
  char byte = value ? 1 : 0;
  return Write(&byte, 1);
}

int DSocketBuffer::Write(const DString& value) {
  int count = value.GetLength() + 1;
  int at = Write(&count, 4);
  Write(value.GetStr(), count);
  return at;
}

int DSocketBuffer::WriteBuffer(const void* data, int length) {
  int at = Write(&length, 4);
  if (length < 0) DException::ThrowException(DString("Invalid parameter"));
  Write(data, length);
  return at;
}

void* DSocketBuffer::Read(bool& value) {
  char byte = 0;
  void* at = Read(&byte, 1);
  value = byte != 0;
  return at;
}

void* DSocketBuffer::Read(DString& value) {
  int start = iPos;
  int count = 0;
  Read(&count, 4);
  if (count <= 0) return nullptr;
  if (count > iUsed - iPos) {
    iPos = start;
    DException::ThrowException(DString("Invalid parameter"));
  }
  const char* at = static_cast<const char*>(Read(nullptr, count));
  value.SetString(at, static_cast<int>(strnlen(at, static_cast<size_t>(count))));
  return const_cast<char*>(at);
}

void* DSocketBuffer::ReadBuffer(void* out, int& length) {
  int start = iPos;
  Read(&length, 4);
  if (length <= 0) return nullptr;
  if (length > iUsed - iPos) {
    iPos = start;
    DException::ThrowException(DString("Invalid parameter"));
  }
  return Read(out, length);
}
