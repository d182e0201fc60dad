// DSqlStmtHldr: the store's statement object for one operation, with running
// parameter and column numbers; Init when made, Free on every way out.
#pragma once

#include "store/datastore/QueryEngine.h"

#include "found/sql/ISqlStmt.h"

#include <cstdint>

class DSqlStmtHldr : public DQueryCrsrHldr {
public:
  explicit DSqlStmtHldr(ISqlStmt* stmt) : DQueryCrsrHldr(stmt), pStmt(stmt) {}
  ~DSqlStmtHldr() override = default;

  ISqlStmt* Stmt() const { return pStmt; }
  ISqlStmt* operator->() const { return pStmt; }

  // Both reset the parameter and column numbers; with translate the text first
  // passes the dialect's Translate.
  bool Prepare(const char* sql, bool translate);
  bool PrepareSeq(const char* seq, const char* sql, int64_t* ids, int n, bool translate);
  bool Execute() { return pStmt->Execute(); }

  // Each bind takes the next parameter number.
  void BindSeq() { pStmt->BindParamSeq(++iParam); }
  void BindNull() { pStmt->BindParamNull(++iParam); }
  void BindI32(int* values) { pStmt->BindParamI32(++iParam, values); }
  void BindI64(int64_t* values);
  void BindDbl(double* values);
  // One id: NULL when 0.
  void BindId(int64_t* id);
  // One whole text (width 0) or a table of texts; NULL when null.
  void BindStr(const char* text, int width = 0);
  int GetParam() const { return iParam; }
  void SetParam(int param) { iParam = param; }

  // Column reads in order, from column 0.
  int64_t NextI64(int64_t dflt = 0) { return pStmt->GetI64(++iCol, dflt); }
  int NextI32(int dflt = 0) { return pStmt->GetI32(++iCol, dflt); }
  double NextDbl(double dflt = 0.0) { return pStmt->GetDbl(++iCol, dflt); }
  const char* NextStr(DString* out = nullptr) { return pStmt->GetStr(++iCol, out); }
  // Fetches the next row; the column number starts again.
  bool FetchRow();

private:
  void Reset() {
    iParam = 0;
    iCol = -1;
  }

  ISqlStmt* pStmt;
  int iParam = 0;
  int iCol = -1;
};
