// Layer geometry and the scene-to-layer mapping: snapping, conversions both
// ways, copies, compatibility and the geo position's own bookkeeping.
#include "dataif/pxl/PXLGeoCoo.h"
#include "kernel/layer/PXLChnlMap.h"
#include "kernel/layer/PXLGeoPos.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A plane geometry of w x h pixels at (x, y) with resolution r.
PXLGeoPos Geo(double x, double y, double r, int w, int h) {
  PXLGeoPos g;
  g.SetGeo(x, y, r);
  g.SetSize(w, h);
  return g;
}

// A layer of the given geometry mapped onto the scene.
PXLChnlMap Mapped(const PXLGeoPos& layer, const PXLGeoPos& scene) {
  PXLChnlMap m;
  m.CopyGeo(layer, true);
  m.SetScnSize(scene.GetSizeX(), scene.GetSizeY());
  m.SetScnGeo(scene);
  return m;
}

} // namespace

TEST(PXLChnlMap, DoubleToInt1TakesValuesJustBelowAnInteger) {
  const struct {
    double v;
    int expected;
  } cases[] = {{2.95, 3}, {2.85, 2}, {-0.95, -1}, {-0.85, 0}, {0.0, 0}, {-2.0, -2}, {4.9, 5}};
  for (const auto& c : cases) EXPECT_EQ(PXLChnlMap::DoubleToInt1(c.v), c.expected) << c.v;
}

TEST(PXLChnlMap, RoundDblSnapsWithinTolerance) {
  const struct {
    double v, tolerance, expected;
  } cases[] = {
      {1.99999999999, 1e-10, 2.0}, {-2.9999996, 1e-6, -3.0}, {2.0000004, 1e-6, 2.0},
      {0.5, 1e-6, 0.5},            {1.9999, 1e-6, 1.9999},   {-0.0000001, 1e-6, 0.0},
  };
  for (const auto& c : cases) {
    double v = c.v;
    PXLChnlMap::RoundDbl(v, c.tolerance);
    EXPECT_EQ(v, c.expected) << c.v;
  }
}

TEST(PXLChnlMap, SameGeometryIsTheIdentity) {
  PXLGeoPos scene = Geo(100, 200, 1, 10, 10);
  PXLChnlMap m = Mapped(scene, scene);
  EXPECT_EQ(m.GetZoom(), 1.0);
  EXPECT_EQ(m.GetInvZoom(), 1.0);
  EXPECT_FALSE(m.HasZoom());
  EXPECT_FALSE(m.HasOffs());
  EXPECT_TRUE(m.IsSmplMap());
  for (int x : {0, 3, 9}) EXPECT_EQ(m.GetImgX(x), x);
}

TEST(PXLChnlMap, CoarserLayerHalvesPositions) {
  PXLGeoPos scene = Geo(0, 0, 1, 10, 10);
  PXLGeoPos layer = Geo(0, 0, 2, 5, 5);
  PXLChnlMap m = Mapped(layer, scene);
  EXPECT_EQ(m.GetZoom(), 0.5);
  EXPECT_EQ(m.GetInvZoom(), 2.0);
  EXPECT_EQ(m.GetImgX(5), 2);
  EXPECT_EQ(m.GetScnX(2), 4);
  EXPECT_EQ(m.GetImgSX(10), 5);
  EXPECT_EQ(m.GetScnSX(5), 10);
  EXPECT_TRUE(m.IsSmplMap());
}

TEST(PXLChnlMap, NonIntegralZoomIsNotSimple) {
  PXLChnlMap m = Mapped(Geo(0, 0, 2, 15, 15), Geo(0, 0, 3, 10, 10));
  EXPECT_EQ(m.GetZoom(), 1.5);
  EXPECT_FALSE(m.IsSmplMap());
}

TEST(PXLChnlMap, NearlyIntegralZoomIsStoredIntegral) {
  PXLChnlMap m = Mapped(Geo(0, 0, 1, 20, 20), Geo(0, 0, 1.99999999999, 10, 10));
  EXPECT_EQ(m.GetZoom(), 2.0);
  EXPECT_TRUE(m.IsSmplMap());
}

