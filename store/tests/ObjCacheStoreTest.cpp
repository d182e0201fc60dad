// The object cache against a real SQLite store: batches of the project save,
// the save at 2000 pending projects, loading by id and GUID, dropping
// projects, a failed layer read, the store check and the closing save of an
// operation.
#include "store/model/DataSchm.h"
#include "store/model/Fldr.h"
#include "store/model/ImgLayer.h"
#include "store/model/ObjCache.h"
#include "store/model/Operation.h"
#include "store/model/Project.h"
#include "store/workspace/DoseSettings.h"

#include "store/datastore/tests/ConnectedStore.h"

#include <string>
#include <vector>

namespace {

// Records the size of every project and version batch, and fails the
// thematic-layer read on request.
class CountingStore : public StoreSQLite {
public:
  using StoreSQLite::StoreSQLite;
  bool InsertPrjcts(const DVector<Project*>* prjcts) override {
    prjctBatches.push_back(prjcts->GetSize());
    return StoreSQLite::InsertPrjcts(prjcts);
  }
  bool InsertCurrPrjctVers(const DVector<Project*>& prjcts) override {
    verBatches.push_back(prjcts.GetSize());
    return StoreSQLite::InsertCurrPrjctVers(prjcts);
  }
  bool LoadThmLayers(const DVector<Scene*>* scenes) override {
    return !failThm && StoreSQLite::LoadThmLayers(scenes);
  }
  std::vector<int> prjctBatches, verBatches;
  bool failThm = false;
};

class ObjCacheStore : public ConnectedStore {
protected:
  static Project* MakePrjct(const char* name) {
    auto* prjct = new Project(DataSchm::Instance()->FindDataTmpl("Project"));
    prjct->SetName(name);
    prjct->AddChld(new ImgLayer("L"), true);
    return prjct;
  }
  static Project* NewPrjct(const char* name, DataInst* parent = nullptr) {
    Project* prjct = MakePrjct(name);
    (parent ? parent : Wksp::Instance())->AddChld(prjct);
    return prjct;
  }
  static ObjCache* Cache() { return StoreConn::Instance()->GetCache(); }
  // A project saved, released from the tree and committed; its id and GUID.
  int64_t SavedPrjct(const char* name, std::string& guid) {
    guid = NewPrjct(name)->GetGuID().GetStr();
    EXPECT_TRUE(Cache()->SaveChanges(true, true));
    EXPECT_TRUE(StoreConn::Instance()->CommitStore());
    std::vector<std::string> ids = Rows("SELECT id FROM vyrt_projects WHERE guid_str = '" + guid + "'");
    return ids.empty() ? 0 : std::stoll(ids[0]);
  }
};

} // namespace

TEST_F(ObjCacheStore, SaveWorksInBatchesOfTwoThousand) {
  CountingStore counting((dir / "Count.vpj").c_str(), false);
  DVector<Project*> prjcts;
  // In the tree (not indexed) so that their paths differ; the tree owns them.
  for (int i = 0; i < 2001; ++i)
    prjcts.Add(static_cast<Project*>(Wksp::Instance()->AddChld(MakePrjct(("P" + std::to_string(i)).c_str()), true)));
  DString error;
  ASSERT_TRUE(Project::SaveToDB(prjcts, &counting)) << counting.GetErrorMsg(&error, true)->GetStr();
  EXPECT_EQ(counting.prjctBatches, (std::vector<int>{2000, 1}));
  EXPECT_EQ(counting.verBatches, (std::vector<int>{2000, 1}));
  EXPECT_EQ(QueryRows(counting.GetSQLite(), "SELECT COUNT(*), COUNT(DISTINCT project_id) FROM vyrt_project_vers"),
            std::vector<std::string>{"2001|2001"});
  // Stored projects without changes get a version row each and nothing else.
  counting.prjctBatches.clear();
  ASSERT_TRUE(Project::SaveToDB(prjcts, &counting)) << counting.GetErrorMsg(&error, true)->GetStr();
  EXPECT_TRUE(counting.prjctBatches.empty());
  EXPECT_EQ(QueryRows(counting.GetSQLite(), "SELECT COUNT(*) FROM vyrt_scenes"), std::vector<std::string>{"2001"});
  EXPECT_TRUE(Project::SaveToDB(DVector<Project*>(), nullptr));
  EXPECT_FALSE(Project::SaveToDB(prjcts, nullptr));
}

