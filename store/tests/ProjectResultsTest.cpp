// Results and statuses of analysed projects on every store back end: status
// ids, the roll-back of failed versions, the transfer of result tables into
// the store and the cached result values.
#include "store/model/DataSchm.h"
#include "store/model/ObjCache.h"
#include "store/model/Project.h"
#include "store/workspace/WkspImpl.h"

#include "dataif/tbx/tests/TbxTest.h"
#include "store/datastore/tests/StoreBackend.h"

#include <string>

TEST(ProjectStatus, SetByIDComparesExactly) {
  struct {
    const char* id;
    EEngineJobStatus status;
  } cases[] = {{"PROCESSED", EJobDone}, {"processed", EUndefined}, {"", EKilled}, {nullptr, EKilled},
               {"CRASHED", ECrashed}, {"STARTING", EStarting}};
  for (const auto& c : cases) {
    Project::Status status(EAccepted);
    status.SetByID(c.id);
    EXPECT_EQ(status.Get(), c.status) << (c.id ? c.id : "null");
  }
}

namespace {

constexpr int64_t kRsVer = 7;

class ProjectResults : public storetest::StoreSuite {
protected:
  void TearDown() override {
    Project::ClearRsltCache(0);
    StoreSuite::TearDown();
  }
  static ObjCache* Cache() { return Wksp::Instance()->GetCache(); }
  // A stored project with one result item over the file at path.
  Project* NewPrjct(const std::string& name, const std::string& path = "") {
    auto* prjct = new Project(DataSchm::Instance()->FindDataTmpl("Project"));
    prjct->SetName(name.c_str());
    prjct->SetRlstVerID(kRsVer);
    ExportItem item("Stats", ExportItem::eTable, path.c_str(), "TCSV", nullptr, nullptr);
    item.SetRlstVerID(kRsVer);
    prjct->GetExportSpec().AddItem(item);
    Wksp::Instance()->AddChld(prjct);
    EXPECT_TRUE(Cache()->SaveChanges(false, false)) << Error();
    return prjct;
  }
  std::string Table(const std::string& name, const std::string& text) {
    std::string path = db.dir / name;
    vyrtest::WriteFile(path, text);
    return path;
  }
  std::string Count(const std::string& table) { return Value("SELECT COUNT(*) FROM " + table); }
  tbxtest::Drivers drivers{"tbxRead"};
};

class ProjectResultsDM : public ProjectResults {
protected:
  ProjectResultsDM() { bDM = true; }
};

} // namespace

TEST_P(ProjectResults, FailedVersionsAreRolledBack) {
  Project* a = NewPrjct("A");
  Project* b = NewPrjct("B");
  Project* other = NewPrjct("C");
  for (Project* prjct : {a, b, other}) prjct->SetStatus(ECrashed, 0, EAnalyse);
  a->SetRmrks("killed");
  ASSERT_TRUE(Cache()->SaveChanges(false, false)) << Error();
  DMap<int64_t, EEngineJobStatus> jobs;
  jobs[a->GetObjID()] = ECrashed;
  jobs[b->GetObjID()] = ECrashed;
  Project::ValidateStatuses(&jobs);
  EXPECT_TRUE(jobs.empty());
  EXPECT_STREQ(a->GetRmrks().GetStr(), "Auto-rollback - killed");
  EXPECT_STREQ(b->GetRmrks().GetStr(), "Auto-rollback");
  EXPECT_EQ(a->GetStatus(), ECreated);
  // A project outside the map keeps its failed version.
  EXPECT_EQ(other->GetStatus(), ECrashed);
}

