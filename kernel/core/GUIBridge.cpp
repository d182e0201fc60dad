// GUIBridge registration and column descriptions; the GUI filter's lists and its
// "gui_filter" XML.
#include "kernel/core/GUIBridge.h"

#include "found/xml/XMLNode.h"

namespace {

GUIBridge* pRegistered = nullptr;

} // namespace

// ---------------------------------------------------------------- bridge

GUIBridge::GUIBridge() { pRegistered = this; }

GUIBridge::~GUIBridge() { pRegistered = nullptr; }

GUIBridge* GUIBridge::GetBridge() { return pRegistered; }

void GUIBridge::SetBridge(GUIBridge* bridge) { pRegistered = bridge; }

// ---------------------------------------------------------------- columns

const char* const GUIBridge::ColInfo::st_Auto = "<auto>";

TBXColType GUIBridge::ColInfo::StrToType(const DString& text) {
  if (text == "integer") return eTBXColInt;
  if (text == "double") return eTBXColDouble;
  if (text == "string") return eTBXColString;
  return eTBXColNone;
}

DString GUIBridge::ColInfo::TypeToStr(TBXColType type) {
  switch (type) {
  case eTBXColNone: return st_Auto;
  case eTBXColInt: return "integer";
  case eTBXColDouble: return "double";
  case eTBXColString: return "string";
  }
  return DString();
}

DString GUIBridge::ColInfo::ValidColName(const DString& text) {
  DString name;
  for (const char* p = text.GetStr(); *p; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c >= 128) c = static_cast<unsigned char>(c - 128);
    if (c == ' ') c = '_';
    // Letters and digits of the C locale, whatever locale the process runs in.
    bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!keep) continue;
    char one[2] = {static_cast<char>(c), 0};
    name += one;
  }
  return name.GetLength() > 10 ? name.Left(10) : name;
}

DString GUIBridge::ColInfo::ToStrUser() const {
  DString text = sName;
  if (eType != eTBXColNone) text += DString::Printf("; type=%s", TypeToStr(eType).GetStr());
  if (iLenOrPrec >= 0)
    text += DString::Printf("; %s=%d", eType == eTBXColString ? "length" : "precision", iLenOrPrec);
  if ((eType == eTBXColDouble || eType == eTBXColNone) && iScale >= 0) text += DString::Printf("; scale=%d", iScale);
  return text;
}

// ---------------------------------------------------------------- filter

GUIFltr* GUIFltr::pInstance = nullptr;
GUIFltr::AutoDelete GUIFltr::m_autoDelete;

GUIFltr* GUIFltr::Instance() {
  if (!pInstance) pInstance = new GUIFltr;
  return pInstance;
}

bool GUIFltr::HasInstance() { return pInstance != nullptr; }

void GUIFltr::DeleteInstance() {
  delete pInstance;
  pInstance = nullptr;
}

bool GUIFltr::IsPropTmplEnbld(const DString& templateGuid) const {
  return sProps.empty() || sTmpls.count(templateGuid) > 0;
}

void GUIFltr::ClearPropFltr() {
  sProps.clear();
  sTmpls.clear();
}

void GUIFltr::SetClssFltr(const DList<DString>* names, bool flag) {
  sClsses.clear();
  bClssFltr = flag;
  if (!names) return;
  DListItr<DString> it(names);
  for (it.Frst(); it.Cont(); it.Next()) sClsses.insert(it.Crnt());
}

XMLNode* GUIFltr::PropFltrToXMLNode() const {
  auto* root = new XMLNode("gui_filter");
  XMLNode* tmpls = root->AddChld("prop_dscr_template");
  for (const DString& guid : sTmpls) tmpls->AddChld("item")->AddAttr("guid", guid.GetStr());
  XMLNode* props = root->AddChld("prop_dscr");
  for (const DString& id : sProps) props->AddChld("item")->AddAttr("id", id.GetStr());
  return root;
}

void GUIFltr::PropFltrFromXMLNode(XMLNode* node) {
  if (!node) return;
  ClearPropFltr();
  if (XMLNode* tmpls = node->GetChldNode("prop_dscr_template", false))
    for (int i = 0; i < tmpls->GetChldCount(); ++i) sTmpls.insert(tmpls->GetChldAt(i)->GetAttrStr("guid"));
  if (XMLNode* props = node->GetChldNode("prop_dscr", false))
    for (int i = 0; i < props->GetChldCount(); ++i) sProps.insert(props->GetChldAt(i)->GetAttrStr("id"));
}
