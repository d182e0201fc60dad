// Info trees and info values written to and read from a real store->
#include "store/datastore/DSqlStmtHldr.h"
#include "store/datastore/InfoTree.h"
#include "store/datastore/Query.h"
#include "store/datastore/StoreSQLite.h"
#include "store/model/GeoInfo.h"
#include "store/workspace/WkspImpl.h"

#include "store/datastore/tests/StoreBackend.h"

#include "found/sql/SQLite.h"
#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class InfoFixture : public storetest::StoreSuite {
protected:
  InfoFixture() { bWorkspaces = false; }
  void SetUp() override {
    StoreSuite::SetUp();
    store = db.store;
  }
  // "type=value{children}" of every root, in order.
  static std::string Dump(const InfoNode* node) {
    std::string s = std::string(node->GetName().GetStr()) + "=" + (node->HasText() ? node->GetText() : "~");
    if (node->GetChldCount()) {
      s += "{";
      for (int i = 0; i < node->GetChldCount(); ++i) s += (i ? "," : "") + Dump(node->GetChld(i));
      s += "}";
    }
    return s;
  }
  static std::string Dump(const InfoTree& tree) {
    std::string s;
    for (const auto& e : tree.GetRoots()) s += (s.empty() ? "" : " ") + Dump(e.second);
    return s;
  }
  StoreSQL* store = nullptr;
};

} // namespace

TEST(InfoNodeValue, WrittenAndReadBack) {
  struct {
    InfoNode* node;
    const char* text; // null: no value
  } cases[] = {{new InfoNode("t", "12abc"), "12abc"},
               {new InfoNode("i", static_cast<int64_t>(7)), "7"},
               {new InfoNode("d", 0.1), "0.1"},
               {new InfoNode("e", 1e300), "1e+300"},
               {new InfoNode("n", std::nan("")), "nan"},
               {new InfoNode("none"), nullptr}};
  for (auto& c : cases) {
    DString text;
    EXPECT_EQ(c.node->GetValueText(&text), c.text != nullptr) << c.node->GetName().GetStr();
    if (c.text) {
      EXPECT_STREQ(text.GetStr(), c.text);
    }
    delete c.node;
  }
  InfoNode* read = InfoNode::FromRow("x", "12abc");
  EXPECT_EQ(read->GetInt(), 12);
  EXPECT_EQ(read->GetDbl(), 12.0);
  delete read;
  read = InfoNode::FromRow("x", nullptr);
  EXPECT_FALSE(read->HasText() || read->HasInt() || read->HasDbl());
  delete read;
  // Shortest digits that read back to the same double.
  InfoNode third("x", 1.0 / 3.0);
  DString text;
  third.GetValueText(&text);
  EXPECT_EQ(std::strtod(text.GetStr(), nullptr), 1.0 / 3.0);
}

TEST_P(InfoFixture, WorkspaceTreeReplacesOnlyItsRootTypes) {
  ASSERT_FALSE(store->IsError());
  int64_t wksp = store->InsertWksp("W", "{w}", 0);
  InfoTree tree;
  SetInfoTreeNode(&tree, new InfoNode("comments", "first"));
  InfoNode* result = new InfoNode("result_columns");
  InfoNode* stat = result->AddChld(new InfoNode("stat_type_id", static_cast<int64_t>(4)));
  stat->AddChld(new InfoNode("name", "Area"));
  stat->AddChld(new InfoNode("ruleset_ver_id", static_cast<int64_t>(2)));
  SetInfoTreeNode(&tree, result);
  SetInfoTreeNode(&tree, new InfoNode("keywords", "a'b"));
  EXPECT_EQ(CountInfoNodes(&tree), 6);
  ASSERT_TRUE(store->SaveWkspInfoTree(wksp, &tree));

  InfoTree update;
  SetInfoTreeNode(&update, new InfoNode("result_columns", "again"));
  ASSERT_TRUE(store->SaveWkspInfoTree(wksp, &update));
  InfoTree empty;
  ASSERT_TRUE(store->SaveWkspInfoTree(wksp, &empty));

  InfoTree read;
  SetInfoTreeNode(&read, new InfoNode("keywords", "old"));
  ASSERT_TRUE(store->LoadWkspInfoTree(wksp, &read));
  EXPECT_EQ(Dump(read), "comments=first keywords=a'b result_columns=again");
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM vyrt_workspace_info"), std::vector<std::string>({"3"}));

  // The long-text column is a column of its own.
  InfoTree settings;
  SetInfoTreeNode(&settings, new InfoNode("view_settings:me", "<xml/>"));
  ASSERT_TRUE(store->SaveWkspInfoTree(wksp, &settings, true));
  InfoTree clob, text;
  store->LoadWkspInfoTree(wksp, &clob, true);
  store->LoadWkspInfoTree(wksp, &text, false);
  EXPECT_STREQ(clob.Find("view_settings:me")->GetText(), "<xml/>");
  EXPECT_FALSE(text.Find("view_settings:me")->HasText());
}

