// XMLTableDscr, its column handles and XMLTable: columns in a "table-header"
// element, rows of text cells written as one ";"-separated text.
#include "found/xml/XMLTable.h"

#include "found/base/DNumFunc.h"
#include "found/xml/XMLNode.h"

#include <cstring>
#include <set>
#include <string>

const char* const XMLTableDscr::TABLE_DSCR_TAG = "table-header";
const char* const XMLTableDscr::VAL_TYPE[4] = {"int", "double", "string", "XML"};

namespace {
const char* const kTableName = "table-name";
const char* const kTableData = "table-data";

bool Has(const XMLNode* node, const char* name) { return node && name && node->HasAttr(name); }
int ParamInt(const XMLNode* node, const char* name) { return Has(node, name) ? node->GetAttrInt(name) : -1; }
DString ParamStr(const XMLNode* node, const char* name) { return Has(node, name) ? node->GetAttrStr(name) : DString(); }
} // namespace

// ---------------------------------------------------------------- ColInfo

DString XMLTableDscr::ColInfo::GetName() const { return ParamStr(pData, "name"); }

void XMLTableDscr::ColInfo::SetName(const char* name) {
  if (pData) pData->AddAttr("name", name ? name : "");
}

int XMLTableDscr::ColInfo::GetType() const {
  if (!Has(pData, "type")) return -1;
  DString type = pData->GetAttrStr("type");
  for (int code = 0; code < 4; ++code)
    if (type == VAL_TYPE[code]) return code;
  return -1;
}

void XMLTableDscr::ColInfo::SetType(int code) {
  if (pData && code >= 0 && code < 4) pData->AddAttr("type", VAL_TYPE[code]);
}

int XMLTableDscr::ColInfo::GetIndex() const { return ParamInt(pData, "Nr"); }

void XMLTableDscr::ColInfo::SetIndex(int index) {
  if (pData) pData->AddAttr("Nr", index);
}

bool XMLTableDscr::ColInfo::HasParam(const char* name) const { return Has(pData, name); }

void XMLTableDscr::ColInfo::SetParam(const char* name, const char* value) {
  if (pData && name) pData->AddAttr(name, value ? value : "");
}

void XMLTableDscr::ColInfo::SetParam(const char* name, int value) {
  if (pData && name) pData->AddAttr(name, value);
}

int XMLTableDscr::ColInfo::GetParamInt(const char* name) const { return ParamInt(pData, name); }

DString XMLTableDscr::ColInfo::GetParamStr(const char* name) const { return ParamStr(pData, name); }

// ---------------------------------------------------------------- ColInfoItr

XMLTableDscr::ColInfoItr::ColInfoItr(const XMLTableDscr* dscr) : itr(dscr ? dscr->GetRootCol() : nullptr) {}

void XMLTableDscr::ColInfoItr::Frst() {
  itr.Frst();
}

void XMLTableDscr::ColInfoItr::Next() {
  if (itr.Cont()) itr.Next();
}

XMLTableDscr::ColInfo* XMLTableDscr::ColInfoItr::Crnt() {
  info.SetData(itr.Crnt());
  return &info;
}

// ---------------------------------------------------------------- XMLTableDscr

XMLTableDscr::XMLTableDscr() : pHeader(new XMLNode(TABLE_DSCR_TAG)) {}

XMLTableDscr::XMLTableDscr(const XMLTableDscr& other) : pHeader(new XMLNode(TABLE_DSCR_TAG)) {
  pHeader->Copy(other.pHeader);
  UpdateCacheInfo();
}

XMLTableDscr& XMLTableDscr::operator=(const XMLTableDscr& other) {
  if (this != &other) {
    pHeader->Copy(other.pHeader);
    UpdateCacheInfo();
  }
  return *this;
}

XMLTableDscr::~XMLTableDscr() {
  crnt.Clear();
  delete pHeader;
}

bool XMLTableDscr::HasParam(const char* name) const { return Has(pHeader, name); }