TEST_F(ObjCacheStore, TheTwoThousandthPendingProjectSavesAndReleasesThePending) {
  ObjCache* cache = Cache();
  cache->LockFlush();
  for (int i = 0; i < 2001; ++i) NewPrjct(("L" + std::to_string(i)).c_str());
  EXPECT_EQ(cache->GetNewPrjcts().GetSize(), 2001) << "the flush lock holds the save back";
  cache->UnLockFlush();
  Project* next = NewPrjct("next");
  EXPECT_EQ(cache->GetNewPrjcts().GetSize(), 1);
  EXPECT_EQ(cache->GetNewPrjcts()[0], next);
  EXPECT_EQ(Wksp::Instance()->GetNumChld(), 1) << "saved projects left the tree";
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM vyrt_projects"), std::vector<std::string>{"2001"});
  // A saved project comes back from the store on request.
  Project* again = cache->GetPrjctByObjID(1);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->GetParent(), Wksp::Instance());
  EXPECT_EQ(again->GetNumChld(), 1);
}

TEST_F(ObjCacheStore, LoadingByIdAndGuidDroppingAndFailedReads) {
  std::string guid;
  int64_t id = SavedPrjct("A", guid);
  ASSERT_NE(id, 0);
  ObjCache* cache = Cache();
  EXPECT_EQ(cache->GetPrjctByObjID(0), nullptr);
  Project* prjct = cache->GetPrjctByObjID(id);
  ASSERT_NE(prjct, nullptr);
  EXPECT_EQ(cache->GetPrjctByObjID(id), prjct);
  EXPECT_EQ(cache->GetPrjctByGuID(guid.c_str(), false), prjct);
  EXPECT_EQ(prjct->GetParent(), Wksp::Instance());

  // Dropping erases the indexes and the node; sub-projects are reported.
  prjct->MakeSubFldr("tiles", nullptr)->AddChld(MakePrjct("T"), true);
  bool hadSub = false;
  cache->InvalidatePrjcts(&id, 1, &hadSub);
  EXPECT_TRUE(hadSub);
  EXPECT_EQ(cache->GetPrjctByObjID_NoLoad(id), nullptr);
  EXPECT_EQ(cache->GetPrjctByGuID_NoLoad(guid.c_str()), nullptr);
  EXPECT_EQ(Wksp::Instance()->GetNumChld(), 0);
  Project* loaded = cache->GetPrjctByGuID(guid.c_str(), false);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->GetObjID(), id);

  // A missing id is remembered; a deleted project's GUID is marked.
  EXPECT_EQ(cache->GetPrjctByObjID(4242), nullptr);
  Exec("INSERT INTO vyrt_projects (id, guid_str, curr_ver_id) VALUES (4242, 'G2', 1)");
  EXPECT_EQ(cache->GetPrjctByObjID(4242), nullptr) << "answered from the index";
  cache->InvalidatePrjcts(&id, 1, nullptr);
  Exec("UPDATE vyrt_projects SET workspace_id = NULL WHERE id = " + std::to_string(id));
  EXPECT_EQ(cache->GetPrjctByGuID(guid.c_str(), false), nullptr);
  EXPECT_EQ(cache->GetPrjctByGuID(guid.c_str(), false), nullptr);
  Project* deleted = cache->GetPrjctByGuID(guid.c_str(), true);
  ASSERT_NE(deleted, nullptr);
  EXPECT_TRUE(deleted->IsDeleted());

  // A failed layer read fails the load and leaves nothing in the tree or the indexes.
  ASSERT_TRUE(StoreConn::Instance()->CommitStore());
  CountingStore failing((dir / "C.vpj").c_str(), true);
  failing.failThm = true;
  ObjCache own;
  own.SetStore(&failing);
  const int children = Wksp::Instance()->GetNumChld();
  Project probe(id);
  EXPECT_FALSE(probe.LoadFromDB(true, 0, &own));
  EXPECT_EQ(probe.GetParent(), nullptr);
  EXPECT_EQ(own.GetPrjctByObjID(id), nullptr);
  EXPECT_EQ(Wksp::Instance()->GetNumChld(), children);
  EXPECT_EQ(cache->GetPrjctByGuID_NoLoad(guid.c_str()), deleted) << "the other cache keeps its entry";
  failing.failThm = false;
  EXPECT_TRUE(probe.LoadFromDB(true, 0, nullptr));
  own.SetStore(nullptr);
}

