// Project versions, moved project paths, runs and rule sets on every store
// back end.
#include "store/datastore/tests/StoreBackend.h"

#include <gtest/gtest.h>

#include <string>

using storetest::Rows_t;

namespace {

class VersStmt : public storetest::StoreSuite {
protected:
  void AddPrjct(int64_t id, int64_t wkspId, const std::string& path) {
    Exec("INSERT INTO vyrt_projects (id, workspace_id, guid_str, full_name_path) VALUES (" + Id(id) + "," + Id(wkspId) +
         ",'G" + Id(id) + "','" + path + "')");
  }
  // A version row of the project; current makes it the project's current one.
  void AddVer(int64_t id, int64_t prjctId, const char* version, bool current) {
    Exec("INSERT INTO vyrt_project_vers (id, project_id, oper_id, scene_id, export_spec_id, version, status) VALUES (" +
         Id(id) + "," + Id(prjctId) + ",0,3,NULL," + version + ",'CREATED')");
    if (current) Exec("UPDATE vyrt_projects SET curr_ver_id = " + Id(id) + " WHERE id = " + Id(prjctId));
  }
  std::string Curr(int64_t prjctId) {
    return Value("SELECT curr_ver_id FROM vyrt_projects WHERE id = " + Id(prjctId));
  }
  std::string Ver(const std::string& verId) {
    return Value("SELECT project_id, version, status, scene_id FROM vyrt_project_vers WHERE id = " + verId);
  }
};

} // namespace

TEST_P(VersStmt, RenamedPathsMoveOnlyTheirOwnProjects) {
  AddPrjct(1, db.wksp, "A/B");
  AddPrjct(2, db.wksp, "A/B/x");
  AddPrjct(3, db.wksp, "A/BB");
  AddPrjct(4, db.wksp, "a/b/x");
  AddPrjct(5, db.other, "A/B/x");
  AddPrjct(6, db.wksp, "A/B%/y");
  Store()->RenamePrjctPaths("A/B", "A/C");
  EXPECT_EQ(Rows("SELECT full_name_path FROM vyrt_projects ORDER BY id"),
            (Rows_t{"A/C", "A/C/x", "A/BB", "a/b/x", "A/B/x", "A/B%/y"}));
}

TEST_P(VersStmt, NewVersionsOnlyForProjectsWithACurrentOne) {
  AddPrjct(1, db.wksp, "P1");
  AddPrjct(2, db.wksp, "P2");
  AddVer(10, 1, "4", true);
  DVector<int64_t> ids;
  ids.Add(1);
  ids.Add(2);
  ASSERT_TRUE(Store()->InsertPrjctVers(ids, "PROCESSED")) << Error();
  const std::string newVer = Curr(1);
  EXPECT_NE(newVer, "10");
  EXPECT_EQ(Ver(newVer), "1|5|PROCESSED|3");
  EXPECT_EQ(Curr(2), "NULL");
  EXPECT_EQ(Value("SELECT COUNT(*) FROM vyrt_project_vers"), "2");

  // A status text with a quote is stored as it is.
  DVector<int64_t> one;
  one.Add(1);
  ASSERT_TRUE(Store()->InsertPrjctVers(one, "IT'S")) << Error();
  EXPECT_EQ(Ver(Curr(1)), "1|6|IT'S|3");
}

TEST_P(VersStmt, RollbacksCopyAVersionAndMayResetTheHistory) {
  AddPrjct(1, db.wksp, "P1");
  AddPrjct(2, db.wksp, "P2");
  AddVer(10, 1, "1", false);
  AddVer(11, 1, "2", true);
  AddVer(20, 2, "7", true);

  const int64_t prjcts[] = {1, 2};
  const int64_t vers[] = {10, 999}; // P2's version names no row
  ASSERT_TRUE(Store()->RollbackPrjctVers(prjcts, vers, 2, false)) << Error();
  const std::string back = Curr(1);
  EXPECT_EQ(Ver(back), "1|3|CREATED|3");
  EXPECT_EQ(Curr(2), "20");

  ASSERT_TRUE(Store()->RollbackPrjctVers(prjcts, vers, 1, true)) << Error();
  const std::string reset = Curr(1);
  EXPECT_EQ(Rows("SELECT id, version FROM vyrt_project_vers WHERE project_id = 1 ORDER BY id"),
            (Rows_t{"10|NULL", "11|NULL", back + "|NULL", reset + "|1"}));
}

