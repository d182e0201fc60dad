// Query: building a query description; QueryResult: the typed column table.
#include "store/datastore/Query.h"

#include "found/base/DNumFunc.h"

#include <cctype>
#include <cstring>

// ---------------------------------------------------------------- Attr

Query::Attr::Attr(const Attr& other) { CopyFrom(other); }

Query::Attr& Query::Attr::operator=(const Attr& other) {
  if (this != &other) CopyFrom(other);
  return *this;
}

Query::Attr::~Attr() { delete pSubQuery; }

void Query::Attr::CopyFrom(const Attr& other) {
  iStat = other.iStat;
  sName = other.sName;
  sCondAttr = other.sCondAttr;
  sCondVal = other.sCondVal;
  Query* copy = other.pSubQuery ? new Query(*other.pSubQuery) : nullptr;
  delete pSubQuery;
  pSubQuery = copy;
}

void Query::Attr::SetSubQuery(const Query& query) {
  Query* copy = new Query(query);
  delete pSubQuery;
  pSubQuery = copy;
}

bool Query::Attr::operator==(const Attr& other) const {
  return iStat == other.iStat && sName == other.sName && sCondAttr == other.sCondAttr && sCondVal == other.sCondVal;
}

// ---------------------------------------------------------------- Value

Query::Value::Value(int value) { sName.Format("%d", value); }
Query::Value::Value(long value) { sName = LongLongToStr(static_cast<int64_t>(value)); }
Query::Value::Value(long long value) { sName = LongLongToStr(static_cast<int64_t>(value)); }
Query::Value::Value(double value) { sName = FormatDoubleStat(value); }

Query::Value::Value(const char* text) {
  sName = "'";
  for (const char* p = text ? text : ""; *p; ++p) {
    if (*p == '\'') sName += '\'';
    sName += *p;
  }
  sName += '\'';
}

Query::Value::Value(const tm& time) {
  sName.Format("{ ts '%04d-%02d-%02d %02d:%02d:%02d' }", time.tm_year, time.tm_mon, time.tm_mday, time.tm_hour,
               time.tm_min, time.tm_sec);
}

// ---------------------------------------------------------------- Query

Query::Query(const Query& other)
    : iObjType(other.iObjType), bUnique(other.bUnique), lAttrs(other.lAttrs), lFltrs(other.lFltrs),
      lSorts(other.lSorts) {
  RebuildIndex();
}

Query& Query::operator=(const Query& other) {
  if (this == &other) return *this;
  iObjType = other.iObjType;
  bUnique = other.bUnique;
  lAttrs = other.lAttrs;
  lFltrs = other.lFltrs;
  lSorts = other.lSorts;
  RebuildIndex();
  return *this;
}

void Query::RebuildIndex() {
  vIndex.RmvAll();
  for (auto* node = lAttrs.GetFirst(); node; node = node->pNext) vIndex.Add(&node->value);
}

void Query::AddAttr(const Attr& attr) {
  lAttrs.Add(attr);
  vIndex.Add(&lAttrs.GetLast()->value);
}

void Query::AddGroup(const char* name) { AddAttr(Attr(name, eStatGroup)); }

const Query::Attr* Query::GetAttr(int i) const {
  if (i < 0 || i >= vIndex.GetSize()) return nullptr;
  return vIndex[i];
}

void Query::ClearAttrs(bool all) {
  if (all) {
    lAttrs.RmvAll();
  } else {
    DList<Attr> kept;
    for (auto* node = lAttrs.GetFirst(); node; node = node->pNext)
      if (node->value.iStat < 0) kept.Add(node->value);
    lAttrs = kept;
  }
  RebuildIndex();
}

void Query::AddFilter(const Attr& attr, int cmp, const Value& value, int lgc) {
  Fltr fltr;
  fltr.attr = attr;
  fltr.iCmp = cmp;
  fltr.value = value;
  fltr.iLgc = lgc;
  lFltrs.Add(fltr);
}

