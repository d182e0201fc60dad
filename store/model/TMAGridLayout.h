// Tissue micro-array grids: the grid position a core is matched to
// (TMACoreInfo) and a grid layout with labels and location states (TMAGridLayout).
#pragma once

#include "found/base/DContainers.h"
#include "found/base/DString.h"

#include <cstdint>

class XMLNode;

class TMACoreInfo {
public:
  TMACoreInfo() = default;
  void Copy(const TMACoreInfo* other) {
    if (other) *this = *other;
  }
  int GetGridRow() const { return iRow; }
  void SetGridRow(int row) { iRow = row; }
  int GetGridCol() const { return iCol; }
  void SetGridCol(int col) { iCol = col; }
  bool IsMatched() const { return iRow >= 0 && iCol >= 0; }
  // "row;col", "-1;-1" when not matched.
  DString ToSmallStr() const;
  void FromSmallStr(const DString& text);

private:
  int32_t iRow = -1;
  int32_t iCol = -1;
};

class TMAGridLayout {
public:
  enum ELabelType : int32_t {
    eLabelNumAsc = 0,
    eLabelNumDesc = 1,
    eLabelAlphaAsc = 2,
    eLabelAlphaDesc = 3,
  };
  enum EGridLocationState : int32_t {
    eLocEmpty = 0,  // no core may be matched here
    eLocNormal = 1, // the state of every position not listed
    eLocPositive = 2,
    eLocNegative = 3,
  };
  // Names by state: "Empty", "Normal", "Positive", "Negative".
  static const char* const s_LocState[4];

  struct LocState {
    int32_t iRow;
    int32_t iCol;
    int32_t eState;
    bool operator==(const LocState& other) const = default;
  };

  explicit TMAGridLayout(const char* name = nullptr);
  TMAGridLayout(const TMAGridLayout& other);
  TMAGridLayout& operator=(const TMAGridLayout& other) = default;
  // As assignment, then drops the states outside the grid.
  void Copy(const TMAGridLayout* other);

  int GetID() const { return iID; }
  void SetID(int id) { iID = id; }
  const DString& GetName() const { return sName; }
  void SetName(const char* name) { sName = name ? name : ""; }
  int GetNumRow() const { return iNumRow; }
  void SetNumRow(int n) { iNumRow = n; }
  int GetNumCol() const { return iNumCol; }
  void SetNumCol(int n) { iNumCol = n; }
  ELabelType GetRowLabel() const { return eRowLabel; }
  void SetRowLabel(ELabelType type) { eRowLabel = type; }
  ELabelType GetColLabel() const { return eColLabel; }
  void SetColLabel(ELabelType type) { eColLabel = type; }
  // Label of a row or column; "?" outside the grid.
  DString GetRowLabel(int index) const { return Label(index, iNumRow, eRowLabel); }
  DString GetColLabel(int index) const { return Label(index, iNumCol, eColLabel); }

  EGridLocationState GetLocationState(int row, int col) const;
  void SetLocationState(int row, int col, EGridLocationState state);
  void ClearLocationStates() { vLocStates.Clear(); }
  void CompactLocationStates();
  const DVectorSafe<LocState>& GetLocationStates() const { return vLocStates; }

  bool IsMatchAllowed(int row, int col) const;
  // Same name, size, label types and location list; the identifier is not compared.
  bool IsEqual(const TMAGridLayout* other) const;
  // Whether core matches must be redone: the size or the Empty positions differ.
  bool NeedInvalidateMatch(const TMAGridLayout* other) const;

  // The element "GridLayout" (the caller owns it).
  XMLNode* ToXMLNode() const;
  void FromXMLNode(XMLNode* node);

private:
  static DString Label(int index, int count, ELabelType type);
  int FindLoc(int row, int col) const;
  // Every Empty entry of this layout is Empty in the other too.
  bool EmptiesIn(const TMAGridLayout& other) const;

  int32_t iID = 0;
  DString sName;
  int32_t iNumRow = 15;
  int32_t iNumCol = 20;
  ELabelType eRowLabel = eLabelAlphaAsc;
  ELabelType eColLabel = eLabelNumAsc;
  DVectorSafe<LocState> vLocStates;
};
