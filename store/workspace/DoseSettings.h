// Dose-response settings of plate assays: compounds, dilution series and the
// saved fits, with their XML forms.
#pragma once

#include "found/base/DContainers.h"
#include "found/base/DString.h"

#include <cstdint>

class XMLNode;

class DoseCompound {
public:
  DoseCompound() = default;
  DoseCompound(const char* name, unsigned long color) : sName(name ? name : ""), ulColor(color) {}

  void Copy(const DoseCompound* other) {
    if (other) *this = *other;
  }
  int GetID() const { return iID; }
  void SetID(int id) { iID = id; }
  const DString& GetName() const { return sName; }
  void SetName(const char* name) { sName = name ? name : ""; }
  unsigned long GetColor() const { return ulColor; }
  void SetColor(unsigned long color) { ulColor = color; }

  XMLNode* ToXMLNode() const;
  void FromXMLNode(const XMLNode* node);

private:
  int32_t iID = -1;
  DString sName;
  unsigned long ulColor = 0;
};

class DoseDilutionSec {
public:
  enum EUnit : int32_t { eMolL = 0, eMmolL, eUmolL, eNmolL, eMgMl, eUgMl, eNgMl, eUgUl, eIUMl, eIUUl };
  static const char* const st_Unit[10];

  DoseDilutionSec() = default;
  DoseDilutionSec(const char* name, EUnit unit) : sName(name ? name : ""), eUnit(unit) {}

  void Copy(const DoseDilutionSec* other) {
    if (other) *this = *other;
  }
  int GetID() const { return iID; }
  void SetID(int id) { iID = id; }
  const DString& GetName() const { return sName; }
  void SetName(const char* name) { sName = name ? name : ""; }
  EUnit GetUnit() const { return eUnit; }
  void SetUnit(EUnit unit) { eUnit = unit; }
  // The unit's text; "" for a value outside the table.
  const char* GetUnitStr() const;
  int GetNumConcVals() const { return vConc.GetSize(); }
  double GetConcVal(int i) const { return i >= 0 && i < vConc.GetSize() ? vConc[i] : 0.0; }
  void AddConcVal(double value) { vConc.Add(value); }
  void ClearConcVal() { vConc.RmvAll(); }
  // Names, units and values (within 1e-23); the ID is not compared.
  bool IsEqual(const DoseDilutionSec* other) const;

  XMLNode* ToXMLNode() const;
  void FromXMLNode(const XMLNode* node);

private:
  int32_t iID = -1;
  DString sName;
  EUnit eUnit = eMolL;
  DVectorSafe<double> vConc;
};

class DoseSettings {
public:
  struct ActivePoint {
    int32_t iRow;
    int32_t iCol;
    bool bActive;
  };

  DoseSettings() = default;
  DoseSettings(int cmpndID, int dltnSecID, int64_t fldrID, int64_t rsltID)
      : iCmpndID(cmpndID), iDltnSecID(dltnSecID), iFldrID(fldrID), iRsltID(rsltID) {}

  void Copy(const DoseSettings* other) {
    if (other) *this = *other;
  }
  int GetCmpndID() const { return iCmpndID; }
  int GetDltnSecID() const { return iDltnSecID; }
  int64_t GetFldrID() const { return iFldrID; }
  int64_t GetRsltID() const { return iRsltID; }
  bool IsEqual(const DoseSettings* other) const;

  XMLNode* ToXMLNode() const;
  void FromXMLNode(const XMLNode* node);

  bool bActivateCtrlWells = true;
  bool bCombineWells = false;
  int32_t iModelIdx = 0;
  int32_t iTypeIdx = 0;
  double dXC50 = 0.0;
  double dSlope = 0.0;
  double dMin = 0.0;
  double dMax = 0.0;
  DVectorSafe<ActivePoint> vPoints;

private:
  int32_t iCmpndID = -1;
  int32_t iDltnSecID = -1;
  int64_t iFldrID = 0;
  int64_t iRsltID = 0;
};
