// The store benchmark on every store back end: its two refusals, the folder
// tree and copies it makes, the result rows and the lines of its CSV file.
#include "store/model/DataSchm.h"
#include "store/model/ImgLayer.h"
#include "store/model/ObjCache.h"
#include "store/model/Project.h"

#include "store/datastore/tests/StoreBackend.h"
#include "testsupport/MsgCapture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

class WkspBench : public storetest::StoreSuite {
protected:
  void SetUp() override {
    StoreSuite::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    const char* old = std::getenv("XDG_DATA_HOME");
    if (old) oldData = old;
    hadData = old != nullptr;
    envSet = true;
    setenv("XDG_DATA_HOME", (db.dir / "data").c_str(), 1);
    std::filesystem::create_directories(db.dir / "data");
  }
  void TearDown() override {
    if (envSet && hadData) setenv("XDG_DATA_HOME", oldData.c_str(), 1);
    if (envSet && !hadData) unsetenv("XDG_DATA_HOME");
    StoreSuite::TearDown();
  }
  // A stored sample project with two image layers, kept in the cache.
  void AddSample(const char* name) {
    auto* prjct = new Project(DataSchm::Instance()->FindDataTmpl("Project"));
    prjct->SetName(name);
    prjct->AddChld(new ImgLayer("L1"), true);
    prjct->AddChld(new ImgLayer("L2"), true);
    Wksp::Instance()->AddChld(prjct);
    ASSERT_TRUE(StoreConn::Instance()->GetCache()->SaveChanges(true, false));
    ASSERT_TRUE(StoreConn::Instance()->CommitStore());
  }
  void ChooseRuleset() {
    RulesetStore* rlst = Wksp::Instance()->GetJobRlst();
    rlst->SetName("bench");
    rlst->SetContent("<ruleset/>");
    DString error;
    ASSERT_TRUE(rlst->SaveNewToStore(error)) << error.GetStr();
    ASSERT_NE(rlst->GetVerID(), 0);
    ASSERT_TRUE(StoreConn::Instance()->CommitStore());
  }
  std::string CsvPath() { return db.dir / "data/store_bench.csv"; }
  // The CSV lines with the seconds field blanked.
  std::vector<std::string> CsvLines() {
    std::vector<std::string> lines;
    std::ifstream in(CsvPath());
    for (std::string line; std::getline(in, line);) {
      std::vector<std::string> fields;
      size_t pos = 0;
      for (size_t next; (next = line.find(", ", pos)) != std::string::npos; pos = next + 2)
        fields.push_back(line.substr(pos, next - pos));
      fields.push_back(line.substr(pos));
      if (fields.size() == 6 && !lines.empty()) {
        double seconds = std::stod(fields[4]);
        EXPECT_GE(seconds, 0.0) << line;
        EXPECT_EQ(fields[4].find('.'), fields[4].size() - 3) << "two decimals: " << line;
        fields[4] = "s";
      }
      std::string joined;
      for (size_t i = 0; i < fields.size(); ++i) joined += (i ? ", " : "") + fields[i];
      lines.push_back(joined);
    }
    return lines;
  }

  std::string oldData;
  bool hadData = false;
  bool envSet = false;
};

TEST_P(WkspBench, RefusesWithoutSamplesOrRuleset) {
  vyrtest::MsgCapture msgs;
  EXPECT_FALSE(Wksp::MakeBenchmark({1}));
  EXPECT_TRUE(msgs.Has("You need sample projects in the workspace which will be multiplied for the benchmark!"));
  AddSample("S");
  msgs.Clear();
  EXPECT_FALSE(Wksp::MakeBenchmark({1}));
  EXPECT_TRUE(msgs.Has("Please select sample ruleset in the Configure Analysis dialog!"));
  EXPECT_FALSE(std::filesystem::exists(CsvPath())) << "a refusal writes no file";
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM vyrt_folders"), std::vector<std::string>{"0"});
}

