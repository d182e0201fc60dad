// Tiles and subsets of a project, and the reload of its sub-workspace file.
#include "store/model/DataSchm.h"
#include "store/model/Project.h"
#include "store/workspace/Wksp.h"

#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

// A project with a plain scene of the given size, not stored.
class ProjectTiles : public ::testing::Test {
protected:
  void SetScene(int w, int h) {
    prjct.ChngGeoInfo().SetSize(w, h);
    prjct.ChngGeoInfo().SetGeoRes(1.0);
  }
  DataInst* Tiles() const { return prjct.GetSubWksp() ? prjct.GetSubWksp()->FindChld("tiles", false) : nullptr; }
  Project prjct{static_cast<const DataTmpl*>(nullptr)};
  DString err;
};

} // namespace

TEST_F(ProjectTiles, GridNamesAndRestOfTheLastRowAndColumn) {
  SetScene(1000, 1000);
  ASSERT_TRUE(prjct.CreateTiles(300, 300, false, &err, nullptr)) << err.GetStr();
  DataInst* tiles = Tiles();
  ASSERT_NE(tiles, nullptr);
  ASSERT_EQ(tiles->GetNumChld(), 16);
  for (int i = 0; i < 16; ++i) {
    auto* tile = dynamic_cast<Project*>(tiles->GetChld(i));
    ASSERT_NE(tile, nullptr);
    char name[8];
    snprintf(name, sizeof name, "tile%02d", i);
    EXPECT_EQ(tile->GetName(), name);
    EXPECT_TRUE(tile->IsTile());
    const GeoInfo& g = tile->GetGeoInfoA();
    EXPECT_EQ(g.GetSizeX(), i % 4 == 3 ? 100 : 300) << i;
    EXPECT_EQ(g.GetSizeY(), i / 4 == 3 ? 100 : 300) << i;
    // Row 0 is at the top: its lower edge lies 300 pixels below the top.
    EXPECT_DOUBLE_EQ(g.GetGeoLLX(), 300.0 * (i % 4));
    EXPECT_DOUBLE_EQ(g.GetGeoLLY(), i / 4 == 3 ? 0.0 : 1000.0 - 300.0 * (i / 4 + 1));
  }
  int x = 0, y = 0;
  double scale = 0;
  EXPECT_TRUE(prjct.GetTileSize(&x, &y, &scale));
  EXPECT_EQ(x, 300);
  EXPECT_EQ(y, 300);
  EXPECT_DOUBLE_EQ(scale, 1.0);
  // A second cut is refused, and so is a cut of a tile.
  EXPECT_FALSE(prjct.CreateTiles(300, 300, false, &err, nullptr));
  EXPECT_EQ(err, "Selected project(s) already have tiles!");
  EXPECT_FALSE(static_cast<Project*>(tiles->GetChld(0))->CreateTiles(100, 100, false, &err, nullptr));
  EXPECT_EQ(err, "Cannot create tiles from tile.");
}

TEST_F(ProjectTiles, SmallRestJoinsTheLastTile) {
  SetScene(1002, 1002);
  ASSERT_TRUE(prjct.CreateTiles(500, 500, false, &err, nullptr));
  ASSERT_EQ(Tiles()->GetNumChld(), 4);
  EXPECT_EQ(Tiles()->GetChld(0)->GetName(), "tile0");
  EXPECT_EQ(static_cast<Project*>(Tiles()->GetChld(3))->GetGeoInfoA().GetSizeX(), 502);
}

TEST_F(ProjectTiles, RefusalsLeaveNothingBehind) {
  struct {
    int w, h, sx, sy;
    const char* msg;
  } cases[] = {
      {1000, 1000, 100, 99, "Tile size has to be at least 100x100."},
      {40100, 25000, 100, 100, "Cannot create more than 100000 tiles."},
  };
  for (const auto& c : cases) {
    SetScene(c.w, c.h);
    EXPECT_FALSE(prjct.CreateTiles(c.sx, c.sy, false, &err, nullptr));
    EXPECT_EQ(err, c.msg);
    EXPECT_EQ(Tiles(), nullptr);
  }
}

TEST_F(ProjectTiles, HundredThousandTilesAreAllowed) {
  SetScene(40000, 25000);
  ASSERT_TRUE(prjct.CreateTiles(100, 100, false, &err, nullptr)) << err.GetStr();
  EXPECT_EQ(Tiles()->GetNumChld(), 100000);
  EXPECT_EQ(Tiles()->GetChld(0)->GetName(), "tile000000");
  EXPECT_EQ(Tiles()->GetChld(99999)->GetName(), "tile099999");
}

