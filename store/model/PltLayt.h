// PltLayt: the marks of the wells of a plate that are not ordinary wells,
// with the element "plate-layout".
#pragma once

#include "found/base/DContainers.h"

#include <climits>
#include <cstdint>

class XMLNode;

class PltLayt {
public:
  // The control flags of wells: none, positive control, negative control, inactive.
  enum EMark : int32_t { eMarkNone = 0, eMarkPositive = 1, eMarkNegative = 2, eMarkInactive = 3 };

  PltLayt() = default;
  PltLayt(int rows, int cols) : iRows(rows), iCols(cols) {}

  int GetNumRows() const { return iRows; }
  int GetNumCols() const { return iCols; }
  // 0 for a well without a mark or outside the plate.
  EMark GetMark(int row, int col) const;
  // Ignored for a well outside the plate; mark 0 is stored like any other.
  void SetMark(int row, int col, EMark mark);

  // The element "plate-layout" (the caller owns it); reading replaces the layout.
  XMLNode* ToXMLNode() const;
  void FromXMLNode(XMLNode* node);

private:
  // Inside the plate, with a well index that fits 32 bits (sizes may come from a file).
  bool IsInside(int row, int col) const {
    return row >= 0 && row < iRows && col >= 0 && col < iCols &&
           static_cast<int64_t>(row) * iCols + col <= INT32_MAX;
  }

  int32_t iRows = 0;
  int32_t iCols = 0;
  DMap<int32_t, EMark> mMarks; // by well index row * columns + column
};
