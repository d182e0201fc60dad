// Option items: a named, typed, user-adjustable setting in a named group, with
// the exchange value through which every value is read and written.
#pragma once

#include "found/base/DContainers.h"
#include "found/base/DString.h"

#include <cstdint>

class OptnCntnr;

struct OptnType {
  // Data type of a value.
  enum EData : int32_t { eUndef = -1, eBool = 0, eInt = 1, eDbl = 2, eStr = 3 };
  // Control type: how the options grid shows the item and whether it is stored.
  enum EDspl : int32_t {
    eCheckBox = 0,
    eEdit = 1,
    eCombo = 2,
    eColor = 3,
    eSubGroup = 4, // a heading without a value: not stored
    eFolder = 5,
    eHidden = 6,   // not shown: not stored
    eReadOnly = 7, // read-only text: not stored
  };
};

// Exchange value: a data type, a number (bool, int and double values) and a text
// (text values; for the others the last text assigned). Numbers are read and
// written in the C locale.
class ExchVal {
public:
  ExchVal() = default;
  ExchVal(const ExchVal& other) = default;
  // The data type from the argument, then the text assigned (parsed by that type).
  ExchVal(const char* text, OptnType::EData type);
  // The data type from the argument (undefined becomes int), then AssignInt.
  ExchVal(int value, OptnType::EData type);
  explicit ExchVal(int value);
  explicit ExchVal(bool value);
  explicit ExchVal(double value);
  ~ExchVal() = default;

  ExchVal& operator=(const ExchVal& other) = default;
  // An undefined data type becomes bool, int or double; then the matching assign.
  ExchVal& operator=(bool value);
  ExchVal& operator=(int value);
  ExchVal& operator=(double value);
  // An undefined data type becomes text. Otherwise the text is parsed by the data
  // type; a text that is no number leaves the number as it was. The text is kept.
  ExchVal& operator=(const char* text);

  // Set the number (a bool as 1 or 0); a text value also takes the number as an
  // output stream writes it ("1"/"0", decimal digits, six significant digits).
  void AssignInt(int value);
  void AssignBool(bool value);
  void AssignDbl(double value);

  bool IsDfnd() const { return eType != OptnType::eUndef; }
  bool IsString() const { return eType == OptnType::eStr; }
  bool IsBool() const { return eType == OptnType::eBool; }
  bool IsInt() const { return eType == OptnType::eInt; }
  bool IsDbl() const { return eType == OptnType::eDbl; }
  OptnType::EData GetSrcDataType() const { return eType; }

  // Text values: false exactly for "false" in any case. Others: the number is not
  // 0 (NaN counts as true).
  explicit operator bool() const;
  // Text values: the leading integer (0 when none). Others: the number truncated
  // toward zero, clamped to the int range (NaN gives 0).
  explicit operator int() const;
  // Text values: the leading floating-point number (0 when none). Others: the number.
  explicit operator double() const;
  // bool "true"/"false", int "%d", double "%lf", text as it is, undefined empty.
  explicit operator DString() const;

private:
  OptnType::EData eType = OptnType::eUndef;
  double dVal = 0.0;
  DString sText;
};

// Base of every option item. Items register in their container at the end of
// construction (the global options when none is given) and unregister when deleted.
class AOptnItem {
public:
  AOptnItem(const AOptnItem& other);
  AOptnItem& operator=(const AOptnItem& other);
  virtual ~AOptnItem();

  virtual bool GetValBool() const;
  virtual DString GetValStr() const;
  virtual int GetValInt() const;
  virtual double GetValDbl() const;
  // False keeps the item out of the user configuration.
  virtual bool NeedSerialize() const { return true; }
  // Every change of the value passes here.
  virtual void SetExchVal(const ExchVal& value);
  virtual const ExchVal& GetExchVal() const { return value; }
  // False with a message when the value is refused.
  virtual bool CheckValid(DString& message);
  // A new item of the same kind, copied from this one and registered in the container.
  virtual AOptnItem* Clone(OptnCntnr* cntnr);

