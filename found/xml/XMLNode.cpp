// XMLNode tree editing, typed attributes, path lookup, iterators and VersionIO.
#include "found/xml/XMLNode.h"
#include "found/xml/XMLAttr.h"

#include "found/base/DNumFunc.h"
#include "found/report/Report.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string>

char* XMLDupStr(const char* text) {
  if (!text) return nullptr;
  size_t n = std::strlen(text) + 1;
  char* copy = static_cast<char*>(std::malloc(n));
  if (copy) std::memcpy(copy, text, n);
  return copy;
}

void XMLFreeStr(char*& text) {
  std::free(text);
  text = nullptr;
}

namespace {

void FreeAttrs(XMLAttr*& attr) {
  while (attr) {
    XMLAttr* next = attr->pNext;
    XMLFreeStr(attr->pNs);
    XMLFreeStr(attr->pName);
    XMLFreeStr(attr->pValue);
    delete attr;
    attr = next;
  }
}

bool SameName(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }

// The once-only entity replacements of GetSafeText and GetAttrStr.
DString UnescapeOnce(const char* text) {
  DString s(text);
  if (s.Find('&') >= 0) {
    s.Replace("&apos;", "'");
    s.Replace("&quot;", "\"");
    s.Replace("&gt;", ">");
    s.Replace("&lt;", "<");
    s.Replace("&amp;", "&");
  }
  return s;
}

long long ReadInteger(const char* text) { return text ? std::strtoll(text, nullptr, 10) : 0; }

int ClampInt(long long v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int>(v);
}

} // namespace

// ---- construction ----

XMLNode::XMLNode(const char* name) : pName(XMLDupStr(name)) {}

XMLNode::XMLNode(const XMLNode& other) { CopyInto(&other); }

XMLNode& XMLNode::operator=(const XMLNode& other) {
  Copy(&other);
  return *this;
}

XMLNode::~XMLNode() { Reset(); }

void XMLNode::Reset() {
  XMLFreeStr(pName);
  XMLFreeStr(pText);
  XMLFreeStr(pNs);
  FreeAttrs(pAttr);
  RmvAllChld();
}

void XMLNode::Copy(const XMLNode* source) {
  if (source == this) return;
  // Copied aside first: the source may lie inside this tree, or this inside the source.
  XMLNode copy;
  if (source) copy.CopyInto(source);
  Reset();
  MoveContent(this, &copy);
}

void XMLNode::CopyInto(const XMLNode* source) {
  pName = XMLDupStr(source->pName);
  pText = XMLDupStr(source->pText);
  pNs = XMLDupStr(source->pNs);
  for (XMLNode* c = source->pChld; c; c = c->pNext) {
    auto* copy = new XMLNode;
    copy->CopyInto(c);
    LinkLast(copy);
  }
  XMLAttr* lastAttr = nullptr;
  for (XMLAttr* a = source->pAttr; a; a = a->pNext) {
    auto* copy = new XMLAttr;
    copy->pNs = XMLDupStr(a->pNs);
    copy->pName = XMLDupStr(a->pName);
    copy->pValue = XMLDupStr(a->pValue);
    (lastAttr ? lastAttr->pNext : pAttr) = copy;
    lastAttr = copy;
  }
}

void XMLNode::MoveContent(XMLNode* to, XMLNode* from) {
  to->pName = from->pName;
  to->pText = from->pText;
  to->pNs = from->pNs;
  to->pAttr = from->pAttr;
  to->pChld = from->pChld;
  to->pLast = from->pLast;
  for (XMLNode* c = to->pChld; c; c = c->pNext) c->pPrnt = to;
  from->pName = from->pText = from->pNs = nullptr;
  from->pAttr = nullptr;
  from->pChld = nullptr;
  from->pLast = nullptr;
}

void XMLNode::TakeOver(XMLNode* other) {
  if (other == this || !other) return;
  // Detach the other from its parent first: it may lie inside this tree.
  if (other->pPrnt) other->pPrnt->UnlinkChld(other);
  Reset();
  MoveContent(this, other);
  delete other;
}

// ---- text ----

void XMLNode::SetText(const char* text) {
  char* copy = XMLDupStr(text);
  XMLFreeStr(pText);
  pText = copy;
}

DString XMLNode::GetSafeText() const { return UnescapeOnce(pText); }

void XMLNode::SetSafeText(const char* text) {
  DString s(text ? text : "");
  s.Replace("&", "&amp;");
  s.Replace("<", "&lt;");
  s.Replace(">", "&gt;");
  s.Replace("\"", "&quot;");
  s.Replace("'", "&apos;");
  SetText(s.GetStr());
}

// ---- children ----

void XMLNode::LinkLast(XMLNode* child) {
  child->pPrnt = this;
  child->pNext = nullptr;
  (pLast ? pLast->pNext : pChld) = child;
  pLast = child;
}

bool XMLNode::UnlinkChld(XMLNode* child) {
  XMLNode* prev = nullptr;
  for (XMLNode* c = pChld; c; prev = c, c = c->pNext) {
    if (c != child) continue;
    (prev ? prev->pNext : pChld) = c->pNext;
    if (pLast == c) pLast = prev;
    c->pNext = nullptr;
    c->pPrnt = nullptr;
    return true;
  }
  return false;
}

