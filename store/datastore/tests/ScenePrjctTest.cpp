// Scenes, project versions, file lists and statistics values written to and
// read from a real store->
#include "store/datastore/DSqlStmtHldr.h"
#include "store/datastore/StoreSQLite.h"
#include "store/model/Project.h"

#include "store/datastore/tests/StoreBackend.h"

#include "found/sql/SQLite.h"
#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class ScenePrjctFixture : public storetest::StoreSuite {
protected:
  ScenePrjctFixture() { bWorkspaces = false; }
  void SetUp() override {
    StoreSuite::SetUp();
    store = db.store;
  }
  // A stored project row in the workspace (0: none).
  int64_t AddPrjctRow(int64_t id, int64_t wkspId, const char* guid) {
    std::string wksp = wkspId ? Id(wkspId) : "NULL";
    Exec("INSERT INTO vyrt_projects (id, workspace_id, guid_str, sub_type, full_name_path, auto_project) VALUES (" +
         Id(id) + "," + wksp + ",'" + guid + "','ORIG','F/P" + Id(id) + "',1)");
    return id;
  }
  // Writes the project's scenes and one version.
  void Save(Project& prjct) {
    DVector<Scene*> own;
    own.Add(&prjct);
    ASSERT_TRUE(store->InsertScenes(own)) << Error();
    DVector<Scene*> further;
    for (int i = 1; i < prjct.GetNumScenes(); ++i) further.Add(prjct.GetScene(i));
    ASSERT_TRUE(store->InsertScenes(further)) << Error();
    DVector<Project*> prjcts;
    prjcts.Add(&prjct);
    ASSERT_TRUE(store->InsertCurrPrjctVers(prjcts)) << Error();
    EXPECT_FALSE(store->IsError()) << Error();
  }
  StoreSQL* store = nullptr;
};

} // namespace

TEST_P(ScenePrjctFixture, SceneRowsCarryFlagsParentsAndCutNames) {
  ASSERT_FALSE(store->IsError()) << Error();
  Project single;
  single.SetName(std::string(1200, 'n').c_str());
  DVector<Scene*> batch;
  batch.Add(&single);
  ASSERT_TRUE(store->InsertScenes(batch)) << Error();
  EXPECT_EQ(Rows("SELECT multi_scn_flag, parent_id, length(name) FROM vyrt_scenes WHERE id = " +
                 Id(single.GetScnID())),
            std::vector<std::string>{"0|NULL|999"});

  Project multi;
  multi.SetName("M");
  Scene* second = multi.AddNewScene();
  second->SetName("M2");
  batch.RmvAll();
  batch.Add(&multi);
  ASSERT_TRUE(store->InsertScenes(batch)) << Error();
  batch.RmvAll();
  batch.Add(second);
  ASSERT_TRUE(store->InsertScenes(batch)) << Error();
  EXPECT_EQ(Rows("SELECT name, multi_scn_flag, parent_id FROM vyrt_scenes WHERE id IN (" + Id(multi.GetScnID()) + "," +
                 Id(second->GetScnID()) + ") ORDER BY id"),
            (std::vector<std::string>{"M|1|NULL", "M2|2|" + Id(multi.GetScnID())}));

  // A scene of no project writes nothing.
  Scene orphan(static_cast<int64_t>(0));
  batch.RmvAll();
  batch.Add(&orphan);
  const auto before = Rows("SELECT COUNT(*) FROM vyrt_scenes");
  EXPECT_FALSE(store->InsertScenes(batch));
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM vyrt_scenes"), before);
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM vyrt_geoinfos"), std::vector<std::string>{"3"});
}

