// DValue: construction, ownership, conversions, comparison and arithmetic.
#include "kernel/plugin/DValue.h"

#include "found/base/DNumFunc.h"
#include "found/xml/XMLNode.h"
#include "kernel/facade/VMIObject.h"
#include "kernel/vector/ROI.h"

#include <charconv>
#include <cmath>
#include <cstring>

const char* const DValue::strDataType[DValue::iNumTypes] = {
    "null",    "bool",     "int",      "double",    "string",    "vector",
    "voidptr", "class",    "channel",  "level",     "propdscr",  "variable",
    "threshold", "arithmetic_expression", "object", "coord", "region_oi"};

namespace {

// The one shared empty text; never freed.
char sEmptyText[1] = {0};

template <class T, class View>
const T* Engine(const void* view) {
  return static_cast<const T*>(static_cast<const View*>(view));
}

template <class T, class View>
constexpr DValue::PayloadOps MakeOps(DString (*toStr)(const void*)) {
  return {
      [](const void* view) -> void* { return static_cast<View*>(new T(*Engine<T, View>(view))); },
      [](const void* a, const void* b) { return *Engine<T, View>(a) == *Engine<T, View>(b); },
      toStr,
      [](void* view) { delete static_cast<const T*>(static_cast<View*>(view)); },
  };
}

DString ObjectText(const void* view) { return static_cast<const VMIObject*>(view)->GetValue().ToStr(); }
DString NoText(const void*) { return DString(); }

constexpr DValue::PayloadOps sObjectOps = {
    [](const void* view) -> void* { return new VMIObject(*static_cast<const VMIObject*>(view)); },
    [](const void* a, const void* b) { return *static_cast<const VMIObject*>(a) == *static_cast<const VMIObject*>(b); },
    ObjectText,
    [](void* view) { delete static_cast<VMIObject*>(view); },
};
constexpr DValue::PayloadOps sCoordOps = MakeOps<Coord, VMICoord>(NoText);
constexpr DValue::PayloadOps sRegionOps = MakeOps<ROI, VMIRegion>(NoText);

const DValue::PayloadOps* sOps[DValue::iNumTypes] = {
    nullptr, nullptr, nullptr, nullptr, nullptr,    nullptr,    nullptr,     nullptr,   nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, &sObjectOps, &sCoordOps, &sRegionOps};

const DValue::PayloadOps* OpsOf(int type) { return type >= 0 && type < DValue::iNumTypes ? sOps[type] : nullptr; }

bool IsOwnedType(int type) { return type >= DValue::eThreshold && type <= DValue::eRegion; }

char* CopyText(const char* text) {
  if (!text || !*text) return sEmptyText;
  size_t size = std::strlen(text) + 1;
  char* copy = new char[size];
  std::memcpy(copy, text, size);
  return copy;
}

// Rounds half away from zero and clamps to the int range; NaN gives INT_MIN.
int DoubleToInt(double x) {
  if (x > 2147483647.0) return 2147483647;
  if (!(x >= -2147483648.0)) return -2147483647 - 1;
  return static_cast<int>(x >= 0 ? x + 0.5 : x - 0.5);
}

DString FormatDouble15(double x) {
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer - 1, x, std::chars_format::general, 15);
  *result.ptr = 0;
  return DString(buffer);
}

thread_local DValue tScratchValue;
thread_local DVectorSafe<DValue> tScratchVector;

} // namespace

void DValue::SetPayloadOps(EDataType type, const PayloadOps* ops) {
  if (type == eThreshold || type == eArthExpr) sOps[type] = ops;
}

// ---- construction and assignment ----

DValue::DValue(bool value) : DValue() { Set(value); }
DValue::DValue(int value) : DValue() { Set(value); }
DValue::DValue(double value) : DValue() { Set(value); }
DValue::DValue(const char* text) : DValue() { Set(text); }
DValue::DValue(const DString& text) : DValue() { Set(text.GetStr()); }
DValue::DValue(const DVectorSafe<DValue>& values) : DValue() { Set(values); }
DValue::DValue(void* pointer) : DValue() { Set(pointer); }
DValue::DValue(VMIClass* value) : DValue() { Set(value); }
DValue::DValue(VMIChannelName* value) : DValue() { Set(value); }
DValue::DValue(VMILevelName* value) : DValue() { Set(value); }
DValue::DValue(VMIPropDscr* value) : DValue() { Set(value); }
DValue::DValue(VMIVariable* value) : DValue() { Set(value); }
DValue::DValue(const VMIThreshold* value) : DValue() { Set(value); }
DValue::DValue(const VMIArthExpression* value) : DValue() { Set(value); }
DValue::DValue(const VMICoord* value) : DValue() { Set(value); }
DValue::DValue(const VMIRegion* value) : DValue() { Set(value); }
DValue::DValue(const VMIObject& value) : DValue() { Set(value); }
DValue::DValue(const DValue& other) : DValue() { *this = other; }

