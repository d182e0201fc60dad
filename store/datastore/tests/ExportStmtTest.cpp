// Export specifications, their items and files, and the results of processed
// projects, written to and read from every store back end.
#include "store/datastore/tests/StoreBackend.h"

#include "store/export/ExportSpec.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using storetest::Rows_t;

namespace {

ExportItem Item(const std::string& name, const std::string& path, const char* driver = "CSV") {
  return ExportItem(name.c_str(), ExportItem::eTable, path.c_str(), driver, driver, "csv");
}

class ExportStmt : public storetest::StoreSuite {
protected:
  // Specifications of itemsEach items each; item k (over all) is named "i<k>"
  // and written to "/out/f<k>.csv".
  DVector<ExportSpec*> MakeSpecs(int specCount, int itemsEach) {
    DVector<ExportSpec*> list;
    int k = 0;
    for (int s = 0; s < specCount; ++s) {
      specs.push_back(std::make_unique<ExportSpec>());
      for (int i = 0; i < itemsEach; ++i, ++k)
        specs.back()->AddItem(Item("i" + std::to_string(k), "/out/f" + std::to_string(k) + ".csv"));
      list.Add(specs.back().get());
    }
    return list;
  }
  // The rule-set version the result rows refer to.
  void AddRlstVer(int64_t id) {
    Exec("INSERT INTO vyrt_rulesets (id, name, access_ctrl_id) VALUES (" + Id(id) + ",'R',0)");
    Exec("INSERT INTO vyrt_ruleset_vers (id, ruleset_id, oper_id, version) VALUES (" + Id(id) + "," + Id(id) +
         ",0,1)");
  }

  std::vector<std::unique_ptr<ExportSpec>> specs;
};

} // namespace

TEST(ExportFileBatches, CloseAfterTheSpecificationThatPassesTheLimit) {
  std::vector<std::unique_ptr<ExportSpec>> owned;
  auto make = [&](const std::vector<int>& sizes) {
    DVector<ExportSpec*> list;
    for (int size : sizes) {
      owned.push_back(std::make_unique<ExportSpec>());
      for (int i = 0; i < size; ++i) owned.back()->AddItem(Item("x", "/x"));
      list.Add(owned.back().get());
    }
    return list;
  };
  EXPECT_EQ(StoreSQL::ExportFileBatches(make(std::vector<int>(45, 100))), (std::vector<int>{2100, 2100, 300}));
  EXPECT_EQ(StoreSQL::ExportFileBatches(make({2000, 1})), (std::vector<int>{2001}));
  EXPECT_EQ(StoreSQL::ExportFileBatches(make({2001, 0, 5})), (std::vector<int>{2001, 5}));
  EXPECT_EQ(StoreSQL::ExportFileBatches(make({0})), (std::vector<int>{}));
}

TEST_P(ExportStmt, ManyItemsGetTheirFilesInItemOrder) {
  DVector<ExportSpec*> list = MakeSpecs(45, 100);
  ASSERT_TRUE(Store()->InsertExportSpecs(list)) << Error();
  EXPECT_EQ(Value("SELECT COUNT(*) FROM vyrt_extrn_files"), "4500");
  // Items in written order: each carries the file of its own path, and the
  // file ids rise with the items.
  Rows_t rows = Rows("SELECT e.name, f.filepath, e.file_id FROM vyrt_export_items e, vyrt_extrn_files f WHERE f.id = "
                     "e.file_id ORDER BY e.id");
  ASSERT_EQ(rows.size(), 4500u);
  int64_t lastFile = 0;
  for (size_t k = 0; k < rows.size(); ++k) {
    const std::string prefix = "i" + std::to_string(k) + "|/out/f" + std::to_string(k) + ".csv|";
    ASSERT_EQ(rows[k].compare(0, prefix.size(), prefix), 0) << rows[k];
    int64_t file = std::stoll(rows[k].substr(prefix.size()));
    ASSERT_GT(file, lastFile);
    lastFile = file;
  }
  EXPECT_GT(list[44]->GetObjID(), list[0]->GetObjID());
  EXPECT_EQ(list[0]->GetExpSetID(), list[0]->GetObjID());
}