TEST_P(WkspBench, MultipliesSamplesStoresValuesAndTimesQueries) {
  EXPECT_EQ(Wksp::GetBenchmarkPath().GetStr(), CsvPath());
  AddSample("Plate");
  ChooseRuleset();
  const int64_t rlstVer = Wksp::Instance()->GetJobRlst()->GetVerID();
  vyrtest::MsgCapture msgs;
  ASSERT_TRUE(Wksp::MakeBenchmark({2, 3}));

  // The folder tree, under the workspace root.
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM vyrt_folders WHERE name = 'Benchmark' AND parent_id IS NULL"),
            std::vector<std::string>{"1"});
  EXPECT_EQ(Rows("SELECT p.name, f.name, COUNT(*) FROM vyrt_folders f JOIN vyrt_folders p ON f.parent_id = p.id "
                 "GROUP BY p.name, f.name ORDER BY p.name, f.id"),
            (std::vector<std::string>{"2 projects|1 params|1", "2 projects|5 params|1", "2 projects|10 params|1",
                                      "2 projects|50 params|1", "2 projects|100 params|1", "3 projects|1 params|1",
                                      "3 projects|5 params|1", "3 projects|10 params|1", "3 projects|50 params|1",
                                      "3 projects|100 params|1", "Benchmark|2 projects|1", "Benchmark|3 projects|1"}));
  // Copies of the one sample, named with their number in five places; each
  // step stores them anew with their own GUID.
  EXPECT_EQ(Rows("SELECT full_name_path FROM vyrt_projects WHERE full_name_path LIKE 'Benchmark/3 projects/50 %' "
                 "ORDER BY id"),
            (std::vector<std::string>{"Benchmark/3 projects/50 params/Plate     1",
                                      "Benchmark/3 projects/50 params/Plate     2",
                                      "Benchmark/3 projects/50 params/Plate     3"}));
  EXPECT_EQ(Rows("SELECT COUNT(*), COUNT(DISTINCT guid_str) FROM vyrt_projects WHERE full_name_path LIKE 'Bench%'"),
            std::vector<std::string>{"30|30"});
  // 166 statistics types of the chosen version, one value per project and type.
  EXPECT_EQ(Rows("SELECT COUNT(*), MIN(ruleset_ver_id), MAX(ruleset_ver_id) FROM vyrt_stat_types"),
            std::vector<std::string>{"166|" + std::to_string(rlstVer) + "|" + std::to_string(rlstVer)});
  // Every stored copy forms an export set of its own (5 import copies, 25 more).
  EXPECT_EQ(Rows("SELECT COUNT(*), COUNT(DISTINCT set_id) FROM vyrt_export_sets"), std::vector<std::string>{"30|30"});
  EXPECT_EQ(Rows("SELECT COUNT(*), COUNT(DISTINCT export_spec_id), MIN(value_real) >= 0, MAX(value_real) <= 1000 "
                 "FROM vyrt_stat_data_real"),
            std::vector<std::string>{"830|25|1|1"});
  EXPECT_EQ(Wksp::Instance()->GetRsltParamCount(), 166);
  EXPECT_EQ(Wksp::Instance()->GetRsltParamName(1).GetStr(), std::string("F.b 1"));
  // The result parameters are stored as the workspace's "result_columns" row.
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM vyrt_workspace_info c, vyrt_workspace_info r WHERE r.parent_id = c.id AND "
                 "c.info_type = 'result_columns' AND r.info_type = 'stat_type_id'"),
            std::vector<std::string>{"166"});
  EXPECT_EQ(Rows("SELECT n.value_text FROM vyrt_workspace_info r, vyrt_workspace_info n WHERE n.parent_id = r.id AND "
                 "r.info_type = 'stat_type_id' AND n.info_type = 'name' ORDER BY n.id LIMIT 2"),
            (std::vector<std::string>{"F.a 1", "F.b 1"}));

  const std::string kind = db.Kind();
  std::vector<std::string> expected = {"Storage, Projects, Params, Depth, Seconds, Operation"};
  for (int n : {2, 3}) {
    expected.push_back(kind + ", " + std::to_string(n) + ", , , s, Import Scenes");
    for (int p : {1, 5, 10, 50, 100})
      expected.push_back(kind + ", " + std::to_string(n) + ", " + std::to_string(p) + ", , s, Result Storage");
  }
  auto query = [&](int n, int p, int depth) {
    for (const char* op : {"List", "Average", "Sorted"})
      expected.push_back(kind + ", " + std::to_string(n) + ", " + std::to_string(p) + ", " + std::to_string(depth) +
                         ", s, Query Result " + op);
  };
  for (int n : {2, 3}) {
    for (int p : {1, 5, 10, 50, 100}) query(n, p, 0);
    query(n, 166, 1);
  }
  query(5, 166, 2);
  EXPECT_EQ(CsvLines(), expected);
  EXPECT_TRUE(msgs.Has("Importing 3 Projects (6 Image Layers)"));
  EXPECT_TRUE(msgs.Has("Storing 50 Params times 2 Projects"));
  EXPECT_TRUE(msgs.Has("Sorting 166 Params times 5 Projects in 'Benchmark' (depth 2)"));

  // A second run makes a second tree and appends without a header.
  ASSERT_TRUE(Wksp::MakeBenchmark({1}));
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM vyrt_folders WHERE name LIKE 'Benchmark%' AND parent_id IS NULL"),
            std::vector<std::string>{"2"});
  std::vector<std::string> lines = CsvLines();
  EXPECT_EQ(lines.size(), expected.size() + 6 + 3 * 7);
  EXPECT_EQ(lines[expected.size()], kind + ", 1, , , s, Import Scenes");
}

STORE_SUITE_BACKENDS(WkspBench);

} // namespace
