// XMLTable: a small in-memory table of text cells kept in one XML element;
// XMLTableDscr: its column description, an element "table-header" with one
// child element per column.
#pragma once

#include "found/base/DContainers.h"
#include "found/base/DString.h"
#include "found/xml/XMLNode.h"

class XMLTableDscr {
public:
  static const char* const TABLE_DSCR_TAG;
  // Column type texts by type code: "int", "double", "string", "XML".
  static const char* const VAL_TYPE[4];
  enum { eInt = 0, eDouble = 1, eString = 2, eXML = 3 };

  // A light handle on one column element (not owned).
  class ColInfo {
  public:
    explicit ColInfo(XMLNode* element = nullptr) : pData(element) {}
    ColInfo(const ColInfo&) = default;
    ColInfo& operator=(const ColInfo&) = default;
    ~ColInfo() { pData = nullptr; }

    void Clear() { pData = nullptr; }
    XMLNode* GetData() const { return pData; }
    void SetData(XMLNode* element) { pData = element; }
    DString GetName() const;
    void SetName(const char* name);
    // The type code whose text equals the "type" attribute; -1 when none does.
    int GetType() const;
    // Codes outside 0 to 3 leave the type unchanged.
    void SetType(int code);
    int GetIndex() const;
    bool HasParam(const char* name) const;
    void SetParam(const char* name, const char* value);
    void SetParam(const char* name, int value);
    int GetParamInt(const char* name) const;
    DString GetParamStr(const char* name) const;

  private:
    friend class XMLTableDscr;
    friend class XMLTable;
    void SetIndex(int index);
    XMLNode* pData;
  };

  // Walks the columns in order.
  class ColInfoItr {
  public:
    explicit ColInfoItr(const XMLTableDscr* dscr);
    ColInfoItr(const ColInfoItr&) = default;
    ColInfoItr& operator=(const ColInfoItr&) = default;
    ~ColInfoItr() = default;
    void Frst();
    void Next();
    bool Cont() const { return itr.Cont(); }
    ColInfo* Crnt();
    ColInfo* operator->() { return Crnt(); }
    ColInfo* operator*() { return Crnt(); }

  private:
    XMLNode::ChldItr itr;
    ColInfo info;
  };

  XMLTableDscr();
  XMLTableDscr(const XMLTableDscr& other);
  XMLTableDscr& operator=(const XMLTableDscr& other);
  virtual ~XMLTableDscr();

  bool HasParam(const char* name) const;
  void SetParam(const char* name, const char* value);
  void SetParam(const char* name, int value);
  int GetParamInt(const char* name) const;
  DString GetParamStr(const char* name) const;

  int GetColCount() const { return vCols.GetSize(); }
  // The descriptor's one current column, aimed at the requested column; null
  // when there is none. Every call re-aims it.
  ColInfo* GetCol(int index);
  const ColInfo* GetCol(int index) const;
  ColInfo* GetCol(const char* name);
  const ColInfo* GetCol(const char* name) const;
  ColInfo* AddCol(const char* name, int type);
  ColInfo* AddCol(ColInfo* other);
  void Clear();
  // Same number of columns, and every column name of this one is one of the other's.
  bool Equal(const XMLTableDscr& other) const;
  // A new copy of the header element; the caller owns it.
  XMLNode* ToXMLNode() const;
  void FromXMLNode(XMLNode* node);
  void Copy(XMLTableDscr* other);

private:
  friend class ColInfoItr;
  XMLNode* GetRootCol() const { return pHeader; }
  void UpdateCacheInfo();

  XMLNode* pHeader;
  mutable ColInfo crnt;
  DVector<XMLNode*> vCols;
  DMap<DString, XMLNode*> mCols;
};

class XMLTable {
public:
  using Row = DVectorSafe<DString>;

  explicit XMLTable(const char* name = "table");
  XMLTable(const XMLTable& other);
  XMLTable& operator=(const XMLTable& other);
  virtual ~XMLTable();

