// Bit array: allocation and bulk set/clear.
#include "kernel/core/BitArr.h"

#include <cstring>

void BitArr::Create(int nBits) {
  Destroy();
  if (nBits < 0) nBits = 0;
  iLength = nBits / 8 + (nBits % 8 ? 1 : 0);
  pData = new uint8_t[iLength > 0 ? iLength : 1];
}

void BitArr::Destroy() {
  delete[] pData;
  pData = nullptr;
  iLength = 0;
}

void BitArr::RmvAll() {
  if (pData) memset(pData, 0, iLength);
}

void BitArr::SetAll() {
  if (pData) memset(pData, 0xFF, iLength);
}
