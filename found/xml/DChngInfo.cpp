// DChngInfo: stamping and the XML attributes "strUserName" and "tChngTime".
#include "found/xml/DChngInfo.h"

#include "found/os/DOs.h"
#include "found/xml/XMLNode.h"

void DChngInfo::SetChngd() const {
  sUserName = GetOSUserName();
  tChngTime = GetEpochFileTime() / 10000000;
}

void DChngInfo::ToXMLNode(XMLNode* element) const {
  if (!element) return;
  if (sUserName == "unknown" || tChngTime == 0) SetChngd();
  element->AddAttr("strUserName", sUserName.GetStr());
  element->AddAttr("tChngTime", static_cast<long long>(tChngTime));
}

void DChngInfo::FromXMLNode(XMLNode* element) {
  if (!element) return;
  sUserName = element->GetAttrStr("strUserName", "unknown");
  tChngTime = element->GetAttrI64("tChngTime", 0);
}