TEST_P(ExportStmt, ItemsSetsAndProjectFiles) {
  DVector<ExportSpec*> list = MakeSpecs(2, 0);
  ExportSpec& withFile = *list[0];
  withFile.AddItem(Item(std::string(40, 'n'), "/out/t.csv", "CSVDRIVERWITHAVERYLONGNAME0123"));
  withFile.AddItem(Item("ProjectFile", "/out/p.vpr", ""));
  withFile.GetItem(1)->SetRlstVerID(0);
  withFile.GetItem(0)->SetLoaded(true);
  withFile.GetItem(0)->SetVersion(3);
  ExportSpec& noFile = *list[1];
  noFile.AddItem(Item("Stats", "/out/s.csv"));
  ASSERT_TRUE(Store()->InsertExportSpecs(list)) << Error();
  EXPECT_EQ(Value("SELECT filepath FROM vyrt_extrn_files WHERE id = " + Id(withFile.GetPrjctFileID())), "/out/p.vpr");
  EXPECT_EQ(noFile.GetPrjctFileID(), 0);
  EXPECT_EQ(Rows("SELECT LENGTH(name), LENGTH(driver_id), loaded, project_ver, ruleset_ver_id FROM vyrt_export_items "
                 "WHERE export_spec_id = " +
                 Id(withFile.GetObjID()) + " ORDER BY id"),
            (Rows_t{"29|15|1|3|0", "11|0|0|0|0"}));

  // Saved again: a new id, whose set holds it and the members of the former set.
  const int64_t first = withFile.GetObjID();
  DVector<ExportSpec*> again;
  again.Add(&withFile);
  ASSERT_TRUE(Store()->InsertExportSpecs(again)) << Error();
  EXPECT_NE(withFile.GetObjID(), first);
  EXPECT_EQ(withFile.GetExpSetID(), withFile.GetObjID());
  EXPECT_EQ(Rows("SELECT export_spec_id FROM vyrt_export_sets WHERE set_id = " + Id(withFile.GetObjID()) +
                 " ORDER BY export_spec_id"),
            (Rows_t{Id(first), Id(withFile.GetObjID())}));

  // Loaded back in the order written; an unknown specification gets no items.
  ExportSpec loaded;
  loaded.AddItem(Item("old", "/old"));
  loaded.SetObjID(first);
  ExportSpec unknown;
  unknown.AddItem(Item("old", "/old"));
  unknown.SetObjID(999);
  DVector<ExportSpec*> toLoad;
  toLoad.Add(&loaded);
  toLoad.Add(&unknown);
  ASSERT_TRUE(Store()->LoadExportItems(toLoad)) << Error();
  ASSERT_EQ(loaded.GetItemCount(), 2);
  EXPECT_EQ(loaded.GetItem(0)->GetName().GetLength(), 29);
  EXPECT_TRUE(loaded.GetItem(0)->IsLoaded());
  EXPECT_EQ(loaded.GetItem(0)->GetVersion(), 3);
  EXPECT_STREQ(loaded.GetItem(1)->GetName().GetStr(), "ProjectFile");
  EXPECT_STREQ(loaded.GetItem(1)->GetPathDirect().GetStr(), "/out/p.vpr");
  EXPECT_EQ(unknown.GetItemCount(), 0);

  // A failing statement is reported and leaves the items as they were.
  Exec("ALTER TABLE vyrt_export_items RENAME TO vyrt_moved");
  EXPECT_EQ(loaded.GetObjID(), first);
  EXPECT_FALSE(Store()->LoadExportItems(toLoad));
  EXPECT_FALSE(Error().empty());
  EXPECT_EQ(loaded.GetItemCount(), 2);
  Exec("ALTER TABLE vyrt_moved RENAME TO vyrt_export_items");

  // Loaded marks: per item, then workspace-wide.
  const int64_t specIds[] = {first};
  ASSERT_TRUE(Store()->SetExportItemsLoaded(specIds, "ProjectFile", 0, 1)) << Error();
  Exec("INSERT INTO vyrt_projects (id, workspace_id, guid_str, full_name_path) VALUES (1," + Id(db.wksp) + ",'G1','P')");
  Exec("INSERT INTO vyrt_project_vers (id, project_id, oper_id, scene_id, export_spec_id) VALUES (1,1,0,0," +
       Id(first) + ")");
  ASSERT_TRUE(Store()->UpdateWkspExportItemsLoaded(db.wksp)) << Error();
  EXPECT_EQ(Rows("SELECT loaded FROM vyrt_export_items WHERE export_spec_id = " + Id(first) + " ORDER BY id"),
            (Rows_t{"2", "2"}));
}

TEST_P(ExportStmt, AutoProjectsOfAParentInTheWorkspace) {
  DVector<ExportSpec*> list = MakeSpecs(1, 0);
  ASSERT_TRUE(Store()->InsertExportSpecs(list)) << Error();
  Exec("INSERT INTO vyrt_projects (id, workspace_id, guid_str, full_name_path, auto_project) VALUES (1," +
       Id(db.wksp) + ",'G1','P','0')");
  Exec("INSERT INTO vyrt_projects (id, workspace_id, parent_id, guid_str, full_name_path, auto_project) VALUES (2," +
       Id(db.wksp) + ",1,'G2','P/A','1')");
  Exec("INSERT INTO vyrt_projects (id, workspace_id, parent_id, guid_str, full_name_path, auto_project) VALUES (3,"
       "NULL,1,'G3',NULL,'1')");
  Exec("INSERT INTO vyrt_projects (id, workspace_id, parent_id, guid_str, full_name_path, auto_project) VALUES (4," +
       Id(db.wksp) + ",1,'G4','P/B','0')");
  const int64_t specIds[] = {list[0]->GetObjID()};
  const int64_t parents[] = {1};
  ASSERT_TRUE(Store()->InsertAutoPrjcts(specIds, parents, 1)) << Error();
  EXPECT_EQ(Rows("SELECT export_spec_id, project_id FROM vyrt_auto_projects"),
            (Rows_t{Id(list[0]->GetObjID()) + "|2"}));
}

