// Runs of the workspace and deleting subtrees of the data tree, on every store
// back end.
#include "store/datastore/InfoTree.h"
#include "store/model/DataSchm.h"
#include "store/model/Fldr.h"
#include "store/model/ImgLayer.h"
#include "store/model/ObjCache.h"
#include "store/model/Project.h"
#include "store/model/RunMngr.h"

#include "store/datastore/tests/StoreBackend.h"

#include "store/datastore/QueryEngine.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// Runs belong to the version of the job rule set: a stored version 5.
void UseJobRlstIn(storetest::StoreBackend& db) {
  ASSERT_TRUE(db.Exec("INSERT INTO vyrt_rulesets (id, name, access_ctrl_id) VALUES (1,'R',0)")) << db.Error();
  ASSERT_TRUE(db.Exec("INSERT INTO vyrt_ruleset_vers (id, ruleset_id, oper_id, version) VALUES (5,1,0,1)"))
      << db.Error();
  Wksp::Instance()->GetJobRlst()->SetVerID(5);
}

class RunStore : public storetest::StoreSuite {
protected:
  void UseJobRlst() { UseJobRlstIn(db); }
};

TEST_P(RunStore, StoreCurrRunReusesTheRunAndRecordsEachSubmission) {
  RunMngr* runs = Wksp::Instance()->GetRunMngr();
  EXPECT_TRUE(runs->IsAddOnRun());
  runs->SetRunName(nullptr, false);
  EXPECT_EQ(runs->StoreCurrRun(), 0);
  EXPECT_EQ(Value("SELECT COUNT(*) FROM vyrt_runs"), "0");

  UseJobRlst();
  runs->SetRunName("Run A", false);
  EXPECT_FALSE(runs->IsAddOnRun());
  Wksp::Instance()->SetStatusTime(111);
  int64_t first = runs->StoreCurrRun();
  ASSERT_NE(first, 0) << Error();
  Wksp::Instance()->SetStatusTime(222);
  EXPECT_EQ(runs->StoreCurrRun(), first);
  EXPECT_EQ(Value("SELECT COUNT(*) FROM vyrt_runs"), "1");
  EXPECT_EQ(Value("SELECT name, ruleset_ver_id FROM vyrt_runs WHERE workspace_id = " + Id(db.wksp)), "Run A|5");

  InfoTree tree;
  ASSERT_TRUE(Store()->LoadRunInfoTree(first, &tree));
  ASSERT_NE(tree.Find("description"), nullptr);
  EXPECT_STREQ(tree.Find("description")->GetText(), "a nice run");
  EXPECT_EQ(tree.Find("description")->GetChldCount(), 0);
  InfoNode* jobs = tree.Find("jobs");
  ASSERT_NE(jobs, nullptr);
  ASSERT_EQ(jobs->GetChldCount(), 2);
  EXPECT_EQ(jobs->GetChld(0)->GetName(), "time");
  EXPECT_EQ(jobs->GetChld(0)->GetInt(), 111);
  EXPECT_EQ(jobs->GetChld(1)->GetInt(), 222);

  // A copy keeps name and flag.
  RunMngr copy(*runs);
  EXPECT_EQ(copy.GetRunName(), "Run A");
  EXPECT_FALSE(copy.IsAddOnRun());
}

STORE_SUITE_BACKENDS(RunStore);

// A tree of folders that exist only in memory, with stored projects:
// "Plate [2]"/A, "Plate 2"/B and the automatic "Plate 2"/Auto, and C at the root.
class DeleteStore : public storetest::StoreSuite {
protected:
  void SetUp() override {
    StoreSuite::SetUp();
    if (IsSkipped() || HasFailure()) return;
    Wksp* wksp = Wksp::Instance();
    brackets = wksp->AddChld(new Fldr("Plate [2]", DataSchm::Instance()->FindDataTmpl("Folder")), true);
    plain = wksp->AddChld(new Fldr("Plate 2", DataSchm::Instance()->FindDataTmpl("Folder")), true);
    a = NewPrjct(brackets, "A");
    b = NewPrjct(plain, "B");
    autoPrjct = NewPrjct(plain, "Auto");
    autoPrjct->SetAutoPrjct(true);
    c = NewPrjct(wksp, "C");
    ASSERT_TRUE(wksp->GetCache()->SaveChanges(true, false)) << Error();
  }
  static Project* NewPrjct(DataInst* parent, const char* name) {
    auto* prjct = new Project(DataSchm::Instance()->FindDataTmpl("Project"));
    prjct->SetName(name);
    prjct->AddChld(new ImgLayer("L1"), true);
    parent->AddChld(prjct);
    return prjct;
  }
  // The names of the projects that the workspace holds, in name order.
  storetest::Rows_t Attached() {
    return Rows("SELECT full_name_path FROM vyrt_projects WHERE workspace_id = " + Id(db.wksp) +
                " ORDER BY full_name_path");
  }

