// GeoInfo: the 4D layout formulas, point conversions, copying and the "geo-info" element.
#include "store/model/GeoInfo.h"

#include "found/xml/XMLNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<std::string> AttrNames(XMLNode* node) {
  std::vector<std::string> names;
  XMLNode::AttrItr it(node);
  for (it.Frst(); it.Cont(); it.Next()) names.push_back(it.GetAttrName().GetStr());
  return names;
}

// Counts the calls of the virtual setters, as a derived engine layer would see them.
class Watched : public GeoInfo {
public:
  using GeoInfo::operator=;
  void SetGeoRes(double res) override {
    ++resCalls;
    GeoInfo::SetGeoRes(res);
  }
  void SetGeoSrc(int src) override {
    ++srcCalls;
    GeoInfo::SetGeoSrc(src);
  }
  int resCalls = 0;
  int srcCalls = 0;
};

} // namespace

TEST(GeoInfo, SlicedLayoutRows) {
  GeoInfo geo;
  geo.SetSize(50, 200);
  geo.SetSliceCount(2);
  EXPECT_EQ(geo.GetSliceSizeY(), 100);
  EXPECT_EQ(geo.IntrnPxlY2D_To_Pxl4DZ(0), 1);
  EXPECT_EQ(geo.IntrnPxl2DY_To_Pxl4DY(0), 99);
  EXPECT_EQ(geo.Pxl4DYZ_To_IntrnPxl2DY(99, 1), 0);
  EXPECT_EQ(geo.IntrnPxlY2D_To_Pxl4DZ(199), 0);
  EXPECT_EQ(geo.IntrnPxlY2D_To_Pxl4DZ(0.5), 1);
  EXPECT_EQ(geo.GetPxlFromPxl4DY(0, 1), 199);
  EXPECT_EQ(geo.IntrnPxl4DY_To_Pxl4DY(0), 99);

  // Left-over rows at the top belong to no slice.
  geo.SetSize(50, 10);
  geo.SetSliceCount(3);
  EXPECT_EQ(geo.GetSliceSizeY(), 3);
  EXPECT_EQ(geo.IntrnPxlY2D_To_Pxl4DZ(0), 3);
  EXPECT_EQ(geo.IntrnPxlY2D_To_Pxl4DZ(9), 0);
  EXPECT_EQ(geo.IntrnPxl2DY_To_Pxl4DY(9), 0);
}

TEST(GeoInfo, RoundPxlNudgesAwayFromZero) {
  struct Case {
    double v;
    int expect;
  } cases[] = {{-0.5, 0}, {0.9999995, 1}, {-2.9999995, -3}, {2.9999995, 3}, {-0.9999995, -1}, {0.999998, 0}};
  for (const Case& c : cases) EXPECT_EQ(GeoInfo::RoundPxl(c.v), c.expect) << c.v;
}

TEST(GeoInfo, FourDRoundTrip) {
  GeoInfo geo;
  geo.SetSize(2 * 7, 3 * 5); // 2 frames of width 7, 3 slices of height 5
  geo.SetFrameCount(2);
  geo.SetSliceCount(3);
  for (int y = 0; y < 15; ++y)
    for (int x = 0; x < 14; ++x) {
      TPoint4D<int> q;
      DPoint back(-1, -1);
      ASSERT_TRUE(geo.ConvertTo4D(DPoint(x, y), q));
      EXPECT_EQ(q, TPoint4D<int>(x % 7, y % 5, y / 5, x / 7));
      ASSERT_TRUE(geo.ConvertFrom4D(q, back));
      EXPECT_EQ(back, DPoint(x, y));
    }
  DPoint untouched(42, 43);
  const TPoint4D<int> outside[] = {{7, 0, 0, 0}, {0, 5, 0, 0}, {0, 0, 3, 0}, {0, 0, 0, 2}, {-1, 0, 0, 0}, {0, 0, -1, 0}};
  for (const auto& q : outside) {
    EXPECT_FALSE(geo.ConvertFrom4D(q, untouched));
    EXPECT_EQ(untouched, DPoint(42, 43));
  }
}