  void Copy(XMLTable* other);
  const DString& GetTableName() const { return sName; }
  void SetTableName(const char* name) { sName = name ? name : ""; }
  const XMLTableDscr& GetTableDscr() const { return dscr; }
  void SetTableDscr(const XMLTableDscr& other);

  bool HasParam(const char* name) const { return dscr.HasParam(name); }
  void SetParam(const char* name, const char* value) { dscr.SetParam(name, value); }
  void SetParam(const char* name, int value) { dscr.SetParam(name, value); }
  int GetParamInt(const char* name) const { return dscr.GetParamInt(name); }
  DString GetParamStr(const char* name) const { return dscr.GetParamStr(name); }

  int GetColCount() const { return dscr.GetColCount(); }
  XMLTableDscr::ColInfo* GetCol(int index) { return dscr.GetCol(index); }
  XMLTableDscr::ColInfo* GetCol(const char* name) { return dscr.GetCol(name); }
  bool IsCol(const char* name) const { return dscr.GetCol(name) != nullptr; }
  XMLTableDscr::ColInfo* AddCol(const char* name, int type);
  XMLTableDscr::ColInfo* AddCol(XMLTableDscr::ColInfo* other);

  int GetRowCount() const { return rows.GetSize(); }
  bool IsEmpty() const { return rows.IsEmpty(); }
  void AddRow();
  void AddRow(const Row& cells);
  void AddRow(XMLTable& other);
  void RemoveAllRows();
  void Clear();

  void MoveFrst() { iCurRow = 0; }
  void MoveNext() { ++iCurRow; }
  void MovePrev() { --iCurRow; }
  void MoveLast() { iCurRow = rows.GetSize() - 1; }
  bool Cont() const { return IsCurRowValid(); }
  bool IsCurRowValid() const { return iCurRow >= 0 && iCurRow < rows.GetSize(); }
  // The current row's cells (an empty row when there is no current row).
  const Row& GetCurRow() const;

  bool IsRowValue(int col);
  bool IsRowValue(const char* name);
  void SetRowValue(const DString& name, const DString& value) { SetRowValue(GetColIdx(name), value); }
  void SetRowValue(const DString& name, int value) { SetRowValue(GetColIdx(name), value); }
  void SetRowValue(const DString& name, double value) { SetRowValue(GetColIdx(name), value); }
  void SetRowValue(int col, const DString& value);
  void SetRowValue(int col, int value);
  void SetRowValue(int col, double value);
  int GetRowValueInt(const DString& name) { return GetRowValueInt(GetColIdx(name)); }
  double GetRowValueDbl(const DString& name) { return GetRowValueDbl(GetColIdx(name)); }
  DString GetRowValueStr(const DString& name) { return GetRowValueStr(GetColIdx(name)); }
  int GetRowValueInt(int col);
  double GetRowValueDbl(int col);
  DString GetRowValueStr(int col);

  // Appends the other's rows whose key is new to this table; false when the
  // descriptors are not Equal (or, by index, there is no such column).
  bool Merge(XMLTable& other, const char* key);
  bool Merge(XMLTable& other, int key);

  // A new element in the table's XML form; the caller owns it.
  XMLNode* ToXMLNode(const char* name) const;
  void FromXMLNode(XMLNode* node);

  // Cell text of a string and back: "&" and ";" are escaped, so every text
  // round-trips and no cell splits a row.
  static DString EncodeCell(const char* text);
  static DString DecodeCell(const char* text);

private:
  int GetColIdx(const DString& name) const;
  void SetCurRow(int row) { iCurRow = (row >= 0 && row < rows.GetSize()) ? row : -1; }
  void AllocData(int rowCount, int colCount);
  // The current row's cell, created on demand; null without a current row.
  DString* Cell(int col);

  XMLTableDscr dscr;
  DVectorSafe<Row> rows;
  int iCurRow;
  DString sName;
};