void XMLTableDscr::SetParam(const char* name, const char* value) {
  if (name) pHeader->AddAttr(name, value ? value : "");
}

void XMLTableDscr::SetParam(const char* name, int value) {
  if (name) pHeader->AddAttr(name, value);
}

int XMLTableDscr::GetParamInt(const char* name) const { return ParamInt(pHeader, name); }

DString XMLTableDscr::GetParamStr(const char* name) const { return ParamStr(pHeader, name); }

XMLTableDscr::ColInfo* XMLTableDscr::GetCol(int index) {
  if (index < 0 || index >= vCols.GetSize()) return nullptr;
  crnt.SetData(vCols[index]);
  return &crnt;
}

const XMLTableDscr::ColInfo* XMLTableDscr::GetCol(int index) const {
  return const_cast<XMLTableDscr*>(this)->GetCol(index);
}

XMLTableDscr::ColInfo* XMLTableDscr::GetCol(const char* name) {
  auto it = mCols.find(DString(name ? name : ""));
  if (it == mCols.end()) return nullptr;
  crnt.SetData(it->second);
  return &crnt;
}

const XMLTableDscr::ColInfo* XMLTableDscr::GetCol(const char* name) const {
  return const_cast<XMLTableDscr*>(this)->GetCol(name);
}

XMLTableDscr::ColInfo* XMLTableDscr::AddCol(const char* name, int type) {
  XMLNode* col = pHeader->AddChld("Col");
  if (!col) return nullptr;
  ColInfo info(col);
  info.SetType(type);
  info.SetName(name);
  info.SetIndex(vCols.GetSize());
  vCols.Add(col);
  mCols[DString(name ? name : "")] = col;
  crnt.SetData(col);
  return &crnt;
}

XMLTableDscr::ColInfo* XMLTableDscr::AddCol(ColInfo* other) {
  if (!other || !other->GetData()) return nullptr;
  // Read both before AddCol re-aims the current column (other may be it).
  DString name = other->GetName();
  int type = other->GetType();
  return AddCol(name.GetStr(), type);
}

void XMLTableDscr::Clear() {
  crnt.Clear();
  pHeader->RmvAllChld();
  vCols.SetSize(0);
  mCols.clear();
}

bool XMLTableDscr::Equal(const XMLTableDscr& other) const {
  if (GetColCount() != other.GetColCount()) return false;
  for (const auto& entry : mCols)
    if (other.mCols.find(entry.first) == other.mCols.end()) return false;
  // Columns of the same name count once in the map: check every column by name.
  for (int i = 0; i < vCols.GetSize(); ++i) {
    DString name = ParamStr(vCols.GetAt(i), "name");
    if (other.mCols.find(name) == other.mCols.end()) return false;
  }
  return true;
}

XMLNode* XMLTableDscr::ToXMLNode() const {
  XMLNode* copy = new XMLNode(TABLE_DSCR_TAG);
  copy->Copy(pHeader);
  return copy;
}

void XMLTableDscr::FromXMLNode(XMLNode* node) {
  if (!node) return;
  crnt.Clear();
  pHeader->Copy(node);
  UpdateCacheInfo();
}

void XMLTableDscr::Copy(XMLTableDscr* other) {
  if (!other || other == this) return;
  crnt.Clear();
  pHeader->Copy(other->pHeader);
  UpdateCacheInfo();
}

void XMLTableDscr::UpdateCacheInfo() {
  vCols.SetSize(0);
  mCols.clear();
  XMLNode::ChldItr itr(pHeader);
  for (itr.Frst(); itr.Cont(); itr.Next()) {
    XMLNode* col = itr.Crnt();
    vCols.Add(col);
    mCols[ParamStr(col, "name")] = col;
  }
}

// ---------------------------------------------------------------- XMLTable

XMLTable::XMLTable(const char* name) : iCurRow(-1), sName(name ? name : "") {}

