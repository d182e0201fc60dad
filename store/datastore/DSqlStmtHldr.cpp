// DSqlStmtHldr: preparing and binding through the statement holder.
#include "store/datastore/DSqlStmtHldr.h"

bool DSqlStmtHldr::Prepare(const char* sql, bool translate) {
  Reset();
  DString text(sql ? sql : "");
  if (translate) pStmt->Translate(text);
  return pStmt->Prepare(text.GetStr());
}

bool DSqlStmtHldr::PrepareSeq(const char* seq, const char* sql, int64_t* ids, int n, bool translate) {
  Reset();
  DString text(sql ? sql : "");
  if (translate) pStmt->Translate(text);
  return pStmt->PrepareSeq(seq, text.GetStr(), ids, n);
}

void DSqlStmtHldr::BindI64(int64_t* values) {
  if (values) pStmt->BindParamI64(++iParam, values);
  else pStmt->BindParamNull(++iParam);
}

void DSqlStmtHldr::BindDbl(double* values) {
  if (values) pStmt->BindParamDbl(++iParam, values);
  else pStmt->BindParamNull(++iParam);
}

void DSqlStmtHldr::BindId(int64_t* id) {
  if (id && *id != 0) pStmt->BindParamI64(++iParam, id);
  else pStmt->BindParamNull(++iParam);
}

void DSqlStmtHldr::BindStr(const char* text, int width) {
  if (text) pStmt->BindParamStr(++iParam, text, width);
  else pStmt->BindParamNull(++iParam);
}

bool DSqlStmtHldr::FetchRow() {
  iCol = -1;
  pStmt->SetFetchSize(0);
  return pStmt->FetchData() > 0;
}
