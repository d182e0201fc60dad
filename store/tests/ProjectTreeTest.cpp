// Projects read from the store find their place in the data tree: under their
// folder, or in a folder of their parent project's sub-workspace.
#include "store/datastore/StoreSQLite.h"
#include "store/model/DataSchm.h"
#include "store/model/Fldr.h"
#include "store/model/ObjCache.h"
#include "store/model/Operation.h"
#include "store/model/Project.h"
#include "store/workspace/Wksp.h"

#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class ProjectTree : public ::testing::Test {
protected:
  ProjectTree() : store((dir / "T.vpj").c_str(), true) { cache.SetStore(&store); }
  void TearDown() override { root->RmvAllChld(true); }
  // The names from the node's parent up to the workspace root.
  std::string Place(const DataInst* node) const {
    std::string out;
    for (const DataInst* up = node->GetParent(); up && up != root; up = up->GetParent())
      out += std::string(up->GetName().GetStr()) + "/";
    return out;
  }
  vyrtest::TempDir dir;
  StoreSQLite store;
  ObjCache cache;
  Wksp* root = Wksp::Instance();
};

} // namespace

TEST_F(ProjectTree, SubFoldersOfTheSubWorkspace) {
  Project prjct(int64_t{0});
  EXPECT_EQ(prjct.GetExtInst(), nullptr);
  DataInst* sub = prjct.MakeSubFldr(nullptr, nullptr);
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->GetParent(), &prjct);
  DataInst* tiles = prjct.MakeSubFldr("tiles", nullptr);
  ASSERT_NE(tiles, nullptr);
  EXPECT_EQ(prjct.MakeSubFldr("tiles", nullptr), tiles);
  EXPECT_EQ(tiles->GetParent(), &prjct);
  EXPECT_EQ(tiles->GetDataTmpl()->GetName(), "TileList");
  EXPECT_EQ(prjct.GetExtInst(), sub);
  EXPECT_EQ(sub->GetNumChld(), 1);
  // Names are cleaned; a folder inside another one keeps that one as parent.
  DataInst* inner = prjct.MakeSubFldr("a/b", tiles);
  EXPECT_EQ(inner->GetName(), "a_b");
  EXPECT_EQ(inner->GetParent(), tiles);
}

TEST_F(ProjectTree, SetPrntIDsBySubType) {
  auto* fldr = new Fldr("F");
  fldr->SetObjID(3);
  root->AddChld(fldr);
  cache.AddToIndx(fldr);
  auto* parent = new Project(int64_t{0});
  parent->SetName("P");
  parent->SetObjID(5);
  fldr->AddChld(parent);
  cache.AddToIndx(parent);
  struct {
    char type;
    const char* path;
    int64_t fldrId;
    int64_t parentId;
    const char* place;
  } cases[] = {
      {'S', "A/B/C/D", 3, 5, "subsets/B/P/F/"},
      {'O', "A/B/C/D", 3, 5, "C/P/F/"},
      {'R', "D", 0, 5, "x/P/F/"},
      {'T', "A/B/C/D", 0, 5, "tiles/P/F/"},
      {'S', "A/B/C/D", 0, 5, "subsets/B/P/F/"},
      {'Z', "A/B/C/D", 3, 5, "F/"},
      {'O', "A/B/C/D", 3, 77, "F/"},
      {'O', "", 0, 5, ""},
      {'\0', "A/B", 0, 0, ""},
  };
  int64_t id = 100;
  for (const auto& c : cases) {
    auto* prjct = new Project(int64_t{0});
    prjct->SetObjID(++id);
    prjct->SetPrntIDs(&cache, c.fldrId, c.parentId, c.type, c.path);
    EXPECT_EQ(Place(prjct), c.place) << c.type << " " << c.path;
    EXPECT_EQ(cache.GetPrjctByObjID_NoLoad(id), prjct);
  }
  // One "subsets" folder in one "B" folder.
  EXPECT_EQ(parent->GetExtInst()->GetNumChld(), 4);
  // A project that has a place keeps it.
  Project* placed = cache.GetPrjctByObjID_NoLoad(101);
  DataInst* before = placed->GetParent();
  placed->SetPrntIDs(&cache, 3, 0, 'O', "A/B");
  EXPECT_EQ(placed->GetParent(), before);
}

TEST(OperationIds, NoCurrentOperation) {
  EXPECT_EQ(Operation::GetCurr(), nullptr);
  EXPECT_EQ(Operation::GetCurrWkspOperID(), 0);
}
