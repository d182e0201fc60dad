// TBXXMLTable: an attribute table that writes into an in-memory XMLTable, which
// the caller then saves as XML or reads directly.
#pragma once

#include "dataif/tbx/IAttrData.h"
#include "found/xml/XMLTable.h"

class TBXXMLTable : public IAttrData {
public:
  TBXXMLTable();
  TBXXMLTable(const TBXXMLTable& other);
  TBXXMLTable& operator=(const TBXXMLTable& other);
  ~TBXXMLTable() override;

  XMLTable& GetXMLTable() { return mTable; }
  void Clear() { mTable.Clear(); }
  void SetTableDscr(const XMLTableDscr& dscr) { mTable.SetTableDscr(dscr); }

  void SetTblName(const char* name) override { mTable.SetTableName(name); }
  int GetNumRow(int table = 0) override;
  int GetNumCol(int table = 0) override;
  bool InitTable(int rows, int cols) override;
  void Finish() override {}
  using IAttrData::AddCol;
  bool AddCol(const TBXColDef* def) override;
  void AddParam(const char* name, const char* value) override;
  void AddParam(const char* name, int value) override;
  void AddColParam(const char* name, int value) override;
  void AddColParam(const char* name, const char* value) override;
  void AddRow() override;
  bool WriteInt(int value) override;
  bool WriteDouble(double value) override;
  bool WriteString(const char* text) override;

private:
  // The XMLTable column type of a table column type.
  static int XMLType(int type);
  bool CanWrite() const;

  XMLTable mTable;
  int iCrntCol = -1;
};
