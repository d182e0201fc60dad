// TBXDrvr: binding of table driver modules, opening and creating tables, forwarding.
#include "dataif/tbx/TBXDrvr.h"

#include "dataif/nvx/NVXMoniker.h"
#include "found/report/Report.h"

TBXDrvr::TBXDrvr() : DIOPlugin("TBX_DRVR") {}

TBXDrvr::~TBXDrvr() = default;

void TBXDrvr::ResetEntryPoints() {
  m_pfnGetFormatCaps = nullptr;
  m_pfnOpen = m_pfnCreate = nullptr;
  m_pfnClose = nullptr;
  m_pfnInitTable = nullptr;
  m_pfnGetAttrString = nullptr;
  m_pfnGetNumRow = m_pfnGetNumCol = nullptr;
  m_pfnIsRowValid = nullptr;
  m_pfnGetColName = nullptr;
  m_pfnGetColType = nullptr;
  m_pfnAddCol = nullptr;
  m_pfnAddRow = nullptr;
  m_pfnReadInt = m_pfnReadRed = m_pfnReadGreen = m_pfnReadBlue = nullptr;
  m_pfnReadDouble = nullptr;
  m_pfnReadString = nullptr;
  m_pfnWriteInt = m_pfnWriteRed = m_pfnWriteGreen = m_pfnWriteBlue = nullptr;
  m_pfnWriteDouble = nullptr;
  m_pfnWriteString = nullptr;
}

tpfDrvrCreateErrCode TBXDrvr::Create(const DFile& file, const DString& initArgs, DString& message) {
  ResetEntryPoints();
  tpfDrvrCreateErrCode result = DIOPlugin::Create(file, initArgs, message);
  if (result != eDrvrCreated) return result;

  m_pfnGetFormatCaps = reinterpret_cast<CapsFn>(Proc("_GetFormatCaps"));
  if (!pfnFrmtID || !pfnFrmtName || !pfnFrmtExtn || !m_pfnGetFormatCaps) return eDrvrNotOfInterface;

  m_pfnOpen = reinterpret_cast<OpenFn>(Proc("_Open"));
  m_pfnClose = reinterpret_cast<CloseFn>(Proc("_Close"));
  m_pfnCreate = reinterpret_cast<OpenFn>(Proc("_Create"));
  m_pfnInitTable = reinterpret_cast<InitTableFn>(Proc("_InitTable"));
  m_pfnGetAttrString = reinterpret_cast<AttrStrFn>(Proc("_GetAttrString"));
  if (!m_pfnOpen || !m_pfnClose) return eDrvrNotOfInterface;

  m_pfnReadInt = reinterpret_cast<ReadIntFn>(Proc("_ReadInt"));
  m_pfnReadDouble = reinterpret_cast<ReadDblFn>(Proc("_ReadDouble"));
  m_pfnReadString = reinterpret_cast<ReadStrFn>(Proc("_ReadString"));
  m_pfnReadRed = reinterpret_cast<ReadIntFn>(Proc("_ReadRed"));
  m_pfnReadGreen = reinterpret_cast<ReadIntFn>(Proc("_ReadGreen"));
  m_pfnReadBlue = reinterpret_cast<ReadIntFn>(Proc("_ReadBlue"));
  if (!m_pfnReadRed) m_pfnReadRed = m_pfnReadInt;
  if (!m_pfnReadGreen) m_pfnReadGreen = m_pfnReadInt;
  if (!m_pfnReadBlue) m_pfnReadBlue = m_pfnReadInt;

  m_pfnWriteInt = reinterpret_cast<WriteIntFn>(Proc("_WriteInt"));
  m_pfnWriteDouble = reinterpret_cast<WriteDblFn>(Proc("_WriteDouble"));
  m_pfnWriteString = reinterpret_cast<WriteStrFn>(Proc("_WriteString"));
  m_pfnWriteRed = reinterpret_cast<WriteIntFn>(Proc("_WriteRed"));
  m_pfnWriteGreen = reinterpret_cast<WriteIntFn>(Proc("_WriteGreen"));
  m_pfnWriteBlue = reinterpret_cast<WriteIntFn>(Proc("_WriteBlue"));
  if (!m_pfnWriteRed) m_pfnWriteRed = m_pfnWriteInt;
  if (!m_pfnWriteGreen) m_pfnWriteGreen = m_pfnWriteInt;
  if (!m_pfnWriteBlue) m_pfnWriteBlue = m_pfnWriteInt;

  m_pfnGetNumRow = reinterpret_cast<CountFn>(Proc("_GetNumRow"));
  m_pfnGetNumCol = reinterpret_cast<CountFn>(Proc("_GetNumCol"));
  m_pfnIsRowValid = reinterpret_cast<RowValidFn>(Proc("_IsRowValid"));
  m_pfnGetColName = reinterpret_cast<ColNameFn>(Proc("_GetColName"));
  m_pfnGetColType = reinterpret_cast<ColTypeFn>(Proc("_GetColType"));
  m_pfnAddCol = reinterpret_cast<AddColFn>(Proc("_AddCol"));
  m_pfnAddRow = reinterpret_cast<AddRowFn>(Proc("_AddRow"));
  return eDrvrCreated;
}

