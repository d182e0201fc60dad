// DValue: the typed value that carries parameters, feature values and variable
// values across the plug-in interface and the facade: a type code, a unit and one
// payload cell. Numbers, truth values and references live in the cell; texts,
// vectors and copies of engine objects are owned through it.
#pragma once

#include "found/base/DContainers.h"
#include "found/base/DString.h"
#include "kernel/facade/VMIDecl.h"
#include "store/model/DUnit.h"

#include <cstdint>

class DValue {
public:
  enum EDataType : int32_t {
    eNull = 0,
    eBool = 1,
    eInt = 2,
    eDouble = 3,
    eString = 4,
    eVector = 5,
    eVoidPtr = 6,
    eClass = 7,
    eChannel = 8,
    eLevel = 9,
    ePropDscr = 10,
    eVariable = 11,
    eThreshold = 12,
    eArthExpr = 13,
    eObject = 14,
    eCoord = 15,
    eRegion = 16,
  };
  static constexpr int iNumTypes = 17;
  // Keywords of the types in code order.
  static const char* const strDataType[iNumTypes];

  // How a value copies, compares, prints and frees an engine object it owns
  // (thresholds, expressions, objects, coordinates, regions). The pointers are the
  // facade views (VMIThreshold* and so on); none of the functions sees null.
  struct PayloadOps {
    void* (*pfnCopy)(const void* view);
    bool (*pfnEqual)(const void* a, const void* b);
    DString (*pfnToStr)(const void* view);
    void (*pfnDelete)(void* view);
  };
  // Installs the functions of an owned object type (eThreshold, eArthExpr); the
  // classes of those objects call it when the library loads. Until then values of
  // that type hold a null payload.
  static void SetPayloadOps(EDataType type, const PayloadOps* ops);

  DValue() { cell.u = 0; }
  DValue(bool value);
  DValue(int value);
  DValue(double value);
  DValue(const char* text);
  DValue(const DString& text);
  DValue(const DVectorSafe<DValue>& values);
  DValue(void* pointer);
  DValue(VMIClass* value);
  DValue(VMIChannelName* value);
  DValue(VMILevelName* value);
  DValue(VMIPropDscr* value);
  DValue(VMIVariable* value);
  DValue(const VMIThreshold* value);
  DValue(const VMIArthExpression* value);
  DValue(const VMICoord* value);
  DValue(const VMIRegion* value);
  DValue(const VMIObject& value);
  DValue(const DValue& other);
  ~DValue() { ResetVal(); }

  // Each Set frees the owned payload and stores the new one; the unit stays.
  void Set(bool value);
  void Set(int value);
  void Set(double value);
  void Set(const char* text);
  void Set(const DString& text) { Set(text.GetStr()); }
  void Set(const DVectorSafe<DValue>& values);
  void Set(void* pointer);
  void Set(VMIClass* value) { SetRef(eClass, value); }
  void Set(VMIChannelName* value) { SetRef(eChannel, value); }
  void Set(VMILevelName* value) { SetRef(eLevel, value); }
  void Set(VMIPropDscr* value) { SetRef(ePropDscr, value); }
  void Set(VMIVariable* value) { SetRef(eVariable, value); }
  void Set(const VMIThreshold* value) { SetOwned(eThreshold, value); }
  void Set(const VMIArthExpression* value) { SetOwned(eArthExpr, value); }
  void Set(const VMICoord* value) { SetOwned(eCoord, value); }
  void Set(const VMIRegion* value) { SetOwned(eRegion, value); }
  // Assigns into the held object when the value already holds one.
  void Set(const VMIObject& value);

  DValue& operator=(const DValue& other);
  template <class T>
  DValue& operator=(const T& value) {
    Set(value);
    return *this;
  }

  // Frees the owned payload and clears the cell; the type stays.
  void ResetVal();

  EDataType GetType() const { return eType; }
  bool IsNull() const { return eType == eNull; }
  bool IsNumber() const { return eType == eInt || eType == eDouble; }

  bool HasUnit() const;
  const DUnit& GetUnit() const { return uUnit; }
  DString GetUnitStr() const;
  // Without a project, or without convert, only replaces the unit.
  void SetUnit(VMIProject* project, const DUnit& unit, bool convert);

