// NoDataInfo: whether a layer has a no-data value, the value, and how its
// no-data region combines with those of the other layers.
#pragma once

#include "found/base/DString.h"

#include <cstdint>

class XMLNode;

class NoDataInfo {
public:
  enum EApplyType : int32_t {
    eApplyNone = 0,  // the layer has no no-data value
    eApplyAnd = 1,   // intersection with the others
    eApplyOr = 2,    // union
    eApplyAndNot = 3,
    eApplyOrNot = 4,
  };
  // Display names by apply type: "none", "and", "or", "and not", "or not".
  static const char* const s_ApplyType[5];

  NoDataInfo() = default;
  explicit NoDataInfo(double v) : eApplyType(eApplyOr), dVal(v) {}

  void SetVal(double v, EApplyType type) {
    dVal = v;
    eApplyType = type;
  }
  double GetVal() const { return dVal; }
  EApplyType GetApplyType() const { return eApplyType; }
  void SetApplyType(EApplyType type) { eApplyType = type; }
  void ResetVal() { SetVal(0.0, eApplyNone); }
  bool IsSet() const { return eApplyType != eApplyNone; }
  void ApplyUnion(bool useUnion) { eApplyType = useUnion ? eApplyOr : eApplyAnd; }

  // Equal apply types and values closer than 1e-6.
  bool operator==(const NoDataInfo& other) const;
  bool operator!=(const NoDataInfo& other) const { return !(*this == other); }

  // The element "NoDataInfo" (the caller owns it); read from node's child of
  // that name or from node itself.
  XMLNode* ToXMLNode() const;
  void FromXMLNode(XMLNode* node);

  // One line "apply type : value", as "2 : 0.500000".
  DString ToRgstryString() const;
  void FromRgstryString(const DString& text);

private:
  EApplyType eApplyType = eApplyNone;
  double dVal = 0.0;
};
