// Query: a data-store query described as an object (object type, result
// attributes, filters, sort keys); QueryResult: a typed column table of its rows.
#pragma once

#include "found/base/DContainers.h"
#include "found/base/DString.h"

#include <cstdint>
#include <ctime>
#include <vector>

class Query {
public:
  enum EObjType {
    eObjWksp = 1,
    eObjRlst = 2,
    eObjRlstVer = 3,
    eObjPrj = 4,
    eObjPrjVer = 5,
    eObjPrjData = 6,
    eObjImgObjData = 7,
    eObjSersData = 8,
    eObjRun = 9,
    eObjWkspTbl = 1001,
    eObjFldrTbl = 1002,
    eObjRlstTbl = 1003,
    eObjRlstVerTbl = 1004,
    eObjPrjTbl = 1005,
    eObjPrjVerTbl = 1006,
    eObjExportTbl = 1007
  };
  enum EStat { eStatGroup = -1, eStatNone = 0, eStatCount, eStatSum, eStatAvg, eStatStdDev, eStatMin, eStatMax };
  enum ECmp { eCmpEq, eCmpNe, eCmpGe, eCmpLe, eCmpGt, eCmpLt, eCmpNull, eCmpNotNull, eCmpLike, eCmpLikeNoCase };
  enum ELgc { eLgcAnd, eLgcOr, eLgcAndGroup };

  // A result attribute: a column (or an SQL literal in a filter value), with an
  // aggregate, an optional condition (CASE WHEN cond = value THEN column END)
  // and an optional sub-query that replaces it.
  class Attr {
  public:
    Attr() = default;
    Attr(const char* name, int stat = eStatNone) : iStat(stat), sName(name) {}
    Attr(const char* name, const char* condAttr, const char* condVal, int stat = eStatNone)
        : iStat(stat), sName(name), sCondAttr(condAttr), sCondVal(condVal) {}
    Attr(const Attr& other);
    Attr& operator=(const Attr& other);
    ~Attr();

    int GetStat() const { return iStat; }
    const DString& GetName() const { return sName; }
    const DString& GetCondAttr() const { return sCondAttr; }
    const DString& GetCondVal() const { return sCondVal; }
    const Query* GetSubQuery() const { return pSubQuery; }
    void SetSubQuery(const Query& query);
    bool operator==(const Attr& other) const;

    int iStat = eStatNone;
    DString sName;
    DString sCondAttr;
    DString sCondVal;
    Query* pSubQuery = nullptr; // owned

  private:
    void CopyFrom(const Attr& other);
  };

  // The value side of a filter: its SQL literal text in the name.
  class Value : public Attr {
  public:
    Value() = default;
    Value(int value);
    Value(long value);
    Value(long long value);
    Value(double value);
    Value(const char* text);
    Value(const DString& text) : Value(text.GetStr()) {}
    // The fields as they stand in the record (the year as written, months 1 to 12).
    Value(const tm& time);
  };

  struct Fltr {
    Attr attr;
    int iCmp = eCmpEq;
    Attr value;
    int iLgc = eLgcAnd;
    bool bValIsAttr = false; // the right side is a second attribute, not a literal
    bool operator==(const Fltr& other) const {
      return attr == other.attr && iCmp == other.iCmp && value == other.value && iLgc == other.iLgc;
    }
  };

  struct Sort {
    Attr attr;
    bool bDesc = false;
    bool operator==(const Sort& other) const { return attr == other.attr; }
  };

  using AttrItr = DListItr<Attr>;
  using FltrItr = DListItr<Fltr>;
  using SortItr = DListItr<Sort>;

  explicit Query(int objType = 0) : iObjType(objType) {}
  Query(const Query& other);
  Query& operator=(const Query& other);
  ~Query() = default;

  int GetObjType() const { return iObjType; }
  void SetObjType(int objType) { iObjType = objType; }
  bool IsUnique() const { return bUnique; }
  void SetUnique(bool unique = true) { bUnique = unique; }

  void AddAttr(const Attr& attr);
  void AddGroup(const char* name);
  // The i-th attribute (grouping attributes included); null outside the range.
  const Attr* GetAttr(int i) const;
  int GetAttrCount() const { return vIndex.GetSize(); }
  // All attributes, or (all false) those with an aggregate of 0 or more.
  void ClearAttrs(bool all);
  void ClearSort() { lSorts.RmvAll(); }

