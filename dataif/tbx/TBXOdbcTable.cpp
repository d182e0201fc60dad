// TBXOdbcTable: placeholders, the forward-only read cursor and the write statement.
#include "dataif/tbx/TBXOdbcTable.h"

#include <cctype>
#include <cstring>

namespace {

bool IsIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

} // namespace

DString TBXOdbcTable::ParsePlaceholders(const char* statement, DVectorSafe<DString>& names) {
  DString out;
  const char* p = statement ? statement : "";
  char quote = 0;
  while (*p) {
    char c = *p;
    if (quote) {
      out += c;
      if (c == quote) quote = 0; // a doubled quote closes and reopens
      ++p;
      continue;
    }
    if (c == '\'' || c == '"') {
      quote = c;
      out += c;
      ++p;
      continue;
    }
    // Comments are passed over whole: a quote in them opens no literal, and a
    // placeholder in them is no parameter.
    if ((c == '-' && p[1] == '-') || (c == '/' && p[1] == '*')) {
      const char* end = c == '-' ? std::strchr(p, '\n') : std::strstr(p + 2, "*/");
      end = end ? end + (c == '-' ? 0 : 2) : p + std::strlen(p);
      DString comment;
      comment.SetString(p, static_cast<int>(end - p));
      out += comment;
      p = end;
      continue;
    }
    if (c == '%' && IsIdentStart(p[1])) {
      const char* end = p + 1;
      while (IsIdentChar(*end)) ++end;
      if (*end == '%') {
        DString name;
        name.SetString(p + 1, static_cast<int>(end - p - 1));
        names.Add(name);
        out += '?';
        p = end + 1;
        continue;
      }
    }
    out += c;
    ++p;
  }
  return out;
}

TBXOdbcTable::TBXOdbcTable(const char* connection, const char* statement, int access) : mConn(nullptr) {
  if (!mConn.OpenDB(connection)) {
    TakeConnError();
    return;
  }
  sStmt = ParsePlaceholders(statement, vPlaceholders);
  DVector<int> rowPH;
  for (int i = 0; i < vPlaceholders.GetSize(); ++i) {
    const DString& name = vPlaceholders[i];
    if (name == "value") vValuePH.Add(i + 1);
    else if (name == "feature") vFeaturePH.Add(i + 1);
    else if (name == "row") rowPH.Add(i + 1);
  }
  mConn.Init();
  iCrntRow = iCrntCol = 0;

  if (access != 0) {
    if (mConn.Prepare(sStmt.GetStr()))
      for (int param : rowPH) mConn.BindParamI32(param, &iCrntRow);
  } else {
    DString count = DString("SELECT COUNT(*) FROM (") + sStmt + ") q";
    if (!mConn.Prepare(count.GetStr()) || !mConn.Execute()) {
      TakeConnError();
      return;
    }
    if (mConn.FetchData() == 1) iNumRows = mConn.GetI32(0, 0);
    if (iNumRows < 0) iNumRows = 0;
    if (mConn.Prepare(sStmt.GetStr()) && mConn.Execute()) {
      iNumCols = mConn.GetColNum();
      if (iNumCols < 0) iNumCols = 0;
      bRowValid = mConn.FetchData() == 1;
    } else {
      iNumRows = 0;
    }
  }
  TakeConnError();
}

TBXOdbcTable::~TBXOdbcTable() {
  mConn.Free();
  mConn.CloseDB();
  TakeConnError();
}

void TBXOdbcTable::TakeConnError() {
  if (!mConn.IsError()) return;
  DString text = mConn.GetErrorMsg(true);
  SetErrorMsg("%s", text.GetStr());
}

int TBXOdbcTable::GetNumRow(int) { return iNumRows; }

int TBXOdbcTable::GetNumCol(int) { return iNumCols; }

bool TBXOdbcTable::IsRowValid(int row, int) { return row >= 0 && row < iNumRows; }

