// IAttrData: the interface through which attribute tables are read and written,
// whatever holds them (table files, ODBC sources, XML tables, table windows).
// Write protocol: InitTable, AddCol per column, then per row AddRow and one write
// per column, then Finish.
#pragma once

#include "dataif/tbx/TBXTypes.h"
#include "found/report/DError.h"

class IAttrData : public DError {
public:
  // Row style requested for the next added row; handed out once.
  enum EStyle : int32_t { eStyleNone = 0, eStyleBold = 1, eStyleHeader = 2 };
  enum EMode : int32_t { eModeDefault = 1 };

  ~IAttrData() override;

  virtual bool InitTable(int rows, int cols) = 0;
  virtual void Finish() = 0;
  virtual void AddSprtr(const char* /*caption*/, int /*col*/) {}

  virtual int GetNumRow(int /*tbl*/) { return 0; }
  virtual int GetNumCol(int tbl) = 0;
  virtual bool IsRowValid(int row, int tbl) { return row >= 0 && row < GetNumRow(tbl); }
  virtual TBXColType GetColType(int /*col*/, int /*tbl*/) { return eTBXColNone; }
  virtual const char* GetColName(int /*col*/, int /*tbl*/) { return nullptr; }
  virtual bool IsInit() { return GetNumCol(0) > 0; }
  virtual void SetTblName(const char* /*name*/) {}
  virtual bool AddCol(const TBXColDef* def) = 0;
  virtual void AddParam(const char* /*name*/, const char* /*value*/) {}
  virtual void AddParam(const char* /*name*/, int /*value*/) {}
  virtual void AddColParam(const char* /*name*/, int /*value*/) {}
  virtual void AddColParam(const char* /*name*/, const char* /*value*/) {}
  virtual void AddRow() = 0;

  virtual int ReadInt(int /*row*/, int /*col*/, int /*tbl*/) { return 0; }
  virtual double ReadDouble(int /*row*/, int /*col*/, int /*tbl*/) { return 0.0; }
  virtual const char* ReadString(int /*row*/, int /*col*/, int /*tbl*/) { return nullptr; }
  virtual int ReadRed(int row, int col, int tbl) { return ReadInt(row, col, tbl); }
  virtual int ReadGreen(int row, int col, int tbl) { return ReadInt(row, col, tbl); }
  virtual int ReadBlue(int row, int col, int tbl) { return ReadInt(row, col, tbl); }

  virtual bool WriteInt(int value) = 0;
  virtual bool WriteDouble(double value) = 0;
  virtual bool WriteString(const char* text) = 0;
  virtual bool WriteRed(int value) { return WriteInt(value); }
  virtual bool WriteGreen(int value) { return WriteInt(value); }
  virtual bool WriteBlue(int value) { return WriteInt(value); }

  // A column with nulls allowed and the driver's width and precision.
  bool AddCol(const char* name, TBXColType type);
  void SetStyle(EStyle style) { m_style = style; }
  void SetMode(EMode mode) { m_mode = mode; }
  EMode GetMode() const { return m_mode; }
  void SetAppend(bool append) { m_append = append; }
  bool IsAppend() const { return m_append; }

protected:
  IAttrData() = default;
  IAttrData(const IAttrData&) = default;
  IAttrData& operator=(const IAttrData&) = default;

  // The style, reset to none.
  virtual EStyle ApplyStyle();
  EStyle Style() const { return m_style; }

private:
  EStyle m_style = eStyleNone;
  EMode m_mode = eModeDefault;
  bool m_append = false;
};
