// Positions of the internal plane: MapPos, integer points, the active pixel and
// the line rasteriser's callback interface.
#include "kernel/map/ActvPxl.h"
#include "kernel/map/IBrshmAlgrCntxt.h"
#include "kernel/map/MapPos.h"
#include "kernel/map/PntTmplt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using Pnt = PntTmplt<int, int, double>;

namespace {
// 4 x 6 pixels, 3 slices of 2 rows, 2 frames of 2 columns.
GeoInfo Scene4D() {
  GeoInfo g(100.0, 200.0, 0.5);
  g.SetSize(4, 6);
  g.SetSliceCount(3);
  g.SetFrameCount(2);
  return g;
}
}  // namespace

TEST(MapPos, ValidityAgainstGeometry) {
  PXLGeoPos g;
  g.GeoInfo::operator=(Scene4D());
  EXPECT_FALSE(MapPos().IsValid(g));
  EXPECT_FALSE(MapPos().IsValid(&g));
  EXPECT_FALSE(MapPos(0, 0).IsValid(static_cast<const PXLGeoPos*>(nullptr)));
  EXPECT_FALSE(MapPos(0, 0).IsValidX(nullptr));
  EXPECT_FALSE(MapPos(0, 0).IsValidY(nullptr));
  const struct {
    MapPos pos;
    bool valid, validX, validY;
  } cases[] = {
      {MapPos(0, 0), true, true, true},   {MapPos(3, 5), true, true, true},
      {MapPos(4, 5), false, false, true}, {MapPos(3, 6), false, true, false},
      {MapPos(-1, 2), false, false, true}, {MapPos(1, -1), false, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pos.X() << ", " << c.pos.Y());
    EXPECT_EQ(c.pos.IsValid(g), c.valid);
    EXPECT_EQ(c.pos.IsValid(&g), c.valid);
    EXPECT_EQ(c.pos.IsValidX(&g), c.validX);
    EXPECT_EQ(c.pos.IsValidY(&g), c.validY);
  }
  GeoInfo empty;
  EXPECT_FALSE(MapPos(0, 0).IsValid(empty));
}

TEST(MapPos, MovesMinMaxAndSide) {
  MapPos p(0, 0);
  p.DecrX();
  p.DecrY();
  p.DecrY();
  EXPECT_EQ(p, MapPos(-1, -2));
  p.IncrX();
  p.IncrX();
  p.IncrY();
  EXPECT_EQ(p, MapPos(1, -1));

  MapPos box;
  box.Min(MapPos(3, 9), MapPos(5, 2));
  EXPECT_EQ(box, MapPos(3, 2));
  box.Max(MapPos(3, 9), MapPos(5, 2));
  EXPECT_EQ(box, MapPos(5, 9));

  MapPos q(4, 4);
  EXPECT_FALSE(q.Min(MapPos(4, 7)));
  EXPECT_EQ(q, MapPos(4, 4));
  EXPECT_TRUE(q.Min(MapPos(6, 1)));
  EXPECT_EQ(q, MapPos(4, 1));
  EXPECT_FALSE(q.Max(MapPos(4, 0)));
  EXPECT_TRUE(q.Max(MapPos(9, 0)));
  EXPECT_EQ(q, MapPos(9, 1));

  MapPos a(0, 0), b(10, 0);
  EXPECT_TRUE(MapPos(5, 5).IsLeft(a, b));
  EXPECT_FALSE(MapPos(5, -5).IsLeft(a, b));
  EXPECT_FALSE(MapPos(5, 0).IsLeft(a, b));
  EXPECT_FALSE(MapPos(20, 0).IsLeft(a, b));
  EXPECT_TRUE(MapPos(5, -5).IsLeft(b, a));
}

TEST(MapPos, HashKeyPacksYOverLowBitsOfX) {
  EXPECT_EQ(MapPos(-1, 0).GetHashKey(), 65535u);
  EXPECT_EQ(MapPos(2, 1).GetHashKey(), 65538u);
  EXPECT_EQ(MapPos(65536 + 2, 1).GetHashKey(), MapPos(2, 1).GetHashKey());
  EXPECT_NE(MapPos(2, 1).GetHashKey(), MapPos(1, 2).GetHashKey());
}