TBXColType TBXOdbcTable::GetColType(int col, int) {
  if (col < 0 || col >= iNumCols) return eTBXColNone;
  int& cached = vColTypes.AtGrow(col);
  if (cached == 0) {
    int sqlType = 0;
    mConn.GetColName(col, &sqlType);
    TakeConnError();
    cached = sqlType == 4 ? eTBXColInt : sqlType == 8 ? eTBXColDouble : eTBXColString;
  }
  return static_cast<TBXColType>(cached);
}

const char* TBXOdbcTable::GetColName(int col, int) {
  if (col < 0) return "";
  if (col < vColNames.GetSize() && !vColNames[col].IsEmpty()) return vColNames[col].GetStr();
  if (col >= iNumCols) return "";
  DString& cached = vColNames.AtGrow(col);
  cached = mConn.GetColName(col, nullptr);
  TakeConnError();
  return cached.GetStr();
}

bool TBXOdbcTable::MoveTo(int row) {
  if (row < 0 || row >= iNumRows) return false;
  if (row < iCrntRow) {
    SetErrorMsg("ODBC table: row %d cannot be read after row %d: the result set is read forward only", row,
                iCrntRow);
    return false;
  }
  while (iCrntRow < row && bRowValid) {
    bRowValid = mConn.FetchData() == 1;
    ++iCrntRow;
  }
  iCrntRow = row;
  return bRowValid;
}

int TBXOdbcTable::ReadInt(int row, int col, int) {
  int value = MoveTo(row) ? mConn.GetI32(col, 0) : 0;
  TakeConnError();
  return value;
}

double TBXOdbcTable::ReadDouble(int row, int col, int) {
  double value = MoveTo(row) ? mConn.GetDbl(col, 0.0) : 0.0;
  TakeConnError();
  return value;
}

const char* TBXOdbcTable::ReadString(int row, int col, int) {
  sBuffer = "";
  if (MoveTo(row)) mConn.GetStr(col, &sBuffer);
  TakeConnError();
  return sBuffer.GetStr();
}

int& TBXOdbcTable::ColValue(int col) {
  while (static_cast<int>(vColValues.size()) <= col) vColValues.push_back(0);
  return vColValues[static_cast<size_t>(col)];
}

bool TBXOdbcTable::InitTable(int, int cols) {
  if (cols > 0) ColValue(cols - 1);
  return !IsError();
}

bool TBXOdbcTable::AddCol(const TBXColDef* def) {
  int col = vColNames.GetSize();
  DString name(def && def->pszName ? def->pszName : "");
  vColNames.Add(name);
  vColPH.AtGrow(col) = 0;
  for (int i = 0; i < vPlaceholders.GetSize(); ++i) {
    const DString& ph = vPlaceholders[i];
    if (ph != name || ph == "value" || ph == "feature" || ph == "row") continue;
    vColPH[col] = i + 1;
    mConn.BindParamI32(i + 1, &ColValue(col));
  }
  TakeConnError();
  return true;
}

void TBXOdbcTable::AddRow() {
  ++iCrntRow;
  iCrntCol = 0;
}

bool TBXOdbcTable::Execute() {
  const char* feature = iCrntCol < vColNames.GetSize() ? vColNames[iCrntCol].GetStr() : "";
  for (int param : vFeaturePH) mConn.BindParamStr(param, feature, 0);
  ++iCrntCol;
  if (!mConn.Execute()) {
    TakeConnError();
    return false;
  }
  return true;
}

bool TBXOdbcTable::WriteInt(int value) {
  if (iCrntCol < vColPH.GetSize() && vColPH[iCrntCol] > 0) {
    ColValue(iCrntCol) = value;
    ++iCrntCol;
    return true;
  }
  iValInt = value;
  for (int param : vValuePH) mConn.BindParamI32(param, &iValInt);
  return Execute();
}

bool TBXOdbcTable::WriteDouble(double value) {
  dValDbl = value;
  for (int param : vValuePH) mConn.BindParamDbl(param, &dValDbl);
  return Execute();
}

bool TBXOdbcTable::WriteString(const char* text) {
  sValStr = text ? text : "";
  for (int param : vValuePH) mConn.BindParamStr(param, sValStr.GetStr(), 0);
  return Execute();
}

void TBXOdbcTable::Finish() {
  mConn.Commit();
  TakeConnError();
}
