// Names and value ranges of the pixel data types.
#include "dataif/pxl/PXLDataTypes.h"

const char* PXLGetDTName(int type) {
  switch (type) {
  case VMITypes::PXL_DT_UINT8: return "8Bit unsigned ";
  case VMITypes::PXL_DT_UINT16: return "16Bit unsigned ";
  case VMITypes::PXL_DT_INT16: return "16Bit signed";
  case VMITypes::PXL_DT_UINT32: return "32Bit unsigned ";
  case VMITypes::PXL_DT_INT32: return "32Bit signed";
  case VMITypes::PXL_DT_FLOAT32: return "32Bit float ";
  default: return "unkown bit depth";
  }
}

double PXLGetDTMinVal(int type) {
  switch (type) {
  case VMITypes::PXL_DT_UINT8:
  case VMITypes::PXL_DT_UINT16:
  case VMITypes::PXL_DT_UINT32: return 0;
  case VMITypes::PXL_DT_INT16: return -32768;
  case VMITypes::PXL_DT_INT32: return -2147483648.0;
  case VMITypes::PXL_DT_FLOAT32: return -1e32;
  default: return 1e32;
  }
}

double PXLGetDTMaxVal(int type) {
  switch (type) {
  case VMITypes::PXL_DT_UINT8: return 255;
  case VMITypes::PXL_DT_UINT16: return 65535;
  case VMITypes::PXL_DT_INT16: return 32767;
  case VMITypes::PXL_DT_UINT32: return 4294967295.0;
  case VMITypes::PXL_DT_INT32: return 2147483647;
  case VMITypes::PXL_DT_FLOAT32: return 1e32;
  default: return -1e32;
  }
}
