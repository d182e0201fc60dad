// The project model in a SQLite workspace file: saving 10,000 new projects
// (three image layers each) with Project::SaveToDB, and reading 1,000,000 rows
// through QueryExecItr against a plain sqlite3_step loop over the same query.
#include "store/datastore/QueryEngine.h"
#include "store/datastore/StoreConn.h"
#include "store/datastore/StoreSQLite.h"
#include "store/model/DataSchm.h"
#include "store/model/ImgLayer.h"
#include "store/model/MetaData.h"
#include "store/model/Project.h"
#include "store/model/ThmLayer.h"
#include "store/workspace/Wksp.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

const int kPrjcts = 10000;
const int kRows = 1000000;
const char* const kReadSql = "SELECT id, js_timestamp, guid_str FROM vyrt_projects";

fs::path BenchDir() {
  static fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("vyr_store_save_" + std::to_string(getpid()));
    fs::create_directories(d);
    return d;
  }();
  return dir;
}

double PeakRssMB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}

// Counts the store calls of a save.
class CountingStore : public StoreSQLite {
public:
  using StoreSQLite::StoreSQLite;
  bool InsertScenes(const DVector<Scene*>& s) override { return ++calls, StoreSQLite::InsertScenes(s); }
  bool InsertImgLayers(const DVector<ImgLayer*>* l) override { return ++calls, StoreSQLite::InsertImgLayers(l); }
  bool InsertThmLayers(const DVector<ThmLayer*>* l) override { return ++calls, StoreSQLite::InsertThmLayers(l); }
  bool InsertMetaDatas(const DVector<MetaData*>* m) override { return ++calls, StoreSQLite::InsertMetaDatas(m); }
  bool InsertExportSpecs(const DVector<ExportSpec*>& s) override {
    return ++calls, StoreSQLite::InsertExportSpecs(s);
  }
  bool InsertPrjcts(const DVector<Project*>* p) override { return ++calls, StoreSQLite::InsertPrjcts(p); }
  bool InsertCurrPrjctVers(const DVector<Project*>& p) override {
    ++calls;
    ++batches;
    return StoreSQLite::InsertCurrPrjctVers(p);
  }
  int calls = 0;
  int batches = 0;
};

// A new project with three image layers, a further scene, a thematic layer,
// a metadata entry and an export item, so that every kind of row is written.
Project* MakePrjct(int i) {
  auto* prjct = new Project(DataSchm::Instance()->FindDataTmpl("Project"));
  prjct->SetName(("P" + std::to_string(i)).c_str());
  prjct->SetRlstVerID(1);
  for (int l = 0; l < 3; ++l) {
    auto* layer = new ImgLayer(("L" + std::to_string(l)).c_str());
    layer->SetFilePathDirect(("/data/s" + std::to_string(i) + "_" + std::to_string(l) + ".tif").c_str());
    prjct->AddChld(layer, true);
  }
  prjct->AddNewScene()->SetName("S");
  auto* thm = new ThmLayer("T");
  thm->SetFilePathDirect("/data/t.shp");
  prjct->AddChld(thm, true);
  auto* meta = new MetaData;
  meta->SetName("M");
  meta->SetFilePathDirect("/data/m.csv");
  prjct->AddChld(meta, true);
  prjct->GetExportSpec().AddItem(
      ExportItem("Objects", ExportItem::eTable, ("/out/o" + std::to_string(i) + ".csv").c_str(), "CSV", nullptr, "csv"));
  return prjct;
}

void BM_SaveToDB(benchmark::State& state) {
  int run = 0;
  double calls = 0, batches = 0;
  for (auto _ : state) {
    state.PauseTiming();
    fs::path file = BenchDir() / ("save" + std::to_string(run++) + ".vpj");
    auto* store = new CountingStore(file.c_str(), false);
    Wksp* wksp = Wksp::Instance();
    wksp->SetWkspID(store->InsertWksp("W", "{w}", 0));
    DVector<Project*> prjcts;
    for (int i = 0; i < kPrjcts; ++i) prjcts.Add(static_cast<Project*>(wksp->AddChld(MakePrjct(i), true)));
    state.ResumeTiming();
    bool ok = Project::SaveToDB(prjcts, store) && store->Commit();
    state.PauseTiming();
    if (!ok) {
      DString error;
      state.SkipWithError(store->GetErrorMsg(&error, true)->GetStr());
    }
    calls = store->calls;
    batches = store->batches;
    Wksp::DeleteInstance();
    delete store;
    fs::remove(file);
    state.ResumeTiming();
  }
  state.counters["calls_per_batch"] = batches > 0 ? calls / batches : 0;
  state.counters["projects_per_s"] = benchmark::Counter(kPrjcts, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["peak_rss_MB"] = PeakRssMB();
}
BENCHMARK(BM_SaveToDB)->Unit(benchmark::kMillisecond)->Iterations(3);

// The workspace file with kRows project rows: key, double time stamp, 32-character text.
const std::string& RowsFile() {
  static std::string path = [] {
    std::string file = (BenchDir() / "rows.vpj").string();
    { StoreSQLite make(file.c_str(), false); make.Commit(); }
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db,
                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000000) "
                 "INSERT INTO vyrt_projects (id, workspace_id, guid_str, full_name_path, js_timestamp) "
                 "SELECT i, 1, printf('%032d', i), 'p' || i, i + 0.5 FROM n",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return file;
  }();
  return path;
}

void BM_QueryExecItr(benchmark::State& state) {
  DString error;
  if (!StoreConn::Instance()->ConnectStoreSQLite(RowsFile().c_str(), error, false)) {
    state.SkipWithError(error.GetStr());
    return;
  }
  Query query(Query::eObjPrjTbl);
  size_t check = 0;
  for (auto _ : state) {
    QueryExecItr rows(query, nullptr);
    rows.AddQCol("project_id", QueryResult::eColKey);
    rows.AddQCol("js_timestamp", QueryResult::eColDbl);
    rows.AddQCol("guid_str", QueryResult::eColStr);
    int count = 0;
    for (rows.Frst(); rows.Cont(); rows.Next(), ++count) {
      check += static_cast<size_t>(rows.NextKey());
      check += static_cast<size_t>(rows.NextDbl());
      check += static_cast<unsigned char>(rows.NextStr()[31]);
    }
    if (count != kRows) state.SkipWithError("wrong row count");
  }
  benchmark::DoNotOptimize(check);
  StoreConn::DeleteInstance();
  state.counters["rows_per_s"] = benchmark::Counter(kRows, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["peak_rss_MB"] = PeakRssMB();
}
BENCHMARK(BM_QueryExecItr)->Unit(benchmark::kMillisecond);

// Baseline: the same rows straight from sqlite3_step.
void BM_Sqlite3Step(benchmark::State& state) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(RowsFile().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  size_t check = 0;
  for (auto _ : state) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, kReadSql, -1, &stmt, nullptr);
    int count = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      check += static_cast<size_t>(sqlite3_column_int64(stmt, 0));
      check += static_cast<size_t>(sqlite3_column_double(stmt, 1));
      check += sqlite3_column_text(stmt, 2)[31];
      ++count;
    }
    sqlite3_finalize(stmt);
    if (count != kRows) state.SkipWithError("wrong row count");
  }
  benchmark::DoNotOptimize(check);
  sqlite3_close(db);
  state.counters["rows_per_s"] = benchmark::Counter(kRows, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Sqlite3Step)->Unit(benchmark::kMillisecond);

// The benchmark folder goes when the program ends.
struct BenchDirRemover {
  fs::path dir = BenchDir();
  ~BenchDirRemover() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
} benchDirRemover;

} // namespace