void DValue::ResetVal() {
  if (eType == eString) {
    if (cell.s && cell.s != sEmptyText) delete[] cell.s;
  } else if (eType == eVector) {
    delete cell.v;
  } else if (IsOwnedType(eType) && cell.p) {
    // Without its functions the type never got a payload.
    if (const PayloadOps* ops = OpsOf(eType)) ops->pfnDelete(cell.p);
  }
  cell.u = 0;
}

void DValue::Set(bool value) {
  ResetVal();
  eType = eBool;
  cell.b = value;
}

void DValue::Set(int value) {
  ResetVal();
  eType = eInt;
  cell.i = value;
}

void DValue::Set(double value) {
  ResetVal();
  eType = eDouble;
  cell.d = value;
}

void DValue::Set(const char* text) {
  char* copy = CopyText(text); // the text may be this value's own
  ResetVal();
  eType = eString;
  cell.s = copy;
}

void DValue::Set(const DVectorSafe<DValue>& values) {
  auto* copy = new DVectorSafe<DValue>;
  copy->SetSize(values.GetSize());
  for (int i = 0; i < values.GetSize(); ++i) (*copy)[i] = values[i];
  ResetVal();
  eType = eVector;
  cell.v = copy;
}

void DValue::Set(void* pointer) { SetRef(eVoidPtr, pointer); }

void DValue::SetRef(EDataType type, const void* pointer) {
  ResetVal();
  eType = type;
  cell.p = const_cast<void*>(pointer);
}

void DValue::SetOwned(EDataType type, const void* view) {
  const PayloadOps* ops = OpsOf(type);
  void* copy = view && ops ? ops->pfnCopy(view) : nullptr;
  ResetVal();
  eType = type;
  cell.p = copy;
}

void DValue::Set(const VMIObject& value) {
  if (eType == eObject && cell.p) {
    *static_cast<VMIObject*>(cell.p) = value;
    return;
  }
  SetOwned(eObject, &value);
}

DValue& DValue::operator=(const DValue& other) {
  if (this == &other) return *this;
  uUnit = other.uUnit;
  switch (other.eType) {
  case eBool:
    Set(other.cell.b);
    break;
  case eInt:
    Set(other.cell.i);
    break;
  case eDouble:
    Set(other.cell.d);
    break;
  case eString:
    Set(other.GetStr());
    break;
  case eVector:
    if (other.cell.v) {
      Set(*other.cell.v);
    } else {
      ResetVal();
      eType = eVector;
    }
    break;
  case eVoidPtr:
  case eClass:
  case eChannel:
  case eLevel:
  case ePropDscr:
  case eVariable:
    SetRef(other.eType, other.cell.p);
    break;
  case eThreshold:
  case eArthExpr:
  case eObject:
  case eCoord:
  case eRegion:
    SetOwned(other.eType, other.cell.p);
    break;
  default:
    ResetVal();
    eType = other.eType;
    cell = other.cell;
    break;
  }
  return *this;
}

// ---- access ----

bool DValue::HasUnit() const { return uUnit.GetDim() != 0; }

DString DValue::GetUnitStr() const { return uUnit.ToStr(); }

void DValue::SetUnit(VMIProject* /*project*/, const DUnit& unit, bool /*convert*/) {
  // The conversion through the project's scene comes with the maps.
  uUnit = unit;
}

const char* DValue::GetStr() const {
  if (eType != eString || !cell.s) return sEmptyText;
  return cell.s;
}

DVectorSafe<DValue>& DValue::GetVec() const {
  if (eType == eVector && cell.v) return *cell.v;
  tScratchVector.RmvAll();
  return tScratchVector;
}

