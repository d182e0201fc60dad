// Units: the table lookups, the iterator, unit names, validity, the "DUnitInfo"
// element with its older forms, and the scale modes.
#include "store/model/DUnit.h"
#include "store/model/ScaleMode.h"

#include "found/xml/XMLNode.h"

#include <gtest/gtest.h>

#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

using U = DUnitInfo;
using C = DCnvrtInfo;

std::vector<int> Visit(DUnitInfo::Itr it) {
  std::vector<int> rows;
  for (it.Frst(); it.Cont(); it.Next()) rows.push_back(static_cast<int>(it.Crnt() - U::arrUnitInfo));
  return rows;
}

std::vector<int> Range(int from, int to) {
  std::vector<int> rows;
  for (int i = from; i <= to; ++i) rows.push_back(i);
  return rows;
}

DUnit Read(std::initializer_list<std::pair<const char*, int>> attrs) {
  XMLNode node("DUnitInfo");
  for (const auto& [name, value] : attrs) node.AddAttr(name, value);
  DUnit unit;
  unit.FromXMLNode(&node);
  return unit;
}

} // namespace

TEST(DUnitInfo, TableLookups) {
  EXPECT_STREQ(U::GetLongName(U::eUnitIntrnPxl), "Internal Pixels");
  EXPECT_STREQ(U::GetShrtName(static_cast<U::EUnitType>(19)), "");
  EXPECT_STREQ(U::GetShrtName(U::eUnitMicron), "µm");
  EXPECT_EQ(U::UnitTypeByName("Meters"), U::eUnitMeter);
  EXPECT_EQ(U::UnitTypeByName("m"), U::eUnitSameAsProject);
  EXPECT_EQ(U::UnitTypeByName("meters"), U::eUnitSameAsProject);
  EXPECT_EQ(U::UnitTypeByName(nullptr), U::eUnitSameAsProject);
  EXPECT_EQ(U::FromUnitType(U::eUnitPxl, U::eCSTimeCoor), &U::arrUnitInfo[25]);
  EXPECT_EQ(U::FromUnitType(U::eUnitCoor, U::eCSTimeCoor), nullptr);
  EXPECT_EQ(U::FromUnitType(U::eUnitPxl, static_cast<U::ECSType>(-1)), &U::arrUnitInfo[2]);
  EXPECT_EQ(U::GetFctrToMeter(U::eUnitPxl), 1.0);
  EXPECT_EQ(U::GetFctrToMeter(U::eUnitCoor), 1.0);
  EXPECT_EQ(U::GetFctrToMeter(U::eUnitMile), 1609.344);
  EXPECT_DOUBLE_EQ(U::GetFctrToMeter(U::eUnitRadian), 180.0 / std::numbers::pi);
  EXPECT_EQ(U::CSUnitToUnit(2), U::eUnitMeter);
  EXPECT_EQ(U::CSUnitToUnit(3), U::eUnitDegree);
  EXPECT_EQ(U::CSUnitToUnit(-4), U::eUnitPxl);
  EXPECT_EQ(U::CSTypeToUnit(U::eCSGeographic), U::eUnitDegree);
  EXPECT_EQ(U::CSUnitToCSType(3), U::eCSGeographic);
  EXPECT_EQ(U::CSUnitToCSType(2), U::eCSProjected);
}

TEST(DUnitInfo, IteratorFilters) {
  EXPECT_EQ(Visit(DUnitInfo::Itr(1)), Range(1, 17));
  DUnitInfo::Itr withNoUnit(1);
  withNoUnit.IncludeNoUnit(true);
  EXPECT_EQ(Visit(withNoUnit), Range(0, 17));
  EXPECT_EQ(Visit(DUnitInfo::Itr()), Range(0, 26));
  EXPECT_EQ(Visit(DUnitInfo::Itr(3)), (std::vector<int>{25, 26}));

  // A derived iterator narrows the rows through IsAllwd.
  class MetricOnly : public DUnitInfo::Itr {
  public:
    MetricOnly() : DUnitInfo::Itr(1) {}

  protected:
    bool IsAllwd() override { return DUnitInfo::Itr::IsAllwd() && U::arrUnitInfo[iIndx].eUnitType >= U::eUnitKm; }
  };
  MetricOnly metric;
  std::vector<int> rows;
  for (metric.Frst(); metric.Cont(); metric.Next()) rows.push_back(metric->GetUnitType());
  EXPECT_EQ(rows, Range(2, 16));
}

TEST(DUnit, Names) {
  struct Case {
    int dim;
    U::EUnitType unit;
    const char* longName;
    const char* shrtName;
    const char* str;
  } cases[] = {
      {2, U::eUnitHm, "Hectare", "ha", "hm2"},
      {2, U::eUnitDam, "Are", "a", "Dm2"},
      {2, U::eUnitMeter, "Square Meters", "m²", "m2"},
      {3, U::eUnitMm, "Cubic Millimeters", "mm³", "mm3"},
      {2, U::eUnitCoor, "Coordinates", "coor.²", "coor.2"},
      {0, U::eUnitMeter, "", "", "m0"},
      {4, U::eUnitMeter, "Meters (pow. 4)", "m^4", "m4"},
      {-1, U::eUnitMeter, "Meters (pow. -1)", "m^-1", "1/m1"},
      {2, U::eUnitDegree, "Degrees", "°", "°2"},
      {1, U::eUnitPxl, "Pixels", "Pxl", "Pxl1"},
      {1, U::eUnitSameAsProject, "", "", "1"},
      {1, static_cast<U::EUnitType>(19), "", "", "1"},
  };
  for (const Case& c : cases) {
    DUnit unit(c.dim, C::eCnvrtSize, c.unit);
    EXPECT_STREQ(unit.GetLongName(), c.longName) << c.dim << " " << c.unit;
    EXPECT_STREQ(unit.GetShrtName(), c.shrtName) << c.dim << " " << c.unit;
    EXPECT_STREQ(unit.ToStr(), c.str) << c.dim << " " << c.unit;
  }
}

