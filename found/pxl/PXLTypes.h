// Pixel data type codes of the raster interface: single bits, so a set of types is a mask.
#pragma once

#include <type_traits>

namespace VMITypes {

enum PXLDataType : int {
  PXL_DT_NONE = -1,
  PXL_DT_UINT8 = 1,
  PXL_DT_UINT16 = 2,
  PXL_DT_INT16 = 4,
  PXL_DT_UINT32 = 8,
  PXL_DT_INT32 = 16,
  PXL_DT_FLOAT32 = 32,
};

} // namespace VMITypes

// Bytes per value of a data type code; 0 for any other code.
inline int PXLDataTypeSize(int type) {
  switch (type) {
  case VMITypes::PXL_DT_UINT8: return 1;
  case VMITypes::PXL_DT_UINT16:
  case VMITypes::PXL_DT_INT16: return 2;
  case VMITypes::PXL_DT_UINT32:
  case VMITypes::PXL_DT_INT32:
  case VMITypes::PXL_DT_FLOAT32: return 4;
  default: return 0;
  }
}

// The data type code of a pixel type; none for a type without a code.
template <class T>
constexpr VMITypes::PXLDataType PXLDataTypeOf() {
  if constexpr (std::is_same_v<T, unsigned char>) return VMITypes::PXL_DT_UINT8;
  else if constexpr (std::is_same_v<T, unsigned short>) return VMITypes::PXL_DT_UINT16;
  else if constexpr (std::is_same_v<T, short>) return VMITypes::PXL_DT_INT16;
  else if constexpr (std::is_same_v<T, unsigned int>) return VMITypes::PXL_DT_UINT32;
  else if constexpr (std::is_same_v<T, int>) return VMITypes::PXL_DT_INT32;
  else if constexpr (std::is_same_v<T, float>) return VMITypes::PXL_DT_FLOAT32;
  else return VMITypes::PXL_DT_NONE;
}