  // The payload accessors do not look at the type; callers check GetType first.
  const char* GetStr() const;
  DVectorSafe<DValue>& GetVec() const;
  int GetSize() const;
  // Element index of a Vector; the vector first grows with Null elements up to it.
  DValue& operator[](int index);
  const DValue& operator[](int index) const;
  void* GetVoidPtr() const { return cell.p; }
  const void* ToVoidPtr() const { return cell.p; }
  VMIClass* GetClass() const { return static_cast<VMIClass*>(cell.p); }
  VMIChannelName* GetChannel() const { return static_cast<VMIChannelName*>(cell.p); }
  VMILevelName* GetLevel() const { return static_cast<VMILevelName*>(cell.p); }
  VMIPropDscr* GetPropDscr() const { return static_cast<VMIPropDscr*>(cell.p); }
  VMIVariable* GetProcVar() const { return static_cast<VMIVariable*>(cell.p); }
  VMIThreshold* GetThreshold() const { return static_cast<VMIThreshold*>(cell.p); }
  VMIArthExpression* GetArthExpression() const { return static_cast<VMIArthExpression*>(cell.p); }
  VMICoord* GetCoord() const { return static_cast<VMICoord*>(cell.p); }
  VMIRegion* GetRegion() const { return static_cast<VMIRegion*>(cell.p); }
  VMIObject GetObjectA() const;

  double ToDbl() const;
  int ToInt() const;
  bool ToBool() const;
  double GetDbl() const { return ToDbl(); }
  int GetInt() const { return ToInt(); }
  bool GetBool() const { return ToBool(); }
  void ChngType(EDataType type);

  // Text form; "no appropriate string conversion" for types without one.
  DString ToStr() const;
  static const char* GetDisplayString(int type);

  operator double() const { return ToDbl(); }
  operator int() const { return ToInt(); }
  operator bool() const { return ToBool(); }
  operator void*() const { return cell.p; }
  operator VMIClass*() const { return GetClass(); }
  operator VMIChannelName*() const { return GetChannel(); }
  operator VMILevelName*() const { return GetLevel(); }
  operator VMIPropDscr*() const { return GetPropDscr(); }
  operator VMIVariable*() const { return GetProcVar(); }
  operator VMIThreshold*() const { return GetThreshold(); }
  operator VMIArthExpression*() const { return GetArthExpression(); }
  operator VMICoord*() const { return GetCoord(); }
  operator VMIRegion*() const { return GetRegion(); }
  operator VMIObject() const;
  operator DVectorSafe<DValue>() const;
  operator DString() const { return ToStr(); }
  DValue* operator->() { return this; }
  const DValue* operator->() const { return this; }

  bool operator==(const DValue& other) const;
  bool operator==(bool value) const;
  bool operator==(int value) const;
  bool operator==(double value) const;
  bool operator==(const char* text) const;
  bool operator==(const DString& text) const { return *this == text.GetStr(); }
  bool operator==(const DVectorSafe<DValue>& values) const;
  bool operator==(const void* pointer) const { return IsRef(eVoidPtr, pointer); }
  bool operator==(const VMIClass* value) const { return IsRef(eClass, value); }
  bool operator==(const VMIChannelName* value) const { return IsRef(eChannel, value); }
  bool operator==(const VMILevelName* value) const { return IsRef(eLevel, value); }
  bool operator==(const VMIPropDscr* value) const { return IsRef(ePropDscr, value); }
  bool operator==(const VMIVariable* value) const { return IsRef(eVariable, value); }
  // A Threshold value holds its own copy: only that copy's address matches.
  bool operator==(const VMIThreshold* value) const { return IsRef(eThreshold, value); }
  bool operator==(const VMIArthExpression* value) const;
  bool operator==(const VMIObject& value) const;
  bool operator==(const VMICoord* value) const;
  bool operator==(const VMIRegion* value) const;
  template <class T>
  bool operator!=(const T& value) const {
    return !(*this == value);
  }
  // Compares the raw payload cells; only for keying maps of references.
  bool operator<(const DValue& other) const;

private:
  union Cell {
    uint64_t u;
    bool b;
    int32_t i;
    double d;
    char* s;
    DVectorSafe<DValue>* v;
    void* p;
  };

  void SetRef(EDataType type, const void* pointer);
  void SetOwned(EDataType type, const void* view);
  bool IsRef(EDataType type, const void* pointer) const { return eType == type && cell.p == pointer; }
  // Equality of owned objects of this value's type, as the type defines it.
  bool OwnedEqual(const void* view) const;

  EDataType eType = eNull;
  DUnit uUnit;
  Cell cell;
};

DValue operator+(const DValue& left, const DValue& right);
DValue operator-(const DValue& left, const DValue& right);
DValue operator*(const DValue& left, const DValue& right);
DValue operator/(const DValue& left, const DValue& right);
