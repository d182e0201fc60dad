// TBXFile: table files through table drivers.
#include "dataif/tbx/TBXFile.h"

#include "dataif/nvx/NVXMoniker.h"
#include "dataif/tbx/TBXDrvr.h"
#include "dataif/tbx/TBXDrvrMngr.h"

TBXFile::TBXFile(TBXDrvr* drvr, void* table, bool own) : m_pDrvr(drvr), m_pTable(table), m_bOwn(own) {}

TBXFile::TBXFile(const DFile& file) {
  TBXDrvr* drvr = nullptr;
  void* table = nullptr;
  if (TBXDrvrMngr::Instance()->OpenFile(NVXMoniker(file), &drvr, &table, nullptr, this, nullptr)) {
    m_pDrvr = drvr;
    m_pTable = table;
  }
}

TBXFile::TBXFile(const DFile& file, const char* format, int access, DIOPlugin* partner, const char* options) {
  if (access != eFrmtAccessRead && access != eFrmtAccessWrite) {
    // Checked before a driver is looked up, whose capabilities know no such access.
    SetErrorMsg("Internal error: TBX01: TBXFile::TBXFile() unknown eAccessMode");
    return;
  }
  TBXDrvrMngr* mngr = TBXDrvrMngr::Instance();
  m_pDrvr = partner ? mngr->GetCmptDrvr(format, partner, access) : mngr->GetDrvr(format, access);
  if (mngr->IsError()) GetError(mngr);
  // The partner look-up sets no text: a table without a driver must not look sound.
  if (!m_pDrvr && !IsError()) SetErrorMsg("No Driver for writing this format found");
  if (IsError() || !m_pDrvr) {
    m_pTable = nullptr;
    return;
  }
  if (access == eFrmtAccessWrite) {
    m_pTable = m_pDrvr->CreateFile(file.GetPhysFile(), options);
    if (m_pDrvr->IsError()) GetError(m_pDrvr);
  } else {
    DString reason;
    if (file.CanReadRetry(&reason)) {
      m_pTable = m_pDrvr->OpenFile(NVXMoniker(file), options);
      if (m_pDrvr->IsError()) GetError(m_pDrvr);
    } else {
      SetErrorMsg("Cannot open file '%s': %s", file.GetMoniker().GetStr(), reason.GetStr());
    }
  }
}

TBXFile::TBXFile(const DFile& file, TBXDrvr* drvr) : m_pDrvr(drvr) {
  if (m_pDrvr) {
    m_pTable = m_pDrvr->CreateFile(file.GetPhysFile(), nullptr);
    if (m_pDrvr->IsError()) GetError(m_pDrvr);
  } else {
    SetErrorMsg("Internal error: TBX02: TBXFile::TBXFile() missing tbxDrvr");
  }
  if (IsError()) {
    if (m_pDrvr && m_pTable) m_pDrvr->CloseFile(m_pTable);
    m_pDrvr = nullptr;
    m_pTable = nullptr;
  }
}

TBXFile::~TBXFile() {
  // A failure nobody asked for stays in the error, which reports it.
  Close();
  m_pDrvr = nullptr;
}

bool TBXFile::Close() {
  void* table = m_pTable;
  m_pTable = nullptr;
  if (!m_pDrvr || !table) return false;
  if (!m_bOwn || m_pDrvr->CloseFile(table)) return true;
  return TakeDrvrError();
}

bool TBXFile::TakeDrvrError() {
  SetErrorMsg("%s", m_pDrvr->GetLastError());
  return false;
}

bool TBXFile::InitTable(int rows, int cols) {
  if (!m_pDrvr) return false;
  m_pDrvr->InitTable(m_pTable, rows, cols);
  return true;
}

int TBXFile::GetNumRow(int tbl) { return m_pDrvr ? m_pDrvr->GetNumRow(m_pTable, tbl) : 0; }

int TBXFile::GetNumCol(int tbl) { return m_pDrvr ? m_pDrvr->GetNumCol(m_pTable, tbl) : 0; }

bool TBXFile::IsRowValid(int row, int tbl) { return m_pDrvr && m_pDrvr->IsRowValid(m_pTable, row, tbl); }

TBXColType TBXFile::GetColType(int col, int tbl) {
  return m_pDrvr ? static_cast<TBXColType>(m_pDrvr->GetColType(m_pTable, col, tbl)) : eTBXColNone;
}

const char* TBXFile::GetColName(int col, int tbl) { return m_pDrvr ? m_pDrvr->GetColName(m_pTable, col, tbl) : ""; }

bool TBXFile::AddCol(const TBXColDef* def) {
  if (!m_pDrvr) return false;
  // Appending to existing columns: nothing to define.
  if (IsAppend()) return true;
  return m_pDrvr->AddCol(m_pTable, def) || TakeDrvrError();
}

void TBXFile::AddRow() {
  if (m_pDrvr) m_pDrvr->AddRow(m_pTable);
}

int TBXFile::ReadInt(int row, int col, int tbl) { return m_pDrvr ? m_pDrvr->ReadInt(m_pTable, row, col, tbl) : 0; }

double TBXFile::ReadDouble(int row, int col, int tbl) {
  return m_pDrvr ? m_pDrvr->ReadDouble(m_pTable, row, col, tbl) : 0.0;
}

const char* TBXFile::ReadString(int row, int col, int tbl) {
  return m_pDrvr ? m_pDrvr->ReadString(m_pTable, row, col, tbl) : "";
}

int TBXFile::ReadRed(int row, int col, int tbl) { return m_pDrvr ? m_pDrvr->ReadRed(m_pTable, row, col, tbl) : 0; }

int TBXFile::ReadGreen(int row, int col, int tbl) { return m_pDrvr ? m_pDrvr->ReadGreen(m_pTable, row, col, tbl) : 0; }

int TBXFile::ReadBlue(int row, int col, int tbl) { return m_pDrvr ? m_pDrvr->ReadBlue(m_pTable, row, col, tbl) : 0; }

bool TBXFile::WriteInt(int value) { return m_pDrvr && (m_pDrvr->WriteInt(m_pTable, value) || TakeDrvrError()); }

bool TBXFile::WriteDouble(double value) {
  return m_pDrvr && (m_pDrvr->WriteDouble(m_pTable, value) || TakeDrvrError());
}

bool TBXFile::WriteString(const char* text) {
  return m_pDrvr && (m_pDrvr->WriteString(m_pTable, text) || TakeDrvrError());
}

bool TBXFile::WriteRed(int value) { return m_pDrvr && m_pDrvr->WriteRed(m_pTable, value); }

bool TBXFile::WriteGreen(int value) { return m_pDrvr && m_pDrvr->WriteGreen(m_pTable, value); }

bool TBXFile::WriteBlue(int value) { return m_pDrvr && m_pDrvr->WriteBlue(m_pTable, value); }
