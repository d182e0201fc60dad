// Saving new projects: 2,000 projects (one scene, three image layers and an
// export specification of two items each) written in one transaction with the
// statements of a project save, on a SQLite workspace file (the baseline) and
// on the MariaDB test server through ODBC. Reports projects per second, the
// ratio to SQLite, and the statements MariaDB executed (keyed inserts run row
// by row there). MariaDB is skipped unless ./build.sh's server variables are set.
#include "store/datastore/StoreConn.h"
#include "store/datastore/StoreMySql.h"
#include "store/datastore/StoreSQL.h"
#include "store/datastore/tests/MariaDb.h"
#include "store/export/ExportSpec.h"
#include "store/model/Fldr.h"
#include "store/model/ImgLayer.h"
#include "store/model/Project.h"
#include "store/workspace/Wksp.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const int kProjects = 2000;
double sqliteRate = 0;

// The projects of one save, built before the clock runs.
struct Batch {
  Fldr top{"root"}; // owns the projects
  DVector<Scene*> scenes;
  DVector<ImgLayer*> layers;
  DVector<ExportSpec*> specs;
  DVector<Project*> list;

  Batch() {
    for (int p = 0; p < kProjects; ++p) {
      auto* prjct = static_cast<Project*>(top.AddChld(new Project(static_cast<const DataTmpl*>(nullptr))));
      std::string name = "P" + std::to_string(p);
      prjct->SetName(name.c_str());
      for (int l = 0; l < 3; ++l) {
        std::string alias = "Layer " + std::to_string(l + 1);
        auto* layer = static_cast<ImgLayer*>(prjct->AddChld(new ImgLayer(alias.c_str())));
        layer->SetFilePathDirect(("/data/" + name + "/" + alias + ".tif").c_str());
        layers.Add(layer);
      }
      for (int i = 0; i < 2; ++i) {
        std::string item = "item" + std::to_string(i);
        prjct->GetExportSpec().AddItem(ExportItem(item.c_str(), ExportItem::eTable,
                                                  ("/out/" + name + "_" + item + ".csv").c_str(), "CSV", "CSV", "csv"));
      }
      scenes.Add(prjct);
      specs.Add(&prjct->GetExportSpec());
      list.Add(prjct);
    }
  }

  bool Save(Store* store) {
    return store->InsertScenes(scenes) && store->InsertImgLayers(&layers) && store->InsertExportSpecs(specs) &&
           store->InsertPrjcts(&list) && store->InsertCurrPrjctVers(list) && store->Commit();
  }
};

// Connects the store of the back end; false with the reason in skip.
bool Connect(const std::string& backend, const std::string& path, storetest::MariaDbDatabase* server,
             std::string& skip) {
  DString error;
  bool ok;
  if (backend == "SQLite") {
    ok = StoreConn::Instance()->ConnectStoreSQLite(path.c_str(), error, false);
  } else {
    storetest::StorageService::storage = {DString(("DATABASE=" + server->name).c_str()),
                                          storetest::Env("VYR_MARIADB_USER").c_str(),
                                          storetest::Env("VYR_MARIADB_PASSWORD").c_str(), "MySQL"};
    AuthClient::SetServiceFactory(&storetest::StorageService::Make);
    ok = StoreConn::Instance()->ConnectStoreDM("S", "user", "pw", "http://auth", error);
    AuthClient::SetServiceFactory(nullptr);
  }
  if (!ok) skip = error.GetStr();
  return ok;
}

void SaveProjects(benchmark::State& state, const std::string& backend) {
  if (backend == "MySQL") {
    std::string reason = storetest::MariaDbSkipReason();
    if (!reason.empty()) {
      state.SkipWithError(reason.c_str());
      return;
    }
  }
  long statements = 0;
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::string path = "/tmp/vyr_store_save_" + std::to_string(getpid()) + "_" + std::to_string(++round) + ".vpj";
    std::unique_ptr<storetest::MariaDbDatabase> server;
    if (backend == "MySQL") server = std::make_unique<storetest::MariaDbDatabase>();
    std::string failure;
    bool connected = Connect(backend, path, server.get(), failure);
    Store* store = StoreConn::Instance()->GetStore();
    int64_t wksp = connected ? store->InsertWksp("Bench", ("{bench" + std::to_string(round) + "}").c_str(), 0) : 0;
    if (connected) store->Commit();
    Wksp::Instance()->SetWkspID(wksp);
    Batch batch;
    long before = StoreMySql::SqlOdbcMySql::GetExecCount();
    state.ResumeTiming();

    bool saved = connected && wksp != 0 && batch.Save(store);

    state.PauseTiming();
    statements += StoreMySql::SqlOdbcMySql::GetExecCount() - before;
    if (connected && !saved) {
      DString error;
      store->GetErrorMsg(&error, true);
      failure = error.GetStr();
    }
    StoreConn::DeleteInstance();
    Wksp::DeleteInstance();
    std::remove(path.c_str());
    server.reset();
    if (!saved) {
      state.SkipWithError(("save failed: " + failure).c_str());
      break;
    }
    state.ResumeTiming();
  }
  if (state.iterations() == 0) return;
  state.counters["projects/s"] = benchmark::Counter(static_cast<double>(kProjects) * state.iterations(),
                                                   benchmark::Counter::kIsRate);
  if (backend == "MySQL") {
    state.counters["statements/save"] = static_cast<double>(statements) / state.iterations();
  }
}

void BM_SaveSQLite(benchmark::State& state) { SaveProjects(state, "SQLite"); }

void BM_SaveMariaDB(benchmark::State& state) { SaveProjects(state, "MySQL"); }

BENCHMARK(BM_SaveSQLite)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveMariaDB)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

// Prints each back end's rate against the SQLite baseline after the run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      auto rate = run.counters.find("projects/s");
      if (run.error_occurred || rate == run.counters.end()) continue;
      double value = rate->second.value;
      if (run.benchmark_name().find("SQLite") != std::string::npos) sqliteRate = value;
      else if (sqliteRate > 0)
        std::printf("%s: %.0f projects/s, %.3f x the SQLite baseline (%.0f projects/s)\n",
                    run.benchmark_name().c_str(), value, value / sqliteRate, sqliteRate);
    }
  }
};

} // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
