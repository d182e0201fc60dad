// The unit table, unit names and the "DUnitInfo" element.
#include "store/model/DUnit.h"

#include "found/xml/XMLNode.h"

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <numbers>

const DUnitInfo DUnitInfo::arrUnitInfo[kRows] = {
    {eCSNone, eUnitSameAsProject, "Same as project unit", ""},
    {eCSProjected, eUnitIntrnPxl, "Internal Pixels", "IntrnPxl"},
    {eCSProjected, eUnitPxl, "Pixels", "Pxl"},
    {eCSProjected, eUnitKm, "Kilometers", "km"},
    {eCSProjected, eUnitHm, "Hectometers", "hm"},
    {eCSProjected, eUnitDam, "Decameters", "Dm"},
    {eCSProjected, eUnitMeter, "Meters", "m"},
    {eCSProjected, eUnitDm, "Decimeters", "dm"},
    {eCSProjected, eUnitCm, "Centimeters", "cm"},
    {eCSProjected, eUnitMm, "Millimeters", "mm"},
    {eCSProjected, eUnitMicron, "Micrometers", "µm"},
    {eCSProjected, eUnitNm, "Nanometers", "nm"},
    {eCSProjected, eUnitAngstrom, "Angstrom", "A"},
    {eCSProjected, eUnitInch, "Inches", "in"},
    {eCSProjected, eUnitFoot, "Feet", "ft"},
    {eCSProjected, eUnitYard, "Yards", "yrd"},
    {eCSProjected, eUnitMile, "Statute Miles", "sml"},
    {eCSProjected, eUnitNauticalMile, "Nautical Miles", "nml"},
    {eCSGeographic, eUnitIntrnPxl, "Internal Pixels", "IntrnPxl"},
    {eCSGeographic, eUnitPxl, "Pixels", "Pxl"},
    {eCSGeographic, eUnitDegree, "Degrees", "°"},
    {eCSGeographic, eUnitRadian, "Radians", "rad"},
    {eCSSpaceCoor, eUnitIntrnPxl, "Internal Pixels", "IntrnPxl"},
    {eCSSpaceCoor, eUnitPxl, "Pixels", "Pxl"},
    {eCSSpaceCoor, eUnitCoor, "Coordinates", "coor."},
    {eCSTimeCoor, eUnitPxl, "Pixels", "Pxl"},
    {eCSTimeCoor, eUnitTimeCoor, "Coordinates", "coor."},
};

// ---- DUnitInfo ----

const DUnitInfo* DUnitInfo::FromUnitType(EUnitType unit, ECSType group) {
  for (const DUnitInfo& row : arrUnitInfo)
    if (row.eUnitType == unit && (group == -1 || row.eCSType == group)) return &row;
  return nullptr;
}

const char* DUnitInfo::GetLongName(EUnitType unit) {
  const DUnitInfo* row = FromUnitType(unit, static_cast<ECSType>(-1));
  return row ? row->pLongName : "";
}

const char* DUnitInfo::GetShrtName(EUnitType unit) {
  const DUnitInfo* row = FromUnitType(unit, static_cast<ECSType>(-1));
  return row ? row->pShrtName : "";
}

DUnitInfo::EUnitType DUnitInfo::UnitTypeByName(const char* name) {
  if (!name) return eUnitSameAsProject;
  for (const DUnitInfo& row : arrUnitInfo)
    if (std::strcmp(row.pLongName, name) == 0) return row.eUnitType;
  return eUnitSameAsProject;
}

double DUnitInfo::GetFctrToMeter(EUnitType unit) {
  switch (unit) {
  case eUnitKm: return 1000.0;
  case eUnitHm: return 100.0;
  case eUnitDam: return 10.0;
  case eUnitMeter: return 1.0;
  case eUnitDm: return 0.1;
  case eUnitCm: return 0.01;
  case eUnitMm: return 0.001;
  case eUnitMicron: return 1e-6;
  case eUnitNm: return 1e-9;
  case eUnitAngstrom: return 1e-10;
  case eUnitInch: return 0.0254;
  case eUnitFoot: return 0.3048;
  case eUnitYard: return 0.9144;
  case eUnitMile: return 1609.344;
  case eUnitNauticalMile: return 1852.0;
  case eUnitDegree: return 1.0;
  case eUnitRadian: return 180.0 / std::numbers::pi;
  default: return 1.0;
  }
}

DUnitInfo::EUnitType DUnitInfo::CSUnitToUnit(int csUnit) {
  return csUnit == 2 ? eUnitMeter : (csUnit == 3 ? eUnitDegree : eUnitPxl);
}

DUnitInfo::EUnitType DUnitInfo::CSTypeToUnit(ECSType type) {
  return type == eCSProjected ? eUnitMeter : (type == eCSGeographic ? eUnitDegree : eUnitPxl);
}

DUnitInfo::ECSType DUnitInfo::CSUnitToCSType(int csUnit) { return csUnit == 3 ? eCSGeographic : eCSProjected; }

// ---- DUnitInfo::Itr ----

bool DUnitInfo::Itr::IsAllwd() {
  const DUnitInfo& row = arrUnitInfo[iIndx];
  if (bNoUnit && row.eUnitType == eUnitSameAsProject) return true;
  return !(eFilter >= 0 && eFilter != row.eCSType);
}

