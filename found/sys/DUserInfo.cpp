// DUserInfo: defaults from the system, XML attributes and configuration keys.
#include "found/sys/DUserInfo.h"

#include "found/cnfg/DCnfg.h"
#include "found/os/DOs.h"
#include "found/xml/XMLNode.h"

DUserInfo::DUserInfo() { Dflt(); }

DUserInfo::DUserInfo(const char* userName, const char* company, const char* copyright)
    : sUserName(userName), sCompany(company), sCopyright(copyright) {}

void DUserInfo::Dflt() {
  sUserName = GetOSUserName();
  sCompany = GetRegisteredOrg();
}

void DUserInfo::ToXMLNode(XMLNode* node) const {
  if (!node) return;
  node->AddAttr("UserName", sUserName.GetStr());
  node->AddAttr("Company", sCompany.GetStr());
  node->AddAttr("Copyright", sCopyright.GetStr());
}

void DUserInfo::FromXMLNode(XMLNode* node) {
  if (!node) return;
  sUserName = node->GetAttrStr("UserName", "");
  sCompany = node->GetAttrStr("Company", "");
  sCopyright = node->GetAttrStr("Copyright", "");
}

void DUserInfo::FromConfig(DCnfg* cfg) {
  if (!cfg) return;
  sUserName = cfg->ReadString("user-name", GetOSUserName());
  sCompany = cfg->ReadString("company", GetRegisteredOrg());
  sCopyright = cfg->ReadString("copyright", "");
}

bool DUserInfo::ToConfig(DCnfg* cfg) const {
  if (!cfg) return false;
  bool ok = cfg->WriteString("user-name", sUserName);
  ok = cfg->WriteString("company", sCompany) && ok;
  ok = cfg->WriteString("copyright", sCopyright) && ok;
  return ok;
}
