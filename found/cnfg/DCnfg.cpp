// DCnfg: profile and group selection, typed keys, string lists, child elements.
#include "found/cnfg/DCnfg.h"

#include "found/xml/XMLNode.h"

#include <cstring>

namespace {

bool AttrEquals(XMLNode* node, const char* attr, const char* value) {
  const char* v = node->GetAttrVal(attr);
  return std::strcmp(v ? v : "", value) == 0;
}

bool TagEquals(XMLNode* node, const char* tag) {
  const char* name = node->GetName();
  return name && std::strcmp(name, tag) == 0;
}

} // namespace

// ---- selection ----

void DCnfg::Init(const DString& profile, const DString& group) {
  if (!pCrnt) return;
  if (!profile.IsEmpty()) SlctPrfl(profile);
  if (!group.IsEmpty()) SlctGroup(group);
}

void DCnfg::SlctPrfl(const DString& name) {
  if (!pCrnt || name.IsEmpty()) return;
  XMLNode::ChldItr it(pCrnt);
  for (it.Frst(); it.Cont(); it.Next()) {
    if (TagEquals(it, "profile") && AttrEquals(it, "name", name)) {
      pCrnt = it;
      return;
    }
  }
  XMLNode* profile = pCrnt->AddChld("profile");
  profile->AddAttr("name", name.GetStr());
  SetDrty();
  pCrnt = profile;
}

void DCnfg::SlctGroup(const DString& name) {
  if (!pCrnt || name.IsEmpty()) return;
  if (XMLNode* group = pCrnt->GetChldNode(name, false)) {
    pCrnt = group;
    return;
  }
  XMLNode* group = pCrnt->AddChld(name.GetStr());
  SetDrty();
  pCrnt = group;
}

// ---- keys ----

XMLNode* DCnfg::FindKey(const DString& key) const {
  if (!pCrnt) return nullptr;
  XMLNode::ChldItr it(pCrnt);
  for (it.Frst(); it.Cont(); it.Next())
    if (AttrEquals(it, "name", key)) return it;
  return nullptr;
}

XMLNode* DCnfg::KeyWithAttr(const DString& key, const char* attr) const {
  XMLNode* node = FindKey(key);
  return node && node->HasAttr(attr) ? node : nullptr;
}

XMLNode* DCnfg::NewKey(const DString& key) {
  if (XMLNode* old = FindKey(key)) pCrnt->DelChld(old);
  XMLNode* node = pCrnt->AddChld("key");
  node->AddAttr("name", key.GetStr());
  SetDrty();
  return node;
}

bool DCnfg::HasKey(const DString& key) const { return FindKey(key) != nullptr; }

void DCnfg::RmvKey(const DString& key) {
  if (XMLNode* node = FindKey(key)) {
    pCrnt->DelChld(node);
    SetDrty();
  }
}

int DCnfg::ReadInt(const DString& key, int dflt) const {
  XMLNode* node = KeyWithAttr(key, "integer");
  return node ? node->GetAttrInt("integer") : dflt;
}

unsigned DCnfg::ReadUInt(const DString& key, unsigned dflt) const {
  // Read as unsigned: values above the signed range come back whole.
  XMLNode* node = KeyWithAttr(key, "unsigned");
  return node ? node->GetAttrUnt("unsigned") : dflt;
}

double DCnfg::ReadFloat(const DString& key, double dflt) const {
  XMLNode* node = KeyWithAttr(key, "float");
  return node ? node->GetAttrDbl("float") : dflt;
}

bool DCnfg::ReadBool(const DString& key, bool dflt) const {
  XMLNode* node = KeyWithAttr(key, "boolean");
  return node ? AttrEquals(node, "boolean", "true") : dflt;
}

DString DCnfg::ReadString(const DString& key, const DString& dflt) const {
  XMLNode* node = KeyWithAttr(key, "string");
  if (!node) return dflt;
  return DString(node->GetAttrVal("string"));
}

