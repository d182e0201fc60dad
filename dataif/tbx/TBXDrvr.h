// TBXDrvr: the wrapper of one table driver module. Binds the "TBX_DRVR_" entry
// points, opens and creates tables with the checks callers rely on, and forwards
// every table operation when the driver has it.
#pragma once

#include "dataif/tbx/TBXTypes.h"
#include "found/report/DError.h"
#include "modules/io/DIOPlugin.h"

class NVXMoniker;

class TBXDrvr : public DIOPlugin, public DError {
public:
  TBXDrvr();
  ~TBXDrvr() override;

  tpfDrvrCreateErrCode Create(const DFile& file, const DString& initArgs, DString& message) override;
  // The low 8 bits of the driver's capabilities; 0 for a format it does not have.
  unsigned GetFrmtCaps(int format, int access) override;
  DString GetDriverInfo() override;
  DString GetDriverId() override;

  // Tables; a failure leaves its text in the wrapper's error.
  void* OpenFile(const NVXMoniker& moniker, const char* options);
  void* CreateFile(const char* path, const char* options);
  // Closes the table; false when the driver's last error is set afterwards (a
  // driver's close leaves its last error empty when everything was written).
  bool CloseFile(void* table);

  // Forwarding operations (0, 0.0, null, false or nothing without the entry point)
  void InitTable(void* table, int rows, int cols);
  int GetNumRow(void* table, int tbl);
  int GetNumCol(void* table, int tbl);
  bool IsRowValid(void* table, int row, int tbl);
  int GetColType(void* table, int col, int tbl);
  const char* GetColName(void* table, int col, int tbl);
  bool AddCol(void* table, const TBXColDef* def);
  bool AddCol(void* table, const DString& name, TBXColType type);
  void AddRow(void* table);
  int ReadInt(void* table, int row, int col, int tbl);
  double ReadDouble(void* table, int row, int col, int tbl);
  const char* ReadString(void* table, int row, int col, int tbl);
  int ReadRed(void* table, int row, int col, int tbl);
  int ReadGreen(void* table, int row, int col, int tbl);
  int ReadBlue(void* table, int row, int col, int tbl);
  bool WriteInt(void* table, int value);
  bool WriteDouble(void* table, double value);
  bool WriteString(void* table, const char* text);
  bool WriteRed(void* table, int value);
  bool WriteGreen(void* table, int value);
  bool WriteBlue(void* table, int value);

private:
  using CapsFn = int (*)(int, int);
  using OpenFn = void* (*)(const char*, const char*);
  using CloseFn = void (*)(void*);
  using InitTableFn = void (*)(void*, int, int);
  using AttrStrFn = const char* (*)(const char*);
  using CountFn = int (*)(void*, int);
  using RowValidFn = bool (*)(void*, int, int);
  using ColNameFn = const char* (*)(void*, int, int);
  using ColTypeFn = int (*)(void*, int, int);
  using AddColFn = bool (*)(void*, const TBXColDef*);
  using AddRowFn = void (*)(void*);
  using ReadIntFn = int (*)(void*, int, int, int);
  using ReadDblFn = double (*)(void*, int, int, int);
  using ReadStrFn = const char* (*)(void*, int, int, int);
  using WriteIntFn = bool (*)(void*, int);
  using WriteDblFn = bool (*)(void*, double);
  using WriteStrFn = bool (*)(void*, const char*);

  void* Proc(const char* suffix) const { return GetProc(suffix); }
  DString AttrText(const char* key);
  void ResetEntryPoints();

  CapsFn m_pfnGetFormatCaps = nullptr;
  OpenFn m_pfnOpen = nullptr;
  CloseFn m_pfnClose = nullptr;
  OpenFn m_pfnCreate = nullptr;
  InitTableFn m_pfnInitTable = nullptr;
  AttrStrFn m_pfnGetAttrString = nullptr;
  CountFn m_pfnGetNumRow = nullptr;
  CountFn m_pfnGetNumCol = nullptr;
  RowValidFn m_pfnIsRowValid = nullptr;
  ColNameFn m_pfnGetColName = nullptr;
  ColTypeFn m_pfnGetColType = nullptr;
  AddColFn m_pfnAddCol = nullptr;
  AddRowFn m_pfnAddRow = nullptr;
  ReadIntFn m_pfnReadInt = nullptr;
  ReadDblFn m_pfnReadDouble = nullptr;
  ReadStrFn m_pfnReadString = nullptr;
  ReadIntFn m_pfnReadRed = nullptr;
  ReadIntFn m_pfnReadGreen = nullptr;
  ReadIntFn m_pfnReadBlue = nullptr;
  WriteIntFn m_pfnWriteInt = nullptr;
  WriteDblFn m_pfnWriteDouble = nullptr;
  WriteStrFn m_pfnWriteString = nullptr;
  WriteIntFn m_pfnWriteRed = nullptr;
  WriteIntFn m_pfnWriteGreen = nullptr;
  WriteIntFn m_pfnWriteBlue = nullptr;
};
