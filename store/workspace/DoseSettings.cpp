// Dose-response settings: equality and the XML forms of compounds, dilution
// series and fits.
#include "store/workspace/DoseSettings.h"

#include "found/xml/XMLNode.h"

#include <cmath>

const char* const DoseDilutionSec::st_Unit[10] = {"mol/l", "mmol/l", "µmol/l", "nmol/l", "mg/ml",
                                                   "µg/ml", "ng/ml",  "µg/µl",  "IU/ml", "IU/µl"};

// ---- compound

XMLNode* DoseCompound::ToXMLNode() const {
  auto* node = new XMLNode("DoseComp");
  node->AddAttr("ID", iID);
  node->AddAttr("name", sName.GetStr());
  node->AddAttr("color", static_cast<long long>(ulColor));
  return node;
}

void DoseCompound::FromXMLNode(const XMLNode* node) {
  if (!node) return;
  iID = node->GetAttrInt("ID", 0);
  sName = node->GetAttrStr("name");
  ulColor = static_cast<unsigned long>(node->GetAttrI64("color", 0));
}

// ---- dilution series

const char* DoseDilutionSec::GetUnitStr() const { return eUnit >= 0 && eUnit < 10 ? st_Unit[eUnit] : ""; }

bool DoseDilutionSec::IsEqual(const DoseDilutionSec* other) const {
  if (!other || sName != other->sName || eUnit != other->eUnit || vConc.GetSize() != other->vConc.GetSize())
    return false;
  for (int i = 0; i < vConc.GetSize(); ++i)
    if (std::fabs(vConc[i] - other->vConc[i]) > 1e-23) return false;
  return true;
}

XMLNode* DoseDilutionSec::ToXMLNode() const {
  auto* node = new XMLNode("DoseDilutionSec");
  node->AddAttr("ID", iID);
  node->AddAttr("name", sName.GetStr());
  node->AddAttr("unit", static_cast<int>(eUnit));
  XMLNode* values = node->AddChld("ConcValues");
  for (int i = 0; i < vConc.GetSize(); ++i) values->AddChld("Item")->AddAttr("Value", vConc[i]);
  return node;
}

void DoseDilutionSec::FromXMLNode(const XMLNode* node) {
  if (!node) return;
  iID = node->GetAttrInt("ID", 0);
  sName = node->GetAttrStr("name");
  eUnit = static_cast<EUnit>(node->GetAttrInt("unit", 0));
  vConc.RmvAll();
  XMLNode* values = node->GetChldNode("ConcValues", false);
  if (!values) return;
  XMLNode::ChldItr it(values);
  for (it.Frst(); it.Cont(); it.Next())
    if (it->HasAttr("Value")) vConc.Add(it->GetAttrDbl("Value"));
}

// ---- fit

bool DoseSettings::IsEqual(const DoseSettings* other) const {
  if (!other) return false;
  if (iCmpndID != other->iCmpndID || iDltnSecID != other->iDltnSecID || iFldrID != other->iFldrID ||
      iRsltID != other->iRsltID || bActivateCtrlWells != other->bActivateCtrlWells ||
      bCombineWells != other->bCombineWells || iModelIdx != other->iModelIdx || iTypeIdx != other->iTypeIdx)
    return false;
  for (auto [a, b] : {std::pair{dXC50, other->dXC50}, {dSlope, other->dSlope}, {dMin, other->dMin},
                      {dMax, other->dMax}})
    if (!(std::fabs(a - b) < 1e-6)) return false;
  if (vPoints.GetSize() != other->vPoints.GetSize()) return false;
  for (int i = 0; i < vPoints.GetSize(); ++i) {
    const ActivePoint& p = vPoints[i];
    const ActivePoint& q = other->vPoints[i];
    if (p.iRow != q.iRow || p.iCol != q.iCol || p.bActive != q.bActive) return false;
  }
  return true;
}

XMLNode* DoseSettings::ToXMLNode() const {
  auto* node = new XMLNode("DoseSettings");
  node->AddAttr("iCmpndID", iCmpndID);
  node->AddAttr("iSecID", iDltnSecID);
  node->AddAttr("iFldrID", static_cast<long long>(iFldrID));
  node->AddAttr("iRsltID", static_cast<long long>(iRsltID));
  node->AddAttr("bActivateCtrlWells", bActivateCtrlWells ? 1 : 0);
  node->AddAttr("bCombineWells", bCombineWells ? 1 : 0);
  node->AddAttr("iModelIdx", iModelIdx);
  node->AddAttr("iTypeIdx", iTypeIdx);
  node->AddAttr("dXC50", dXC50);
  node->AddAttr("dSlope", dSlope);
  node->AddAttr("dMin", dMin);
  node->AddAttr("dMax", dMax);
  XMLNode* points = node->AddChld("ActivePoints");
  for (int i = 0; i < vPoints.GetSize(); ++i) {
    XMLNode* point = points->AddChld("Point");
    point->AddAttr("row", vPoints[i].iRow);
    point->AddAttr("col", vPoints[i].iCol);
    point->AddAttr("active", vPoints[i].bActive ? 1 : 0);
  }
  return node;
}

void DoseSettings::FromXMLNode(const XMLNode* node) {
  if (!node) return;
  iCmpndID = node->GetAttrInt("iCmpndID", 0);
  iDltnSecID = node->GetAttrInt("iSecID", 0);
  iFldrID = node->GetAttrI64("iFldrID", 0);
  iRsltID = node->GetAttrI64("iRsltID", 0);
  bActivateCtrlWells = node->GetAttrBool("bActivateCtrlWells", false);
  bCombineWells = node->GetAttrBool("bCombineWells", false);
  iModelIdx = node->GetAttrInt("iModelIdx", 0);
  iTypeIdx = node->GetAttrInt("iTypeIdx", 0);
  dXC50 = node->GetAttrDbl("dXC50");
  dSlope = node->GetAttrDbl("dSlope");
  dMin = node->GetAttrDbl("dMin");
  dMax = node->GetAttrDbl("dMax");
  vPoints.RmvAll();
  XMLNode* points = node->GetChldNode("ActivePoints", false);
  if (!points) return;
  XMLNode::ChldItr it(points);
  for (it.Frst(); it.Cont(); it.Next())
    vPoints.Add({it->GetAttrInt("row", -1), it->GetAttrInt("col", -1), it->GetAttrBool("active", true)});
}
