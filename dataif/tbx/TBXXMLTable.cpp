// TBXXMLTable: rows, cells and parameters written through the table interface.
#include "dataif/tbx/TBXXMLTable.h"

TBXXMLTable::TBXXMLTable() : mTable("table") {}

TBXXMLTable::TBXXMLTable(const TBXXMLTable& other)
    : IAttrData(other), mTable(other.mTable), iCrntCol(other.iCrntCol) {}

TBXXMLTable& TBXXMLTable::operator=(const TBXXMLTable& other) {
  if (this != &other) {
    IAttrData::operator=(other);
    mTable = other.mTable;
    iCrntCol = other.iCrntCol;
  }
  return *this;
}

TBXXMLTable::~TBXXMLTable() = default;

int TBXXMLTable::XMLType(int type) {
  switch (type) {
  case eTBXColDouble: return XMLTableDscr::eDouble;
  case eTBXColNone:
  case eTBXColString: return XMLTableDscr::eString;
  default: return XMLTableDscr::eInt;
  }
}

int TBXXMLTable::GetNumRow(int) { return mTable.GetRowCount(); }

int TBXXMLTable::GetNumCol(int) { return mTable.GetColCount(); }

bool TBXXMLTable::InitTable(int, int) {
  iCrntCol = -1;
  return true;
}

bool TBXXMLTable::AddCol(const TBXColDef* def) {
  if (!def) return false;
  mTable.AddCol(def->pszName ? def->pszName : "", XMLType(def->eType));
  iCrntCol = mTable.GetColCount() - 1;
  return true;
}

void TBXXMLTable::AddParam(const char* name, const char* value) { mTable.SetParam(name, value); }

void TBXXMLTable::AddParam(const char* name, int value) { mTable.SetParam(name, value); }

void TBXXMLTable::AddColParam(const char* name, int value) {
  if (iCrntCol < 0 || iCrntCol >= mTable.GetColCount()) return;
  if (XMLTableDscr::ColInfo* col = mTable.GetCol(iCrntCol)) col->SetParam(name, value);
}

void TBXXMLTable::AddColParam(const char* name, const char* value) {
  if (iCrntCol < 0 || iCrntCol >= mTable.GetColCount()) return;
  if (XMLTableDscr::ColInfo* col = mTable.GetCol(iCrntCol)) col->SetParam(name, value);
}

void TBXXMLTable::AddRow() {
  // A row whose first cell is still unwritten is not followed by another empty row.
  if (iCrntCol <= 0 && mTable.GetRowCount() > 0) return;
  mTable.AddRow();
  iCrntCol = 0;
}

bool TBXXMLTable::CanWrite() const {
  return iCrntCol >= 0 && iCrntCol < mTable.GetColCount() && mTable.GetRowCount() > 0;
}

bool TBXXMLTable::WriteInt(int value) {
  if (!CanWrite()) return false;
  mTable.SetRowValue(iCrntCol++, value);
  return true;
}

bool TBXXMLTable::WriteDouble(double value) {
  if (!CanWrite()) return false;
  mTable.SetRowValue(iCrntCol++, value);
  return true;
}

bool TBXXMLTable::WriteString(const char* text) {
  if (!CanWrite()) return false;
  mTable.SetRowValue(iCrntCol++, DString(text ? text : ""));
  return true;
}
