// Rule sets saved to, found in and loaded from every store back end and
// their files.
#include "store/datastore/tests/StoreBackend.h"

#include "store/datastore/RulesetStore.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

using storetest::Rows_t;

namespace {

class RulesetStoreSuite : public storetest::StoreSuite {
protected:
  std::string WriteFile(const std::string& name, const std::string& text) {
    std::string path = db.dir / name;
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    return path;
  }
  std::string VerRow(int64_t verId) {
    return Value("SELECT version, hash_value FROM vyrt_ruleset_vers WHERE id = " + Id(verId));
  }
  std::string Info(int64_t rlstId, int64_t verId) {
    Rows_t rows = Rows("SELECT info_type, value_text FROM vyrt_ruleset_info WHERE ruleset_id = " + Id(rlstId) +
                       (verId ? " AND ruleset_ver_id = " + Id(verId) : std::string(" AND ruleset_ver_id IS NULL")) +
                       " ORDER BY info_type");
    std::string all;
    for (const auto& row : rows) all += (all.empty() ? "" : ",") + row;
    return all;
  }
};

} // namespace

TEST_P(RulesetStoreSuite, VersionsNumberedAndHashedByTheStore) {
  RulesetStore rlst;
  rlst.SetName("Cells");
  rlst.SetDescr("finds cells");
  rlst.SetContent("abc");
  rlst.SetComments("first");
  rlst.SetVerNumber(7);
  DString error;
  ASSERT_TRUE(rlst.SaveNewToStore(error)) << error.GetStr();
  ASSERT_GT(rlst.GetObjID(), 0);
  const int64_t first = rlst.GetVerID();
  ASSERT_GT(first, 0);
  EXPECT_EQ(VerRow(first), "1|a9993e364706816aba3e25717850c26c9cd0d89d");
  EXPECT_EQ(Info(rlst.GetObjID(), 0), "description|finds cells");
  EXPECT_EQ(Info(rlst.GetObjID(), first), "comments|first,file_modify_time|,status_label|Draft");

  rlst.SetContent("");
  ASSERT_TRUE(rlst.SaveNewVersionToStore(error)) << error.GetStr();
  EXPECT_EQ(VerRow(rlst.GetVerID()), "2|");
  EXPECT_EQ(rlst.GetVerNumber(), 7); // until the next load

  // Loaded back by its version.
  RulesetStore back;
  back.SetVerID(first);
  ASSERT_TRUE(back.LoadFromStore(true));
  EXPECT_EQ(back.GetObjID(), rlst.GetObjID());
  EXPECT_EQ(back.GetVerNumber(), 1);
  EXPECT_STREQ(back.GetContent().GetStr(), "abc");
  EXPECT_STREQ(back.GetName().GetStr(), "Cells");
  EXPECT_STREQ(back.GetDescr().GetStr(), "finds cells");
  EXPECT_STREQ(back.GetComments().GetStr(), "first");
  EXPECT_FALSE(back.IsModified());
  back.SetContent("abc");
  EXPECT_FALSE(back.IsModified());
  back.SetContent("abd");
  EXPECT_TRUE(back.IsModified());

  int64_t latest = 0, owner = 0;
  ASSERT_TRUE(RulesetStore::GetMostRecentRulesetVersionId(rlst.GetObjID(), latest));
  EXPECT_EQ(latest, rlst.GetVerID());
  ASSERT_TRUE(RulesetStore::GetRlstIdFromVerId(first, owner));
  EXPECT_EQ(owner, rlst.GetObjID());

  // Deleted: gone from the rule-set list, its versions still found.
  ASSERT_TRUE(rlst.DeleteRulesetAll());
  EXPECT_EQ(Value("SELECT COUNT(*) FROM vyrv_rulesets"), "0");
  EXPECT_TRUE(RulesetStore::GetMostRecentRulesetVersionId(rlst.GetObjID(), latest));
}

TEST_P(RulesetStoreSuite, SavesStopWhenTheStoreGivesNoId) {
  RulesetStore rlst;
  rlst.SetName("R");
  rlst.SetDescr("kept");
  rlst.SetContent("<r/>");
  DString error;
  Exec("ALTER TABLE vyrt_rulesets RENAME TO vyrt_moved");
  EXPECT_FALSE(rlst.SaveNewToStore(error));
  EXPECT_FALSE(error.IsEmpty());
  EXPECT_EQ(rlst.GetObjID(), 0);
  Exec("ALTER TABLE vyrt_moved RENAME TO vyrt_rulesets");
  Error();
  EXPECT_EQ(Value("SELECT COUNT(*) FROM vyrt_ruleset_info"), "0");

  // The rule set is stored, its version is not: the rule set's own info rows stay.
  ASSERT_TRUE(rlst.SaveNewToStore(error)) << error.GetStr();
  Exec("ALTER TABLE vyrt_ruleset_vers RENAME TO vyrt_moved");
  error = "";
  EXPECT_FALSE(rlst.SaveNewVersionToStore(error));
  EXPECT_FALSE(error.IsEmpty());
  EXPECT_EQ(rlst.GetVerID(), 0);
  Exec("ALTER TABLE vyrt_moved RENAME TO vyrt_ruleset_vers");
  Error();
  EXPECT_EQ(Info(rlst.GetObjID(), 0), "description|kept");

  // A rule set that is not stored gets no version.
  RulesetStore loose;
  EXPECT_FALSE(loose.SaveNewVersionToStore(error));
  EXPECT_EQ(loose.GetVerID(), 0);
}

