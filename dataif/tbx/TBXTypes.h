// Column types, column definitions and access types of attribute tables, shared by
// table drivers, conversion tables and vector feature classes.
#pragma once

#include <cstdint>

enum TBXColType : int32_t {
  eTBXColNone = 0, // no type, or a column index out of range
  eTBXColInt = 1,  // 32-bit signed
  eTBXColDouble = 2,
  eTBXColString = 3
};

// Passed by pointer to the drivers; the record and its name belong to the caller.
struct TBXColDef {
  const char* pszName;
  TBXColType eType;
  int32_t bNullsAllowed; // 1 when the column may hold empty values
  int32_t nWidth;        // characters or digits; -1 lets the driver choose
  int32_t nPrecision;    // decimal digits of a double column; -1 lets the driver choose
};

enum tdFormatAccessType : int32_t { eFrmtAccessRead = 0, eFrmtAccessWrite = 1 };
