// PltLayt: well marks and the "plate-layout" element.
#include "store/model/PltLayt.h"

#include "found/xml/XMLNode.h"


PltLayt::EMark PltLayt::GetMark(int row, int col) const {
  if (!IsInside(row, col)) return eMarkNone;
  return mMarks.FindValue(row * iCols + col);
}

void PltLayt::SetMark(int row, int col, EMark mark) {
  // An outside position would land on another well's index.
  if (!IsInside(row, col)) return;
  mMarks[row * iCols + col] = mark;
}

XMLNode* PltLayt::ToXMLNode() const {
  auto* node = new XMLNode("plate-layout");
  node->AddAttr("rows", static_cast<int>(iRows));
  node->AddAttr("cols", static_cast<int>(iCols));
  for (const auto& [index, mark] : mMarks) {
    XMLNode* child = node->AddChld("grid-mark");
    child->AddAttr("row", static_cast<int>(index / iCols));
    child->AddAttr("col", static_cast<int>(index % iCols));
    child->AddAttr("mark-id", static_cast<int>(mark));
  }
  return node;
}

void PltLayt::FromXMLNode(XMLNode* node) {
  mMarks.RmvAll();
  if (!node) return;
  iRows = node->GetAttrInt("rows");
  iCols = node->GetAttrInt("cols");
  XMLNode::ChldItr it(node);
  for (it.Frst(); it.Cont(); it.Next()) {
    if (!DString(it->GetName()).EqualNoCase("grid-mark")) continue;
    SetMark(it->GetAttrInt("row"), it->GetAttrInt("col"), static_cast<EMark>(it->GetAttrInt("mark-id")));
  }
}