TEST_P(ProjectResults, SceneTableGivesSceneLevelValuesAndResultColumns) {
  const std::string path = Table("scenes.csv", "");
  Project* prjct = NewPrjct("A", path);
  Project* outside = NewPrjct("B", path);
  Table("scenes.csv", "scene_id:s;scene_name:s;s1:d;s2:d\n" + std::string(prjct->GetGuID().GetStr()) +
                          ";A;1.5;2.5\n" + outside->GetGuID().GetStr() + ";B;3;4\n");
  DMap<int64_t, EEngineJobStatus> jobs;
  jobs[prjct->GetObjID()] = EJobDone;
  const int cols = Wksp::Instance()->GetRsltParamCount();
  ASSERT_TRUE(Project::LoadResults(&jobs, nullptr, nullptr, false)) << Error();
  const std::string spec = Id(prjct->GetExportSpec().GetObjID());
  EXPECT_EQ(Count("vyrt_stat_data_real"), "2");
  EXPECT_EQ(Value("SELECT COUNT(*) FROM vyrt_stat_data_real WHERE img_obj_id IS NULL AND export_spec_id = " + spec),
            "2");
  EXPECT_EQ(Count("vyrt_image_objs"), "0");
  ASSERT_EQ(Wksp::Instance()->GetRsltParamCount(), cols + 2);
  EXPECT_STREQ(Wksp::Instance()->GetRsltParamName(cols).GetStr(), "s1");
  EXPECT_STREQ(Wksp::Instance()->GetRsltParamName(cols + 1).GetStr(), "s2");
  EXPECT_TRUE(prjct->GetExportSpec().GetItem(0)->IsLoaded());
  EXPECT_FALSE(outside->GetExportSpec().GetItem(0)->IsLoaded());
  EXPECT_EQ(Value("SELECT loaded FROM vyrt_export_items WHERE export_spec_id = " + spec), "1");
  // The stored result columns read back into a record of their own.
  WkspImpl info;
  ASSERT_TRUE(Wksp::LoadWkspInfo(db.wksp, &info, nullptr));
  ASSERT_EQ(info.vRsltIDs.GetSize(), cols + 2);
  EXPECT_STREQ(info.vRsltNames[cols + 1].GetStr(), "s2");
  EXPECT_EQ(info.vRsltRlstVerIDs[cols], kRsVer);

  // The values are served by result column; a copy, none without results.
  std::optional<DString> value = prjct->GetRsltVal(cols + 1);
  ASSERT_TRUE(value.has_value());
  EXPECT_DOUBLE_EQ(std::stod(value->GetStr()), 2.5);
  EXPECT_TRUE(prjct->GetRsltVal(-1).has_value() && prjct->GetRsltVal(-1)->IsEmpty());
  std::optional<DString> none = outside->GetRsltVal(cols);
  EXPECT_TRUE(none.has_value() && none->IsEmpty()) << "stored, without values";
  EXPECT_FALSE(prjct->GetRsltVal(cols + 2).has_value());
  prjct->SetStatus(EJobFailed, 0, EAnalyse);
  EXPECT_FALSE(prjct->HasRsltVal(cols));

  // Loaded items are not read again.
  EXPECT_FALSE(Project::LoadResults(&jobs, nullptr, nullptr, false));
  EXPECT_EQ(Count("vyrt_stat_data_real"), "2");
}

TEST_P(ProjectResults, RowsReachOnlyItemsOfTheSameTable) {
  const std::string shared = Table("shared.csv", "");
  Project* a = NewPrjct("A", shared);
  Project* b = NewPrjct("B", shared);
  Project* elsewhere = NewPrjct("C", Table("other.csv", "s1:d\n9\n"));
  std::string text = "scene_id:s;s1:d\n";
  for (Project* prjct : {a, b, elsewhere}) text += std::string(prjct->GetGuID().GetStr()) + ";1\n";
  Table("shared.csv", text);
  DMap<int64_t, EEngineJobStatus> jobs;
  for (Project* prjct : {a, b, elsewhere}) jobs[prjct->GetObjID()] = EJobDone;
  ASSERT_TRUE(Project::LoadResults(&jobs, nullptr, nullptr, false)) << Error();
  // A and B from the shared file, C from its own: one value each.
  EXPECT_EQ(Count("vyrt_stat_data_real"), "3");
  for (Project* prjct : {a, b, elsewhere}) EXPECT_TRUE(prjct->GetExportSpec().GetItem(0)->IsLoaded());
  EXPECT_EQ(Value("SELECT value_real FROM vyrt_stat_data_real WHERE export_spec_id = " +
                  Id(elsewhere->GetExportSpec().GetObjID()))
                .substr(0, 1),
            "9");
}

TEST_P(ProjectResults, AFailedStoreWriteEndsTheTransfer) {
  Project* prjct = NewPrjct("A", Table("scenes.csv", "s1:d\n1\n"));
  DMap<int64_t, EEngineJobStatus> jobs;
  jobs[prjct->GetObjID()] = EJobDone;
  Exec("DROP TABLE vyrt_stat_data_real");
  EXPECT_FALSE(Project::LoadResults(&jobs, nullptr, nullptr, false));
  EXPECT_TRUE(Store()->IsError());
  EXPECT_FALSE(prjct->GetExportSpec().GetItem(0)->IsLoaded());
}