TEST_P(InfoFixture, RunAndRulesetTreesAndBadRows) {
  InfoTree tree;
  InfoNode* jobs = new InfoNode("jobs");
  jobs->AddChld(new InfoNode("time", static_cast<int64_t>(1234567890123LL)));
  jobs->AddChld(new InfoNode("time", static_cast<int64_t>(5)));
  SetInfoTreeNode(&tree, jobs);
  SetInfoTreeNode(&tree, new InfoNode("description", "run"));
  ASSERT_TRUE(store->SaveRunInfoTree(9, &tree));
  InfoTree read;
  ASSERT_TRUE(store->LoadRunInfoTree(9, &read));
  EXPECT_EQ(Dump(read), "description=run jobs=~{time=1234567890123,time=5}");
  EXPECT_EQ(read.Find("jobs")->GetChld(0)->GetInt(), 1234567890123LL);
  InfoTree none;
  ASSERT_TRUE(store->SaveRunInfoTree(9, &none));
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM vyrt_run_info"), std::vector<std::string>({"0"}));

  ASSERT_TRUE(store->SaveRulesetInfoTree(3, &tree));
  ASSERT_TRUE(store->GetStmt()->Execute("INSERT INTO vyrt_ruleset_vers (id, ruleset_id, oper_id) VALUES (8, 3, 1)"));
  InfoTree ver;
  SetInfoTreeNode(&ver, new InfoNode("status_label", "Draft"));
  ASSERT_TRUE(store->SaveRulesetVerInfoTree(3, 8, &ver));
  InfoTree own, version;
  ASSERT_TRUE(store->LoadRulesetInfoTree(3, &own));
  ASSERT_TRUE(store->LoadRulesetVerInfoTree(8, &version));
  EXPECT_EQ(Dump(own), "description=run jobs=~{time=1234567890123,time=5}");
  EXPECT_EQ(Dump(version), "status_label=Draft");

  // Rows of the store are outside input: two roots of one type, a child of the
  // replaced root, an unknown parent.
  ASSERT_TRUE(store->GetStmt()->Execute(
      "INSERT INTO vyrt_run_info (run_id, id, parent_id, info_type, value_text) VALUES (4, 100, NULL, 'a', '1'), "
      "(4, 101, NULL, 'a', '2'), (4, 102, 100, 'c', 'x'), (4, 103, 999, 'b', NULL), (4, 104, 101, 'c', 'y')"));
  InfoTree odd;
  ASSERT_TRUE(store->LoadRunInfoTree(4, &odd));
  EXPECT_EQ(Dump(odd), "a=2{c=y} b=~ c=x");
  // A query that cannot run reads nothing and says so.
  DSqlStmtHldr hldr(store->GetStmt());
  hldr.Prepare("SELECT nothing FROM nowhere", false);
  EXPECT_FALSE(store->ReadInfoRows(hldr, &odd));
  store->GetStmt()->ClearError();
}

