// TMA core positions and grid layouts: labels, location states and the "GridLayout" element.
#include "store/model/TMAGridLayout.h"

#include "found/base/DNumFunc.h"
#include "found/xml/XMLNode.h"

// ---- TMACoreInfo ----

DString TMACoreInfo::ToSmallStr() const { return DString::Printf("%d;%d", iRow, iCol); }

void TMACoreInfo::FromSmallStr(const DString& text) {
  int sep = text.Find(';');
  if (sep < 0) {
    iRow = iCol = -1;
    return;
  }
  iRow = StrToInt(text.Left(sep), 0);
  iCol = StrToInt(text.Mid(sep + 1), 0);
}

// ---- TMAGridLayout ----

const char* const TMAGridLayout::s_LocState[4] = {"Empty", "Normal", "Positive", "Negative"};

TMAGridLayout::TMAGridLayout(const char* name) : sName(name ? name : "") {}

TMAGridLayout::TMAGridLayout(const TMAGridLayout& other) : TMAGridLayout() { Copy(&other); }

void TMAGridLayout::Copy(const TMAGridLayout* other) {
  if (!other) return;
  *this = *other;
  CompactLocationStates();
}

DString TMAGridLayout::Label(int index, int count, ELabelType type) {
  if (index < 0 || index >= count) return DString("?");
  bool descending = type == eLabelNumDesc || type == eLabelAlphaDesc;
  int number = descending ? count - index : index + 1;
  if (type != eLabelAlphaAsc && type != eLabelAlphaDesc) return IntToStr(number);
  char letters[16];
  int pos = sizeof letters - 1;
  letters[pos] = '\0';
  while (number > 0 && pos > 0) {
    letters[--pos] = static_cast<char>('A' + (number - 1) % 26);
    number = (number - 1) / 26;
  }
  return DString(letters + pos);
}

int TMAGridLayout::FindLoc(int row, int col) const {
  for (int i = 0; i < vLocStates.GetSize(); ++i)
    if (vLocStates[i].iRow == row && vLocStates[i].iCol == col) return i;
  return -1;
}

TMAGridLayout::EGridLocationState TMAGridLayout::GetLocationState(int row, int col) const {
  int i = FindLoc(row, col);
  return i < 0 ? eLocNormal : static_cast<EGridLocationState>(vLocStates[i].eState);
}

void TMAGridLayout::SetLocationState(int row, int col, EGridLocationState state) {
  int i = FindLoc(row, col);
  if (i >= 0) {
    if (state == eLocNormal) vLocStates.RmvAt(i);
    else vLocStates[i].eState = state;
  } else if (state != eLocNormal) {
    vLocStates.Add(LocState{row, col, state});
  }
}

void TMAGridLayout::CompactLocationStates() {
  for (int i = vLocStates.GetSize() - 1; i >= 0; --i)
    if (vLocStates[i].iRow >= iNumRow || vLocStates[i].iCol >= iNumCol) vLocStates.RmvAt(i);
}

bool TMAGridLayout::IsMatchAllowed(int row, int col) const {
  if (row < 0 || col < 0 || row >= iNumRow || col >= iNumCol) return false;
  return GetLocationState(row, col) != eLocEmpty;
}

bool TMAGridLayout::IsEqual(const TMAGridLayout* other) const {
  if (!other) return false;
  if (sName != other->sName || iNumRow != other->iNumRow || iNumCol != other->iNumCol ||
      eRowLabel != other->eRowLabel || eColLabel != other->eColLabel ||
      vLocStates.GetSize() != other->vLocStates.GetSize())
    return false;
  for (int i = 0; i < vLocStates.GetSize(); ++i)
    if (!(vLocStates[i] == other->vLocStates[i])) return false;
  return true;
}

bool TMAGridLayout::EmptiesIn(const TMAGridLayout& other) const {
  for (const LocState& loc : vLocStates) {
    if (loc.eState != eLocEmpty) continue;
    int j = other.FindLoc(loc.iRow, loc.iCol);
    if (j < 0 || other.vLocStates[j].eState != eLocEmpty) return false;
  }
  return true;
}

bool TMAGridLayout::NeedInvalidateMatch(const TMAGridLayout* other) const {
  if (!other) return false;
  if (iNumRow != other->iNumRow || iNumCol != other->iNumCol) return true;
  return !EmptiesIn(*other) || !other->EmptiesIn(*this);
}

XMLNode* TMAGridLayout::ToXMLNode() const {
  auto* node = new XMLNode("GridLayout");
  node->AddAttr("ID", static_cast<int>(iID));
  node->AddAttr("name", sName.GetStr());
  node->AddAttr("num_row", static_cast<int>(iNumRow));
  node->AddAttr("num_col", static_cast<int>(iNumCol));
  node->AddAttr("row_label", static_cast<int>(eRowLabel));
  node->AddAttr("col_label", static_cast<int>(eColLabel));
  for (const LocState& loc : vLocStates) {
    XMLNode* child = node->AddChld("location");
    child->AddAttr("row", static_cast<int>(loc.iRow));
    child->AddAttr("col", static_cast<int>(loc.iCol));
    child->AddAttr("state", static_cast<int>(loc.eState));
  }
  return node;
}

void TMAGridLayout::FromXMLNode(XMLNode* node) {
  if (!node) return;
  iID = node->GetAttrInt("ID");
  sName = node->GetAttrStr("name", "");
  iNumRow = node->GetAttrInt("num_row");
  iNumCol = node->GetAttrInt("num_col");
  eRowLabel = static_cast<ELabelType>(node->GetAttrInt("row_label"));
  eColLabel = static_cast<ELabelType>(node->GetAttrInt("col_label"));
  vLocStates.Clear();
  XMLNode::ChldItr it(node);
  for (it.Frst(); it.Cont(); it.Next())
    vLocStates.Add(LocState{it->GetAttrInt("row"), it->GetAttrInt("col"), it->GetAttrInt("state")});
}