unsigned TBXDrvr::GetFrmtCaps(int format, int access) {
  if (!pfnFrmtID || !m_pfnGetFormatCaps || !GetFrmt(format)) return 0;
  return static_cast<unsigned>(m_pfnGetFormatCaps(format, access)) & 0xFFu;
}

DString TBXDrvr::AttrText(const char* key) {
  const char* text = m_pfnGetAttrString ? m_pfnGetAttrString(key) : nullptr;
  return DString(text);
}

DString TBXDrvr::GetDriverInfo() { return AttrText("TBX_Drvr_Info"); }

DString TBXDrvr::GetDriverId() { return AttrText("TBX_Drvr_Id"); }

// ---- opening and creating ----

void* TBXDrvr::OpenFile(const NVXMoniker& moniker, const char* options) {
  const char* text = moniker.GetMoniker().GetStr();
  if (!moniker.IsHttpPath() && !moniker.Exist()) {
    SetErrorMsg("Attribute file '%s' is not accessible", text);
    return nullptr;
  }
  if (!m_pfnOpen || !m_pfnClose || !m_pfnGetNumRow || !m_pfnGetNumCol || !m_pfnGetColType || !m_pfnGetColName ||
      !m_pfnReadInt || !m_pfnReadDouble || !m_pfnReadString || !m_pfnReadRed || !m_pfnReadGreen || !m_pfnReadBlue) {
    SetErrorMsg("Internal error: TBXDrvr::OpenFile() driver does not support operation");
    return nullptr;
  }
  void* table = nullptr;
  try {
    IOTimeWrapper timing;
    table = m_pfnOpen(text, options);
  } catch (...) {
    // The open fails; the process goes on, with or without a user interface.
    DString message =
        DString::Printf("TBXDriver::OpenFile: a serious error occured while attempting to access file %s", text);
    SetErrorMsg("%s", message.GetStr());
    if (Report::bHasGUI) Report::UserWarningNoFormat(message);
    else Report::LogNoFormat(message);
    table = nullptr;
  }
  if (!table) SetErrorMsg("Could not open attribute file '%s'", text);
  return table;
}

void* TBXDrvr::CreateFile(const char* path, const char* options) {
  if (!path || !m_pfnCreate || !m_pfnInitTable || !m_pfnAddCol || !m_pfnAddRow || !m_pfnWriteInt || !m_pfnWriteDouble ||
      !m_pfnWriteString) {
    SetErrorMsg("Internal error: TBXDrvr::CreateFile() driver does not support operation");
    return nullptr;
  }
  void* table = nullptr;
  DString reason;
  try {
    IOTimeWrapper timing;
    table = m_pfnCreate(path, options);
    if (!table) reason = GetLastError();
  } catch (...) {
    reason = "the driver failed";
  }
  if (!table) SetErrorMsg("Could not create attribute file '%s': %s", path, reason.GetStr());
  return table;
}

