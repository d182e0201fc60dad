// QueryEngine: the query side of the data store; QueryCursor and the iterators
// through which callers read query results.
#pragma once

#include "store/datastore/Query.h"

#include "found/base/DContainers.h"
#include "found/base/DString.h"

#include <cstdint>

class IQueryCrsrBase;
class QueryCursor;

// One row of the store's attribute catalogue.
struct StoreAttrDscr {
  const char* pszColName;
  int iColType; // QueryResult::EColType
  const char* pszLabel;
  const char* pszDscr;
};

using StoreValueTexts = DMap<DString, DString>;

class QueryEngine {
public:
  QueryEngine() = default;
  QueryEngine(const QueryEngine&) = delete;
  QueryEngine& operator=(const QueryEngine&) = delete;

  // Translates, prepares and executes the query on a new statement; the caller
  // owns the cursor. Null on failure, the reason in the store's error.
  virtual QueryCursor* ExecQuery(const Query* query) = 0;
  virtual void Reserved1() = 0;
  virtual void Reserved2() = 0;
  virtual int GetAttrDscrCount(int objType) = 0;
  virtual const StoreAttrDscr* FindAttrDscr(int objType, const char* name) = 0;
  virtual const StoreAttrDscr* GetAttrDscr(int objType, int index) = 0;
  // Width in bytes (terminator included) of a text result column; 0 when unknown.
  virtual int GetStrColSize(int objType, const char* name) = 0;
  virtual const StoreValueTexts* GetValueTexts(int objType, const char* column) = 0;
  virtual bool IsError() = 0;
  virtual DString* GetErrorMsg(DString* out, bool clear) = 0;

protected:
  virtual ~QueryEngine() = default;
};

// Owns an engine cursor: Init when taken, Free when dropped.
class DQueryCrsrHldr {
public:
  explicit DQueryCrsrHldr(IQueryCrsrBase* cursor);
  DQueryCrsrHldr(const DQueryCrsrHldr&) = delete;
  DQueryCrsrHldr& operator=(const DQueryCrsrHldr&) = delete;
  virtual ~DQueryCrsrHldr();

  IQueryCrsrBase* GetCrsr() const { return pCrsr; }

protected:
  IQueryCrsrBase* pCrsr;
};

class QueryCursor : public DQueryCrsrHldr {
public:
  explicit QueryCursor(IQueryCrsrBase* cursor) : DQueryCrsrHldr(cursor) {}
  ~QueryCursor() override = default;

  // Fetches up to rows rows after the rows that the result already holds (none
  // when result is null); answers the number fetched.
  int FetchRows(int rows, QueryResult* result);
  static void Close(QueryCursor* cursor) { delete cursor; }

  int iNextCol = 0;
};

// Runs a query once and holds all its rows, read column by column per row.
class QueryExecItr {
public:
  // A null engine means the store connection's query engine.
  QueryExecItr(const Query& query, QueryEngine* engine);
  QueryExecItr(const QueryExecItr&) = delete;
  QueryExecItr& operator=(const QueryExecItr&) = delete;
  ~QueryExecItr();

  void AddQCol(const char* attr, int colType) { AddQCol(Query::eStatNone, attr, colType); }
  void AddQCol(int stat, const char* attr, int colType);
  void ResetCols();
  void SetStepSize(int step) { iStep = step; }

  void Frst();
  void Next();
  bool Cont() const { return iRow >= 0; }
  int NumAvailRows() const { return iRow < 0 ? 0 : result.GetRowCount() - iRow; }

  const int& NextI32();
  const int64_t& NextI64();
  const int64_t& NextKey() { return NextI64(); }
  const double& NextDbl();
  const char* NextStr();

  void CloseCrsr();
  const QueryResult& GetResult() const { return result; }
  const Query& GetQuery() const { return query; }

private:
  template <class T>
  const T& NextNum(DVector<T>& col, bool typed);

  Query query;
  QueryEngine* pEngine;
  QueryCursor* pCursor = nullptr;
  QueryResult result;
  int iRow = -1;
  int iStep = 1;
  int iCol = -1;
};

// Reads one row at a time straight from the engine's cursor.
class QueryExecSnglItr {
public:
  QueryExecSnglItr(const Query& query, QueryEngine* engine) : pQuery(&query), pEngine(engine) {}
  QueryExecSnglItr(const QueryExecSnglItr&) = delete;
  QueryExecSnglItr& operator=(const QueryExecSnglItr&) = delete;
  ~QueryExecSnglItr() { CloseCrsr(); }

  void Frst();
  void Next();
  bool Cont() const { return pCursor != nullptr; }
  int NextI32();
  int64_t NextI64();
  int64_t NextKey() { return NextI64(); }
  double NextDbl(double dflt);
  const char* NextStr();
  void CloseCrsr();

private:
  void FetchOrEnd();

  const Query* pQuery;
  QueryEngine* pEngine;
  QueryCursor* pCursor = nullptr;
};