XMLNode* XMLNode::AddChld(XMLNode* child) {
  if (!child || !child->pName || !*child->pName) return nullptr;
  LinkLast(child);
  return child;
}

XMLNode* XMLNode::AddChld(const char* name) {
  auto* child = new XMLNode(name);
  LinkLast(child);
  return child;
}

XMLNode* XMLNode::PrependChld(XMLNode* child) {
  if (!child || !child->pName || !*child->pName) return nullptr;
  child->pPrnt = this;
  child->pNext = pChld;
  pChld = child;
  if (!pLast) pLast = child;
  return child;
}

void XMLNode::DelChld(XMLNode* child) {
  if (child && UnlinkChld(child)) delete child;
}

void XMLNode::RmvAllChld() {
  pLast = nullptr;
  while (pChld) {
    XMLNode* c = pChld;
    pChld = c->pNext;
    c->pNext = nullptr;
    c->pPrnt = nullptr;
    delete c;
  }
}

int XMLNode::GetChldCount() const {
  int n = 0;
  for (XMLNode* c = pChld; c; c = c->pNext) ++n;
  return n;
}

XMLNode* XMLNode::GetChldAt(int i) const {
  if (i < 0) return nullptr;
  XMLNode* c = pChld;
  while (c && i-- > 0) c = c->pNext;
  return c;
}

XMLNode* XMLNode::GetChldNode(const char* name, bool deep) const {
  if (!name) return nullptr;
  for (XMLNode* c = pChld; c; c = c->pNext)
    if (SameName(c->pName, name)) return c;
  if (deep)
    for (XMLNode* c = pChld; c; c = c->pNext)
      if (XMLNode* found = c->GetChldNode(name, true)) return found;
  return nullptr;
}

XMLNode* XMLNode::GetPath(const char* path, XMLNode* node, bool rooted) {
  if (!path || !node) return nullptr;
  if (!rooted) {
    if (!*path) return node;
    for (XMLNode* c = node->pChld; c; c = c->pNext)
      if (XMLNode* found = GetPath(path, c, true)) return found;
    return nullptr;
  }
  const char* slash = std::strchr(path, '/');
  size_t len = slash ? static_cast<size_t>(slash - path) : std::strlen(path);
  const char* name = node->pName ? node->pName : "";
  bool any = len == 1 && path[0] == '*';
  if (!any && (std::strlen(name) != len || std::strncmp(name, path, len) != 0)) return nullptr;
  if (!slash) return node;
  const char* rest = slash;
  while (*rest == '/') ++rest;
  if (!*rest) return node;
  for (XMLNode* c = node->pChld; c; c = c->pNext)
    if (XMLNode* found = GetPath(rest, c, true)) return found;
  return nullptr;
}

// ---- attributes ----

XMLAttr* XMLNode::GetDomAttr(const char* name) const {
  if (!name) return nullptr;
  for (XMLAttr* a = pAttr; a; a = a->pNext)
    if (SameName(a->pName, name)) return a;
  return nullptr;
}

bool XMLNode::HasAttr(const char* name) const { return GetDomAttr(name) != nullptr; }

const char* XMLNode::GetAttrVal(const char* name) const {
  XMLAttr* a = GetDomAttr(name);
  return a ? a->pValue : nullptr;
}

void XMLNode::AddAttr(const char* name, const char* value) {
  if (!name) return;
  char* copy = XMLDupStr(value);
  if (XMLAttr* a = GetDomAttr(name)) {
    XMLFreeStr(a->pValue);
    a->pValue = copy;
    return;
  }
  auto* attr = new XMLAttr;
  attr->pName = XMLDupStr(name);
  attr->pValue = copy;
  XMLAttr** link = &pAttr;
  while (*link) link = &(*link)->pNext;
  *link = attr;
}

void XMLNode::AddAttr(const char* name, int value) { AddAttr(name, DString::Printf("%d", value).GetStr()); }
void XMLNode::AddAttr(const char* name, long value) { AddAttr(name, DString::Printf("%ld", value).GetStr()); }
void XMLNode::AddAttr(const char* name, long long value) { AddAttr(name, LongLongToStr(value).GetStr()); }
void XMLNode::AddAttr(const char* name, unsigned value) { AddAttr(name, DString::Printf("%u", value).GetStr()); }
void XMLNode::AddAttr(const char* name, double value) { AddAttr(name, FormatDouble(value).GetStr()); }
void XMLNode::AddAttr(const char* name, bool value) { AddAttr(name, value ? "1" : "0"); }

DString XMLNode::GetAttrStr(const char* name) const {
  XMLAttr* a = GetDomAttr(name);
  return a ? UnescapeOnce(a->pValue) : DString();
}

DString XMLNode::GetAttrStr(const char* name, const char* dflt) const {
  if (HasAttr(name)) return GetAttrStr(name);
  return DString(dflt ? dflt : "");
}