TEST_P(VersStmt, RunsOfTheOpenWorkspace) {
  Exec("INSERT INTO vyrt_rulesets (id, name, access_ctrl_id) VALUES (1,'R',0)");
  Exec("INSERT INTO vyrt_ruleset_vers (id, ruleset_id, oper_id, version) VALUES (5,1,0,1)");
  int64_t run = Store()->FindOrInsertRun(5, "Run A");
  ASSERT_GT(run, 0) << Error();
  EXPECT_EQ(Store()->FindOrInsertRun(5, "Run A"), run);
  int64_t other = Store()->FindOrInsertRun(5, "Run B");
  ASSERT_GT(other, run) << Error();
  EXPECT_EQ(Value("SELECT COUNT(*) FROM vyrt_runs"), "2");
  EXPECT_EQ(Value("SELECT workspace_id, ruleset_ver_id FROM vyrt_runs WHERE id = " + Id(run)),
            Id(db.wksp) + "|5");
  EXPECT_EQ(Store()->FindOrInsertRun(0, "Run C"), 0); // a run needs a rule-set version
  EXPECT_FALSE(Error().empty());

  ASSERT_TRUE(Store()->RenameRun(run, "Run Z")) << Error();
  const int64_t both[] = {run, other};
  ASSERT_TRUE(Store()->RemoveRuns(both, 2)) << Error();
  EXPECT_EQ(Rows("SELECT workspace_id, name FROM vyrt_runs ORDER BY id"), (Rows_t{"NULL|NULL", "NULL|NULL"}));
  // The name is free again.
  EXPECT_GT(Store()->FindOrInsertRun(5, "Run A"), other);
}

TEST_P(VersStmt, RuleSetVersionsNumberedByTheStore) {
  int64_t rlst = Store()->InsertRuleset("Rules", 3);
  ASSERT_GT(rlst, 0) << Error();
  int64_t first = Store()->InsertRulesetVer(rlst, "/rules/r.dcp", "<xml/>", "d1");
  ASSERT_GT(first, 0) << Error();
  EXPECT_EQ(Value("SELECT v.version, f.filepath, v.content, v.hash_value FROM vyrt_ruleset_vers v, vyrt_extrn_files "
                  "f WHERE f.id = v.file_id AND v.id = " +
                  Id(first)),
            "1|/rules/r.dcp|<xml/>|d1");
  Exec("UPDATE vyrt_ruleset_vers SET version = 2 WHERE id = " + Id(first));
  Exec("INSERT INTO vyrt_ruleset_vers (ruleset_id, oper_id, version) VALUES (" + Id(rlst) + ",0,1)");
  Exec("INSERT INTO vyrt_ruleset_vers (ruleset_id, oper_id, version) VALUES (" + Id(rlst) + ",0,5)");
  // Another rule set's versions do not count.
  int64_t otherRlst = Store()->InsertRuleset("Other", 0);
  Exec("INSERT INTO vyrt_ruleset_vers (ruleset_id, oper_id, version) VALUES (" + Id(otherRlst) + ",0,9)");

  int64_t next = Store()->InsertRulesetVer(rlst, "", nullptr, nullptr);
  ASSERT_GT(next, 0) << Error();
  EXPECT_EQ(Value("SELECT version, file_id, content, hash_value FROM vyrt_ruleset_vers WHERE id = " + Id(next)),
            "6|NULL|NULL|NULL");

  DString content("unchanged");
  ASSERT_TRUE(Store()->LoadRulesetContent(first, &content));
  EXPECT_STREQ(content.GetStr(), "<xml/>");
  content = "unchanged";
  EXPECT_FALSE(Store()->LoadRulesetContent(next + 100, &content));
  EXPECT_STREQ(content.GetStr(), "unchanged");

  ASSERT_TRUE(Store()->RenameRuleset(rlst, "Renamed")) << Error();
  const int64_t ids[] = {otherRlst};
  ASSERT_TRUE(Store()->RemoveRulesets(ids, 1)) << Error();
  EXPECT_EQ(Rows("SELECT name, access_ctrl_id FROM vyrt_rulesets ORDER BY id"), (Rows_t{"Renamed|3", "NULL|0"}));
}

STORE_SUITE_BACKENDS(VersStmt);
