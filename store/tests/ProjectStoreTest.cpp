// Saving and loading projects through the object cache on every store back
// end: batches and version rows, a refused batch that gives back its ids, roll-
// back to an older version, and the metadata-value cache.
#include "store/datastore/InfoTree.h"
#include "store/model/DataSchm.h"
#include "store/model/ImgLayer.h"
#include "store/model/ObjCache.h"
#include "store/model/Project.h"

#include "store/datastore/tests/StoreBackend.h"

#include <string>
#include <vector>

namespace {

class ProjectStore : public storetest::StoreSuite {
protected:
  void TearDown() override {
    Project::ClearMetaCache(0);
    StoreSuite::TearDown();
  }
  static ObjCache* Cache() { return Wksp::Instance()->GetCache(); }
  // A new project with one image layer under the workspace root.
  static Project* NewPrjct(const std::string& name) {
    auto* prjct = new Project(DataSchm::Instance()->FindDataTmpl("Project"));
    prjct->SetName(name.c_str());
    prjct->AddChld(new ImgLayer("L1"), true);
    Wksp::Instance()->AddChld(prjct);
    return prjct;
  }
  std::string Count(const std::string& table) { return Value("SELECT COUNT(*) FROM " + table); }
  // The metadata value, "<none>" when nothing is served.
  static std::string Meta(const Project* prjct, const char* name) {
    std::optional<DString> value = prjct->GetMetaVal(name);
    return value ? value->GetStr() : "<none>";
  }
};

TEST_P(ProjectStore, NewProjectsGetOneCurrentVersionEach) {
  ObjCache* cache = Cache();
  cache->LockFlush();
  std::vector<Project*> prjcts;
  for (int i = 0; i < 2001; ++i) prjcts.push_back(NewPrjct("P" + std::to_string(i)));
  ASSERT_EQ(cache->GetNewPrjcts().GetSize(), 2001);
  ASSERT_TRUE(cache->SaveChanges(true, false)) << Error();
  cache->UnLockFlush();
  EXPECT_TRUE(cache->GetNewPrjcts().IsEmpty());
  for (Project* prjct : {prjcts[0], prjcts[1999], prjcts[2000]}) {
    ASSERT_NE(prjct->GetObjID(), 0);
    EXPECT_EQ(cache->GetPrjctByObjID_NoLoad(prjct->GetObjID()), prjct);
    EXPECT_EQ(Value("SELECT COUNT(*) FROM vyrt_project_vers WHERE project_id = " + Id(prjct->GetObjID())), "1");
    EXPECT_EQ(Value("SELECT curr_ver_id FROM vyrt_projects WHERE id = " + Id(prjct->GetObjID())),
              Id(prjct->GetVerID()));
  }
  EXPECT_EQ(Count("vyrt_project_vers"), "2001");
  EXPECT_EQ(Value("SELECT COUNT(*) FROM vyrt_projects p, vyrt_project_vers v WHERE v.id = p.curr_ver_id AND "
                  "v.project_id = p.id"),
            "2001");
  EXPECT_EQ(Count("vyrt_img_layers"), "2001");

  // A stored project whose version was reset gets one more version row only.
  prjcts[5]->NewVersion();
  ASSERT_TRUE(cache->SaveChanges(false, false)) << Error();
  EXPECT_EQ(Value("SELECT COUNT(*) FROM vyrt_project_vers WHERE project_id = " + Id(prjcts[5]->GetObjID())), "2");
  EXPECT_EQ(Count("vyrt_scenes"), "2001");
  EXPECT_EQ(Count("vyrt_img_layers"), "2001");
}

TEST_P(ProjectStore, ARefusedBatchGivesBackItsIdsAndKeepsTheProjects) {
  ObjCache* cache = Cache();
  Project* stored = NewPrjct("Stored");
  ASSERT_TRUE(cache->SaveChanges(true, false)) << Error();
  ASSERT_TRUE(StoreConn::Instance()->CommitStore());
  const std::string scenes = Count("vyrt_scenes");

  std::vector<Project*> batch = {NewPrjct("A"), NewPrjct("B"), NewPrjct("C")};
  batch[1]->SetGuID(stored->GetGuID());
  EXPECT_FALSE(cache->SaveChanges(true, true));
  EXPECT_TRUE(Store()->IsError());
  for (Project* prjct : batch) {
    EXPECT_EQ(prjct->GetObjID(), 0) << prjct->GetName().GetStr();
    EXPECT_EQ(prjct->GetVerID(), 0) << prjct->GetName().GetStr();
    EXPECT_EQ(prjct->GetScnID(), 0) << prjct->GetName().GetStr();
    EXPECT_EQ(prjct->GetImpSpecID(), 0) << prjct->GetName().GetStr();
    EXPECT_EQ(prjct->GetParent(), Wksp::Instance());
  }
  EXPECT_EQ(cache->GetNewPrjcts().GetSize(), 3);
  // Nothing is written while the error stands; the closing commit rolls back.
  EXPECT_FALSE(cache->SaveChanges(true, true));
  EXPECT_EQ(cache->GetNewPrjcts().GetSize(), 3);
  EXPECT_FALSE(StoreConn::Instance()->CommitStore());
  Error();
  EXPECT_EQ(Count("vyrt_projects"), "1");
  EXPECT_EQ(Count("vyrt_scenes"), scenes);

  // Once the clash is gone the same projects are saved.
  batch[1]->SetGuID("{other}");
  ASSERT_TRUE(cache->SaveChanges(true, false)) << Error();
  for (Project* prjct : batch) EXPECT_NE(prjct->GetVerID(), 0);
  EXPECT_EQ(Count("vyrt_projects"), "4");
}

TEST_P(ProjectStore, RollbackToAnOlderVersion) {
  ObjCache* cache = Cache();
  Project* prjct = NewPrjct("A");
  std::vector<int64_t> vers;
  // Versions 1 to 4: "A", "A", "B" with remarks "reviewed", "A".
  const char* names[] = {"A", "A", "B", "A"};
  const char* remarks[] = {"", "", "reviewed", ""};
  for (int v = 0; v < 4; ++v) {
    if (v > 0) prjct->NewVersion();
    if (prjct->GetName() != names[v]) {
      prjct->SetName(names[v]);
      prjct->SetScnModified(true);
    }
    prjct->SetRmrks(remarks[v]);
    ASSERT_TRUE(cache->SaveChanges(false, false)) << Error();
    vers.push_back(prjct->GetVerID());
  }
  ASSERT_EQ(prjct->GetVersion(), 4);
  EXPECT_FALSE(prjct->RollbackToVer(0));
  EXPECT_FALSE(prjct->RollbackToVer(vers[3]));
  EXPECT_EQ(prjct->GetVerID(), vers[3]);

  ASSERT_TRUE(prjct->RollbackToVer(vers[2])) << Error();
  EXPECT_STREQ(prjct->GetName().GetStr(), "B");
  EXPECT_EQ(prjct->GetVerID(), 0);
  EXPECT_EQ(prjct->GetVersion(), 5);
  EXPECT_STREQ(prjct->GetRmrks().GetStr(), "Rollback from v.3 - reviewed");
  EXPECT_EQ(prjct->GetNumChld(), 1) << "the layers of the version";
  ASSERT_TRUE(cache->SaveChanges(false, false)) << Error();
  EXPECT_EQ(Value("SELECT s.name FROM vyrt_project_vers v, vyrt_scenes s WHERE s.id = v.scene_id AND v.id = " +
                  Id(prjct->GetVerID())),
            "B");

  ASSERT_TRUE(prjct->RollbackToVer(vers[1]));
  EXPECT_STREQ(prjct->GetName().GetStr(), "A");
  EXPECT_EQ(prjct->GetVersion(), 6);
  EXPECT_STREQ(prjct->GetRmrks().GetStr(), "Rollback from v.2");

  // A version of another project's row, or one that is not there, changes nothing.
  EXPECT_FALSE(prjct->RollbackToVer(999999));
  EXPECT_STREQ(prjct->GetName().GetStr(), "A");
}

TEST_P(ProjectStore, MetadataValuesAreCachedForAHundredAndOneProjects) {
  ObjCache* cache = Cache();
  std::vector<Project*> prjcts;
  for (int i = 0; i < 103; ++i) prjcts.push_back(NewPrjct("M" + std::to_string(i)));
  ASSERT_TRUE(cache->SaveChanges(true, false)) << Error();
  auto writeMeta = [&](Project* prjct, const char* value) {
    InfoTree tree;
    auto* meta = new InfoNode("meta_data");
    InfoNode* name = meta->AddChld(new InfoNode("md_name", "Stain"));
    name->AddChld(new InfoNode("md_value", "first"));
    name->AddChld(new InfoNode("md_value", value));
    SetInfoTreeNode(&tree, meta);
    ASSERT_TRUE(Store()->SavePrjctInfoTree(prjct->GetObjID(), &tree)) << Error();
  };
  for (int i = 0; i < 102; ++i) writeMeta(prjcts[i], "old");

  EXPECT_EQ(Meta(prjcts[0], "Stain"), "old") << "the later of two rows";
  EXPECT_EQ(Meta(prjcts[0], "Other"), "");
  EXPECT_EQ(Meta(prjcts[102], "Stain"), "<none>") << "no meta_data entry";
  Project unstored(DataSchm::Instance()->FindDataTmpl("Project"));
  EXPECT_EQ(Meta(&unstored, "Stain"), "<none>");

  Project::ClearMetaCache(0);
  for (int i = 0; i < 101; ++i) ASSERT_TRUE(prjcts[i]->GetMetaVal("Stain").has_value());
  writeMeta(prjcts[0], "new");
  writeMeta(prjcts[1], "new");
  EXPECT_EQ(Meta(prjcts[101], "Stain"), "old"); // the 102nd drops project 0
  EXPECT_EQ(Meta(prjcts[1], "Stain"), "old") << "still cached";
  EXPECT_EQ(Meta(prjcts[0], "Stain"), "new") << "read again";
  Project::ClearMetaCache(prjcts[1]->GetObjID());
  EXPECT_EQ(Meta(prjcts[1], "Stain"), "new");
}

} // namespace

STORE_SUITE_BACKENDS(ProjectStore);