TEST(GeoInfo, EmptyRasterNeverDividesByZero) {
  GeoInfo geo; // W = H = 0, so w = h = 0
  EXPECT_TRUE(geo.IsPlane());
  EXPECT_FALSE(geo.IsGeoEnbld());
  EXPECT_EQ(geo.GetGeoSrc(), 1);
  TPoint4D<int> q(9, 9, 9, 9);
  EXPECT_TRUE(geo.ConvertTo4D(DPoint(5, 6), q));
  EXPECT_EQ(q, TPoint4D<int>(0, 0, 0, 0));
  EXPECT_EQ(geo.Pxl2DX_To_Pxl4DX(5), 0);
  EXPECT_EQ(geo.Pxl2DY_To_Pxl4DY(5.5), 0);
  EXPECT_EQ(geo.IntrnPxlX2D_To_Pxl4DTime(5), 0);
  EXPECT_EQ(geo.IntrnPxlX2D_To_Pxl4DTime(5.0), 0);
  EXPECT_EQ(geo.IntrnPxlY2D_To_Pxl4DZ(3), 0);
  EXPECT_EQ(geo.IntrnPxlY2D_To_Pxl4DZ(3.0), 0);
  EXPECT_EQ(geo.IntrnPxl2DY_To_Pxl4DY(3), 0);
}

TEST(GeoInfo, GeoConversions) {
  GeoInfo geo(1000.0, 2000.0, 0.5);
  EXPECT_EQ(geo.GetGeoSrc(), 2);
  EXPECT_TRUE(geo.IsUserDefGeo());
  EXPECT_TRUE(geo.IsGeoEnbld());
  geo.SetSize(100, 60);
  geo.SetSliceCount(2);
  EXPECT_EQ(geo.GetPxlX(1010.0), 20);
  EXPECT_EQ(geo.GetPxlY(2000.0), 60);
  EXPECT_DOUBLE_EQ(geo.Coo2PxlY(2029.5), 0.0);
  EXPECT_DOUBLE_EQ(geo.GetGeoX(20), 1010.0);
  EXPECT_DOUBLE_EQ(geo.GetGeoY(60), 2000.0);
  EXPECT_DOUBLE_EQ(geo.GetGeoURX(), 1050.0);
  EXPECT_DOUBLE_EQ(geo.GetGeoURY(), 2030.0);
  // Every slice has the same geo-coding: 30 rows of 0.5 above Y0.
  EXPECT_DOUBLE_EQ(geo.GetGeo4DY(0), 2015.0);
  EXPECT_EQ(geo.GetPxl4DY(2000), 30);
  geo.SetGeoResSlice(4.0);
  geo.SetGeoLSlice(-2.0);
  EXPECT_DOUBLE_EQ(geo.GetGeo4DZ(1), 2.0);
  EXPECT_DOUBLE_EQ(geo.GetSliceSizeZPix(), 8.0);
  geo.SetGeoSrc(false, true);
  EXPECT_EQ(geo.GetGeoSrcDB(), 3);
  geo.SetGeoSrcDB(1);
  EXPECT_EQ(geo.GetGeoSrc(), 1);
  geo.SetGeoSrcDB(7);
  EXPECT_EQ(geo.GetGeoSrc(), 1);
}

