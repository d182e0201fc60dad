// Units of measure: the unit table (DUnitInfo) and its iterator, the kind of a
// value and how it converts (DCnvrtInfo), and the unit of a value (DUnit).
#pragma once

#include "found/base/DString.h"

#include <cstdint>

class XMLNode;

// One row of the constant unit table.
class DUnitInfo {
public:
  // Group of a unit in the table; as the coordinate-system type of a raster 1 is
  // projected (metric) and 2 geographic (angular).
  enum ECSType : int32_t {
    eCSNone = 0,
    eCSProjected = 1,
    eCSGeographic = 2,
    eCSTimeCoor = 3,
    eCSSpaceCoor = 4,
  };
  enum EUnitType : int32_t {
    eUnitIntrnPxl = -1,
    eUnitSameAsProject = 0,
    eUnitPxl = 1,
    eUnitKm = 2,
    eUnitHm = 3,
    eUnitDam = 4,
    eUnitMeter = 5,
    eUnitDm = 6,
    eUnitCm = 7,
    eUnitMm = 8,
    eUnitMicron = 9,
    eUnitNm = 10,
    eUnitAngstrom = 11,
    eUnitInch = 12,
    eUnitFoot = 13,
    eUnitYard = 14,
    eUnitMile = 15,
    eUnitNauticalMile = 16,
    eUnitDegree = 17,
    eUnitRadian = 18,
    eUnitTimeCoor = 22,
    eUnitCoor = 24,
  };
  static constexpr int kRows = 27;

  // Iterates the rows offered to a user, optionally of one group only.
  class Itr {
  public:
    explicit Itr(int group = -1) : eFilter(static_cast<ECSType>(group)) {}
    Itr(const Itr&) = default;
    Itr& operator=(const Itr&) = default;
    virtual ~Itr() = default;

    void IncludeNoUnit(bool include) { bNoUnit = include; }
    void Frst();
    void Next();
    bool Cont() const { return iIndx < kRows; }
    const DUnitInfo* Crnt() const { return &arrUnitInfo[iIndx]; }
    const DUnitInfo& operator*() const { return arrUnitInfo[iIndx]; }
    const DUnitInfo* operator->() const { return Crnt(); }

  protected:
    virtual bool IsAllwd();

    int32_t iIndx = 0;
    ECSType eFilter;
    bool bNoUnit = false;
  };

  ECSType GetCSType() const { return eCSType; }
  EUnitType GetUnitType() const { return eUnitType; }
  const char* GetLongName() const { return pLongName; }
  const char* GetShrtName() const { return pShrtName; }

  // Names of the first row with the unit type; "" when none has it.
  static const char* GetLongName(EUnitType unit);
  static const char* GetShrtName(EUnitType unit);
  // The first row of that unit type in the group (any group for -1); null when none.
  static const DUnitInfo* FromUnitType(EUnitType unit, ECSType group);
  // The unit type of the first row with that long name (case-sensitive); 0 when none.
  static EUnitType UnitTypeByName(const char* name);
  // Factor to the metre of the linear units; to the degree for the angular ones; else 1.
  static double GetFctrToMeter(EUnitType unit);
  // From the raster interface's coordinate-system unit code and type.
  static EUnitType CSUnitToUnit(int csUnit);
  static EUnitType CSTypeToUnit(ECSType type);
  static ECSType CSUnitToCSType(int csUnit);

  static const DUnitInfo arrUnitInfo[kRows];

  ECSType eCSType;
  EUnitType eUnitType;
  const char* pLongName;
  const char* pShrtName;
};

// What kind of quantity a value is, and so how it converts between units.
class DCnvrtInfo {
public:
  enum ECnvrtType : int32_t {
    eCnvrtNone = -1,
    eCnvrtSize = 0,  // a size of the dimension (1 length, 2 area, 3 volume, negative per length)
    eCnvrtX4D = 1,   // x within a frame
    eCnvrtY4D = 2,   // y within a slice
    eCnvrtZ = 3,     // slice
    eCnvrtTime = 4,  // frame
    eCnvrtX2D = 5,   // x in the 2D raster
    eCnvrtY2D = 6,   // y in the 2D raster
  };

  DCnvrtInfo() = default;
  DCnvrtInfo(ECnvrtType type, int dim) : eCnvrtType(type), iDim(dim) {}

  ECnvrtType GetCnvrtType() const { return eCnvrtType; }
  void SetCnvrtType(ECnvrtType type) { eCnvrtType = type; }
  int GetDim() const { return iDim; }
  void SetDim(int dim) { iDim = dim; }
  bool operator==(const DCnvrtInfo& other) const { return eCnvrtType == other.eCnvrtType && iDim == other.iDim; }
  bool operator!=(const DCnvrtInfo& other) const { return !(*this == other); }

  bool IsAffine() const { return IsAffine(eCnvrtType); }
  static bool IsAffine(ECnvrtType type) {
    return type == eCnvrtX4D || type == eCnvrtY4D || type == eCnvrtZ || type == eCnvrtX2D || type == eCnvrtY2D;
  }
  // A unit stored by an older version: angular sizes become metres, angular
  // 2D coordinates become coordinates.
  static DUnitInfo::EUnitType AdaptUnit_v60(DUnitInfo::EUnitType unit, ECnvrtType type);

protected:
  ECnvrtType eCnvrtType = eCnvrtNone;
  int32_t iDim = 0;
};

// The unit of a value: its kind, its dimension and its unit type.
class DUnit : public DCnvrtInfo {
public:
  DUnit() = default;
  DUnit(int dim, ECnvrtType type, DUnitInfo::EUnitType unit) : DCnvrtInfo(type, dim), eUnitType(unit) {}

  bool operator==(const DUnit& other) const { return DCnvrtInfo::operator==(other) && eUnitType == other.eUnitType; }
  bool operator!=(const DUnit& other) const { return !(*this == other); }
  DUnitInfo::EUnitType GetUnitType() const { return eUnitType; }
  void SetUnitType(DUnitInfo::EUnitType unit) { eUnitType = unit; }
  int GetSize() const { return iDim != 0 ? 1 : 0; }

  // Whether the unit suits a value of that dimension and kind.
  static bool IsValid(int dim, ECnvrtType type, DUnitInfo::EUnitType unit);

  // "Square Meters", "Hectare", "Meters (pow. 4)"; "" without unit or dimension.
  DString GetLongName() const { return Name(false); }
  // "m²", "ha", "m^4"; "" without unit or dimension.
  DString GetShrtName() const { return Name(true); }
  // "m2", "1/m1", "Pxl1".
  DString ToStr() const;

  // The element "DUnitInfo" (the caller owns it).
  XMLNode* ToXMLNode() const;
  void FromXMLNode(XMLNode* node);
  // Unit base numbers of an old file version to unit types.
  static DUnitInfo::EUnitType FromEBase40(int base);

private:
  DString Name(bool shrt) const;

  DUnitInfo::EUnitType eUnitType = DUnitInfo::eUnitSameAsProject;
};