TEST_P(InfoFixture, InfoValuesOfManyProjects) {
  ASSERT_TRUE(store->GetStmt()->Execute(
      "INSERT INTO vyrt_project_vers (id, project_id, oper_id, scene_id) VALUES (11, 1, 1, 1), (12, 2, 1, 1)"));
  int64_t prj[] = {1, 2};
  int64_t ver[] = {11, 12};
  ASSERT_TRUE(store->SetPrjctInfoTextNoVer("description", "it's", prj, 2, false));
  ASSERT_TRUE(store->SetPrjctInfoTextNoVer("description", "again", prj, 2, false));
  ASSERT_TRUE(store->SetPrjctInfoText("remarks", "v", prj, ver, 2, false));
  EXPECT_EQ(Rows("SELECT project_id, project_ver_id, info_type, value_text FROM vyrt_project_info ORDER BY id"),
            std::vector<std::string>(
                {"1|NULL|description|again", "2|NULL|description|again", "1|11|remarks|v", "2|12|remarks|v"}));
  ASSERT_TRUE(store->SetPrjctInfoTextNoVer("remarks", "all", prj, 1, true));
  ASSERT_TRUE(store->SetPrjctInfoTextNoVer("comments", "none", prj, 2, true));
  QueryClmnStr texts(8);
  texts.SetRow(0, "first");
  texts.SetRow(1, "second-long");
  ASSERT_TRUE(store->SetPrjctVerInfoTexts("ver_name", prj, ver, &texts));
  ASSERT_TRUE(store->DeletePrjctInfos("description", prj, 1));
  EXPECT_EQ(Rows("SELECT project_id, project_ver_id, info_type, value_text FROM vyrt_project_info ORDER BY id"),
            std::vector<std::string>({"2|NULL|description|again", "1|11|remarks|all", "2|12|remarks|v",
                                      "1|11|ver_name|first", "2|12|ver_name|second-"}));
  InfoTree prjTree, verTree;
  ASSERT_TRUE(store->LoadPrjctInfoTree(2, &prjTree));
  ASSERT_TRUE(store->LoadPrjctVerInfoTree(11, &verTree));
  EXPECT_EQ(Dump(prjTree), "description=again");
  EXPECT_EQ(Dump(verTree), "remarks=all ver_name=first");

  int values[] = {3, 4};
  ASSERT_TRUE(store->InsertSceneInfoInts("tile_no", prj, values, 2));
  EXPECT_EQ(Rows("SELECT scene_id, value_text FROM vyrt_scene_info ORDER BY id"),
            std::vector<std::string>({"1|3", "2|4"}));
  // Info types are written into statements: only plain names pass.
  EXPECT_FALSE(store->SetPrjctInfoTextNoVer("x' OR '1'='1", "v", prj, 2, true));
  DString error;
  store->GetErrorMsg(&error, true);
  EXPECT_STREQ(error.GetStr(), "Invalid info type 'x' OR '1'='1'");
  EXPECT_FALSE(store->InsertPrjctInfoTexts("remarks", prj, nullptr, &texts, 3));
}

TEST_P(InfoFixture, WorkspaceRowsUsersAndSharedRows) {
  int64_t id = store->InsertWksp("W", "{a}", 5);
  ASSERT_GT(id, 0);
  EXPECT_EQ(store->InsertWksp("W2", "{a}", 5), 0); // the GUID is unique: the failure is reported
  store->GetStmt()->ClearError();
  WkspImpl row;
  ASSERT_TRUE(store->LoadWkspRow(id, &row));
  EXPECT_STREQ(row.sName.GetStr(), "W");
  EXPECT_EQ(row.iAccessCtrlId, 5);
  EXPECT_EQ(row.iKey, id);
  store->UpdateWkspRow(id, "V", "{b}");
  ASSERT_TRUE(store->UpdateWkspAccess(id, 0, "U"));
  ASSERT_TRUE(store->LoadWkspRow(id, &row));
  EXPECT_STREQ(row.sName.GetStr(), "U");
  EXPECT_STREQ(row.sGuid.GetStr(), "{b}");
  EXPECT_EQ(row.iAccessCtrlId, 5);
  ASSERT_TRUE(store->RemoveWksp(id));
  EXPECT_EQ(Rows("SELECT name FROM vyrt_workspaces"), std::vector<std::string>({"NULL"}));
  EXPECT_FALSE(store->LoadWkspRow(id + 1, &row));

  DString value("kept");
  ASSERT_TRUE(store->LoadUserInfo("me", "Queries", &value));
  EXPECT_STREQ(value.GetStr(), "kept");
  ASSERT_TRUE(store->SaveUserInfo("me", "Queries", "q1"));
  ASSERT_TRUE(store->SaveUserInfo("me", "Queries", "q2"));
  ASSERT_TRUE(store->LoadUserInfo("me", "Queries", &value));
  EXPECT_STREQ(value.GetStr(), "q2");

  const char paths[2][16] = {"/a/b.tif", "/c/d.tif"};
  int64_t fileIds[2] = {0, 0};
  ASSERT_TRUE(store->InsertExtrnFiles(&paths[0][0], 16, fileIds, 2));
  EXPECT_EQ(fileIds[1], fileIds[0] + 1);
  GeoInfo a, b;
  b.SetCSName(std::string(1200, 'n').c_str());
  const GeoInfo* geos[] = {&a, &b};
  int fit[] = {0, 1};
  int64_t geoIds[2] = {0, 0};
  ASSERT_TRUE(store->InsertGeoInfos(geos, fit, geoIds, 2));
  EXPECT_GT(geoIds[0], 0);
  EXPECT_EQ(Rows("SELECT length(coord_sys_name), fit_flag FROM vyrt_geoinfos ORDER BY id"),
            std::vector<std::string>({"0|0", "999|1"}));

  EXPECT_FALSE(store->InsertOper(nullptr, nullptr));
  EXPECT_FALSE(store->IsUsed());
}

STORE_SUITE_BACKENDS(InfoFixture);