TEST_P(ExportStmt, FindOrInsertNamesAndResultRows) {
  DVector<ExportSpec*> list = MakeSpecs(1, 0);
  ASSERT_TRUE(Store()->InsertExportSpecs(list)) << Error();
  int64_t spec = list[0]->GetObjID();
  AddRlstVer(5);
  const int64_t rlstVer = 5;

  int64_t series = 0;
  ASSERT_TRUE(Store()->FindOrInsertSeries("S1", 0, &spec, &series, 1)) << Error();
  ASSERT_GT(series, 0);
  int64_t found = 0;
  EXPECT_FALSE(Store()->FindOrInsertSeries("S1", 0, &spec, &found, 1));
  EXPECT_EQ(found, series);
  EXPECT_FALSE(Store()->IsError());
  EXPECT_EQ(Value("SELECT COUNT(*) FROM vyrt_series"), "1");

  // A failed insert (a statistics type needs a rule-set version) leaves 0.
  int64_t failed = 77;
  const int64_t noVer = 0;
  EXPECT_FALSE(Store()->FindOrInsertStatType("Area", 0, &noVer, &failed, 1));
  EXPECT_EQ(failed, 0);
  EXPECT_FALSE(Error().empty());

  int64_t stat = 0, cls = 0, level = 0;
  ASSERT_TRUE(Store()->FindOrInsertStatType("Area", 0, &rlstVer, &stat, 1)) << Error();
  ASSERT_TRUE(Store()->FindOrInsertClss("C", 0, &rlstVer, &cls, 1)) << Error();
  ASSERT_TRUE(Store()->FindOrInsertObjLvl("L", 0, &rlstVer, &level, 1)) << Error();
  DString name;
  int64_t verOut = 0;
  ASSERT_TRUE(Store()->LoadStatType(stat, &name, &verOut));
  EXPECT_STREQ(name.GetStr(), "Area");
  EXPECT_EQ(verOut, 5);
  EXPECT_FALSE(Store()->LoadStatType(stat + 100, &name, &verOut));

  // Image objects: level id 0 stays 0 on SQLite only; class id 0 is NULL everywhere.
  const int64_t specs2[] = {spec, spec};
  const int64_t objs[] = {1, 2};
  const int64_t seriesIds[] = {series, 0};
  const int64_t levels[] = {0, level};
  const int inner[] = {3, 4};
  const int64_t classes[] = {0, cls};
  ASSERT_TRUE(Store()->InsertImgObjs(specs2, objs, seriesIds, levels, inner, inner, classes, 2)) << Error();
  EXPECT_EQ(Rows("SELECT id, series_id, level_id, inner_x, class_id FROM vyrt_image_objs ORDER BY id"),
            (Rows_t{"1|" + Id(series) + "|" + (db.IsSQLite() ? "0" : "NULL") + "|3|NULL",
                    "2|NULL|" + Id(level) + "|4|" + Id(cls)}));

  const int64_t realObjs[] = {1, 0};
  const int64_t stats[] = {stat, stat};
  const double values[] = {1.5, 2.5};
  ASSERT_TRUE(Store()->InsertStatDataReal(specs2, realObjs, stats, values, 2)) << Error();
  const char* const texts[] = {"a", nullptr};
  ASSERT_TRUE(Store()->InsertStatDataText(specs2, realObjs, stats, texts, 2)) << Error();
  EXPECT_EQ(Rows("SELECT img_obj_id, value_text FROM vyrt_stat_data_text ORDER BY img_obj_id"),
            (Rows_t{"NULL|NULL", "1|a"}));
  // A failing row is reported.
  EXPECT_FALSE(Store()->InsertStatDataText(nullptr, realObjs, stats, texts, 2));
  EXPECT_FALSE(Error().empty());
  EXPECT_EQ(Value("SELECT COUNT(*) FROM vyrt_stat_data_text"), "2");

  // The results of a project go; names stay.
  Exec("INSERT INTO vyrt_projects (id, workspace_id, guid_str, full_name_path) VALUES (1," + Id(db.wksp) + ",'G1','P')");
  Exec("INSERT INTO vyrt_project_vers (id, project_id, oper_id, scene_id, export_spec_id) VALUES (1,1,0,0," +
       Id(spec) + ")");
  const int64_t prjcts[] = {1, 2};
  ASSERT_TRUE(Store()->RemovePrjctStats(prjcts, 2)) << Error();
  EXPECT_EQ(Value("SELECT (SELECT COUNT(*) FROM vyrt_stat_data_text) + (SELECT COUNT(*) FROM vyrt_stat_data_real) + "
                  "(SELECT COUNT(*) FROM vyrt_image_objs)"),
            "0");
  EXPECT_EQ(Value("SELECT COUNT(*) FROM vyrt_series"), "1");
}

STORE_SUITE_BACKENDS(ExportStmt);