XMLTable::XMLTable(const XMLTable& other)
    : dscr(other.dscr), rows(other.rows), iCurRow(other.iCurRow), sName(other.sName) {}

XMLTable& XMLTable::operator=(const XMLTable& other) {
  if (this != &other) {
    dscr = other.dscr;
    rows = other.rows;
    iCurRow = other.iCurRow;
    sName = other.sName;
  }
  return *this;
}

XMLTable::~XMLTable() = default;

void XMLTable::Copy(XMLTable* other) {
  if (!other || other == this) return;
  RemoveAllRows();
  dscr.Copy(&other->dscr);
  rows = other->rows;
  sName = other->sName;
  MoveFrst();
}

void XMLTable::SetTableDscr(const XMLTableDscr& other) {
  RemoveAllRows();
  dscr = other;
}

XMLTableDscr::ColInfo* XMLTable::AddCol(const char* name, int type) {
  XMLTableDscr::ColInfo* col = dscr.AddCol(name, type);
  int count = dscr.GetColCount();
  for (Row& row : rows) row.SetSize(count);
  return col;
}

XMLTableDscr::ColInfo* XMLTable::AddCol(XMLTableDscr::ColInfo* other) {
  XMLTableDscr::ColInfo* col = dscr.AddCol(other);
  int count = dscr.GetColCount();
  for (Row& row : rows) row.SetSize(count);
  return col;
}

void XMLTable::AddRow() {
  Row row;
  row.SetSize(dscr.GetColCount());
  iCurRow = rows.Add(row);
}

void XMLTable::AddRow(const Row& cells) { iCurRow = rows.Add(cells); }

void XMLTable::AddRow(XMLTable& other) {
  if (&other == this) {
    int count = rows.GetSize();
    for (int i = 0; i < count; ++i) {
      Row row(rows[i]);
      rows.Add(row);
    }
  } else {
    for (const Row& row : other.rows) rows.Add(row);
  }
  MoveFrst();
}

void XMLTable::RemoveAllRows() {
  rows.RmvAll();
  iCurRow = -1;
}

void XMLTable::Clear() {
  RemoveAllRows();
  dscr.Clear();
}

const XMLTable::Row& XMLTable::GetCurRow() const {
  static const Row empty;
  return IsCurRowValid() ? rows.GetAt(iCurRow) : empty;
}

int XMLTable::GetColIdx(const DString& name) const {
  const XMLTableDscr::ColInfo* col = dscr.GetCol(name.GetStr());
  if (!col) return -1;
  // "Nr" comes from the file: a cell beyond the last column is never read or written.
  int index = col->GetIndex();
  return index < dscr.GetColCount() ? index : -1;
}

DString* XMLTable::Cell(int col) {
  // Cell access needs a row (created on demand at the current index) and a column.
  if (iCurRow < 0 || col < 0) return nullptr;
  Row& row = rows.AtGrow(iCurRow);
  return &row.AtGrow(col);
}

bool XMLTable::IsRowValue(int col) {
  if (rows.IsEmpty()) return false;
  DString* cell = Cell(col);
  return cell && !cell->IsEmpty();
}

bool XMLTable::IsRowValue(const char* name) {
  if (rows.IsEmpty()) return false;
  int col = GetColIdx(DString(name));
  if (col < 0) return false;
  return IsRowValue(col);
}

void XMLTable::SetRowValue(int col, const DString& value) {
  if (DString* cell = Cell(col)) *cell = EncodeCell(value.GetStr());
}

void XMLTable::SetRowValue(int col, int value) {
  if (DString* cell = Cell(col)) *cell = DString::Printf("%d", value);
}

void XMLTable::SetRowValue(int col, double value) {
  if (DString* cell = Cell(col)) *cell = DoubleToStr(value, ".");
}

int XMLTable::GetRowValueInt(int col) {
  DString* cell = Cell(col);
  return cell ? StrToInt(cell->GetStr(), 0) : 0;
}