  void UseJobRlst() { UseJobRlstIn(db); }

  DataInst* brackets = nullptr;
  DataInst* plain = nullptr;
  Project* a = nullptr;
  Project* b = nullptr;
  Project* autoPrjct = nullptr;
  Project* c = nullptr;
};

TEST_P(DeleteStore, TheRootIsRefusedBeforeTheStoreChanges) {
  const storetest::Rows_t all = {"C", "Plate 2/Auto", "Plate 2/B", "Plate [2]/A"};
  ASSERT_EQ(Attached(), all);
  EXPECT_FALSE(DataInst::DelDataRcrsv(nullptr, false, false));
  EXPECT_FALSE(DataInst::DelDataRcrsv(Wksp::Instance(), false, false));
  EXPECT_EQ(Attached(), all);
  EXPECT_EQ(Wksp::Instance()->GetNumChld(), 3);

  // With the automatic-only flag the root's automatic projects leave the
  // workspace and the tree stays as it is.
  EXPECT_TRUE(DataInst::DelDataRcrsv(Wksp::Instance(), false, true));
  EXPECT_EQ(Attached(), (storetest::Rows_t{"C", "Plate 2/B", "Plate [2]/A"}));
  EXPECT_EQ(plain->GetNumChld(), 2);
}

TEST_P(DeleteStore, AFolderPathMatchesLiterally) {
  // "[2]" is no character class: "Plate 2" keeps its projects.
  ASSERT_TRUE(DataInst::DelDataRcrsv(brackets, false, false));
  EXPECT_EQ(Attached(), (storetest::Rows_t{"C", "Plate 2/Auto", "Plate 2/B"}));
  EXPECT_EQ(Wksp::Instance()->GetNumChld(), 2);
  EXPECT_EQ(Wksp::Instance()->FindChld(DString("Plate [2]"), false), nullptr);

  // Deleting the last projects of a folder that exists only in memory takes
  // the folder with them.
  ASSERT_TRUE(DataInst::DelDataRcrsv(b, false, false));
  EXPECT_EQ(Attached(), (storetest::Rows_t{"C", "Plate 2/Auto"}));
  EXPECT_EQ(plain->GetNumChld(), 1);
  ASSERT_TRUE(DataInst::DelDataRcrsv(autoPrjct, false, false));
  EXPECT_EQ(Attached(), (storetest::Rows_t{"C"}));
  EXPECT_EQ(Wksp::Instance()->GetNumChld(), 1);
  EXPECT_EQ(Wksp::Instance()->GetChld(0), c);
}

TEST_P(DeleteStore, ChildProjectsAreFoundThroughTheStore) {
  EXPECT_EQ(Wksp::Instance()->GetChldPrjct(DString("C")), c);
  EXPECT_EQ(Wksp::Instance()->GetChldPrjct(DString("X")), nullptr);
  Query query(0);
  brackets->GetFilterPrjctsRcrsv(&query, false);
  query.SetObjType(Query::eObjPrjTbl);
  QueryExecItr rows(query, nullptr);
  rows.AddQCol("project_id", QueryResult::eColKey);
  std::vector<int64_t> ids;
  for (rows.Frst(); rows.Cont(); rows.Next()) ids.push_back(rows.NextKey());
  EXPECT_EQ(ids, std::vector<int64_t>{a->GetObjID()});
}