TEST_P(RulesetStoreSuite, FilesMatchedByNameAndLastWriteTime) {
  const std::string path = WriteFile("Cells.dcp", "<ruleset ver=\"3\"><p/></ruleset>");
  RulesetStore rlst;
  ASSERT_TRUE(rlst.LoadFromFile(path.c_str(), true, true));
  EXPECT_STREQ(rlst.GetName().GetStr(), "Cells");
  EXPECT_EQ(rlst.GetVerNumber(), 3);
  ASSERT_GT(rlst.GetVerID(), 0);
  const int64_t stored = rlst.GetVerID();
  EXPECT_FALSE(rlst.GetFileModifyTime().IsEmpty());
  EXPECT_EQ(Info(rlst.GetObjID(), stored).find("file_modify_time|" + std::string(rlst.GetFileModifyTime().GetStr())),
            0u);
  EXPECT_EQ(Value("SELECT f.filepath FROM vyrt_ruleset_vers v, vyrt_extrn_files f WHERE f.id = v.file_id AND v.id = " +
                  Id(stored)),
            path);

  // A second object reading the unchanged file finds the stored version.
  RulesetStore again;
  ASSERT_TRUE(again.LoadFromFile(path.c_str(), false, true));
  EXPECT_EQ(again.GetVerID(), stored);
  EXPECT_EQ(again.GetObjID(), rlst.GetObjID());
  EXPECT_STREQ(again.GetContent().GetStr(), "");
  EXPECT_EQ(Value("SELECT COUNT(*) FROM vyrt_ruleset_vers"), "1");

  // Changed on disk: a new version.
  WriteFile("Cells.dcp", "<ruleset><q/></ruleset>");
  ASSERT_TRUE(again.LoadFromFile(path.c_str(), true, true));
  EXPECT_NE(again.GetVerID(), stored);
  EXPECT_EQ(again.GetVerNumber(), 1);
  EXPECT_EQ(Value("SELECT COUNT(*) FROM vyrt_ruleset_vers"), "2");

  // Not XML: false after the metadata steps.
  const std::string bad = WriteFile("Bad.dcp", "<unclosed");
  RulesetStore broken;
  EXPECT_FALSE(broken.LoadFromFile(bad.c_str(), true, false));
  EXPECT_STREQ(broken.GetName().GetStr(), "Bad");

  // Found by its file once the version has an operation.
  Exec("INSERT INTO vyrt_operations (date_time, user_name, oper_type) VALUES (CURRENT_TIMESTAMP, 'u', 'test')");
  Exec("UPDATE vyrt_ruleset_vers SET oper_id = (SELECT MAX(id) FROM vyrt_operations)");
  RulesetStore byPath;
  ASSERT_TRUE(byPath.FindInDBByFilePath(path.c_str()));
  EXPECT_EQ(byPath.GetObjID(), rlst.GetObjID());
  ASSERT_TRUE(rlst.DeleteRulesetAll());
  ASSERT_TRUE(again.DeleteRulesetAll()); // the changed file made a rule set of its own
  RulesetStore hidden;
  EXPECT_FALSE(hidden.FindInDBByFilePath(path.c_str()));
}

TEST_P(RulesetStoreSuite, SavedFileIsTheParsedText) {
  RulesetStore rlst;
  rlst.SetContent("<ruleset ver=\"2\"><p a=\"1\"/></ruleset>");
  const std::string path = db.dir / "out.dcp";
  ASSERT_TRUE(rlst.SaveToFile(path.c_str()));
  RulesetStore back;
  ASSERT_TRUE(back.LoadFromFile(path.c_str(), true, false));
  EXPECT_EQ(back.GetVerNumber(), 2);
  rlst.SetContent("not xml");
  EXPECT_FALSE(rlst.SaveToFile((db.dir / "never.dcp").c_str()));
  EXPECT_FALSE(std::ifstream(db.dir / "never.dcp").good());
}

STORE_SUITE_BACKENDS(RulesetStoreSuite);