bool TBXDrvr::CloseFile(void* table) {
  if (!m_pfnClose) return false;
  m_pfnClose(table);
  const char* error = GetLastError();
  return !table || !*error;
}

// ---- forwarding ----

void TBXDrvr::InitTable(void* table, int rows, int cols) {
  if (m_pfnInitTable) m_pfnInitTable(table, rows, cols);
}

int TBXDrvr::GetNumRow(void* table, int tbl) { return m_pfnGetNumRow ? m_pfnGetNumRow(table, tbl) : 0; }

int TBXDrvr::GetNumCol(void* table, int tbl) { return m_pfnGetNumCol ? m_pfnGetNumCol(table, tbl) : 0; }

bool TBXDrvr::IsRowValid(void* table, int row, int tbl) {
  if (m_pfnIsRowValid) return m_pfnIsRowValid(table, row, tbl);
  return row >= 0 && row < GetNumRow(table, tbl);
}

int TBXDrvr::GetColType(void* table, int col, int tbl) {
  if (col >= GetNumCol(table, tbl) || !m_pfnGetColType) return eTBXColNone;
  return m_pfnGetColType(table, col, tbl);
}

const char* TBXDrvr::GetColName(void* table, int col, int tbl) {
  if (col >= GetNumCol(table, tbl) || !m_pfnGetColName) return nullptr;
  return m_pfnGetColName(table, col, tbl);
}

bool TBXDrvr::AddCol(void* table, const TBXColDef* def) { return m_pfnAddCol && m_pfnAddCol(table, def); }

bool TBXDrvr::AddCol(void* table, const DString& name, TBXColType type) {
  TBXColDef def{name.GetStr(), type, 1, -1, -1};
  return AddCol(table, &def);
}

void TBXDrvr::AddRow(void* table) {
  if (m_pfnAddRow) m_pfnAddRow(table);
}

int TBXDrvr::ReadInt(void* table, int row, int col, int tbl) {
  return m_pfnReadInt ? m_pfnReadInt(table, row, col, tbl) : 0;
}

double TBXDrvr::ReadDouble(void* table, int row, int col, int tbl) {
  return m_pfnReadDouble ? m_pfnReadDouble(table, row, col, tbl) : 0.0;
}

const char* TBXDrvr::ReadString(void* table, int row, int col, int tbl) {
  return m_pfnReadString ? m_pfnReadString(table, row, col, tbl) : nullptr;
}

int TBXDrvr::ReadRed(void* table, int row, int col, int tbl) {
  return m_pfnReadRed ? m_pfnReadRed(table, row, col, tbl) : 0;
}

int TBXDrvr::ReadGreen(void* table, int row, int col, int tbl) {
  return m_pfnReadGreen ? m_pfnReadGreen(table, row, col, tbl) : 0;
}

int TBXDrvr::ReadBlue(void* table, int row, int col, int tbl) {
  return m_pfnReadBlue ? m_pfnReadBlue(table, row, col, tbl) : 0;
}

bool TBXDrvr::WriteInt(void* table, int value) { return m_pfnWriteInt && m_pfnWriteInt(table, value); }

bool TBXDrvr::WriteDouble(void* table, double value) { return m_pfnWriteDouble && m_pfnWriteDouble(table, value); }

bool TBXDrvr::WriteString(void* table, const char* text) { return m_pfnWriteString && m_pfnWriteString(table, text); }

bool TBXDrvr::WriteRed(void* table, int value) { return m_pfnWriteRed && m_pfnWriteRed(table, value); }

bool TBXDrvr::WriteGreen(void* table, int value) { return m_pfnWriteGreen && m_pfnWriteGreen(table, value); }

bool TBXDrvr::WriteBlue(void* table, int value) { return m_pfnWriteBlue && m_pfnWriteBlue(table, value); }