TEST_P(ProjectResults, ItemsWithoutRuleSetOrOfAnotherRuleSetFail) {
  Project* prjct = NewPrjct("A", Table("scenes.csv", "s1:d\n1\n"));
  prjct->GetExportSpec().GetItem(0)->SetRlstVerID(0);
  DMap<int64_t, EEngineJobStatus> jobs;
  jobs[prjct->GetObjID()] = EJobDone;
  EXPECT_FALSE(Project::LoadResults(&jobs, nullptr, nullptr, false));
  EXPECT_EQ(prjct->GetStatus(), EJobFailed);
  EXPECT_EQ(std::string(prjct->GetRmrks().GetStr()), "Missing ruleset information in " + db.dir / "scenes.csv");
}

TEST_P(ProjectResults, ObjectTableNeedsTheDataManagementExtension) {
  if (GetParam() != "SQLite") GTEST_SKIP() << "a server store always runs with the extension";
  Project* prjct = NewPrjct("A", Table("objs.csv", "inner_x:i;inner_y:i;class_name:s;s1:d\n1;2;A;0.5\n"));
  DMap<int64_t, EEngineJobStatus> jobs;
  jobs[prjct->GetObjID()] = EJobDone;
  EXPECT_FALSE(Project::LoadResults(&jobs, nullptr, nullptr, false));
  EXPECT_FALSE(prjct->GetExportSpec().GetItem(0)->IsLoaded());
  EXPECT_EQ(Count("vyrt_image_objs"), "0");
}

TEST_P(ProjectResultsDM, ObjectTableGivesNumberedImageObjects) {
  Project* prjct = NewPrjct(
      "A", Table("objs.csv", "inner_x:i;inner_y:i;class_name:s;s1:d\n1;2;A;0.5\n3;4;B;1.5\n5;6;unclassified;2.5\n"));
  DMap<int64_t, EEngineJobStatus> jobs;
  jobs[prjct->GetObjID()] = EJobDone;
  const int cols = Wksp::Instance()->GetRsltParamCount();
  ASSERT_TRUE(Project::LoadResults(&jobs, nullptr, nullptr, false)) << Error();
  EXPECT_EQ(Rows("SELECT o.id, o.inner_x, o.inner_y, c.name FROM vyrt_image_objs o LEFT JOIN vyrt_classes c ON "
                 "c.id = o.class_id ORDER BY o.id"),
            (storetest::Rows_t{"1|1|2|A", "2|3|4|B", "3|5|6|NULL"}));
  EXPECT_EQ(Value("SELECT COUNT(*) FROM vyrt_stat_data_real WHERE img_obj_id IS NOT NULL"), "3");
  // Object statistics are no workspace result columns.
  EXPECT_EQ(Wksp::Instance()->GetRsltParamCount(), cols);
  EXPECT_TRUE(prjct->GetExportSpec().GetItem(0)->IsLoaded());
}

TEST_P(ProjectResults, CheckResultsFollowsTheStoredStatusTimes) {
  Project* prjct = NewPrjct("A");
  const int64_t id = prjct->GetObjID();
  Wksp* wksp = Wksp::Instance();
  bool changed = true;
  EXPECT_FALSE(Project::CheckResults(nullptr));
  wksp->SetStatusTime(50, false, true);
  EXPECT_FALSE(Project::CheckResults(&changed));
  EXPECT_FALSE(changed);
  EXPECT_NE(Cache()->GetPrjctByObjID_NoLoad(id), nullptr);
  // A newer sub-workspace change drops the projects the scheduler changed
  // since the status time from the cache.
  Exec("UPDATE vyrt_projects SET js_timestamp = 55 WHERE id = " + Id(id));
  wksp->SetStatusTime(60, true, true);
  EXPECT_EQ(wksp->GetStatusTime(), 50);
  EXPECT_TRUE(Project::CheckResults(&changed)) << Error();
  EXPECT_TRUE(changed);
  EXPECT_EQ(Cache()->GetPrjctByObjID_NoLoad(id), nullptr);
  EXPECT_EQ(wksp->GetStatusTime(), 50);
  wksp->SetSlaveMode(true);
  EXPECT_TRUE(Project::CheckResults(&changed));
  EXPECT_EQ(wksp->GetStatusTime(), 60);
  EXPECT_FALSE(Project::CheckResults(&changed));
}

STORE_SUITE_BACKENDS(ProjectResults);
STORE_SUITE_BACKENDS(ProjectResultsDM);
