// Conversion table cells, attribute columns and entries.
#include "dataif/tbx/CnvrTbl.h"

#include "found/base/DNumFunc.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

// ---------------------------------------------------------------- Value

char CnvrTblEntry::Value::sEmpty[1] = {0};

char* CnvrTblEntry::Value::CopyText(const char* text) {
  if (!text) return nullptr;
  if (!*text) return sEmpty;
  size_t length = std::strlen(text);
  char* copy = new char[length + 1];
  std::memcpy(copy, text, length + 1);
  return copy;
}

CnvrTblEntry::Value::Value(TBXColType type) : cType(static_cast<uint8_t>(type)), bUndef(false) {
  if (type == eTBXColDouble) uVal.d = 0.0;
  else if (type == eTBXColString) uVal.s = nullptr;
  else uVal.i = 0;
}

CnvrTblEntry::Value::Value(int value) : cType(eTBXColInt), bUndef(false) { uVal.i = value; }

CnvrTblEntry::Value::Value(double value) : cType(eTBXColDouble), bUndef(false) { uVal.d = value; }

CnvrTblEntry::Value::Value(const char* text) : cType(eTBXColString), bUndef(false) { uVal.s = CopyText(text); }

CnvrTblEntry::Value::Value(const Value& other) : cType(eTBXColInt), bUndef(false) {
  uVal.i = 0;
  CopyFrom(other);
}

CnvrTblEntry::Value& CnvrTblEntry::Value::operator=(const Value& other) {
  if (this != &other) {
    Clear();
    CopyFrom(other);
  }
  return *this;
}

void CnvrTblEntry::Value::CopyFrom(const Value& other) {
  cType = other.cType;
  bUndef = other.bUndef;
  switch (other.cType) {
  case eTBXColInt: uVal.i = other.uVal.i; break;
  case eTBXColDouble: uVal.d = other.uVal.d; break;
  case eTBXColString: uVal.s = CopyText(other.uVal.s); break;
  default: uVal.i = 0; break;
  }
}

void CnvrTblEntry::Value::Clear() {
  if (cType == eTBXColString && uVal.s && uVal.s != sEmpty) delete[] uVal.s;
  cType = eTBXColInt;
  bUndef = false;
  uVal.i = 0;
}

void CnvrTblEntry::Value::SetUndefined(TBXColType type) {
  Clear();
  cType = static_cast<uint8_t>(type);
  uVal.i = 0;
  if (type == eTBXColString) uVal.s = nullptr;
  bUndef = true;
}

int CnvrTblEntry::Value::GetInt() const {
  if (bUndef) return 0;
  switch (cType) {
  case eTBXColInt: return uVal.i;
  case eTBXColDouble: {
    // Truncated toward zero; values outside the int range are held at its ends.
    double d = uVal.d;
    if (std::isnan(d)) return 0;
    if (d >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (d <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(d);
  }
  case eTBXColString: return StrToInt(uVal.s ? uVal.s : "", 0);
  default: return uVal.i;
  }
}

double CnvrTblEntry::Value::GetDbl() const {
  if (bUndef) return std::numeric_limits<double>::infinity();
  switch (cType) {
  case eTBXColInt: return uVal.i;
  case eTBXColDouble: return uVal.d;
  case eTBXColString: return StrToDbl(uVal.s ? uVal.s : "");
  default: return uVal.i;
  }
}

DString CnvrTblEntry::Value::GetStr() const {
  if (bUndef) return DString("n/a");
  switch (cType) {
  case eTBXColInt: return IntToStr(uVal.i);
  case eTBXColDouble: return DoubleToStr(uVal.d);
  case eTBXColString: return DString(uVal.s ? uVal.s : "");
  default: return DString("");
  }
}

// ---------------------------------------------------------------- CnvrTblAttr

CnvrTblAttr::CnvrTblAttr(int index, const DString& name, TBXColType type) : sName(name), iIndx(index), eType(type) {}

CnvrTblAttr::CnvrTblAttr(const CnvrTblAttr& other)
    : sName(other.sName), dMin(other.dMin), dMax(other.dMax), dRange(other.dMax - other.dMin), iIndx(other.iIndx),
      eType(other.eType) {}

CnvrTblAttr& CnvrTblAttr::operator=(const CnvrTblAttr& other) {
  if (this != &other) sName = other.sName;
  dMin = other.dMin;
  dMax = other.dMax;
  dRange = other.dRange;
  iIndx = other.iIndx;
  eType = other.eType;
  return *this;
}

// ---------------------------------------------------------------- CnvrTblEntry

CnvrTblEntry::CnvrTblEntry(const DString& name, int id, unsigned long colour, int numAttr)
    : sName(name), uClr(static_cast<uint32_t>(colour)), iID(id) {
  for (int i = 0; i < numAttr; ++i) vValues.Add(Value(0));
}

void CnvrTblEntry::SetAttr(int position, const Value& value) {
  if (position < 0) return;
  if (position >= vValues.GetSize()) vValues.SetSize(position + 1); // new cells: integer 0
  vValues[position] = value;
}

void CnvrTblEntry::DelAttr(const CnvrTblAttr* attr) {
  if (!attr) return;
  vValues.RmvAt(attr->GetIndx());
}
