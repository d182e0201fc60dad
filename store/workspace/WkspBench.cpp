// Wksp: the data store benchmark. Multiplies the sample projects into a folder
// tree, stores synthetic result values and times the result queries.
#include "store/workspace/Wksp.h"

#include "found/base/DRand.h"
#include "found/cnfg/DSysCnfg.h"
#include "found/file/DPath.h"
#include "found/os/DOs.h"
#include "found/report/Report.h"
#include "store/datastore/QueryEngine.h"
#include "store/datastore/Store.h"
#include "store/datastore/StoreConn.h"
#include "store/model/DataSchm.h"
#include "store/model/Fldr.h"
#include "store/model/ObjCache.h"
#include "store/model/Operation.h"
#include "store/model/Project.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <memory>

namespace {

const int kDefaultPrjctCounts[] = {10, 100, 1000, 10000};

struct ParamStep {
  const char* prefix;
  int count;
};
const ParamStep kParamSteps[] = {{"F.a", 1}, {"F.b", 5}, {"F.c", 10}, {"F.d", 50}, {"F.e", 100}};

// Seconds since a tick count.
double SecondsSince(uint32_t start) { return static_cast<double>(GetTickCnt() - start) / 1000.0; }

class Benchmark {
public:
  Benchmark(Wksp* wksp, Store* store, QueryEngine* engine, FILE* csv, int64_t rlstVerID)
      : pWksp(wksp), pStore(store), pEngine(engine), pCSV(csv), iRlstVerID(rlstVerID),
        sKind(store->GetStoreKind() ? store->GetStoreKind() : "") {}

  void ImportStep(Fldr* bench, const DVector<Project*>& samples, int count);
  int QueryStep(DataInst* fldr);

private:
  void ResultStep(Fldr* parent, const ParamStep& step, DVector<Project*>& prjcts);
  Fldr* NewFldr(DataInst* parent, const char* name) const;
  // Runs the query and answers its row count and its seconds.
  int RunQuery(const Query& query, QueryResult& result, double& seconds) const;
  void Line(const char* format, ...) const VYR_PRINTF(2, 3);

