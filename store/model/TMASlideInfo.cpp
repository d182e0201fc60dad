// TMASlideInfo: tables read from attribute-table files, and the slide properties file.
#include "store/model/TMASlideInfo.h"

#include "dataif/tbx/TBXFile.h"
#include "found/file/DFile.h"
#include "found/xml/XMLNode.h"

const char* TMASlideInfo::GetName(int index) const { return IsIndex(index) ? vTables[index].sName.GetStr() : ""; }

void TMASlideInfo::SetName(int index, const char* name) {
  if (MDTable* table = At(index)) table->sName = name ? name : "";
}

void TMASlideInfo::SetVsbl(int index, bool visible) {
  if (MDTable* table = At(index)) table->bVisible = visible;
}

void TMASlideInfo::SetNameVsbl(int index, bool visible) {
  if (MDTable* table = At(index)) table->bNameVisible = visible;
}

DString TMASlideInfo::GetMDFileName(int index) const {
  return IsIndex(index) ? vTables[index].sFileName : DString("");
}

DString TMASlideInfo::GetMDValue(int index, int row, int col) const {
  if (!IsIndex(index)) return DString("");
  const auto& values = vTables[index].mValues;
  auto it = values.Find({row, col});
  return it == values.end() ? DString("") : it->second;
}

bool TMASlideInfo::AddMetadata(const DFile& file, const char* name) {
  TBXFile source(file);
  if (source.IsError() || !source.GetHandle()) {
    source.GetErrorMsg(true);
    return false;
  }
  int cols = source.GetNumCol(0);
  int rows = source.GetNumRow(0);

  MDTable table;
  DString base = file.GetPhysFileName();
  table.sFileName = base;
  for (int clash = 2;; ++clash) {
    bool taken = false;
    for (const MDTable& other : vTables) taken = taken || other.sFileName == table.sFileName;
    if (!taken) break;
    table.sFileName = DString::Printf("%s [%d]", base.GetStr(), clash);
  }
  table.sName = name && *name ? DString(name) : file.GetPhysFileNoExtn();

  // Row 0 holds the column names, data row k grid row k + 1.
  for (int r = 0; r <= rows; ++r)
    for (int c = 0; c < cols; ++c) {
      const char* text = r == 0 ? source.GetColName(c, 0) : source.ReadString(r - 1, c, 0);
      table.mValues[{r, c}] = text ? text : "";
    }
  if (table.mValues.empty()) return false;
  vTables.Add(table);
  return true;
}

bool TMASlideInfo::Save(const DFile& file) const {
  XMLNode doc("TMA_Slide_Properties");
  for (int i = 0; i < vTables.GetSize(); ++i) {
    const MDTable& table = vTables[i];
    XMLNode* elem = doc.AddChld(DString::Printf("Metadata_%d", i + 1).GetStr());
    elem->AddAttr("file_name", table.sFileName.GetStr());
    elem->AddAttr("name", table.sName.GetStr());
    elem->AddAttr("is_name_visible", table.bNameVisible);
    elem->AddAttr("is_visible", table.bVisible);
    for (const auto& [pos, value] : table.mValues) {
      XMLNode* item = elem->AddChld("item");
      item->AddAttr("row", static_cast<int>(pos.first));
      item->AddAttr("col", static_cast<int>(pos.second));
      item->AddAttr("value", value.GetStr());
    }
  }
  return doc.Save(&file, false);
}

bool TMASlideInfo::Load(const DFile& file) {
  XMLNode doc;
  if (!doc.Load(file, nullptr)) return false;
  Clear();
  XMLNode::ChldItr tables(&doc);
  for (tables.Frst(); tables.Cont(); tables.Next()) {
    MDTable table;
    table.sFileName = tables->GetAttrStr("file_name", "metadata");
    table.sName = tables->GetAttrStr("name", table.sFileName.GetStr());
    table.bNameVisible = tables->GetAttrBool("is_name_visible", true);
    table.bVisible = tables->GetAttrBool("is_visible", true);
    XMLNode::ChldItr items(tables.Crnt());
    for (items.Frst(); items.Cont(); items.Next()) {
      DString value = items->GetAttrStr("value");
      if (!value.IsEmpty()) table.mValues[{items->GetAttrInt("row"), items->GetAttrInt("col")}] = value;
    }
    if (!table.mValues.empty()) vTables.Add(table);
  }
  return true;
}