TEST_F(ProjectTiles, SliceBlocksCountFromTheTop) {
  SetScene(200, 12 * 200);
  prjct.ChngGeoInfo().SetSliceCount(12);
  ASSERT_TRUE(prjct.CreateTiles(200, 200, 5, 1, false, &err, nullptr));
  ASSERT_EQ(Tiles()->GetNumChld(), 2);
  const GeoInfo& first = static_cast<Project*>(Tiles()->GetChld(0))->GetGeoInfoA();
  const GeoInfo& second = static_cast<Project*>(Tiles()->GetChld(1))->GetGeoInfoA();
  EXPECT_DOUBLE_EQ(first.GetGeoLSlice(), 7.0);
  EXPECT_EQ(first.GetSliceCount(), 5);
  EXPECT_DOUBLE_EQ(second.GetGeoLSlice(), 0.0);
  EXPECT_EQ(second.GetSliceCount(), 7);
}

TEST_F(ProjectTiles, SubsetNamesAvoidTakenOnes) {
  SetScene(1000, 1000);
  Project* a = prjct.CreateSubset(0, 0, 100, 100, "A", 1.0, false, nullptr, false);
  Project* a2 = prjct.CreateSubset(0, 0, 100, 100, "A", 1.0, false, nullptr, false);
  Project* a3 = prjct.CreateSubset(10, 20, 110, 70, "A", 2.0, false, nullptr, false);
  ASSERT_TRUE(a && a2 && a3);
  EXPECT_EQ(a->GetName(), "A");
  EXPECT_EQ(a2->GetName(), "A_2");
  EXPECT_EQ(a3->GetName(), "A_3");
  EXPECT_EQ(a3->GetParent()->GetName(), "subsets");
  // Half the resolution: half the pixels; the corner is the box's lower left.
  const GeoInfo& g = a3->GetGeoInfoA();
  EXPECT_EQ(g.GetSizeX(), 50);
  EXPECT_EQ(g.GetSizeY(), 25);
  EXPECT_DOUBLE_EQ(g.GetGeoLLX(), 10.0);
  EXPECT_DOUBLE_EQ(g.GetGeoLLY(), 1000.0 - 70.0);
  EXPECT_EQ(prjct.CreateSubset(5, 0, 5, 100, "Z", 1.0, false, nullptr, false), nullptr);
}

namespace {

class SubWksp : public ProjectTiles {
protected:
  void SetUp() override {
    fldr = prjct.MakeSubFldr("x", nullptr);
    for (const char* name : {"auto", "manual"}) {
      auto* sub = new Project(static_cast<const DataTmpl*>(nullptr));
      sub->SetName(name);
      sub->SetAutoPrjct(std::string(name) == "auto");
      fldr->AddChld(sub);
    }
    prjct.SetStatusID("PROCESSED", 0);
  }
  void Write(const std::string& text) { std::ofstream(path) << text; }
  vyrtest::TempDir dir;
  std::string path = dir / "sub.xml";
  DataInst* fldr = nullptr;
};

} // namespace

TEST_F(SubWksp, UnreadableFileChangesNothing) {
  Write("<data-inst name=\"\" type=\"Folder\"><unclosed");
  EXPECT_FALSE(prjct.UpdateSubWksp(path.c_str(), false, nullptr, nullptr));
  EXPECT_EQ(fldr->GetNumChld(), 2);
}

TEST_F(SubWksp, AutomaticProjectMissingFromTheFileIsDeleted) {
  Write("<data-inst name=\"\" type=\"Folder\"><data-inst name=\"x\" type=\"TileList\"/></data-inst>");
  DVector<int64_t> ids, specs;
  EXPECT_TRUE(prjct.UpdateSubWksp(path.c_str(), false, &ids, &specs));
  ASSERT_EQ(fldr->GetNumChld(), 1);
  EXPECT_EQ(fldr->GetChld(0)->GetName(), "manual");
  EXPECT_EQ(ids.GetSize(), 1);
  // The stamp of the loaded file: an unchanged file is not read again.
  EXPECT_FALSE(prjct.GetSubWksp()->GetName().IsEmpty());
  EXPECT_FALSE(prjct.UpdateSubWksp(path.c_str(), false, nullptr, nullptr));
}