void Query::AddFilterAttr(const Attr& attr, int cmp, const Attr& other, int lgc) {
  Fltr fltr;
  fltr.attr = attr;
  fltr.iCmp = cmp;
  fltr.value = other;
  fltr.iLgc = lgc;
  fltr.bValIsAttr = true;
  lFltrs.Add(fltr);
}

void Query::AddEmptyListFilter(const Attr& attr, int cmp, int lgc) {
  // An empty selection never means every row.
  if (cmp != eCmpEq) return;
  Value none;
  none.sName = NoRowList();
  AddFilter(attr, cmp, none, lgc);
}

void Query::AddFilter(const Attr& attr, int cmp, const DList<DString>* texts, int lgc) {
  if (!texts || texts->IsEmpty()) {
    AddEmptyListFilter(attr, cmp, lgc);
    return;
  }
  Value list;
  list.sName = "(";
  bool first = true;
  for (auto* node = texts->GetFirst(); node; node = node->pNext) {
    if (!first) list.sName += ",";
    list.sName += Value(node->value).sName;
    first = false;
  }
  list.sName += ")";
  AddFilter(attr, cmp, list, lgc);
}

void Query::AddFilter(const Attr& attr, int cmp, const DVector<int64_t>* ids, int lgc) {
  if (!ids || ids->IsEmpty()) {
    AddEmptyListFilter(attr, cmp, lgc);
    return;
  }
  Value list;
  list.sName = "(";
  for (int i = 0; i < ids->GetSize(); ++i) {
    if (i) list.sName += ",";
    list.sName += LongLongToStr((*ids)[i]);
  }
  list.sName += ")";
  AddFilter(attr, cmp, list, lgc);
}

void Query::AddSort(const Attr& attr, bool descending) {
  Sort sort;
  sort.attr = attr;
  sort.bDesc = descending;
  lSorts.Add(sort);
}

namespace {

bool Digits(const char*& p) {
  const char* start = p;
  while (std::isdigit(static_cast<unsigned char>(*p))) ++p;
  return p > start;
}

// A decimal number: -?digits(.digits)?(e[+-]?digits)?
bool Number(const char*& p) {
  const char* q = p;
  if (*q == '-') ++q;
  if (!Digits(q)) return false;
  if (*q == '.') {
    ++q;
    if (!Digits(q)) return false;
  }
  if (*q == 'e' || *q == 'E') {
    ++q;
    if (*q == '+' || *q == '-') ++q;
    if (!Digits(q)) return false;
  }
  p = q;
  return true;
}

// A quoted text in which every quote is doubled.
bool Quoted(const char*& p) {
  if (*p != '\'') return false;
  const char* q = p + 1;
  for (;;) {
    if (!*q) return false;
    if (*q == '\'') {
      if (q[1] == '\'') {
        q += 2;
        continue;
      }
      p = q + 1;
      return true;
    }
    ++q;
  }
}

bool Element(const char*& p) { return Number(p) || Quoted(p); }

} // namespace

bool Query::IsLiteral(const char* text) {
  if (!text || !*text) return false;
  const char* p = text;
  if (std::strcmp(text, NoRowList()) == 0) return true;
  if (std::strncmp(p, "{ ts '", 6) == 0) {
    p += 6;
    while (std::isdigit(static_cast<unsigned char>(*p)) || *p == '-' || *p == ':' || *p == ' ') ++p;
    return std::strcmp(p, "' }") == 0;
  }
  if (*p == '(') {
    ++p;
    for (;;) {
      if (!Element(p)) return false;
      if (*p == ',') {
        ++p;
        continue;
      }
      return p[0] == ')' && p[1] == 0;
    }
  }
  return Element(p) && *p == 0;
}

// ---------------------------------------------------------------- QueryClmnStr

const char* QueryClmnStr::GetRow(int row) const {
  if (row < 0 || iWidth <= 0 || static_cast<int64_t>(row + 1) * iWidth > vBlock.GetSize()) return nullptr;
  return vBlock.GetData() + static_cast<size_t>(row) * static_cast<size_t>(iWidth);
}