TEST_P(ScenePrjctFixture, NewImportSpecsInSceneOrderAndScale) {
  Project prjct;
  prjct.ChngGeoInfo().SetGeoRes(0.0); // no resolution: scale 1
  Scene* kept = prjct.AddNewScene();
  kept->SetImpSpecID(77);
  Scene* b = prjct.AddNewScene();
  Scene* c = prjct.AddNewScene();
  DVector<Scene*> batch;
  for (int i = 0; i < prjct.GetNumScenes(); ++i) batch.Add(prjct.GetScene(i));
  ASSERT_TRUE(store->InsertScenes(batch)) << Error();
  EXPECT_EQ(kept->GetImpSpecID(), 77);
  EXPECT_GT(prjct.GetImpSpecID(), 0);
  EXPECT_GT(b->GetImpSpecID(), prjct.GetImpSpecID());
  EXPECT_GT(c->GetImpSpecID(), b->GetImpSpecID());
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM vyrt_import_specs"), std::vector<std::string>{"3"});
  EXPECT_EQ(Rows("SELECT import_spec_id, scale FROM vyrt_scenes WHERE id = " + Id(prjct.GetScnID())),
            std::vector<std::string>{Id(prjct.GetImpSpecID()) + (db.IsSQLite() ? "|1.0" : "|1")});

  // A batch whose scenes all have a specification writes none.
  Project other;
  other.SetImpSpecID(77);
  batch.RmvAll();
  batch.Add(&other);
  ASSERT_TRUE(store->InsertScenes(batch)) << Error();
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM vyrt_import_specs"), std::vector<std::string>{"3"});
}

TEST_P(ScenePrjctFixture, VersionsWrittenAndLoaded) {
  int64_t wksp = store->InsertWksp("W", "{w}", 0);
  Project prjct;
  prjct.SetObjID(AddPrjctRow(10, wksp, "G10"));
  prjct.SetName("P");
  prjct.SetStatusID("UNAVAILABLE", 1234567890123);
  prjct.SetVersion(1);
  prjct.SetRmrks("");
  prjct.SetGridStamp("G");
  prjct.SetElapsedTime(42);
  prjct.SetScaleMode(eScaleMagnification);
  GeoInfo& geo = prjct.ChngGeoInfo();
  geo.SetGeoOff(1.5, 2.5);
  geo.SetGeoRes(0.5);
  geo.SetSize(640, 480);
  geo.SetSliceCount(3);
  geo.SetCSName("cs");
  prjct.GetExportSpec().AddItem(
      ExportItem("ProjectFile", static_cast<ExportItem::EItemType>(0), "/out/p.vpr", "", "", "vpr"));
  Save(prjct);
  const int64_t firstVer = prjct.GetVerID();
  ASSERT_GT(firstVer, 0);
  EXPECT_EQ(Rows("SELECT status, run_id, ruleset_ver_id, export_spec_id, file_id IS NOT NULL FROM "
                 "vyrt_project_vers WHERE id = " +
                 Id(firstVer)),
            std::vector<std::string>{"UNAVAILABLE|NULL|NULL|NULL|1"});
  EXPECT_EQ(Rows("SELECT info_type, value_text FROM vyrt_project_info WHERE project_ver_id = " + Id(firstVer) +
                 " ORDER BY info_type"),
            (std::vector<std::string>{"elapsed_time|42", "grid_stamp|G"}));

  // A second version: no grid stamp, no elapsed time, remarks.
  prjct.SetStatusID("PROCESSED", 5);
  prjct.SetVersion(2);
  prjct.SetGridStamp("");
  prjct.SetElapsedTime(-1);
  prjct.SetRmrks("done");
  DVector<Project*> prjcts;
  prjcts.Add(&prjct);
  ASSERT_TRUE(store->InsertCurrPrjctVers(prjcts)) << Error();
  const int64_t secondVer = prjct.GetVerID();
  EXPECT_EQ(Rows("SELECT curr_ver_id, js_timestamp FROM vyrt_projects WHERE id = 10"),
            std::vector<std::string>{Id(secondVer) + "|5"});
  // The project file row was written once.
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM vyrt_extrn_files"), std::vector<std::string>{"1"});

  Project byId;
  ASSERT_TRUE(store->LoadPrjct(10, nullptr, 0, false, &byId, nullptr)) << Error();
  EXPECT_EQ(byId.GetVerID(), secondVer);
  EXPECT_STREQ(byId.GetStatusObj().GetID(), "PROCESSED");
  EXPECT_EQ(byId.GetRmrks(), "done");
  EXPECT_EQ(byId.GetElapsedTime(false), -1);
  EXPECT_EQ(byId.GetGridStamp(), "");

  Project byVer;
  ASSERT_TRUE(store->LoadPrjct(0, nullptr, firstVer, false, &byVer, nullptr)) << Error();
  EXPECT_EQ(byVer.GetObjID(), 10);
  EXPECT_EQ(byVer.GetGuID(), "G10");
  EXPECT_EQ(byVer.GetWkspID(), wksp);
  EXPECT_TRUE(byVer.IsAutoPrjct());
  EXPECT_EQ(byVer.GetVerID(), firstVer);
  EXPECT_EQ(byVer.GetVersion(), 1);
  EXPECT_STREQ(byVer.GetStatusObj().GetID(), "UNAVAILABLE");
  EXPECT_EQ(byVer.GetJStimeStmp(), 5); // the time stamp is the project's, not the version's
  EXPECT_EQ(byVer.GetRunID(), 0);
  EXPECT_EQ(byVer.GetRlstVerID(), 0);
  EXPECT_EQ(byVer.GetGridStamp(), "G");
  EXPECT_EQ(byVer.GetElapsedTime(false), 42);
  EXPECT_EQ(byVer.GetRmrks(), "");
  EXPECT_EQ(byVer.GetFilePathDirect(), "/out/p.vpr");
  EXPECT_EQ(byVer.GetExportSpec().GetPrjctFileID(), prjct.GetExportSpec().GetPrjctFileID());
  EXPECT_EQ(byVer.GetScnID(), prjct.GetScnID());
  EXPECT_EQ(byVer.GetName(), "P");
  EXPECT_EQ(byVer.GetScaleMode(), eScaleMagnification);
  const GeoInfo& read = byVer.GetGeoInfoA();
  EXPECT_EQ(read.GetGeoLLX(), 1.5);
  EXPECT_EQ(read.GetGeoLLY(), 2.5);
  EXPECT_EQ(read.GetGeoRes(), 0.5);
  EXPECT_EQ(read.GetSizeX(), 640);
  EXPECT_EQ(read.GetSizeY(), 480);
  EXPECT_EQ(read.GetSliceCount(), 3);
  EXPECT_EQ(read.GetFrameCount(), 1);
  EXPECT_EQ(read.GetCSName(), "cs");

  Project byGuid;
  ASSERT_TRUE(store->LoadPrjct(0, "G10", 0, false, &byGuid, nullptr)) << Error();
  EXPECT_EQ(byGuid.GetVerID(), secondVer);

  Project none;
  EXPECT_FALSE(store->LoadPrjct(0, "", 0, false, &none, nullptr));
  EXPECT_FALSE(store->LoadPrjct(99, nullptr, 0, false, &none, nullptr));
}