TEST(PXLChnlMap, OffsetsFollowTheOrigins) {
  // The layer starts 2 geo units right of the scene and its top lies 3 units lower.
  PXLGeoPos scene = Geo(100, 100, 1, 10, 10);
  PXLGeoPos layer = Geo(102, 97, 1, 8, 10);
  PXLChnlMap m = Mapped(layer, scene);
  EXPECT_EQ(m.GetOffX(), 2.0);
  EXPECT_EQ(m.GetOffY(), 3.0);
  EXPECT_TRUE(m.HasOffs());
  EXPECT_TRUE(m.IsSmplMap());
  EXPECT_EQ(m.GetImgX(5), 3);
  EXPECT_EQ(m.GetImgY(5), 2);
  EXPECT_EQ(m.GetScnX(3), 5);
  EXPECT_EQ(m.GetScnY(2), 5);

  m = Mapped(Geo(102.5, 100, 1, 8, 10), scene);
  EXPECT_EQ(m.GetOffX(), 2.5);
  EXPECT_FALSE(m.IsSmplMap());
}

TEST(PXLChnlMap, SlicesOfAnotherSizeLeaveGaps) {
  // Scene: 2 frames of 4 columns, 2 slices of 4 rows.
  PXLGeoPos scene = Geo(0, 0, 1, 8, 8);
  scene.SetFrameCount(2);
  scene.SetSliceCount(2);
  // Slices of 2 x 2 pixels at twice the resolution tile the scene's.
  PXLGeoPos tiling = Geo(0, 0, 2, 4, 4);
  tiling.SetFrameCount(2);
  tiling.SetSliceCount(2);
  PXLChnlMap m = Mapped(tiling, scene);
  EXPECT_TRUE(m.Is4D());
  EXPECT_FALSE(m.HasGaps());
  EXPECT_EQ(m.GetImgX(5), 2);

  // Slices of 3 x 3 pixels at the same resolution do not.
  PXLGeoPos gappy = Geo(0, 0, 1, 6, 6);
  gappy.SetFrameCount(2);
  gappy.SetSliceCount(2);
  m = Mapped(gappy, scene);
  EXPECT_TRUE(m.HasGaps());
  EXPECT_EQ(m.GetOffY(), 1.0) << "the slice tops differ by one row";
  // Scene column 5 is column 1 of frame 1, which starts at layer column 3.
  EXPECT_EQ(m.GetImgX(5), 4);
  // Scene row 5 is row 1 of the second band, which starts at layer row 3.
  EXPECT_EQ(m.GetImgY(5), 3);
}

TEST(PXLChnlMap, CopiesAndComparison) {
  PXLGeoPos scene = Geo(0, 0, 1, 10, 10);
  PXLChnlMap m = Mapped(Geo(0, 0, 2, 5, 5), scene);
  PXLChnlMap copy(m);
  EXPECT_EQ(copy.GetScnSX(), 0) << "a copy is mapped anew";
  EXPECT_EQ(copy.GetScnSY(), 0);
  EXPECT_EQ(copy.GetZoom(), 0.5);
  EXPECT_FALSE(copy == m);

  PXLChnlMap assigned;
  assigned = m;
  EXPECT_EQ(assigned.GetScnSX(), 10);
  EXPECT_TRUE(assigned == m);

  PXLChnlMap copied;
  copied.Copy(m);
  EXPECT_EQ(copied.GetScnSY(), 10);
  EXPECT_TRUE(copied == m);
  EXPECT_TRUE(copied.HasFixGeoCode());
}

TEST(PXLGeoPos, ResolutionKeepsInverseAndArea) {
  PXLGeoPos g;
  EXPECT_EQ(g.GetGeoSrc(), 0);
  EXPECT_EQ(g.GetCSName(), "unknown");
  EXPECT_TRUE(g.IsFixGeo());
  EXPECT_FALSE(g.HasFixGeoCode()) << "origin 0, 0 with resolution 1 is not geocoded";
  g.SetGeoRes(0.5);
  EXPECT_EQ(g.GetInvGeoRes(), 2.0);
  EXPECT_EQ(g.GetGeoPxlArea(), 0.25);
  EXPECT_EQ(g.GetPxlSX(3.9), 7);
  EXPECT_EQ(g.GetGeoSY(3), 1.5);

  PXLGeoPos copy;
  copy.CopyGeo(g, false);
  EXPECT_EQ(copy.GetInvGeoRes(), 2.0);
  EXPECT_FALSE(copy.IsFixGeo());
  g.ClearGeo(true);
  EXPECT_EQ(g.GetInvGeoRes(), 1.0);
  EXPECT_EQ(g.GetGeoPxlArea(), 1.0);
}