void DUnitInfo::Itr::Frst() {
  iIndx = 0;
  while (Cont() && !IsAllwd()) ++iIndx;
}

void DUnitInfo::Itr::Next() {
  if (!Cont()) return;
  ++iIndx;
  while (Cont() && !IsAllwd()) ++iIndx;
}

// ---- DCnvrtInfo ----

DUnitInfo::EUnitType DCnvrtInfo::AdaptUnit_v60(DUnitInfo::EUnitType unit, ECnvrtType type) {
  if (unit != DUnitInfo::eUnitDegree && unit != DUnitInfo::eUnitRadian) return unit;
  if (type == eCnvrtSize) return DUnitInfo::eUnitMeter;
  if (type == eCnvrtX2D || type == eCnvrtY2D) return DUnitInfo::eUnitCoor;
  return unit;
}

// ---- DUnit ----

bool DUnit::IsValid(int dim, ECnvrtType type, DUnitInfo::EUnitType unit) {
  if (unit == DUnitInfo::eUnitSameAsProject || type < eCnvrtSize || type > eCnvrtY2D) return true;
  switch (type) {
  case eCnvrtSize: return unit != DUnitInfo::eUnitCoor;
  case eCnvrtTime: return unit == DUnitInfo::eUnitIntrnPxl || unit == DUnitInfo::eUnitPxl || unit == DUnitInfo::eUnitTimeCoor;
  default:
    if (unit == DUnitInfo::eUnitIntrnPxl || unit == DUnitInfo::eUnitPxl) return true;
    return unit == DUnitInfo::eUnitCoor && dim == 1;
  }
}

namespace {

// Units whose names never take a power.
bool KeepsName(DUnitInfo::EUnitType unit, bool coorToo) {
  return unit == DUnitInfo::eUnitIntrnPxl || unit == DUnitInfo::eUnitPxl || unit == DUnitInfo::eUnitDegree ||
         unit == DUnitInfo::eUnitRadian || (coorToo && unit == DUnitInfo::eUnitCoor);
}

} // namespace

DString DUnit::Name(bool shrt) const {
  const DUnitInfo* row = DUnitInfo::FromUnitType(eUnitType, static_cast<DUnitInfo::ECSType>(-1));
  if (eUnitType == DUnitInfo::eUnitSameAsProject || !row || iDim == 0) return DString("");
  const char* name = shrt ? row->pShrtName : row->pLongName;
  // Coordinates keep their long name in any dimension, not their short one.
  if (KeepsName(eUnitType, !shrt) || iDim == 1) return DString(name);
  if (iDim == 2 && eUnitType == DUnitInfo::eUnitDam) return DString(shrt ? "a" : "Are");
  if (iDim == 2 && eUnitType == DUnitInfo::eUnitHm) return DString(shrt ? "ha" : "Hectare");
  if (iDim == 2) return shrt ? DString(name, "²") : DString("Square ", name);
  if (iDim == 3) return shrt ? DString(name, "³") : DString("Cubic ", name);
  return shrt ? DString::Printf("%s^%d", name, iDim) : DString::Printf("%s (pow. %d)", name, iDim);
}

DString DUnit::ToStr() const {
  DString text(iDim < 0 ? "1/" : "");
  text += DUnitInfo::GetShrtName(eUnitType);
  text += DString::Printf("%d", std::abs(iDim));
  return text;
}

XMLNode* DUnit::ToXMLNode() const {
  auto* node = new XMLNode("DUnitInfo");
  node->AddAttr("Conversion", static_cast<int>(eCnvrtType));
  node->AddAttr("UnitType", static_cast<int>(eUnitType));
  node->AddAttr("Dim", static_cast<int>(iDim));
  return node;
}

void DUnit::FromXMLNode(XMLNode* node) {
  if (!node) return;
  iDim = node->HasAttr("DimValue") ? node->GetAttrInt("DimValue") : node->GetAttrInt("Dim");
  eCnvrtType = static_cast<ECnvrtType>(node->GetAttrInt("Conversion"));
  int unit = 0;
  if (node->HasAttr("UnitType")) unit = node->GetAttrInt("UnitType");
  else if (node->HasAttr("UnitBase")) unit = FromEBase40(node->GetAttrInt("UnitBase"));
  else unit = node->GetAttrInt("DUnitInfo");
  eUnitType = AdaptUnit_v60(static_cast<DUnitInfo::EUnitType>(unit), eCnvrtType);
}

DUnitInfo::EUnitType DUnit::FromEBase40(int base) {
  static const DUnitInfo::EUnitType units[] = {
      DUnitInfo::eUnitAngstrom, DUnitInfo::eUnitNm,   DUnitInfo::eUnitMicron, DUnitInfo::eUnitMm,
      DUnitInfo::eUnitCm,       DUnitInfo::eUnitDm,   DUnitInfo::eUnitMeter,  DUnitInfo::eUnitDam,
      DUnitInfo::eUnitHm,       DUnitInfo::eUnitKm,   DUnitInfo::eUnitPxl,    DUnitInfo::eUnitInch,
      DUnitInfo::eUnitFoot,     DUnitInfo::eUnitYard, DUnitInfo::eUnitMile,   DUnitInfo::eUnitNauticalMile,
      DUnitInfo::eUnitDegree};
  return base >= 0 && base < static_cast<int>(std::size(units)) ? units[base] : DUnitInfo::eUnitSameAsProject;
}