TEST(PntTmplt, ArithmeticDistanceAndMapPos) {
  Pnt p(MapPos(3, 4));
  EXPECT_EQ(MapPos(p), MapPos(3, 4));
  VctrTmplt<int, double> v(2, -1);
  EXPECT_EQ(p + v, Pnt(5, 3));
  EXPECT_EQ(p - v, Pnt(1, 5));
  EXPECT_EQ(Pnt(5, 3) - p, v);
  p += v;
  EXPECT_EQ(p, Pnt(5, 3));
  p -= v;
  EXPECT_EQ(p, Pnt(3, 4));
  EXPECT_DOUBLE_EQ(p.Dist(0, 0), 5.0);
  EXPECT_DOUBLE_EQ(Pnt(2000000000, 0).Dist(-2000000000, 0), 4e9) << "no integer overflow";
  p.Set(MapPos(7, 8));
  EXPECT_EQ(p, Pnt(7, 8));
  EXPECT_FALSE(p.Min(Pnt(9, 9)));
  EXPECT_TRUE(p.Max(Pnt(9, 1)));
  EXPECT_EQ(p, Pnt(9, 8));
}

TEST(PntTmplt, ValidityMarkerAndGeometry) {
  Pnt p(1, 1);
  EXPECT_TRUE(p.IsValid());
  p.Invalidate();
  EXPECT_FALSE(p.IsValid());
  EXPECT_EQ(p, Pnt(-9999999, -9999999));
  EXPECT_FALSE(Pnt(-9999999, 3).IsValid());
  EXPECT_FALSE(Pnt(3, -9999999).IsValid());

  GeoInfo g = Scene4D();
  EXPECT_TRUE(Pnt(4, 6).IsValid(&g)) << "the far corner is valid";
  EXPECT_FALSE(Pnt(5, 6).IsValid(&g));
  EXPECT_FALSE(Pnt(4, 7).IsValid(&g));
  EXPECT_FALSE(Pnt(-1, 0).IsValid(&g));
  EXPECT_TRUE(Pnt(500, 500).IsValid(nullptr));
  EXPECT_FALSE(Pnt(0, -1).IsValid(nullptr));

  const struct {
    Pnt in, out;
  } clamps[] = {{Pnt(4, 6), Pnt(3, 5)}, {Pnt(-5, 3), Pnt(0, 3)}, {Pnt(2, 2), Pnt(2, 2)}, {Pnt(9, -9), Pnt(3, 0)}};
  for (const auto& c : clamps) {
    Pnt q = c.in;
    q.ForceValid(&g);
    EXPECT_EQ(q, c.out) << c.in.X() << ", " << c.in.Y();
  }
  Pnt untouched(-5, 3);
  untouched.ForceValid(nullptr);
  EXPECT_EQ(untouched, Pnt(-5, 3));

  EXPECT_DOUBLE_EQ(Pnt(2, 1).GeoX(&g), 101.0);
  EXPECT_DOUBLE_EQ(Pnt(2, 1).GeoY(&g), 202.5);
}

TEST(PntTmplt, SliceBoundsOfFrameAndSlice) {
  GeoInfo g = Scene4D();
  // Frame 1, slice 2: columns 2 ... 3, rows 0 ... 1 (the top band); corners up to 4 and 2.
  EXPECT_TRUE(Pnt(2, 0).IsValidSlice(&g, 1, 2));
  EXPECT_TRUE(Pnt(4, 2).IsValidSlice(&g, 1, 2));
  EXPECT_FALSE(Pnt(1, 0).IsValidSlice(&g, 1, 2));
  EXPECT_FALSE(Pnt(2, 3).IsValidSlice(&g, 1, 2));
  // Frame 0, slice 0: the bottom band, rows 4 ... 5.
  EXPECT_TRUE(Pnt(0, 6).IsValidSlice(&g, 0, 0));
  EXPECT_FALSE(Pnt(0, 3).IsValidSlice(&g, 0, 0));
  EXPECT_FALSE(Pnt(0, 0).IsValidSlice(nullptr, 0, 0));

  Pnt p(9, 9);
  p.ForceValidSlice(&g, 1, 2);
  EXPECT_EQ(p, Pnt(3, 1));
  p.Set(-3, -3);
  p.ForceValidSlice(&g, 1, 0);
  EXPECT_EQ(p, Pnt(2, 4));
  p.ForceValidSlice(nullptr, 0, 0);
  EXPECT_EQ(p, Pnt(2, 4));
}

