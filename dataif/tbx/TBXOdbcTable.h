// TBXOdbcTable: an attribute table over an ODBC data source. Reading serves the
// result set of a statement as a forward-only table; writing executes a prepared
// statement whose %name% placeholders receive the written cells.
#pragma once

#include "dataif/tbx/IAttrData.h"
#include "found/base/DContainers.h"
#include "found/sql/SqlOdbc.h"

#include <deque>

class TBXOdbcTable : public IAttrData {
public:
  // access 0 reads, any other value writes.
  TBXOdbcTable(const char* connection, const char* statement, int access);
  // The connection cannot be shared between two tables.
  TBXOdbcTable(const TBXOdbcTable&) = delete;
  TBXOdbcTable& operator=(const TBXOdbcTable&) = delete;
  ~TBXOdbcTable() override;

  int GetNumRow(int table = 0) override;
  int GetNumCol(int table = 0) override;
  bool IsRowValid(int row, int table = 0) override;
  bool IsInit() override { return iNumCols > 0; }
  TBXColType GetColType(int col, int table = 0) override;
  const char* GetColName(int col, int table = 0) override;
  int ReadInt(int row, int col, int table = 0) override;
  double ReadDouble(int row, int col, int table = 0) override;
  const char* ReadString(int row, int col, int table = 0) override;

  bool InitTable(int rows, int cols) override;
  void Finish() override;
  using IAttrData::AddCol;
  bool AddCol(const TBXColDef* def) override;
  void AddRow() override;
  bool WriteInt(int value) override;
  bool WriteDouble(double value) override;
  bool WriteString(const char* text) override;

  // The statement with every %identifier% outside quoted literals replaced by
  // "?"; the names in order of appearance, one per marker.
  static DString ParsePlaceholders(const char* statement, DVectorSafe<DString>& names);
  // The rewritten statement that was prepared.
  const DString& GetStatement() const { return sStmt; }

private:
  // Moves the connection's error text into the table's error.
  void TakeConnError();
  // Positions the cursor on the row; false when the row cannot be read.
  bool MoveTo(int row);
  // Binds the value and feature placeholders, advances the column and executes.
  bool Execute();
  int& ColValue(int col);

  SqlOdbc mConn;
  DVectorSafe<DString> vColNames;
  DVector<int> vColTypes;
  DVectorSafe<DString> vPlaceholders;
  DVector<int> vFeaturePH; // parameter numbers of "feature"
  DVector<int> vValuePH;   // parameter numbers of "value"
  DVector<int> vColPH;     // per written column, its own parameter number (0 = none)
  std::deque<int> vColValues; // bound buffers: addresses stay put when it grows
  int iCrntCol = 0;
  int iCrntRow = 0;
  int iNumRows = 0;
  int iNumCols = 0;
  bool bRowValid = false;
  DString sBuffer;
  DString sStmt;
  // What the value placeholders point at during one execution.
  int iValInt = 0;
  double dValDbl = 0.0;
  DString sValStr;
};
