// ISqlStmt: the SQL statement interface shared by the SQLite and ODBC back ends,
// and IQueryCrsrBase, the result cursor part of it.
// Columns are counted from 0, parameters from 1.
#pragma once

#include "found/base/DString.h"
#include "found/report/DError.h"

#include <cstdint>

class IQueryCrsrBase {
public:
  virtual void Init() = 0;
  virtual void Free() = 0;
  virtual void SetFetchSize(int rows) = 0;
  virtual int FetchData() = 0;
  virtual int GetColNum() = 0;
  virtual const char* GetColName(int col) = 0;
  virtual int GetI32(int col, int dflt) = 0;
  virtual int64_t GetI64(int col, int64_t dflt) = 0;
  virtual double GetDbl(int col, double dflt) = 0;
  virtual const char* GetStr(int col, DString* out) = 0;
  virtual void BindColI32(int col, int* buf) = 0;
  virtual void BindColI64(int col, int64_t* buf) = 0;
  virtual void BindColDbl(int col, double* buf) = 0;
  virtual void BindColStr(int col, char* buf, int len) = 0;

protected:
  ~IQueryCrsrBase() = default;
};

class ISqlStmt : public IQueryCrsrBase, public DError {
public:
  ISqlStmt() = default;
  ISqlStmt(const ISqlStmt&) = delete;
  ISqlStmt& operator=(const ISqlStmt&) = delete;
  ~ISqlStmt() override = default;

  virtual void CloseDB() = 0;
  virtual bool Commit() = 0;
  virtual bool Rollback() = 0;
  virtual bool Execute() = 0;
  virtual bool Execute(const char* sql) = 0;
  virtual long GetChangeCount() = 0;
  virtual ISqlStmt* NewStmt() = 0;
  virtual bool Prepare(const char* sql) = 0;
  virtual bool PrepareSeq(const char* seq, const char* sql, int64_t* ids, int n);
  virtual void SetParamSize(int rows) = 0;
  virtual void BindParamSeq(int param);
  virtual void BindParamNull(int param) = 0;
  virtual void BindParamI32(int param, int* value) = 0;
  virtual void BindParamI64(int param, int64_t* value) = 0;
  virtual void BindParamDbl(int param, double* value) = 0;
  virtual void BindParamStr(int param, const char* value, int len) = 0;
  virtual int64_t GetLastSeqVal();
  virtual bool IsUsed() const = 0;
  virtual void SetDebugOn();
  virtual bool HasSequences();
  virtual bool DetachWithNull();
  virtual DString& Translate(DString& sql);
  virtual bool ConvertDate(const char* text, DString* out) const;
  // The pattern's wildcard for any run of characters is "*". It may be given as a
  // quoted SQL literal ('a_b*') or as the bare text; either way it is placed in
  // the statement as one quoted literal.
  virtual DString SqlLike(const char* column, DString pattern);
  virtual DString SqlLikeNoCase(const char* column, DString pattern);
  virtual DString SqlStdDev(const char* column);

  // Appends the text to the error text as it is (never read as a format).
  void AppendError(const char* text);

  // Helpers for building statements.
  // The pattern's characters (without quotes): a well-formed literal is unquoted,
  // anything else is taken as it is.
  static DString PatternText(const DString& pattern);
  // The text as one single-quoted SQL literal (quotes doubled).
  static DString QuoteLiteral(const char* text);
  // The LIKE pattern with "#" as escape character and "*" turned into "%".
  static DString EscapeLike(const DString& text);
  // Replaces every occurrence of from by to, case-sensitive, left to right,
  // but only outside quoted literals ('...') and quoted identifiers ("...").
  static int ReplaceOutsideQuotes(DString& sql, const char* from, const char* to);
  // The same for every match of a regular expression (case ignored; format as
  // for DRegEx::Replace); gives the number of runs that changed.
  static int ReplaceRegexOutsideQuotes(DString& sql, const char* pattern, const char* format);
};