TEST_P(ScenePrjctFixture, DeletedProjectsAndNullColumns) {
  Project prjct;
  prjct.SetObjID(AddPrjctRow(20, 0, "G20"));
  Save(prjct);
  // NULL sub-type, time stamp and geo counts read as no sub-type, 0 and 1.
  Exec("UPDATE vyrt_projects SET sub_type = NULL, js_timestamp = NULL WHERE id = 20");
  Exec("UPDATE vyrt_geoinfos SET slice_res = NULL, slice_no = NULL, frame_res = NULL, frame_no = NULL");
  Project refused;
  EXPECT_FALSE(store->LoadPrjct(20, nullptr, 0, false, &refused, nullptr));
  Project admitted;
  ASSERT_TRUE(store->LoadPrjct(20, nullptr, 0, true, &admitted, nullptr)) << Error();
  EXPECT_TRUE(admitted.IsDeleted());
  EXPECT_EQ(admitted.GetJStimeStmp(), 0);
  EXPECT_EQ(admitted.GetGeoInfoA().GetGeoResSlice(), 1.0);
  EXPECT_EQ(admitted.GetGeoInfoA().GetSliceCount(), 1);
  EXPECT_EQ(admitted.GetGeoInfoA().GetFrameCount(), 1);
}

TEST_P(ScenePrjctFixture, MultiSceneProjectLoadsFurtherScenesInOrder) {
  int64_t wksp = store->InsertWksp("W", "{w}", 0);
  Project prjct;
  prjct.SetObjID(AddPrjctRow(30, wksp, "G30"));
  const char* names[] = {"A", "B", "C"};
  for (const char* name : names) {
    Scene* scene = prjct.AddNewScene();
    scene->SetName(name);
    scene->SetScaleMode(eScalePixels);
  }
  Save(prjct);
  Project read;
  ASSERT_TRUE(store->LoadPrjct(30, nullptr, 0, false, &read, nullptr)) << Error();
  ASSERT_EQ(read.GetNumScenes(), 4);
  for (int i = 1; i < 4; ++i) {
    EXPECT_EQ(read.GetScene(i)->GetName(), names[i - 1]);
    EXPECT_EQ(read.GetScene(i)->GetScnID(), prjct.GetScene(i)->GetScnID());
    EXPECT_EQ(read.GetScene(i)->GetScaleMode(), eScalePixels);
  }
}

