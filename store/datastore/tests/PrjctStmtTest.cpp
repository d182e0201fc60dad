// Project rows on every store back end: new projects, their removal from the
// open workspace and their return, and the automatic projects of a workspace.
#include "store/datastore/tests/StoreBackend.h"

#include "store/model/Fldr.h"
#include "store/model/Project.h"

#include <gtest/gtest.h>

#include <string>

using storetest::Rows_t;

namespace {

class PrjctStmt : public storetest::StoreSuite {
protected:
  // A project row of workspace wkspId (0: detached) with a current version of
  // export specification specId (0: no version).
  void AddPrjct(int64_t id, int64_t wkspId, const std::string& path, bool isAuto, int64_t specId) {
    Exec("INSERT INTO vyrt_projects (id, workspace_id, guid_str, sub_type, full_name_path, auto_project) VALUES (" +
         Id(id) + "," + (wkspId ? Id(wkspId) : "NULL") + ",'G" + Id(id) + "','ORIG'," +
         (path.empty() ? "NULL" : "'" + path + "'") + ",'" + (isAuto ? "1" : "0") + "')");
    if (specId == 0) return;
    Exec("INSERT INTO vyrt_project_vers (id, project_id, oper_id, scene_id, export_spec_id, version, status) VALUES (" +
         Id(id * 10) + "," + Id(id) + ",0,0," + Id(specId) + ",1,'CREATED')");
    Exec("UPDATE vyrt_projects SET curr_ver_id = " + Id(id * 10) + " WHERE id = " + Id(id));
  }
  void AddSpec(int64_t specId) { Exec("INSERT INTO vyrt_export_specs (id) VALUES (" + Id(specId) + ")"); }
  void ListAuto(int64_t specId, int64_t prjctId) {
    Exec("INSERT INTO vyrt_auto_projects (export_spec_id, project_id) VALUES (" + Id(specId) + "," + Id(prjctId) +
         ")");
  }
  std::string State(int64_t id) {
    return Value("SELECT workspace_id, full_name_path, auto_project FROM vyrt_projects WHERE id = " + Id(id));
  }
  std::string KeptPaths(int64_t id) {
    Rows_t rows = Rows("SELECT value_text FROM vyrt_project_info WHERE info_type = 'full_name_path' AND "
                       "project_ver_id IS NULL AND project_id = " +
                       Id(id) + " ORDER BY id");
    std::string all;
    for (const auto& row : rows) all += (all.empty() ? "" : ",") + row;
    return all;
  }
};

} // namespace

TEST_P(PrjctStmt, InsertStoresNullsCutsPathAndKeepsIdsOnFailure) {
  Fldr top("root");
  auto* fldr = static_cast<Fldr*>(top.AddChld(new Fldr("F")));
  auto* deep = static_cast<Project*>(fldr->AddChld(new Project(static_cast<const DataTmpl*>(nullptr))));
  deep->SetName(std::string(798, 'p').c_str());
  deep->SetAutoPrjct(true);
  Project plain(static_cast<const DataTmpl*>(nullptr));
  plain.SetName("Plain");
  plain.SetGuID("0123456789abcdef0123456789abcdef0123"); // 36 characters, no braces
  DVector<Project*> prjcts;
  prjcts.Add(deep);
  prjcts.Add(&plain);
  ASSERT_TRUE(Store()->InsertPrjcts(&prjcts)) << Error();
  ASSERT_GT(deep->GetObjID(), 0);
  EXPECT_GT(plain.GetObjID(), deep->GetObjID());
  EXPECT_EQ(Value("SELECT workspace_id, folder_id, parent_id, auto_project, sub_type, LENGTH(full_name_path) FROM "
                  "vyrt_projects WHERE id = " +
                  Id(deep->GetObjID())),
            Id(db.wksp) + "|NULL|NULL|1|ORIG|749");
  EXPECT_EQ(Value("SELECT guid_str, auto_project FROM vyrt_projects WHERE id = " + Id(plain.GetObjID())),
            "0123456789abcdef0123456789abcdef0123|0");

  // A GUID already stored fails the whole insert: no project gets an id.
  Project again(static_cast<const DataTmpl*>(nullptr));
  again.SetName("Again");
  Project copy(static_cast<const DataTmpl*>(nullptr));
  copy.SetName("Copy");
  copy.SetGuID(plain.GetGuID());
  DVector<Project*> clash;
  clash.Add(&again);
  clash.Add(&copy);
  EXPECT_FALSE(Store()->InsertPrjcts(&clash));
  EXPECT_FALSE(Error().empty());
  EXPECT_EQ(again.GetObjID(), 0);
  EXPECT_EQ(copy.GetObjID(), 0);
}