TEST_F(ObjCacheStore, LoadingMovesTheFilePathIntoTheProjectFileItem) {
  Project* prjct = NewPrjct("F");
  prjct->SetRlstVerID(7);
  ExportItem item("Table", ExportItem::eTable, "/out/t.csv", "CSV", nullptr, nullptr);
  prjct->GetExportSpec().AddItem(item);
  ASSERT_TRUE(Cache()->SaveChanges(true, true));
  Exec("INSERT INTO vyrt_extrn_files (id, filepath) VALUES (900, '/out/F.v1.vpr')");
  Exec("UPDATE vyrt_project_vers SET file_id = 900");
  Project* loaded = Cache()->GetPrjctByObjID(1);
  ASSERT_NE(loaded, nullptr);
  ExportSpec& spec = loaded->GetExportSpec();
  ASSERT_EQ(spec.GetItemCount(), 2);
  ASSERT_NE(spec.GetPrjctFileItem(), nullptr);
  EXPECT_STREQ(spec.GetPrjctFileItem()->GetPath().GetStr(), "/out/F.v1.vpr");
  EXPECT_EQ(spec.GetPrjctFileItem()->GetRlstVerID(), 7);
  EXPECT_NE(spec.GetObjID(), 0) << "the stored specification keeps its id";
  EXPECT_TRUE(loaded->GetFilePathDirect().IsEmpty());
  EXPECT_STREQ(loaded->GetProjectFilePath().GetStr(), "/out/F.v1.vpr");
}

TEST_F(ObjCacheStore, StoreCheckAndClosingOperationSaveThePendingWork) {
  // A store in error writes nothing: the work stays pending with id 0.
  Project* prjct = NewPrjct("V");
  EXPECT_FALSE(store->GetStmt()->Execute("SELECT * FROM no_such_table"));
  DString error;
  EXPECT_FALSE(StoreConn::Instance()->ValidateStore(&error, nullptr));
  EXPECT_FALSE(error.IsEmpty());
  EXPECT_EQ(prjct->GetObjID(), 0);
  EXPECT_EQ(Cache()->GetNewPrjcts().GetSize(), 1);

  // The operation's close writes the settings and the pending projects and folders.
  Wksp* wksp = Wksp::Instance();
  wksp->SetPresent(true);
  auto* fldr = new Fldr("Plate", DataSchm::Instance()->FindDataTmpl("Folder"));
  wksp->AddChld(fldr);
  wksp->AddRsltParam(11, "Area", 0);
  DoseCompound* cmpnd = wksp->AddDoseCompound(new DoseCompound("C", 5));
  wksp->AddDoseSettings(new DoseSettings(cmpnd->GetID(), 1, 0, 11)); // a folder that never gets an id
  wksp->AddInputFolder("/data/in");
  wksp->SetJSUrl("http://js");
  DString err;
  Operation* oper = Operation::Create(Operation::eEdit, err);
  ASSERT_NE(oper, nullptr) << err.GetStr();
  ASSERT_TRUE(oper->Close());
  EXPECT_NE(prjct->GetVerID(), 0);
  EXPECT_NE(fldr->GetObjID(), 0);
  EXPECT_FALSE(wksp->IsInfoModified());
  EXPECT_EQ(wksp->GetNumDoseSettings(), 0) << "the fit of a folder the cache does not know is dropped";
  std::string w = std::to_string(wksp->GetWkspID());
  EXPECT_EQ(Rows("SELECT value_text FROM vyrt_workspace_info WHERE info_type = 'js_url' AND workspace_id = " + w),
            std::vector<std::string>{"http://js"});
  EXPECT_EQ(Rows("SELECT c.value_text FROM vyrt_workspace_info c, vyrt_workspace_info p WHERE c.parent_id = p.id "
                 "AND p.info_type = 'input_folders'"),
            std::vector<std::string>{"/data/in/"});
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM vyrt_workspace_info c, vyrt_workspace_info p WHERE c.parent_id = p.id AND "
                 "p.info_type IN ('dose_compounds', 'dose_settings')"),
            std::vector<std::string>{"1"});

  // A fit of a stored folder and a known result column stays.
  wksp->AddDoseSettings(new DoseSettings(cmpnd->GetID(), 1, fldr->GetObjID(), 11));
  wksp->UpdateWksp();
  EXPECT_EQ(wksp->GetNumDoseSettings(), 1);
}
