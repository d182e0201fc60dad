// TBXFile: an attribute table read or written through a table driver: holds the
// driver and one of its table handles and turns driver failures into its error text.
#pragma once

#include "dataif/tbx/IAttrData.h"
#include "found/file/DFile.h"

class DIOPlugin;
class TBXDrvr;

class TBXFile : public IAttrData {
public:
  // Takes a handle already opened or created with the driver.
  TBXFile(TBXDrvr* drvr, void* table, bool own);
  // Opens the file for reading with the first driver that can.
  explicit TBXFile(const DFile& file);
  // Reads (access 0) or creates (access 1) the file with the driver of the format,
  // preferring one in the partner's module when a partner is given.
  TBXFile(const DFile& file, const char* format, int access, DIOPlugin* partner, const char* options);
  // Creates the file with the driver.
  TBXFile(const DFile& file, TBXDrvr* drvr);
  // Copies share the handle; only one copy may own it.
  TBXFile(const TBXFile& other) = default;
  TBXFile& operator=(const TBXFile& other) = default;
  ~TBXFile() override;

  TBXDrvr* GetDrvr() const { return m_pDrvr; }
  void* GetHandle() const { return m_pTable; }

  // Closes an owned handle (the driver completes its file); false with the
  // driver's last error text, or when there is no handle. A borrowed handle is
  // only let go.
  bool Close();

  bool InitTable(int rows, int cols) override;
  void Finish() override {}
  void AddSprtr(const char* /*caption*/, int /*col*/) override {}
  int GetNumRow(int tbl) override;
  int GetNumCol(int tbl) override;
  bool IsRowValid(int row, int tbl) override;
  TBXColType GetColType(int col, int tbl) override;
  const char* GetColName(int col, int tbl) override;
  void SetTblName(const char* /*name*/) override {}
  using IAttrData::AddCol;
  bool AddCol(const TBXColDef* def) override;
  void AddParam(const char* /*name*/, const char* /*value*/) override {}
  void AddParam(const char* /*name*/, int /*value*/) override {}
  void AddColParam(const char* /*name*/, int /*value*/) override {}
  void AddColParam(const char* /*name*/, const char* /*value*/) override {}
  void AddRow() override;

  int ReadInt(int row, int col, int tbl) override;
  double ReadDouble(int row, int col, int tbl) override;
  const char* ReadString(int row, int col, int tbl) override;
  int ReadRed(int row, int col, int tbl) override;
  int ReadGreen(int row, int col, int tbl) override;
  int ReadBlue(int row, int col, int tbl) override;

  bool WriteInt(int value) override;
  bool WriteDouble(double value) override;
  bool WriteString(const char* text) override;
  bool WriteRed(int value) override;
  bool WriteGreen(int value) override;
  bool WriteBlue(int value) override;

private:
  // The driver's last error becomes the table's; false.
  bool TakeDrvrError();

  TBXDrvr* m_pDrvr = nullptr; // owned by the manager
  void* m_pTable = nullptr;
  bool m_bOwn = true;
};