TEST(DUnit, Validity) {
  struct Case {
    int dim;
    int type;
    U::EUnitType unit;
    bool valid;
  } cases[] = {
      {1, 1, U::eUnitMeter, false}, {1, 1, U::eUnitCoor, true},       {2, 1, U::eUnitCoor, false},
      {1, 0, U::eUnitCoor, false},  {1, 4, U::eUnitTimeCoor, true},   {1, 4, U::eUnitMeter, false},
      {1, 0, U::eUnitMeter, true},  {1, 6, U::eUnitIntrnPxl, true},   {1, 3, U::eUnitSameAsProject, true},
      {1, 7, U::eUnitCoor, true},   {1, -1, U::eUnitMeter, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DUnit::IsValid(c.dim, static_cast<C::ECnvrtType>(c.type), c.unit), c.valid)
        << c.dim << " " << c.type << " " << c.unit;
}

TEST(DUnit, ValueBasics) {
  DUnit none;
  EXPECT_EQ(none.GetCnvrtType(), C::eCnvrtNone);
  EXPECT_EQ(none.GetDim(), 0);
  EXPECT_EQ(none.GetSize(), 0);
  DUnit area(2, C::eCnvrtSize, U::eUnitMeter);
  EXPECT_EQ(area.GetSize(), 1);
  EXPECT_TRUE(area != none);
  DUnit other = area;
  other.SetUnitType(U::eUnitKm);
  EXPECT_FALSE(other == area);
  EXPECT_TRUE(C::IsAffine(C::eCnvrtY2D));
  EXPECT_FALSE(C(C::eCnvrtTime, 1).IsAffine());
  EXPECT_FALSE(C::IsAffine(C::eCnvrtSize));
}

TEST(DUnit, XmlElement) {
  DUnit unit(2, C::eCnvrtSize, U::eUnitMicron);
  std::unique_ptr<XMLNode> node(unit.ToXMLNode());
  EXPECT_STREQ(node->GetName(), "DUnitInfo");
  std::vector<std::string> names;
  XMLNode::AttrItr it(node.get());
  for (it.Frst(); it.Cont(); it.Next()) names.push_back(it.GetAttrName().GetStr());
  EXPECT_EQ(names, (std::vector<std::string>{"Conversion", "UnitType", "Dim"}));
  DUnit back;
  back.FromXMLNode(node.get());
  EXPECT_TRUE(back == unit);

  EXPECT_EQ(Read({{"UnitType", 17}, {"Conversion", 5}}).GetUnitType(), U::eUnitCoor);
  EXPECT_EQ(Read({{"UnitType", 18}, {"Conversion", 0}}).GetUnitType(), U::eUnitMeter);
  EXPECT_EQ(Read({{"UnitType", 17}, {"Conversion", 3}}).GetUnitType(), U::eUnitDegree);
  EXPECT_EQ(Read({{"UnitBase", 6}}).GetUnitType(), U::eUnitMeter);
  EXPECT_EQ(Read({{"UnitBase", 16}, {"Conversion", 1}}).GetUnitType(), U::eUnitDegree);
  EXPECT_EQ(Read({{"UnitBase", 17}}).GetUnitType(), U::eUnitSameAsProject);
  EXPECT_EQ(Read({{"DUnitInfo", 9}}).GetUnitType(), U::eUnitMicron);
  EXPECT_EQ(Read({{"DimValue", 3}, {"Dim", 1}}).GetDim(), 3);
  EXPECT_EQ(Read({{"Dim", -1}}).GetDim(), -1);
  EXPECT_EQ(Read({}).GetCnvrtType(), C::eCnvrtSize);

  DUnit kept(1, C::eCnvrtX2D, U::eUnitPxl);
  kept.FromXMLNode(nullptr);
  EXPECT_TRUE(kept == DUnit(1, C::eCnvrtX2D, U::eUnitPxl));
  EXPECT_EQ(DUnit::FromEBase40(0), U::eUnitAngstrom);
  EXPECT_EQ(DUnit::FromEBase40(-1), U::eUnitSameAsProject);
}

TEST(ScaleMode, GlobalValuesAndModes) {
  EXPECT_EQ(ScaleMode::GetGlobalScaleMode(), eScalePercent);
  EXPECT_EQ(ScaleMode::GetDefaultMagnification(), 20.0);
  ScaleMode::SetGlobalScaleMode(eScaleAuto);
  ScaleMode::SetDefaultMagnification(40.0);
  EXPECT_EQ(ScaleMode::st_eMode, eScaleAuto);
  EXPECT_EQ(ScaleMode::dMagn, 40.0);
  std::vector<int> modes;
  ScaleMode::ModeItr it;
  for (it.Frst(); it.Cont(); it.Next()) modes.push_back(*it);
  EXPECT_EQ(modes, (std::vector<int>{0, 1, 2, 3}));
}
