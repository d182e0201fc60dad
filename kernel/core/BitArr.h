// BitArr: a plain bit array in heap memory (per-page flags of the paged rasters).
#pragma once

#include <cstdint>

class BitArr {
public:
  BitArr() = default;
  BitArr(const BitArr&) = delete;
  BitArr& operator=(const BitArr&) = delete;
  ~BitArr() { Destroy(); }

  // Room for nBits bits; the bytes are not cleared.
  void Create(int nBits);
  void Destroy();
  void RmvAll();
  void SetAll();

  // Bit i is bit i % 8 of byte i / 8, least significant first.
  bool Get(int i) const { return (pData[i >> 3] & (1u << (i & 7))) != 0; }
  void Set(int i) { pData[i >> 3] |= static_cast<uint8_t>(1u << (i & 7)); }
  void Clr(int i) { pData[i >> 3] &= static_cast<uint8_t>(~(1u << (i & 7))); }

  uint8_t* GetData() const { return pData; }
  int GetLength() const { return iLength; }

private:
  uint8_t* pData = nullptr;
  int iLength = 0;
};