int DValue::GetSize() const { return eType == eVector && cell.v ? cell.v->GetSize() : 0; }

DValue& DValue::operator[](int index) {
  if (eType == eVector && index >= 0) {
    if (!cell.v) cell.v = new DVectorSafe<DValue>;
    return cell.v->AtGrow(index);
  }
  tScratchValue = DValue();
  return tScratchValue;
}

const DValue& DValue::operator[](int index) const {
  if (eType == eVector && index >= 0 && cell.v) return cell.v->AtGrow(index);
  tScratchValue = DValue();
  return tScratchValue;
}

VMIObject DValue::GetObjectA() const {
  if (eType == eObject && cell.p) return *static_cast<const VMIObject*>(cell.p);
  return VMIObject();
}

DValue::operator VMIObject() const { return GetObjectA(); }

DValue::operator DVectorSafe<DValue>() const {
  DVectorSafe<DValue> copy;
  if (eType == eVector && cell.v) copy = *cell.v;
  return copy;
}

// ---- conversions ----

double DValue::ToDbl() const {
  switch (eType) {
  case eInt:
    return cell.i;
  case eDouble:
    return cell.d;
  case eString:
    return XMLNode::ParseDouble(GetStr());
  default:
    return 0.0;
  }
}

int DValue::ToInt() const {
  switch (eType) {
  case eInt:
    return cell.i;
  case eDouble:
    return DoubleToInt(cell.d);
  case eString:
    return StrToInt(GetStr(), 0);
  default:
    return 0;
  }
}

bool DValue::ToBool() const {
  switch (eType) {
  case eBool:
    return cell.b;
  case eInt:
    return cell.i != 0;
  case eDouble:
    return cell.d != 0.0; // NaN counts as true
  default:
    return false;
  }
}

void DValue::ChngType(EDataType type) {
  if (type == eType) return;
  switch (type) {
  case eBool:
    Set(ToBool());
    break;
  case eInt:
    Set(ToInt());
    break;
  case eDouble:
    Set(ToDbl());
    break;
  case eString:
    Set(ToStr().GetStr());
    break;
  default:
    ResetVal();
    eType = type;
    break;
  }
}

const char* DValue::GetDisplayString(int type) {
  static const char* const names[iNumTypes] = {
      "Null",      "Boolean",  "Integer", "Double",   "String",    "Vector",
      "Void Pointer", "Class", "Layer",  "Level",    "Feature",   "Variable",
      "Threshold", "Arithmetic expression", "Object", "Coordinate", "Region"};
  return type >= 0 && type < iNumTypes ? names[type] : "no display string defined";
}

DString DValue::ToStr() const {
  switch (eType) {
  case eNull:
    return "no data";
  case eBool:
    return cell.b ? "True" : "False";
  case eInt:
    return IntToStr(cell.i);
  case eDouble:
    return FormatDouble15(cell.d);
  case eString:
    return GetStr();
  case eVector: {
    DString text("[ ");
    for (int i = 0; i < GetSize(); ++i) {
      if (i) text += ", ";
      text += (*cell.v)[i].ToStr();
    }
    text += " ]";
    return text;
  }
  case eClass:
  case eChannel:
  case eLevel:
  case ePropDscr:
  case eVariable:
    // The names of referenced rule-set objects come with their facade classes.
    return DString();
  case eThreshold:
  case eArthExpr:
  case eObject:
  case eCoord:
  case eRegion: {
    const PayloadOps* ops = OpsOf(eType);
    return cell.p && ops ? ops->pfnToStr(cell.p) : DString();
  }
  default:
    return "no appropriate string conversion";
  }
}

// ---- comparison ----

bool DValue::OwnedEqual(const void* view) const {
  const PayloadOps* ops = OpsOf(eType);
  switch (eType) {
  case eThreshold:
  case eArthExpr:
    if (!cell.p || !view) return !cell.p && !view;
    return ops && ops->pfnEqual(cell.p, view);
  case eObject: {
    // A missing object counts as an empty one.
    VMIObject empty;
    return GetObjectA() == (view ? *static_cast<const VMIObject*>(view) : empty);
  }
  case eCoord:
  case eRegion:
    return cell.p && view && ops->pfnEqual(cell.p, view);
  default:
    return false;
  }
}