void QueryClmnStr::SetRowCount(int rows) {
  if (rows < 0) rows = 0;
  vBlock.SetSize(rows * iWidth);
}

void QueryClmnStr::SetRow(int row, const char* text) {
  if (row < 0 || iWidth <= 0) return;
  if ((row + 1) * iWidth > vBlock.GetSize()) vBlock.SetSize((row + 1) * iWidth);
  char* slot = vBlock.GetData() + static_cast<size_t>(row) * static_cast<size_t>(iWidth);
  size_t n = text ? strnlen(text, static_cast<size_t>(iWidth - 1)) : 0;
  if (n) std::memcpy(slot, text, n);
  slot[n] = 0;
}

// ---------------------------------------------------------------- QueryResult

QueryResult::~QueryResult() { Clear(); }

void QueryResult::Grow(int cols) {
  size_t n = static_cast<size_t>(cols);
  if (vI32.size() < n) vI32.resize(n);
  if (vI64.size() < n) vI64.resize(n);
  if (vDbl.size() < n) vDbl.resize(n);
  if (vStr.size() < n) vStr.resize(n);
}

void QueryResult::SetColCount(int n) {
  Clear();
  if (n < 0) n = 0;
  if (n < iColCount) {
    vTypes.clear();
    vI32.clear();
    vI64.clear();
    vDbl.clear();
    vStr.clear();
    iColCount = 0;
  }
  vTypes.resize(static_cast<size_t>(n), eColNone);
  iColCount = n;
  Grow(n);
}

void QueryResult::SetColType(int col, int type, int width) {
  if (col < 0) return;
  Clear();
  if (col >= iColCount) SetColCount(col + 1);
  vTypes[static_cast<size_t>(col)] = type;
  if (type == eColStr) vStr[static_cast<size_t>(col)].SetWidth(width);
}

void QueryResult::SetRowCount(int n) {
  if (n < 0) n = 0;
  // Shrinking keeps the rows below n in place; growing adds zero rows.
  for (int c = 0; c < iColCount; ++c) {
    size_t i = static_cast<size_t>(c);
    switch (vTypes[i]) {
    case eColI32: vI32[i].SetSize(n); break;
    case eColI64:
    case eColKey: vI64[i].SetSize(n); break;
    case eColDbl: vDbl[i].SetSize(n); break;
    case eColStr: vStr[i].SetRowCount(n); break;
    default: break;
    }
  }
  iRowCount = n;
}

void QueryResult::Reset() {
  for (auto& v : vI32) v.SetSize(0);
  for (auto& v : vI64) v.SetSize(0);
  for (auto& v : vDbl) v.SetSize(0);
  for (auto& v : vStr) v.Reset();
  iRowCount = 0;
}

void QueryResult::Clear() {
  for (auto& v : vI32) v.RmvAll();
  for (auto& v : vI64) v.RmvAll();
  for (auto& v : vDbl) v.RmvAll();
  for (auto& v : vStr) v.Clear();
  iRowCount = 0;
}

int QueryResult::GetRowSizeBytes() const {
  int bytes = 0;
  for (int c = 0; c < iColCount; ++c) {
    switch (vTypes[static_cast<size_t>(c)]) {
    case eColI32: bytes += 4; break;
    case eColI64:
    case eColKey:
    case eColDbl: bytes += 8; break;
    case eColStr: bytes += vStr[static_cast<size_t>(c)].GetWidth(); break;
    default: break;
    }
  }
  return bytes;
}

DVector<int>& QueryResult::GetColI32(int col) {
  Grow(col + 1);
  return vI32[static_cast<size_t>(col)];
}

DVector<int64_t>& QueryResult::GetColI64(int col) {
  Grow(col + 1);
  return vI64[static_cast<size_t>(col)];
}

DVector<double>& QueryResult::GetColDbl(int col) {
  Grow(col + 1);
  return vDbl[static_cast<size_t>(col)];
}

QueryClmnStr& QueryResult::GetColStr(int col) {
  Grow(col + 1);
  return vStr[static_cast<size_t>(col)];
}