  Wksp* pWksp;
  Store* pStore;
  QueryEngine* pEngine;
  FILE* pCSV;
  int64_t iRlstVerID;
  DString sKind;
};

void Benchmark::Line(const char* format, ...) const {
  va_list args;
  va_start(args, format);
  vfprintf(pCSV, format, args);
  va_end(args);
  fflush(pCSV);
}

Fldr* Benchmark::NewFldr(DataInst* parent, const char* name) const {
  auto* fldr = new Fldr(name, DataSchm::Instance()->FindDataTmpl("Folder"));
  parent->AddChld(fldr);
  return fldr;
}

void Benchmark::ImportStep(Fldr* bench, const DVector<Project*>& samples, int count) {
  ExportItem stats;
  stats.SetName("statistics");
  stats.SetRlstVerID(iRlstVerID);
  Fldr* fldr = NewFldr(bench, DString::Printf("%d projects", count).GetStr());

  DVector<Project*> prjcts;
  int layers = 0;
  for (int i = 1; i <= count; ++i) {
    const Project* sample = samples[(i - 1) % samples.GetSize()];
    auto* prjct = new Project(sample->GetDataTmpl());
    DString guid = prjct->GetGuID();
    prjct->Copy(sample);
    prjct->SetGuID(guid.GetStr());
    // The copy is a new project: nothing of it is stored yet.
    prjct->SetObjID(0);
    prjct->SetVerID(0);
    for (int s = 0; s < prjct->GetNumScenes(); ++s) {
      prjct->GetScene(s)->SetScnID(0);
      prjct->GetScene(s)->SetImpSpecID(0);
    }
    prjct->SetName(DString::Printf("%s %5d", sample->GetName().GetStr(), i).GetStr());
    // Outside the cache's index: the benchmark saves and frees them itself.
    fldr->AddChld(prjct, true);
    prjct->SetRlstVerID(iRlstVerID);
    ExportSpec& spec = prjct->GetExportSpec();
    spec.SetObjID(0);
    spec.SetExpSetID(0);
    spec.RmvAllItems();
    spec.AddItem(stats);
    layers += prjct->GetNumImgLayers();
    prjcts.Add(prjct);
  }

  pWksp->GetCache()->SaveChanges(true, false);
  uint32_t start = GetTickCnt();
  Project::SaveToDB(prjcts, pStore);
  pStore->Commit();
  double seconds = SecondsSince(start);
  Report::UserMessage("%6.2f sec: Importing %d Projects (%d Image Layers)", seconds, count, layers);
  Line("%s, %d, , , %.2f, Import Scenes\n", sKind.GetStr(), count, seconds);

  for (const ParamStep& step : kParamSteps) ResultStep(fldr, step, prjcts);

  for (Project* prjct : prjcts) {
    if (DataInst* parent = prjct->GetParent()) parent->RmvChld(prjct);
    delete prjct;
  }
}

void Benchmark::ResultStep(Fldr* parent, const ParamStep& step, DVector<Project*>& prjcts) {
  Fldr* fldr = NewFldr(parent, DString::Printf("%d params", step.count).GetStr());
  for (Project* prjct : prjcts) {
    prjct->SetGuID(CreateGUIDStr().GetStr());
    if (DataInst* old = prjct->GetParent()) old->RmvChld(prjct);
    fldr->AddChld(prjct, true);
    prjct->SetObjID(0);
    prjct->SetVerID(0);
    // A new project starts its own export set: taking over the set of the
    // previous step would add that step's values to this one's.
    prjct->GetExportSpec().SetObjID(0);
    prjct->GetExportSpec().SetExpSetID(0);
  }
  pWksp->GetCache()->SaveChanges(true, false);
  Project::SaveToDB(prjcts, pStore);

  const int width = 256;
  std::vector<int64_t> typeIDs(static_cast<size_t>(step.count), 0);
  for (int j = 1; j <= step.count; ++j) {
    DString name = DString::Printf("%s %d", step.prefix, j);
    std::vector<char> block(width, '\0');
    snprintf(block.data(), width, "%s", name.GetStr());
    int64_t& id = typeIDs[static_cast<size_t>(j - 1)];
    pStore->FindOrInsertStatType(block.data(), width, &iRlstVerID, &id, 1);
    pWksp->AddRsltParam(id, name.GetStr(), iRlstVerID);
  }
  pWksp->StoreRsltParams();

  DRand rand(static_cast<uint32_t>(time(nullptr)));
  const size_t rows = static_cast<size_t>(prjcts.GetSize()) * typeIDs.size();
  std::vector<int64_t> specIDs, objIDs(rows, 0), statIDs;
  std::vector<double> values;
  specIDs.reserve(rows);
  statIDs.reserve(rows);
  values.reserve(rows);
  for (Project* prjct : prjcts)
    for (int64_t id : typeIDs) {
      specIDs.push_back(prjct->GetExportSpec().GetObjID());
      statIDs.push_back(id);
      values.push_back(rand.Next() * 1000.0 / DRand::kMax);
    }
  uint32_t start = GetTickCnt();
  pStore->InsertStatDataReal(specIDs.data(), objIDs.data(), statIDs.data(), values.data(), static_cast<int>(rows));
  pStore->Commit();
  double seconds = SecondsSince(start);
  Report::UserMessage("%6.2f sec: Storing %d Params times %d Projects", seconds, step.count, prjcts.GetSize());
  Line("%s, %d, %d, , %.2f, Result Storage\n", sKind.GetStr(), prjcts.GetSize(), step.count, seconds);
}

// The ids of the folder and all folders below it.
void CollectFldrIDs(const DataInst* node, DVector<int64_t>& ids) {
  if (auto* fldr = dynamic_cast<const Fldr*>(node)) ids.Add(fldr->GetObjID());
  for (int i = 0; i < node->GetNumChld(); ++i)
    if (dynamic_cast<const Fldr*>(node->GetChld(i))) CollectFldrIDs(node->GetChld(i), ids);
}

int Benchmark::RunQuery(const Query& query, QueryResult& result, double& seconds) const {
  uint32_t start = GetTickCnt();
  int rows = 0;
  if (QueryCursor* cursor = pEngine->ExecQuery(&query)) {
    for (int got; (got = cursor->FetchRows(10000, &result)) > 0;) {
      rows += got;
      result.SetRowCount(0);
    }
    QueryCursor::Close(cursor);
  }
  seconds = SecondsSince(start);
  return rows;
}

int Benchmark::QueryStep(DataInst* node) {
  int depth = 0;
  for (int i = 0; i < node->GetNumChld(); ++i)
    if (dynamic_cast<Fldr*>(node->GetChld(i))) depth = std::max(depth, 1 + QueryStep(node->GetChld(i)));
  if (node == pWksp) return depth;

  DVector<int64_t> fldrIDs;
  CollectFldrIDs(node, fldrIDs);
  Query avg(Query::eObjPrjData);
  avg.AddAttr(Query::Attr("stat_type_id"));
  avg.AddAttr(Query::Attr("value_real", Query::eStatAvg));
  avg.AddFilter(Query::Attr("folder_id"), Query::eCmpEq, &fldrIDs);
  QueryResult avgRslt;
  avgRslt.SetColCount(2);
  avgRslt.SetColType(0, QueryResult::eColKey, 0);
  avgRslt.SetColType(1, QueryResult::eColDbl, 0);
  double avgSec = 0;
  const int params = RunQuery(avg, avgRslt, avgSec);

  Query list(Query::eObjPrjData);
  list.AddAttr(Query::Attr("project_id"));
  list.AddAttr(Query::Attr("full_name_path"));
  list.AddAttr(Query::Attr("stat_type_id"));
  list.AddAttr(Query::Attr("value_real"));
  list.AddFilter(Query::Attr("folder_id"), Query::eCmpEq, &fldrIDs);
  QueryResult listRslt;
  listRslt.SetColCount(4);
  listRslt.SetColType(0, QueryResult::eColKey, 0);
  listRslt.SetColType(1, QueryResult::eColStr, pEngine->GetStrColSize(Query::eObjPrjData, "full_name_path"));
  listRslt.SetColType(2, QueryResult::eColKey, 0);
  listRslt.SetColType(3, QueryResult::eColDbl, 0);
  double listSec = 0;
  const int listRows = RunQuery(list, listRslt, listSec);

  Query sorted(list);
  sorted.AddSort(Query::Attr("stat_type_id"), false);
  sorted.AddSort(Query::Attr("value_real"), false);
  double sortSec = 0;
  const int sortRows = RunQuery(sorted, listRslt, sortSec);

  const int prjcts = params > 0 ? listRows / params : 0;
  const int sortPrjcts = params > 0 ? sortRows / params : 0;
  DString name = node->GetRelativeName(pWksp);
  Report::UserMessage("%6.2f sec: Loading %d Params times %d Projects in '%s' (depth %d)", listSec, params, prjcts,
                      name.GetStr(), depth);
  Line("%s, %d, %d, %d, %.2f, Query Result List\n", sKind.GetStr(), prjcts, params, depth, listSec);
  Report::UserMessage("%6.2f sec: Averaging %d Params over %d Projects in '%s' (depth %d)", avgSec, params, prjcts,
                      name.GetStr(), depth);
  Line("%s, %d, %d, %d, %.2f, Query Result Average\n", sKind.GetStr(), prjcts, params, depth, avgSec);
  Report::UserMessage("%6.2f sec: Sorting %d Params times %d Projects in '%s' (depth %d)", sortSec, params,
                      sortPrjcts, name.GetStr(), depth);
  Line("%s, %d, %d, %d, %.2f, Query Result Sorted\n", sKind.GetStr(), sortPrjcts, params, depth, sortSec);
  return depth;
}

} // namespace