double XMLTable::GetRowValueDbl(int col) {
  DString* cell = Cell(col);
  return cell ? StrToDbl(cell->GetStr(), ".") : 0.0;
}

DString XMLTable::GetRowValueStr(int col) {
  DString* cell = Cell(col);
  return cell ? DecodeCell(cell->GetStr()) : DString();
}

DString XMLTable::EncodeCell(const char* text) {
  DString out;
  for (const char* p = text ? text : ""; *p; ++p) {
    if (*p == '&') out += "&amp";
    else if (*p == ';') out += "&smcl";
    else out += *p;
  }
  return out;
}

DString XMLTable::DecodeCell(const char* text) {
  DString out;
  for (const char* p = text ? text : ""; *p; ++p) {
    if (std::strncmp(p, "&smcl", 5) == 0) {
      out += ';';
      p += 4;
    } else if (std::strncmp(p, "&amp", 4) == 0) {
      out += '&';
      p += 3;
    } else {
      out += *p;
    }
  }
  return out;
}

bool XMLTable::Merge(XMLTable& other, const char* key) {
  if (!dscr.Equal(other.dscr)) return false;
  DString keyName(key ? key : "");
  std::set<std::string> keys;
  for (MoveFrst(); Cont(); MoveNext()) keys.insert(GetRowValueStr(keyName).GetStr());
  for (other.MoveFrst(); other.Cont(); other.MoveNext()) {
    if (keys.count(other.GetRowValueStr(keyName).GetStr())) continue;
    Row row(other.GetCurRow());
    AddRow(row);
  }
  return true;
}

bool XMLTable::Merge(XMLTable& other, int key) {
  XMLTableDscr::ColInfo* col = dscr.GetCol(key);
  if (!col) return false;
  DString name = col->GetName();
  return Merge(other, name.GetStr());
}

XMLNode* XMLTable::ToXMLNode(const char* name) const {
  XMLNode* table = new XMLNode(name && *name ? name : "table");
  table->AddChld(dscr.ToXMLNode());
  if (!sName.IsEmpty()) table->AddAttr(kTableName, sName.GetStr());
  int cols = dscr.GetColCount();
  int count = rows.GetSize();
  std::string text;
  for (int r = 0; r < count; ++r) {
    const Row& row = rows.GetAt(r);
    for (int c = 0; c < cols; ++c) {
      if (c < row.GetSize()) text += row.GetAt(c).GetStr();
      if (r + 1 < count || c + 1 < cols) text += ';';
    }
  }
  XMLNode* data = table->AddChld(kTableData);
  data->SetSafeText(text.c_str());
  return table;
}

void XMLTable::FromXMLNode(XMLNode* node) {
  if (!node) return;
  XMLNode* header = nullptr;
  XMLNode* data = nullptr;
  XMLNode::ChldItr itr(node);
  for (itr.Frst(); itr.Cont(); itr.Next()) {
    XMLNode* child = itr.Crnt();
    const char* tag = child->GetName();
    if (!tag) continue;
    if (!header && std::strcmp(tag, XMLTableDscr::TABLE_DSCR_TAG) == 0) header = child;
    else if (!data && std::strcmp(tag, kTableData) == 0) data = child;
  }
  if (header) dscr.FromXMLNode(header);
  sName = node->HasAttr(kTableName) ? node->GetAttrStr(kTableName) : DString();
  RemoveAllRows();
  int cols = dscr.GetColCount();
  if (data && cols > 0) {
    DString text = data->GetSafeText();
    const char* p = text.GetStr();
    if (*p) {
      bool end = false;
      while (!end) {
        Row row;
        row.SetSize(cols);
        for (int c = 0; c < cols && !end; ++c) {
          const char* sep = std::strchr(p, ';');
          if (sep) {
            row[c].SetString(p, static_cast<int>(sep - p));
            p = sep + 1;
          } else {
            row[c] = p;
            end = true;
          }
        }
        rows.Add(row);
      }
    }
  }
  iCurRow = 0;
}
