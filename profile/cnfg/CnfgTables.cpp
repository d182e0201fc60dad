// CnfgLdr: switches, option defaults, parameters, default folders and menu substitution.
#include "profile/cnfg/CnfgLdr.h"
#include "profile/cnfg/CnfgXml.h"

// ---- switches ----

bool CnfgLdr::LoadSwtchs(XMLNode* section) {
  if (!section) return false;
  XMLNode::ChldItr it(section);
  for (it.Frst(); it.Cont(); it.Next())
    if (CnfgIsNamed(it.Crnt(), "Switch")) SetSwtch(it->GetAttrStr("name"), it->GetAttrStr("state") == "on");
  return true;
}

bool CnfgLdr::SetSwtch(const char* name, bool state) {
  DString key(name);
  auto found = mSwitches.Find(key);
  if (found == mSwitches.end()) mSwitches[key] = state;
  else if (state) found->second = true;
  return true;
}

bool CnfgLdr::IsSwitchOn(const DString& name) const { return mSwitches.FindValue(name); }

// ---- options ----

DString CnfgLdr::OptnKey(const char* name, const char* group) {
  return DString::Printf("%s_%s", name ? name : "", group ? group : "");
}

bool CnfgLdr::LoadDfltOptnItems(XMLNode* section) {
  if (!section) return false;
  XMLNode::ChldItr it(section);
  for (it.Frst(); it.Cont(); it.Next())
    if (CnfgIsNamed(it.Crnt(), "Option"))
      SetOptnVal(it->GetAttrStr("name"), it->GetAttrStr("group"), it->GetAttrStr("value"));
  return true;
}

bool CnfgLdr::SetOptnVal(const char* name, const char* group, const char* value) {
  mOptnVals[OptnKey(name, group)] = DString(value ? value : "");
  return true;
}

DString CnfgLdr::GetOptnVal(const char* name, const char* group) const { return mOptnVals.FindValue(OptnKey(name, group)); }

bool CnfgLdr::HasOptnVal(const char* name, const char* group) const { return mOptnVals.Contains(OptnKey(name, group)); }

// ---- parameters and default folders: the first entry of a key stays ----

bool CnfgLdr::LoadParams(XMLNode* section) {
  if (!section) return true;
  XMLNode::ChldItr it(section);
  for (it.Frst(); it.Cont(); it.Next()) mParams.emplace(it->GetAttrStr("name"), it->GetAttrStr("value"));
  return true;
}

DString CnfgLdr::GetParamVal(const DString& name) const { return mParams.FindValue(name); }

bool CnfgLdr::LoadDfltFldrs(XMLNode* section) {
  if (!section) return true;
  XMLNode::ChldItr it(section);
  for (it.Frst(); it.Cont(); it.Next()) {
    // Folders written on Windows keep working.
    DString path = it->GetAttrStr("path");
    path.Replace('\\', '/');
    mDfltFldrs.emplace(DString(it->GetName() ? it->GetName() : ""), path);
  }
  return true;
}

DString CnfgLdr::GetDfltFldr(const DString& key, const char* dflt) const {
  auto found = mDfltFldrs.Find(key);
  if (found != mDfltFldrs.end()) return found->second;
  return DString(dflt ? dflt : "");
}

// ---- menu substitution ----

bool CnfgLdr::LoadMenuSubst(XMLNode* section) {
  if (!section) return true;
  XMLNode::ChldItr it(section);
  for (it.Frst(); it.Cont(); it.Next())
    mMenuSubst.emplace(it->GetAttrInt("original", -1), it->GetAttrInt("substitute", -1));
  return true;
}

int CnfgLdr::GetMenuSubst(int id) const { return mMenuSubst.FindValue(id); }

bool CnfgLdr::IsMenuVsbl(int id) const {
  auto found = mMenuSubst.Find(id);
  return found == mMenuSubst.end() || found->second != 0;
}
