// Query cursors and iterators: fetching rows into a QueryResult and reading them.
#include "store/datastore/QueryEngine.h"

#include "store/datastore/StoreConn.h"

#include "found/sql/ISqlStmt.h"

namespace {
const int kFetchBlock = 4000;
} // namespace

// ---------------------------------------------------------------- cursors

DQueryCrsrHldr::DQueryCrsrHldr(IQueryCrsrBase* cursor) : pCrsr(cursor) {
  if (pCrsr) pCrsr->Init();
}

DQueryCrsrHldr::~DQueryCrsrHldr() {
  // A statement made for the cursor releases itself in Free.
  if (pCrsr) pCrsr->Free();
  pCrsr = nullptr;
}

int QueryCursor::FetchRows(int rows, QueryResult* result) {
  if (rows < 1) return rows;
  if (!pCrsr) return 0;
  pCrsr->SetFetchSize(rows);
  int start = 0;
  if (result) {
    start = result->GetRowCount();
    result->SetRowCount(start + rows);
    for (int c = 0; c < result->GetColCount(); ++c) {
      switch (result->GetColType(c)) {
      case QueryResult::eColI32: pCrsr->BindColI32(c, result->GetColI32(c).GetData() + start); break;
      case QueryResult::eColI64:
      case QueryResult::eColKey: pCrsr->BindColI64(c, result->GetColI64(c).GetData() + start); break;
      case QueryResult::eColDbl: pCrsr->BindColDbl(c, result->GetColDbl(c).GetData() + start); break;
      case QueryResult::eColStr: {
        QueryClmnStr& col = result->GetColStr(c);
        char* base = col.GetData();
        pCrsr->BindColStr(c, base ? base + static_cast<size_t>(start) * static_cast<size_t>(col.GetWidth()) : nullptr,
                          col.GetWidth());
        break;
      }
      default: break;
      }
    }
  }
  int fetched = pCrsr->FetchData();
  if (result) result->SetRowCount(fetched > 0 ? start + fetched : start);
  return fetched;
}

// ---------------------------------------------------------------- QueryExecItr

QueryExecItr::QueryExecItr(const Query& source, QueryEngine* engine) : query(source), pEngine(engine) {
  query.ClearAttrs(false);
  if (!pEngine) pEngine = StoreConn::Instance()->GetQryEngine();
}

QueryExecItr::~QueryExecItr() { CloseCrsr(); }

void QueryExecItr::AddQCol(int stat, const char* attr, int colType) {
  query.AddAttr(Query::Attr(attr, stat));
  int width = pEngine ? pEngine->GetStrColSize(query.GetObjType(), attr) : 0;
  ++iCol;
  result.SetColType(iCol, colType, width);
}

void QueryExecItr::ResetCols() {
  query.ClearAttrs(true);
  result.SetColCount(0);
  iCol = -1;
}

void QueryExecItr::CloseCrsr() {
  QueryCursor::Close(pCursor);
  pCursor = nullptr;
}

void QueryExecItr::Frst() {
  CloseCrsr();
  result.Reset();
  if (pEngine) pCursor = pEngine->ExecQuery(&query);
  if (pCursor) {
    while (pCursor->FetchRows(kFetchBlock, &result) > 0) {
    }
    CloseCrsr();
  }
  iCol = -1;
  iRow = result.GetRowCount() > 0 ? 0 : -1;
}

void QueryExecItr::Next() {
  iRow += iStep;
  if (iRow >= result.GetRowCount() || iRow < 0) {
    iRow = -1;
    result.Clear();
  }
  iCol = -1;
}

// The numeric reads hand out a reference into the column, grown with zeros to
// the current row; a column of another type gives a reference to 0.
template <class T>
const T& QueryExecItr::NextNum(DVector<T>& col, bool typed) {
  if (!typed) {
    static T zero;
    zero = T();
    return zero;
  }
  return col.AtGrow(iRow < 0 ? 0 : iRow);
}

const int& QueryExecItr::NextI32() {
  ++iCol;
  return NextNum(result.GetColI32(iCol), result.GetColType(iCol) == QueryResult::eColI32);
}

const int64_t& QueryExecItr::NextI64() {
  ++iCol;
  int type = result.GetColType(iCol);
  return NextNum(result.GetColI64(iCol), type == QueryResult::eColI64 || type == QueryResult::eColKey);
}

const double& QueryExecItr::NextDbl() {
  ++iCol;
  return NextNum(result.GetColDbl(iCol), result.GetColType(iCol) == QueryResult::eColDbl);
}

const char* QueryExecItr::NextStr() {
  ++iCol;
  if (result.GetColType(iCol) != QueryResult::eColStr || iRow < 0) return nullptr;
  return result.GetColStr(iCol).GetRow(iRow);
}

// ---------------------------------------------------------------- QueryExecSnglItr

void QueryExecSnglItr::CloseCrsr() {
  QueryCursor::Close(pCursor);
  pCursor = nullptr;
}

void QueryExecSnglItr::FetchOrEnd() {
  pCursor->iNextCol = 0;
  IQueryCrsrBase* crsr = pCursor->GetCrsr();
  if (!crsr || crsr->FetchData() <= 0) CloseCrsr();
}

void QueryExecSnglItr::Frst() {
  CloseCrsr();
  if (!pQuery) return;
  QueryEngine* engine = pEngine ? pEngine : StoreConn::Instance()->GetQryEngine();
  if (engine) pCursor = engine->ExecQuery(pQuery);
  if (pCursor) FetchOrEnd();
}

void QueryExecSnglItr::Next() {
  if (pCursor) FetchOrEnd();
}

int QueryExecSnglItr::NextI32() {
  if (!pCursor || !pCursor->GetCrsr()) return 0;
  return pCursor->GetCrsr()->GetI32(pCursor->iNextCol++, 0);
}

int64_t QueryExecSnglItr::NextI64() {
  if (!pCursor || !pCursor->GetCrsr()) return 0;
  return pCursor->GetCrsr()->GetI64(pCursor->iNextCol++, 0);
}

double QueryExecSnglItr::NextDbl(double dflt) {
  if (!pCursor || !pCursor->GetCrsr()) return 0.0;
  return pCursor->GetCrsr()->GetDbl(pCursor->iNextCol++, dflt);
}

const char* QueryExecSnglItr::NextStr() {
  if (!pCursor) return "";
  if (!pCursor->GetCrsr()) return nullptr;
  return pCursor->GetCrsr()->GetStr(pCursor->iNextCol++, nullptr);
}