DString Wksp::GetBenchmarkPath() {
  DString path = DUserCnfg("VyrStore", false, DCnfg::eSttngPrdct).ReadString("store benchmark file", "");
  if (path.IsEmpty()) path = GetAppDataDir(false) + "store_bench.csv";
  return path;
}

bool Wksp::MakeBenchmark() {
  return MakeBenchmark(std::vector<int>(std::begin(kDefaultPrjctCounts), std::end(kDefaultPrjctCounts)));
}

bool Wksp::MakeBenchmark(const std::vector<int>& prjctCounts) {
  Wksp* wksp = Instance();
  ObjCache* cache = wksp->GetCache();
  DVector<Project*> samples;
  ObjCache::PrjctItr itr(cache);
  for (itr.Frst(); itr.Cont(); itr.Next()) samples.Add(itr.Crnt());
  if (samples.IsEmpty()) {
    Report::UserNotificationEnforced("You need sample projects in the workspace which will be multiplied for the "
                                     "benchmark!");
    return false;
  }
  const int64_t rlstVerID = wksp->GetJobRlst() ? wksp->GetJobRlst()->GetVerID() : 0;
  if (rlstVerID == 0) {
    Report::UserNotificationEnforced("Please select sample ruleset in the Configure Analysis dialog!");
    return false;
  }
  Store* store = wksp->GetStore();
  QueryEngine* engine = StoreConn::Instance()->GetQryEngine();
  if (!store || !engine) return false;

  const DString path = GetBenchmarkPath();
  const bool existed = PathExist(path.GetStr());
  std::unique_ptr<FILE, int (*)(FILE*)> csv(fopen(path.GetStr(), "a"), fclose);
  if (!csv) return false;
  if (!existed) fputs("Storage, Projects, Params, Depth, Seconds, Operation\n", csv.get());

  DString err;
  Operation* oper = Operation::Create(Operation::eCreate, err);
  if (!oper) {
    Report::UserNotificationEnforcedNoFormat(err.GetStr());
    return false;
  }
  auto* bench = new Fldr("Benchmark", DataSchm::Instance()->FindDataTmpl("Folder"));
  bench->ForceUniqueName(wksp);
  wksp->AddChld(bench);
  Benchmark run(wksp, store, engine, csv.get(), rlstVerID);
  for (int count : prjctCounts) run.ImportStep(bench, samples, count);
  run.QueryStep(bench);
  oper->Close();
  return true;
}