TEST(ActvPxl, InternalPlaneRoundTrip) {
  GeoInfo g = Scene4D();
  const struct {
    int x, y, z, t;
    MapPos pos;
  } cases[] = {
      {1, 0, 0, 1, MapPos(3, 5)},
      {0, 1, 2, 0, MapPos(0, 0)},
      {1, 1, 1, 0, MapPos(1, 2)},
      {0, 0, 2, 1, MapPos(2, 1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << c.y << c.z << c.t);
    ActvPxl a;
    a.SetPos(c.x, c.y, c.z, c.t);
    EXPECT_TRUE(a.IsValid(g));
    EXPECT_EQ(a.ToMapPos(g), c.pos);
    ActvPxl back;
    back.SetPosIntrnl(c.pos.X(), c.pos.Y(), g);
    EXPECT_TRUE(back.IsEqual(a));
  }
}

// Until maps exist no container has one: the map forms answer as for a missing map.
TEST(ActvPxl, WithoutMapNothingConverts) {
  const Map* none = nullptr;
  ActvPxl a;
  a.SetPos(1, 0, 0, 1);
  EXPECT_EQ(a.ToMapPos(none), MapPos(-1, -1));
  EXPECT_FALSE(a.IsValid(none));
  a.SetPosIntrnl(0, 0, none);
  EXPECT_TRUE(a.IsEqual([] {
    ActvPxl b;
    b.SetPos(1, 0, 0, 1);
    return b;
  }()));
}

TEST(ActvPxl, ValidityAndGlobalInstance) {
  GeoInfo g = Scene4D();
  ActvPxl a;
  EXPECT_FALSE(a.IsValid(g));
  EXPECT_EQ(a.GetX(), -1);
  EXPECT_EQ(a.GetT(), -1);
  const struct {
    int x, y, z, t;
    bool valid;
  } cases[] = {
      {1, 1, 2, 1, true},  {2, 0, 0, 0, false}, {0, 2, 0, 0, false},
      {0, 0, 3, 0, false}, {0, 0, 0, 2, false}, {0, 0, 0, -1, false},
  };
  for (const auto& c : cases) {
    a.SetPos(c.x, c.y, c.z, c.t);
    EXPECT_EQ(a.IsValid(g), c.valid) << c.x << c.y << c.z << c.t;
  }

  EXPECT_EQ(ActvPxl::GetInstance(), &ActvPxl::INSTANCE);
  ActvPxl saved = ActvPxl::GetInstanceCopy();
  ActvPxl::GetInstance()->SetPos(1, 0, 0, 1);
  ActvPxl copy = ActvPxl::GetInstanceCopy();
  EXPECT_EQ(copy.GetX(), 1);
  EXPECT_EQ(copy.GetT(), 1);
  copy.SetPos(0, 0, 0, 0);
  EXPECT_EQ(ActvPxl::INSTANCE.GetX(), 1) << "the copy is not the instance";
  ActvPxl::INSTANCE.SetPos(saved);
  EXPECT_TRUE(ActvPxl::INSTANCE.IsEqual(saved));

  // A geometry without pixels converts without dividing by zero.
  ActvPxl z;
  z.SetPosIntrnl(3, 5, GeoInfo());
  EXPECT_FALSE(z.IsValid(GeoInfo()));
}

namespace {
struct Recorder : IBrshmAlgrCntxt {
  std::vector<std::pair<MapPos, bool>> seen;
  void ProcPnt(const Pnt& pnt, bool isEnd) override { seen.emplace_back(MapPos(pnt), isEnd); }
};
}  // namespace

TEST(IBrshmAlgrCntxt, BaseLineHooksDoNothing) {
  Recorder rec;
  IBrshmAlgrCntxt& cntxt = rec;
  Pnt first(0, 0), last(2, 0);
  cntxt.StartLine(first, last);
  cntxt.ProcPnt(first, true);
  cntxt.ProcPnt(Pnt(1, 0), false);
  cntxt.ProcPnt(last, true);
  cntxt.EndLine(first, last);
  ASSERT_EQ(rec.seen.size(), 3u);
  EXPECT_EQ(rec.seen[1].first, MapPos(1, 0));
  EXPECT_TRUE(rec.seen[0].second && !rec.seen[1].second && rec.seen[2].second);
}