bool DCnfg::ReadStringVec(const DString& key, DVectorSafe<DString>& out) const {
  XMLNode* node = FindKey(key);
  if (!node) return false;
  XMLNode::ChldItr it(node);
  for (it.Frst(); it.Cont(); it.Next()) out.Add(DString(it->GetAttrVal("string")));
  return true;
}

// A value is rewritten only when the key does not hold it already.
bool DCnfg::WriteInt(const DString& key, int value) {
  if (!pCrnt) return false;
  if (KeyWithAttr(key, "integer") && ReadInt(key, value) == value) return true;
  NewKey(key)->AddAttr("integer", value);
  return true;
}

bool DCnfg::WriteUInt(const DString& key, unsigned value) {
  if (!pCrnt) return false;
  if (KeyWithAttr(key, "unsigned") && ReadUInt(key, value) == value) return true;
  NewKey(key)->AddAttr("unsigned", value);
  return true;
}

bool DCnfg::WriteFloat(const DString& key, double value) {
  if (!pCrnt) return false;
  if (KeyWithAttr(key, "float") && ReadFloat(key, value) == value) return true;
  NewKey(key)->AddAttr("float", value);
  return true;
}

bool DCnfg::WriteBool(const DString& key, bool value) {
  if (!pCrnt) return false;
  if (KeyWithAttr(key, "boolean") && ReadBool(key, value) == value) return true;
  NewKey(key)->AddAttr("boolean", value ? "true" : "false");
  return true;
}

bool DCnfg::WriteString(const DString& key, const DString& value) {
  if (!pCrnt) return false;
  if (KeyWithAttr(key, "string") && ReadString(key, value) == value) return true;
  NewKey(key)->AddAttr("string", value.GetStr());
  return true;
}

bool DCnfg::WriteStringVec(const DString& key, const DVectorSafe<DString>& entries) {
  if (!pCrnt) return false;
  XMLNode* node = NewKey(key);
  for (int i = 0; i < entries.GetSize(); ++i) node->AddChld("item")->AddAttr("string", entries.GetAt(i).GetStr());
  return true;
}

// ---- groups and child elements ----

bool DCnfg::HasGrp(const DString& name) const {
  return pCrnt && !name.IsEmpty() && pCrnt->GetChldNode(name, false) != nullptr;
}

void DCnfg::DelGrp(const DString& name) {
  if (!pCrnt || name.IsEmpty()) return;
  if (XMLNode* group = pCrnt->GetChldNode(name, false)) {
    pCrnt->DelChld(group);
    SetDrty();
  }
}

XMLNode* DCnfg::GetCfgChldNode(const char* path) const {
  if (!pCrnt || !path) return nullptr;
  return XMLNode::GetPath(path, pCrnt, false);
}

XMLNode* DCnfg::AddCfgChldNode(XMLNode* node) {
  if (!pCrnt) return nullptr;
  SetDrty();
  return pCrnt->AddChld(node);
}

void DCnfg::DelCfgChldNode(XMLNode* node) {
  if (!pCrnt || !node || node->GetPrnt() != pCrnt) return;
  pCrnt->DelChld(node);
  SetDrty();
}

void DCnfg::DelCfgChldNode(const char* path) {
  if (XMLNode* node = GetCfgChldNode(path)) DelCfgChldNode(node);
}

void DCnfg::ReplaceCfgChldNode(XMLNode* node) {
  if (!pCrnt || !node || !node->GetName() || !*node->GetName()) return;
  XMLNode* old = GetCfgChldNode(node->GetName());
  if (old != node) {
    DelCfgChldNode(old);
    pCrnt->AddChld(node);
  }
  SetDrty();
}

// ---- profile names ----

void DCnfg::SetCnfgPrdctName(const char* name) { sCnfgPrdctName = name ? name : ""; }

void DCnfg::SetCnfgPrdctPortalName(const char* name) { sCnfgPrdctPortalName = name ? name : ""; }