TEST_P(DeleteStore, TopLevelProjectsOfTheRootAreListedFromTheStore) {
  std::unique_ptr<Project::InFldrItr> itr(new Project::InFldrItr(Wksp::Instance()));
  itr->Next();
  Project::InFldrItr copy(*itr);
  itr.reset();
  // The folders exist only in memory, so every project lies in no folder.
  EXPECT_EQ(copy.Size(), 4);
  EXPECT_EQ(copy.Indx(), 1);
  std::vector<int64_t> ids;
  for (copy.Frst(); copy.Cont(); copy.Next()) ids.push_back(copy->GetPrjctID());
  std::sort(ids.begin(), ids.end());
  std::vector<int64_t> want = {a->GetObjID(), b->GetObjID(), autoPrjct->GetObjID(), c->GetObjID()};
  std::sort(want.begin(), want.end());
  EXPECT_EQ(ids, want);
  // A stored project is answered from the store: it has no stored sub-projects.
  Project::SubPrjctItr subs(c);
  EXPECT_EQ(subs.Size(), 0);
}

TEST_P(DeleteStore, RollbackAllResetsToTheFirstVersionAndDetachesAutomaticProjects) {
  ObjCache* cache = Wksp::Instance()->GetCache();
  c->NewVersion();
  c->SetName("C2");
  c->SetScnModified(true);
  ASSERT_TRUE(cache->SaveChanges(false, false)) << Error();
  const std::string cId = Id(c->GetObjID());
  ASSERT_EQ(Value("SELECT v.version FROM vyrt_projects p, vyrt_project_vers v WHERE v.id = p.curr_ver_id AND p.id = " +
                  cId),
            "2");

  DVector<DataInstHndl> nodes;
  nodes.Add(DataInstHndl(c->GetObjID(), DataInstHndl::ePrjctID));
  nodes.Add(DataInstHndl(plain));
  ASSERT_TRUE(Wksp::Instance()->GetRunMngr()->RollbackAll(&nodes, true)) << Error();
  // C is back at its first version, numbered 1 again, under its first name.
  EXPECT_EQ(Value("SELECT v.version FROM vyrt_projects p, vyrt_project_vers v WHERE v.id = p.curr_ver_id AND p.id = " +
                  cId),
            "1");
  EXPECT_EQ(Value("SELECT COUNT(*) FROM vyrt_project_vers WHERE version IS NOT NULL AND project_id = " + cId), "1");
  EXPECT_EQ(Value("SELECT s.name FROM vyrt_projects p, vyrt_project_vers v, vyrt_scenes s WHERE v.id = p.curr_ver_id "
                  "AND s.id = v.scene_id AND p.id = " + cId),
            "C");
  // The automatic project of "Plate 2" left the workspace; the tree kept it.
  EXPECT_EQ(Attached(), (storetest::Rows_t{"C", "Plate 2/B", "Plate [2]/A"}));
  EXPECT_EQ(plain->GetNumChld(), 2);

  // The root has no parent: its automatic projects are detached all the same.
  DVector<DataInstHndl> empty;
  EXPECT_TRUE(Wksp::Instance()->GetRunMngr()->RollbackAll(&empty, false));
}

TEST_P(DeleteStore, EraseRunTakesTheRunOutOfItsProjects) {
  UseJobRlst();
  RunMngr* runs = Wksp::Instance()->GetRunMngr();
  runs->SetRunName("Run A", true);
  const int64_t run = runs->StoreCurrRun();
  ASSERT_NE(run, 0) << Error();
  c->NewVersion();
  c->SetRunID(run);
  ASSERT_TRUE(Wksp::Instance()->GetCache()->SaveChanges(false, false)) << Error();
  const std::string curr = "SELECT v.version, v.run_id FROM vyrt_projects p, vyrt_project_vers v WHERE v.id = "
                           "p.curr_ver_id AND p.id = " + Id(c->GetObjID());
  ASSERT_EQ(Value(curr), "2|" + Id(run));

  EXPECT_TRUE(runs->EraseRun(run)) << Error();
  EXPECT_EQ(Value("SELECT workspace_id FROM vyrt_runs WHERE id = " + Id(run)), "NULL");
  // A new current version copied from the first one, numbered above the run's.
  EXPECT_EQ(Value(curr), "3|NULL");
  // No current version refers to the automatic project: it leaves the workspace.
  EXPECT_EQ(Attached(), (storetest::Rows_t{"C", "Plate 2/B", "Plate [2]/A"}));
}

STORE_SUITE_BACKENDS(DeleteStore);

} // namespace