TEST_P(ScenePrjctFixture, LayerFilesByPattern) {
  int64_t wksp = store->InsertWksp("W", "{w}", 0);
  ASSERT_EQ(wksp, 1);
  Project prjct;
  prjct.SetObjID(AddPrjctRow(40, wksp, "G40"));
  Scene* second = prjct.AddNewScene();
  Save(prjct);
  int64_t fileId = 0;
  auto addLayer = [&](const char* table, Scene* scene, std::string path) {
    for (size_t at = path.find('\''); at != std::string::npos; at = path.find('\'', at + 2)) path.insert(at, "'");
    ++fileId;
    Exec("INSERT INTO vyrt_extrn_files (id, filepath) VALUES (" + Id(fileId) + ",'" + path + "')");
    bool img = std::string(table) == "vyrt_img_layers";
    Exec(std::string("INSERT INTO ") + table + " (import_spec_id, alias, file_id" + (img ? ", geo_info_id" : "") +
         ") VALUES (" + Id(scene->GetImpSpecID()) + ",'l'," + Id(fileId) + (img ? ",1)" : ")"));
  };
  auto list = [&](bool img, const char* pattern) {
    DVectorSafe<DString> paths;
    paths.Add(DString("kept"));
    if (img) store->GetImgLayerFiles(&paths, wksp, pattern);
    else store->GetMetaDataFiles(&paths, wksp, pattern);
    EXPECT_FALSE(store->IsError()) << Error();
    std::vector<std::string> out;
    for (int i = 0; i < paths.GetSize(); ++i) out.push_back(paths[i].GetStr());
    return out;
  };
  addLayer("vyrt_img_layers", &prjct, "/d/a.vsif");
  addLayer("vyrt_img_layers", &prjct, "/d/c.tif");
  addLayer("vyrt_img_layers", second, "/d/b.VSIF");
  // The own scene's files, then the further scene's; the list is appended to.
  EXPECT_EQ(list(true, "*.vsif"), (std::vector<std::string>{"kept", "/d/a.vsif", "/d/b.VSIF"}));

  addLayer("vyrt_img_layers", second, "/d/a_b.vsif");
  addLayer("vyrt_img_layers", second, "/d/axb.vsif");
  addLayer("vyrt_img_layers", &prjct, "/d/it's.vsif");
  addLayer("vyrt_md_layers", second, "/d/m.vsif");
  addLayer("vyrt_md_layers", &prjct, "/d/m.txt");
  struct {
    bool img;
    const char* pattern;
    std::vector<std::string> paths;
  } cases[] = {
      {true, "*a_b.vsif", {"kept", "/d/a_b.vsif"}},
      {true, "*'s.vsif", {"kept", "/d/it's.vsif"}},
      {true, "x' OR '1'='1", {"kept"}},
      {true, "*.txt", {"kept"}},
      {false, "*.vsif*", {"kept", "/d/m.vsif"}},
      {false, "*", {"kept", "/d/m.txt", "/d/m.vsif"}},
  };
  for (const auto& c : cases) EXPECT_EQ(list(c.img, c.pattern), c.paths) << c.pattern;
  // Another workspace lists nothing.
  DVectorSafe<DString> none;
  store->GetImgLayerFiles(&none, wksp + 1, "*");
  EXPECT_EQ(none.GetSize(), 0);
}