TEST_P(PrjctStmt, RemoveKeepsPathAndRestoreBringsItBack) {
  AddPrjct(42, db.wksp, "F/P42", false, 0);
  AddPrjct(43, db.wksp, "F/P43", false, 0);
  const int64_t ids[] = {42};
  ASSERT_TRUE(Store()->RemovePrjcts(ids, 1)) << Error();
  EXPECT_EQ(State(42), "NULL|NULL|0");
  EXPECT_EQ(KeptPaths(42), "F/P42");
  EXPECT_EQ(State(43), Id(db.wksp) + "|F/P43|0");

  // A second project detached at the same path does not collide.
  const int64_t both[] = {43};
  ASSERT_TRUE(Store()->RemovePrjcts(both, 1)) << Error();

  ASSERT_TRUE(Store()->RestorePrjcts(ids, 1)) << Error();
  EXPECT_EQ(State(42), Id(db.wksp) + "|F/P42|0");
  EXPECT_EQ(KeptPaths(42), "");

  // A project without a kept path comes back without a path.
  AddPrjct(44, 0, "", false, 0);
  const int64_t bare[] = {44};
  ASSERT_TRUE(Store()->RestorePrjcts(bare, 1)) << Error();
  EXPECT_EQ(State(44), Id(db.wksp) + "|NULL|0");
}

TEST_P(PrjctStmt, AutoProjectsFollowTheExportSpecsOfTheWorkspace) {
  for (int64_t spec : {500, 501, 502}) AddSpec(spec);
  AddPrjct(1, db.wksp, "P", false, 500);  // P has specification 500
  AddPrjct(2, db.wksp, "P/A", true, 501); // A is listed for 500, has 501
  AddPrjct(3, db.wksp, "P/A/B", true, 0); // B is listed for 501
  AddPrjct(4, db.other, "Q", true, 0);    // another workspace's
  ListAuto(500, 2);
  ListAuto(501, 3);

  ASSERT_TRUE(Store()->UpdateAutoPrjcts()) << Error();
  EXPECT_EQ(State(2), Id(db.wksp) + "|P/A|1");
  EXPECT_EQ(State(3), Id(db.wksp) + "|P/A/B|1");
  EXPECT_EQ(State(4), Id(db.other) + "|Q|1");

  // P's version loses the specification: A and B leave with their paths kept.
  Exec("UPDATE vyrt_project_vers SET export_spec_id = 502 WHERE id = 10");
  ASSERT_TRUE(Store()->UpdateAutoPrjcts()) << Error();
  EXPECT_EQ(State(2), "NULL|NULL|1");
  EXPECT_EQ(State(3), "NULL|NULL|1");
  EXPECT_EQ(KeptPaths(2), "P/A");
  EXPECT_EQ(State(1), Id(db.wksp) + "|P|0");

  // It has it again: both come back with their former paths.
  Exec("UPDATE vyrt_project_vers SET export_spec_id = 500 WHERE id = 10");
  ASSERT_TRUE(Store()->UpdateAutoPrjcts()) << Error();
  EXPECT_EQ(State(2), Id(db.wksp) + "|P/A|1");
  EXPECT_EQ(State(3), Id(db.wksp) + "|P/A/B|1");
  EXPECT_EQ(KeptPaths(2) + KeptPaths(3), "");

  // A reachable detached project without a kept path gets its id as its path.
  AddPrjct(5, 0, "", true, 0);
  ListAuto(500, 5);
  ASSERT_TRUE(Store()->UpdateAutoPrjcts()) << Error();
  EXPECT_EQ(State(5), Id(db.wksp) + "|5|1");
}

STORE_SUITE_BACKENDS(PrjctStmt);