TEST(GeoInfo, CopyCompareAndResets) {
  Watched target;
  target.SetOrient3D(GeoInfo::eOrientXZ);
  GeoInfo source(5.0, 6.0, 2.0);
  source.SetSize(10, 20);
  source.SetCSName("UTM");
  source.SetGeoResSlice(0.0); // stored 0 stays 0 on copy
  source.SetOrient3D(GeoInfo::eOrientYZ);
  target = source;
  EXPECT_EQ(target.resCalls, 1);
  EXPECT_EQ(target.srcCalls, 1);
  EXPECT_TRUE(target == source);
  EXPECT_EQ(target.GetOrient3D(), GeoInfo::eOrientXZ);
  EXPECT_EQ(GeoInfo(source).GetOrient3D(), GeoInfo::eOrientXY);
  EXPECT_DOUBLE_EQ(target.GetGeoResSlice(), 1.0);
  target.SetGeoResSlice(1.0);
  EXPECT_FALSE(target == source); // the stored 0 and 1 differ

  GeoInfo cleared(source);
  cleared.ClearGeo(false);
  EXPECT_EQ(cleared.GetSizeX(), 10);
  EXPECT_EQ(cleared.GetGeoSrc(), 0);
  EXPECT_STREQ(cleared.GetCSName(), "unknown");
  cleared.ClearGeo(true);
  EXPECT_EQ(cleared.GetSizeX(), 0);

  GeoInfo reset(source);
  reset.SetSliceCount(3);
  reset.SetGeoResSlice(6.0);
  reset.ResetToPxl(true);
  EXPECT_STREQ(reset.GetCSName(), "");
  EXPECT_DOUBLE_EQ(reset.GetGeoRes(), 1.0);
  EXPECT_DOUBLE_EQ(reset.GetGeoResSlice(), 3.0); // 6 / 2: the spacing relative to the pixels

  GeoInfo fit;
  fit.SetSize(5, 5);
  fit.FitTo(source);
  EXPECT_DOUBLE_EQ(fit.GetGeoRes(), 4.0);
  EXPECT_DOUBLE_EQ(fit.GetGeoLLX(), 5.0);
}

TEST(GeoInfo, XmlElement) {
  GeoInfo geo;
  std::unique_ptr<XMLNode> node(geo.ToXMLNode());
  EXPECT_STREQ(node->GetName(), "geo-info");
  EXPECT_EQ(AttrNames(node.get()),
            (std::vector<std::string>{"lower-left-x", "lower-left-y", "resolution", "source", "size-x", "size-y",
                                      "coordinate-system-name", "unit-type", "projection-string", "slice-count",
                                      "shot-count", "resolution-slice", "resolution-shot", "lower-slice",
                                      "lower-shot"}));
  EXPECT_STREQ(node->GetAttrVal("resolution"), "1.");
  EXPECT_STREQ(node->GetAttrVal("coordinate-system-name"), "");

  geo.SetGeoResSlice(0.0);
  node.reset(geo.ToXMLNode());
  EXPECT_STREQ(node->GetAttrVal("resolution-slice"), "1.");

  // Round trip through the text form, child lookup from a parent element.
  GeoInfo full(12.5, -3.25, 0.125);
  full.SetSize(640, 480);
  full.SetSliceCount(4);
  full.SetFrameCount(2);
  full.SetCSName("WGS 84");
  full.SetPrjStr("GEOGCS[\"WGS 84\"]");
  full.SetCSType(DUnitInfo::eCSGeographic);
  full.SetGeoLFrame(1.5);
  XMLNode parent("data-inst");
  parent.AddChld(full.ToXMLNode());
  XMLNode reread;
  ASSERT_TRUE(reread.Load(parent.Save().GetStr(), nullptr));
  GeoInfo back;
  back.FromXMLNode(&reread);
  EXPECT_TRUE(back == full);
}

TEST(GeoInfo, XmlReading) {
  XMLNode zero("geo-info");
  zero.AddAttr("size-x", 0);
  GeoInfo geo;
  geo.SetCSName("kept");
  geo.FromXMLNode(&zero);
  EXPECT_EQ(geo.GetSizeX(), 1);
  EXPECT_EQ(geo.GetSizeY(), 1);
  EXPECT_EQ(geo.GetSliceCount(), 1);
  EXPECT_EQ(geo.GetCSType(), DUnitInfo::eCSProjected);
  EXPECT_STREQ(geo.GetCSName(), "kept"); // only a present attribute replaces the text
  EXPECT_EQ(geo.GetGeoSrc(), 0);
  // A missing origin or resolution reads as the defaults, not as infinity.
  EXPECT_DOUBLE_EQ(geo.GetGeoLLX(), 0.0);
  EXPECT_DOUBLE_EQ(geo.GetGeoRes(), 1.0);

  GeoInfo before(1.0, 2.0, 3.0);
  for (const char* name : {"GEO-INFO", "geo"}) {
    XMLNode other(name);
    other.AddAttr("size-x", 77);
    GeoInfo changed(before);
    changed.FromXMLNode(&other);
    EXPECT_TRUE(changed == before) << name;
  }
}