bool DValue::operator==(const DValue& other) const {
  if (eType != other.eType) return false;
  switch (eType) {
  case eNull:
    return true;
  case eBool:
    return cell.b == other.cell.b;
  case eInt:
    return uUnit == other.uUnit && cell.i == other.cell.i;
  case eDouble:
    return uUnit == other.uUnit && cell.d == other.cell.d;
  case eString:
    return std::strcmp(GetStr(), other.GetStr()) == 0;
  case eVector: {
    int size = GetSize();
    if (size != other.GetSize()) return false;
    for (int i = 0; i < size; ++i)
      if (!((*cell.v)[i] == (*other.cell.v)[i])) return false;
    return true;
  }
  case eVoidPtr:
  case eClass:
  case eChannel:
  case eLevel:
  case ePropDscr:
  case eVariable:
    return cell.p == other.cell.p;
  case eThreshold:
  case eArthExpr:
  case eObject:
  case eCoord:
  case eRegion:
    return OwnedEqual(other.cell.p);
  default:
    return false;
  }
}

bool DValue::operator==(bool value) const { return eType == eBool && cell.b == value; }
bool DValue::operator==(int value) const { return eType == eInt && cell.i == value; }
bool DValue::operator==(double value) const { return eType == eDouble && cell.d == value; }

bool DValue::operator==(const char* text) const {
  return eType == eString && std::strcmp(GetStr(), text ? text : "") == 0;
}

bool DValue::operator==(const DVectorSafe<DValue>& values) const {
  if (eType != eVector || GetSize() != values.GetSize()) return false;
  for (int i = 0; i < values.GetSize(); ++i)
    if (!((*cell.v)[i] == values[i])) return false;
  return true;
}

bool DValue::operator==(const VMIArthExpression* value) const { return eType == eArthExpr && OwnedEqual(value); }
bool DValue::operator==(const VMIObject& value) const { return eType == eObject && cell.p && OwnedEqual(&value); }
bool DValue::operator==(const VMICoord* value) const { return eType == eCoord && OwnedEqual(value); }
bool DValue::operator==(const VMIRegion* value) const { return eType == eRegion && OwnedEqual(value); }

bool DValue::operator<(const DValue& other) const { return cell.u < other.cell.u; }

// ---- arithmetic ----

namespace {

enum class EOp { eAdd, eSub, eMul, eDiv };

double Apply(EOp op, double a, double b) {
  switch (op) {
  case EOp::eAdd:
    return a + b;
  case EOp::eSub:
    return a - b;
  case EOp::eMul:
    return a * b;
  default:
    return a / b;
  }
}

DValue Arith(const DValue& left, const DValue& right, EOp op) {
  auto usable = [](const DValue& v) { return v.IsNumber() || v.GetType() == DValue::eString; };
  if (!usable(left) || !usable(right)) return left;

  if (left.IsNumber() && right.IsNumber()) {
    double result = Apply(op, left.ToDbl(), right.ToDbl());
    DValue value;
    double nearest = std::round(result);
    // Whole results of two integers stay integers while they fit.
    if (left.GetType() == DValue::eInt && right.GetType() == DValue::eInt && std::fabs(result - nearest) <= 1e-6 &&
        nearest >= -2147483648.0 && nearest <= 2147483647.0)
      value = static_cast<int>(nearest);
    else
      value = result;
    value.SetUnit(nullptr, left.GetUnit(), false);
    return value;
  }

  DString l = left.ToStr(), r = right.ToStr();
  switch (op) {
  case EOp::eAdd:
    return DValue(l + r);
  case EOp::eSub: {
    int keep = l.GetLength() - r.GetLength();
    if (keep >= 0 && std::strcmp(l.GetStr() + keep, r.GetStr()) == 0) return DValue(l.Left(keep));
    return DValue(l);
  }
  default:
    return DValue(l);
  }
}

} // namespace

DValue operator+(const DValue& left, const DValue& right) { return Arith(left, right, EOp::eAdd); }
DValue operator-(const DValue& left, const DValue& right) { return Arith(left, right, EOp::eSub); }
DValue operator*(const DValue& left, const DValue& right) { return Arith(left, right, EOp::eMul); }
DValue operator/(const DValue& left, const DValue& right) { return Arith(left, right, EOp::eDiv); }