TEST(PXLGeoPos, FitToAndGeocodingFlags) {
  PXLGeoPos scene = Geo(10, 20, 2, 100, 50);
  PXLGeoPos layer = Geo(0, 0, 1, 50, 25);
  layer.FitTo(scene);
  EXPECT_EQ(layer.GetGeoRes(), 4.0);
  EXPECT_EQ(layer.GetInvGeoRes(), 0.25);
  EXPECT_EQ(layer.GetGeoLLX(), 10.0);
  EXPECT_FALSE(layer.HasFixGeoCode()) << "a fitted layer is not fixed";
  layer.SetGeoSrc(2);
  EXPECT_TRUE(layer.HasFixGeoCode());

  // Without a width there is nothing to derive the resolution from.
  PXLGeoPos empty;
  empty.SetGeoRes(3);
  empty.FitTo(scene);
  EXPECT_EQ(empty.GetGeoRes(), 3.0);
  EXPECT_EQ(empty.GetGeoLLY(), 20.0);
}

TEST(PXLGeoPos, Compatibility) {
  auto geo = [](const char* cs, DUnitInfo::ECSType type, bool geocoded) {
    PXLGeoPos g = Geo(geocoded ? 5 : 0, geocoded ? 5 : 0, 1, 4, 4);
    g.SetCSName(cs);
    g.SetCSType(type);
    return g;
  };
  const auto P = DUnitInfo::eCSProjected, G = DUnitInfo::eCSGeographic;
  const struct {
    PXLGeoPos a, b;
    bool compatible;
  } cases[] = {
      {geo("UTM 32", P, true), geo("UTM 32", P, true), true},
      {geo("UTM 32", P, true), geo("UTM 33", P, true), false},
      {geo("UTM 32", P, true), geo("UTM 32", G, true), false},
      {geo("UTM 32", P, true), geo("utm 32", P, true), false},
      {geo("UTM 32", P, false), geo("UTM 33", P, true), true},
      {geo("unknown", P, true), geo("UTM 33", P, true), true},
      {geo("(none)", P, true), geo("UTM 33", P, true), true},
      {geo("", P, true), geo("UTM 33", G, true), true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.a.IsCompatible(c.b), c.compatible) << c.a.GetCSName().GetStr() << " / " << c.b.GetCSName().GetStr();
    EXPECT_EQ(c.b.IsCompatible(&c.a), c.compatible);
  }
}

TEST(PXLGeoPos, UnitsAndRecord) {
  EXPECT_EQ(PXLGeoPos::GetCSUnitName(3, 2), "E");
  EXPECT_EQ(PXLGeoPos::GetCSUnitName(3, 0), "Geographic");
  EXPECT_EQ(PXLGeoPos::GetCSUnitName(3, 7), "unknown");
  EXPECT_EQ(PXLGeoPos::GetCSUnitName(1, 0), "pixel");
  EXPECT_EQ(PXLGeoPos::GetCSUnitName(5, 0), "unknown");
  PXLGeoPos g;
  g.SetCSType(DUnitInfo::eCSGeographic);
  EXPECT_EQ(g.GetCSUnit(), 3);
  EXPECT_EQ(g.GetCSUnitName(4), "W");

  PXLGeoCoo coo;
  coo.SetGeo(1, 2, 0.25);
  coo.SetCSName("WGS 84");
  coo.SetCSUnit(2);
  coo.SetSliceInfo(3, 2.0, 1.0);
  g.SetSize(7, 9);
  g.SetGeoCoo(coo);
  EXPECT_EQ(g.GetGeoRes(), 0.25);
  EXPECT_EQ(g.GetInvGeoRes(), 4.0);
  EXPECT_EQ(g.GetSliceCount(), 3);
  EXPECT_EQ(g.GetCSName(), "WGS 84");
  EXPECT_EQ(g.GetSizeX(), 7) << "the size is not the record's";
  EXPECT_DOUBLE_EQ(g.GetSizeDiag(), std::sqrt(130.0));
}
