// NoDataInfo: comparison, the "NoDataInfo" element and the one-line text form.
#include "store/model/NoDataInfo.h"

#include "found/base/DNumFunc.h"
#include "found/xml/XMLNode.h"

#include <cmath>
#include <cstring>

const char* const NoDataInfo::s_ApplyType[5] = {"none", "and", "or", "and not", "or not"};

bool NoDataInfo::operator==(const NoDataInfo& other) const {
  return eApplyType == other.eApplyType && std::fabs(other.dVal - dVal) < 1e-6;
}

XMLNode* NoDataInfo::ToXMLNode() const {
  auto* node = new XMLNode("NoDataInfo");
  node->AddAttr("eApplyType", static_cast<int>(eApplyType));
  node->AddAttr("dVal", dVal);
  return node;
}

void NoDataInfo::FromXMLNode(XMLNode* node) {
  if (!node) return;
  XMLNode* elem = node->GetChldNode("NoDataInfo", false);
  if (!elem) elem = node;
  if (!elem->GetName() || std::strcmp(elem->GetName(), "NoDataInfo") != 0) return;
  eApplyType = static_cast<EApplyType>(elem->GetAttrInt("eApplyType"));
  dVal = elem->GetAttrDbl("dVal"); // positive infinity when missing: it matches no pixel
}

DString NoDataInfo::ToRgstryString() const { return DString::Printf("%d : %lf", static_cast<int>(eApplyType), dVal); }

void NoDataInfo::FromRgstryString(const DString& text) {
  int colon = text.Find(':');
  if (colon < 0) return;
  eApplyType = static_cast<EApplyType>(StrToInt(text.Left(colon), 0));
  dVal = StrToDbl(text.Mid(colon + 1));
}