  const DString& GetName() const { return sName; }
  const DString& GetParentName() const { return sGroup; }
  // Group, "_", name: the item's key in the user configuration.
  DString GetUniqueName() const;
  OptnType::EDspl GetControlType() const { return eCtrl; }
  OptnType::EData GetFormatType() const { return value.GetSrcDataType(); }
  OptnCntnr* GetCntnr() const { return pCntnr; }
  void OnDestroyOptnCntnr() { pCntnr = nullptr; }

  // Setters that keep the item's data type (an undefined one becomes int or bool).
  void SetValInt(int number);
  void SetValBool(bool flag);
  void SetValStr(const char* text);

protected:
  // Stores names and control type; the derived constructor sets the value and
  // ends with Init.
  AOptnItem(const char* name, int controlType, const char* group, OptnCntnr* cntnr);
  // Copy for a container (not null): the value from the other item's GetExchVal.
  // With registerNow false the derived constructor registers (Init) at its end,
  // when its own data is in place.
  AOptnItem(const AOptnItem& other, OptnCntnr* cntnr, bool registerNow = true);
  // Takes the global options when no container is set; registers the item there.
  void Init();

  ExchVal value;

private:
  DString sName;
  DString sGroup;
  OptnType::EDspl eCtrl = OptnType::eEdit;
  OptnCntnr* pCntnr = nullptr;
};

// Items of one plain type: bool, int, double, DString.
template <typename T>
class OptnItem : public AOptnItem {
public:
  OptnItem(const char* name, const T& initial, int controlType, const char* group, OptnCntnr* cntnr = nullptr);
  OptnItem(const OptnItem& other) = default;
  OptnItem(const OptnItem& other, OptnCntnr* cntnr);
  ~OptnItem() override = default;
  bool CheckValid(DString& message) override;
  AOptnItem* Clone(OptnCntnr* cntnr) override;

protected:
  // For derived kinds: everything but the registration, which they do at their end.
  struct NoInit {};
  OptnItem(NoInit, const char* name, const T& initial, int controlType, const char* group, OptnCntnr* cntnr);
  OptnItem(NoInit, const OptnItem& other, OptnCntnr* cntnr);
};

extern template class OptnItem<bool>;
extern template class OptnItem<int>;
extern template class OptnItem<double>;
extern template class OptnItem<DString>;

template <typename T>
class OptnItemLmtd;

// An int item with inclusive bounds.
template <>
class OptnItemLmtd<int> : public OptnItem<int> {
public:
  OptnItemLmtd(const char* name, int initial, int controlType, double lower, double upper, const char* group,
               OptnCntnr* cntnr = nullptr);
  OptnItemLmtd(const OptnItemLmtd& other) = default;
  OptnItemLmtd(const OptnItemLmtd& other, OptnCntnr* cntnr);
  ~OptnItemLmtd() override = default;
  // "Value cannot be smaller than %g" / "Value cannot be greater than %g".
  bool CheckValid(DString& message) override;
  AOptnItem* Clone(OptnCntnr* cntnr) override;
  double GetLower() const { return dLower; }
  double GetUpper() const { return dUpper; }

private:
  double dLower;
  double dUpper;
};

// A choice list: the value is the selected entry's text (free text, unchecked).
class OptnItemCombo : public AOptnItem {
public:
  OptnItemCombo(const char* name, const char* initial, const char* group, OptnCntnr* cntnr = nullptr);
  OptnItemCombo(const OptnItemCombo& other) = default;
  OptnItemCombo(const OptnItemCombo& other, OptnCntnr* cntnr);
  OptnItemCombo& operator=(const OptnItemCombo& other) = default;
  ~OptnItemCombo() override = default;
  AOptnItem* Clone(OptnCntnr* cntnr) override;

  // The text of the stored value.
  DString GetVal() const;
  const DList<DString>& GetComboEntryList() const { return entries; }
  DList<DString>* ChngComboEntryList() { return &entries; }

protected:
  struct NoInit {};
  OptnItemCombo(NoInit, const char* name, const char* initial, const char* group, OptnCntnr* cntnr);

private:
  DList<DString> entries;
};