TEST_P(ScenePrjctFixture, StatValuesOfSceneLevel) {
  Exec("INSERT INTO vyrt_export_specs (id) VALUES (5)");
  Exec("INSERT INTO vyrt_export_specs (id) VALUES (6)");
  Exec("INSERT INTO vyrt_export_sets (set_id, export_spec_id) VALUES (5, 5)");
  Exec("INSERT INTO vyrt_export_sets (set_id, export_spec_id) VALUES (5, 6)");
  Exec("INSERT INTO vyrt_image_objs (export_spec_id, id) VALUES (5, 3), (6, 4)");
  Exec("INSERT INTO vyrt_stat_data_real (export_spec_id, img_obj_id, stat_type_id, value_real) VALUES "
       "(5, NULL, 1, 2.5), (6, NULL, 2, 0.25), (5, 3, 3, 9.0)");
  Exec("INSERT INTO vyrt_stat_data_text (export_spec_id, img_obj_id, stat_type_id, value_text) VALUES "
       "(5, NULL, 1, 'x'), (6, 4, 4, 'object')");
  DMap<int64_t, DString> values;
  values[7] = "before";
  ASSERT_TRUE(store->LoadPrjctStatValues(5, &values)) << Error();
  ASSERT_EQ(values.GetSize(), 3);
  EXPECT_EQ(values[1], "x");
  EXPECT_EQ(values[2], "0.25");
  EXPECT_EQ(values[7], "before");
  DMap<int64_t, DString> empty;
  ASSERT_TRUE(store->LoadPrjctStatValues(0, &empty));
  EXPECT_EQ(empty.GetSize(), 0);
}

TEST_P(ScenePrjctFixture, FailuresReported) {
  // A project's own scene must be the only row of its result.
  Project a, b;
  DVector<Scene*> batch;
  batch.Add(&a);
  batch.Add(&b);
  ASSERT_TRUE(store->InsertScenes(batch)) << Error();
  {
    DSqlStmtHldr hldr(store->GetStmt());
    hldr.Prepare("SELECT s.id, s.import_spec_id, s.name, s.unit, s.pixel_size, s.multi_scn_flag, g.lower_left_x, "
                 "g.lower_left_y, g.resolution, g.size_x, g.size_y, g.slice_pos, g.slice_res, g.slice_no, "
                 "g.frame_pos, g.frame_res, g.frame_no, g.geo_source, g.unit_type, g.coord_sys_name, "
                 "g.projection_str FROM vyrt_scenes s, vyrt_geoinfos g WHERE g.id = s.geo_info_id ORDER BY s.id",
                 false);
    ASSERT_TRUE(hldr.Execute());
    ASSERT_TRUE(hldr.FetchRow());
    Project read;
    EXPECT_FALSE(store->LoadScene(hldr, &read));
    EXPECT_EQ(read.GetScnID(), a.GetScnID());
  }
  Error();

  // A refused information row makes the new version's write fail.
  if (db.IsSQLite())
    Exec("CREATE TRIGGER no_stamp BEFORE INSERT ON vyrt_project_info WHEN NEW.info_type = 'grid_stamp' BEGIN "
         "SELECT RAISE(ABORT, 'refused'); END");
  else
    Exec("CREATE TRIGGER no_stamp BEFORE INSERT ON vyrt_project_info FOR EACH ROW BEGIN IF NEW.info_type = "
         "'grid_stamp' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'; END IF; END");
  int64_t wksp = store->InsertWksp("W", "{w}", 0);
  a.SetObjID(AddPrjctRow(50, wksp, "G50"));
  a.SetGridStamp("G");
  DVector<Project*> prjcts;
  prjcts.Add(&a);
  EXPECT_FALSE(store->InsertCurrPrjctVers(prjcts));
  EXPECT_NE(Error().find("refused"), std::string::npos);
  a.SetGridStamp("");
  EXPECT_TRUE(store->InsertCurrPrjctVers(prjcts)) << Error();
}

STORE_SUITE_BACKENDS(ScenePrjctFixture);