  void AddFilter(const Attr& attr, int cmp, const Value& value, int lgc = eLgcAnd);
  void AddFilterAttr(const Attr& attr, int cmp, const Attr& other, int lgc = eLgcAnd);
  // An IN list of the texts or ids. An empty or missing list selects no row
  // with eCmpEq and adds no filter otherwise.
  void AddFilter(const Attr& attr, int cmp, const DList<DString>* texts, int lgc = eLgcAnd);
  void AddFilter(const Attr& attr, int cmp, const DVector<int64_t>* ids, int lgc = eLgcAnd);
  void AddSort(const Attr& attr, bool descending);

  const DList<Attr>& GetAttrs() const { return lAttrs; }
  const DList<Fltr>& GetFltrs() const { return lFltrs; }
  const DList<Sort>& GetSorts() const { return lSorts; }

  // The value of a filter on an empty list: an IN list that no row satisfies.
  static const char* NoRowList() { return "(NULL)"; }
  // Whether the text has a form that Value writes: a number, a quoted text
  // with doubled quotes, a { ts '...' } literal, or a parenthesised list of
  // numbers and quoted texts.
  static bool IsLiteral(const char* text);

private:
  void AddEmptyListFilter(const Attr& attr, int cmp, int lgc);
  void RebuildIndex();

  int iObjType;
  bool bUnique = false;
  DList<Attr> lAttrs;
  DVector<Attr*> vIndex;
  DList<Fltr> lFltrs;
  DList<Sort> lSorts;
};

// A column of fixed-width texts: row r is the zero-terminated text at byte
// r * width, at most width - 1 characters.
class QueryClmnStr {
public:
  QueryClmnStr() = default;
  explicit QueryClmnStr(int width) : iWidth(width > 0 ? width : 0) {}

  int GetWidth() const { return iWidth; }
  void SetWidth(int width) { iWidth = width > 0 ? width : 0; }
  int GetSize() const { return vBlock.GetSize(); } // bytes
  int GetRowCount() const { return iWidth > 0 ? vBlock.GetSize() / iWidth : 0; }
  char* GetData() { return vBlock.GetData(); }
  const char* GetData() const { return vBlock.GetData(); }
  // The text of a row; null outside the block.
  const char* GetRow(int row) const;
  // Grows the block to hold the row and copies at most width - 1 characters.
  void SetRow(int row, const char* text);
  void SetRowCount(int rows);
  void Reset() { vBlock.SetSize(0); }
  void Clear() { vBlock.RmvAll(); }

private:
  DVector<char> vBlock;
  int iWidth = 0;
};

class QueryResult {
public:
  enum EColType { eColNone = 0, eColI32 = 1, eColI64 = 2, eColKey = 3, eColDbl = 4, eColStr = 5 };

  QueryResult() = default;
  QueryResult(const QueryResult&) = delete;
  QueryResult& operator=(const QueryResult&) = delete;
  ~QueryResult();

  void SetColCount(int n);
  void SetColType(int col, int type, int width);
  void SetRowCount(int n);
  void Reset();
  void Clear();

  int GetColType(int col) const { return col >= 0 && col < iColCount ? vTypes[static_cast<size_t>(col)] : eColNone; }
  int GetColCount() const { return iColCount; }
  int GetRowCount() const { return iRowCount; }
  int GetRowSizeBytes() const;

  DVector<int>& GetColI32(int col);
  DVector<int64_t>& GetColI64(int col);
  DVector<int64_t>& GetColKey(int col) { return GetColI64(col); }
  DVector<double>& GetColDbl(int col);
  QueryClmnStr& GetColStr(int col);
  const DVector<int>& GetColI32(int col) const { return vI32[static_cast<size_t>(col)]; }
  const DVector<int64_t>& GetColI64(int col) const { return vI64[static_cast<size_t>(col)]; }
  const DVector<int64_t>& GetColKey(int col) const { return GetColI64(col); }
  const DVector<double>& GetColDbl(int col) const { return vDbl[static_cast<size_t>(col)]; }
  const QueryClmnStr& GetColStr(int col) const { return vStr[static_cast<size_t>(col)]; }

private:
  void Grow(int cols);

  int iColCount = 0;
  int iRowCount = 0;
  std::vector<int> vTypes;
  std::vector<DVector<int>> vI32;
  std::vector<DVector<int64_t>> vI64;
  std::vector<DVector<double>> vDbl;
  std::vector<QueryClmnStr> vStr;
};