int XMLNode::GetAttrInt(const char* name) const { return ClampInt(ReadInteger(GetAttrVal(name))); }

long XMLNode::GetAttrLong(const char* name) const {
  const char* v = GetAttrVal(name);
  return v ? std::strtol(v, nullptr, 10) : 0;
}

int64_t XMLNode::GetAttrI64(const char* name) const { return StrToLongLong(GetAttrVal(name), 0); }

unsigned XMLNode::GetAttrUnt(const char* name) const {
  const char* v = GetAttrVal(name);
  return v ? static_cast<unsigned>(std::strtoul(v, nullptr, 10)) : 0u;
}

double XMLNode::GetAttrDbl(const char* name) const {
  XMLAttr* a = GetDomAttr(name);
  if (!a) return HUGE_VAL;
  return ParseDouble(a->pValue);
}

bool XMLNode::GetAttrBool(const char* name) const {
  const char* v = GetAttrVal(name);
  if (!v) return false;
  DString value(v);
  if (value.EqualNoCase("false")) return false;
  if (value.EqualNoCase("true")) return true;
  return ReadInteger(v) == 1;
}

int XMLNode::GetAttrInt(const char* name, int dflt) const { return HasAttr(name) ? GetAttrInt(name) : dflt; }
unsigned XMLNode::GetAttrUnt(const char* name, unsigned dflt) const { return HasAttr(name) ? GetAttrUnt(name) : dflt; }
int64_t XMLNode::GetAttrI64(const char* name, int64_t dflt) const { return HasAttr(name) ? GetAttrI64(name) : dflt; }
double XMLNode::GetAttrDbl(const char* name, double dflt) const { return HasAttr(name) ? GetAttrDbl(name) : dflt; }
bool XMLNode::GetAttrBool(const char* name, bool dflt) const { return HasAttr(name) ? GetAttrBool(name) : dflt; }

// ---- numbers ----

DString XMLNode::FormatDouble(double value) {
  if (std::isnan(value)) return DString("nan");
  if (std::isinf(value)) return DString(value > 0 ? "inf" : "-inf");
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  std::string sci(buf, res.ptr);
  std::string out;
  size_t i = 0;
  if (sci[0] == '-') {
    out += '-';
    i = 1;
  }
  size_t e = sci.find('e');
  std::string digits;
  for (size_t k = i; k < e; ++k)
    if (sci[k] != '.') digits += sci[k];
  int exp = std::atoi(sci.c_str() + e + 1);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  if (exp < -1 || exp > 37) {
    char tail[16];
    std::snprintf(tail, sizeof tail, "e%c%03d", exp < 0 ? '-' : '+', exp < 0 ? -exp : exp);
    out += digits[0];
    out += '.';
    out += digits.substr(1);
    out += tail;
  } else if (exp == -1) {
    out += "0.";
    out += digits;
  } else {
    size_t whole = static_cast<size_t>(exp) + 1;
    if (digits.size() <= whole) {
      out += digits;
      out.append(whole - digits.size(), '0');
      out += '.';
    } else {
      out += digits.substr(0, whole);
      out += '.';
      out += digits.substr(whole);
    }
  }
  return DString(out.c_str());
}

double XMLNode::ParseDouble(const char* text) {
  if (!text) return 0.0;
  static locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return strtod_l(text, nullptr, cLocale);
}

// ---- iterators ----

void XMLNode::ChldItr::Frst() {
  bBefore = false;
  pPrev = nullptr;
  pCrnt = pPrnt ? pPrnt->pChld : nullptr;
}

void XMLNode::ChldItr::Next() {
  if (bBefore) {
    Frst();
  } else if (pCrnt) {
    pPrev = pCrnt;
    pCrnt = pCrnt->pNext;
  }
}

void XMLNode::ChldItr::Rmv() {
  if (!pCrnt || !pPrnt) return;
  if (!pPrev || pPrev->pNext != pCrnt) {
    pPrev = nullptr;
    for (XMLNode* c = pPrnt->pChld; c && c != pCrnt; c = c->pNext) pPrev = c;
  }
  (pPrev ? pPrev->pNext : pPrnt->pChld) = pCrnt->pNext;
  if (pPrnt->pLast == pCrnt) pPrnt->pLast = pPrev;
  pCrnt->pNext = nullptr;
  pCrnt->pPrnt = nullptr;
  pCrnt = pPrev;
  pPrev = nullptr;
  bBefore = pCrnt == nullptr;
}

XMLNode::AttrItr::AttrItr(XMLNode* node) : pNode(node), pFrst(node ? node->pAttr : nullptr), pCrnt(pFrst) {}

void XMLNode::AttrItr::Next() {
  if (pCrnt) pCrnt = pCrnt->pNext;
}

DString XMLNode::AttrItr::GetAttrName() const { return DString(pCrnt ? pCrnt->pName : nullptr); }

// ---- VersionIO ----

bool VersionIO::Check() const {
  if (iVFile <= iVCode) return true;
  Report::UserWarningNoFormat("File Version is newer than Application!");
  return false;
}
