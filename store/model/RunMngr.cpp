// RunMngr: the run of the next job submission, stored with its information.
#include "store/model/RunMngr.h"

#include "store/datastore/InfoTree.h"
#include "store/datastore/Query.h"
#include "store/datastore/QueryEngine.h"
#include "store/datastore/Store.h"
#include "store/model/DataInstHndl.h"
#include "store/model/ObjCache.h"
#include "store/model/Project.h"
#include "store/workspace/Wksp.h"

void RunMngr::SetRunName(const char* name, bool addOn) {
  sRunName = name ? name : "";
  bAddOn = addOn;
}

int64_t RunMngr::StoreCurrRun() {
  Wksp* wksp = Wksp::Instance();
  Store* store = wksp->GetStore();
  if (!store || sRunName.IsEmpty()) return 0;
  int64_t runID = store->FindOrInsertRun(wksp->GetJobRlst()->GetVerID(), sRunName);
  if (runID == 0) return 0;
  InfoTree tree;
  if (!store->LoadRunInfoTree(runID, &tree)) return 0;
  // Replacing the root drops its children too.
  SetInfoTreeNode(&tree, new InfoNode("description", "a nice run"));
  InfoNode* jobs = tree.Find("jobs");
  if (!jobs) {
    jobs = new InfoNode("jobs");
    SetInfoTreeNode(&tree, jobs);
  }
  jobs->AddChld(new InfoNode("time", wksp->GetStatusTime()));
  return store->SaveRunInfoTree(runID, &tree) ? runID : 0;
}

namespace {
using Attr = Query::Attr;
using Value = Query::Value;

// Rolls the projects of each block of rows back to the versions of verCol.
bool RollbackRows(QueryExecItr& rows, Store* store, ObjCache* cache, bool restart, bool rename) {
  bool ok = true;
  for (rows.Frst(); rows.Cont();) {
    DVector<int64_t> prjcts;
    DVector<int64_t> vers;
    for (; rows.Cont(); rows.Next()) {
      DString name, first;
      if (rename) {
        const char* current = rows.NextStr();
        const char* firstName = rows.NextStr();
        name = current ? current : "";
        first = firstName ? firstName : "";
      }
      int64_t prjct = rows.NextI64();
      int64_t ver = rows.NextI64();
      if (rename && name != first)
        if (Project* node = ProjectHndl(prjct).GetPtr()) {
          node->SetName(name);
          node->Rename(first);
        }
      prjcts.Add(prjct);
      vers.Add(ver);
    }
    if (prjcts.GetSize() == 0) break;
    if (!store->RollbackPrjctVers(prjcts.GetData(), vers.GetData(), prjcts.GetSize(), restart)) ok = false;
    if (cache) cache->InvalidatePrjcts(prjcts.GetData(), prjcts.GetSize(), nullptr);
  }
  return ok;
}
} // namespace

bool RunMngr::EraseRun(int64_t runID) {
  Wksp* wksp = Wksp::Instance();
  Store* store = wksp->GetStore();
  if (!store) return false;
  ObjCache* cache = wksp->GetCache();
  if (cache) cache->SaveChanges(false, false);
  if (!store->RemoveRuns(&runID, 1)) return false;
  Query query(Query::eObjPrj);
  query.AddFilter(Attr("run_id"), Query::eCmpEq, Value(static_cast<long long>(runID)));
  Project::DeleteExtrnFilesFltr(query, true);
  query.AddFilter(Attr("last_ver_id"), Query::eCmpNotNull, Value(""));
  query.SetObjType(Query::eObjPrjTbl);
  QueryExecItr rows(query, nullptr);
  rows.AddQCol("project_id", QueryResult::eColKey);
  rows.AddQCol("last_ver_id", QueryResult::eColKey);
  RollbackRows(rows, store, cache, false, false);
  return store->UpdateAutoPrjcts();
}

bool RunMngr::RollbackAll(const DVector<DataInstHndl>* nodes, bool resetVers) {
  Wksp* wksp = Wksp::Instance();
  Store* store = wksp->GetStore();
  ObjCache* cache = store ? wksp->GetCache() : nullptr;
  if (cache) cache->SaveChanges(false, false);
  if (!nodes) return true;
  for (const DataInstHndl& hndl : *nodes) {
    DataInst* node = hndl.GetPtr();
    if (!node) continue;
    if (store) {
      Query query(Query::eObjPrj);
      node->GetFilterPrjctsRcrsv(&query, false);
      if (hndl.GetType() == DataInstHndl::ePrjctID && hndl.GetID() != 0) {
        query.AddFilter(Attr("project_id"), Query::eCmpEq, Value(static_cast<long long>(hndl.GetID())), Query::eLgcOr);
        query.AddFilter(Attr("1"), Query::eCmpEq, Value(1), Query::eLgcAndGroup);
      }
      if (resetVers) {
        Project::DeleteExtrnFilesFltr(query, false);
        query.AddFilter(Attr("version"), Query::eCmpNe, Value(1));
      } else {
        query.AddFilter(Attr("status"), Query::eCmpNe, Value("CREATED"));
      }
      query.SetObjType(Query::eObjPrjTbl);
      query.AddSort(Attr("project_id"), true);
      QueryExecItr rows(query, nullptr);
      rows.AddQCol("name", QueryResult::eColStr);
      rows.AddQCol("first_name", QueryResult::eColStr);
      rows.AddQCol("project_id", QueryResult::eColKey);
      rows.AddQCol("first_ver_id", QueryResult::eColKey);
      RollbackRows(rows, store, cache, resetVers, true);
    }
    // The roll-back may have replaced a loaded project: resolve the handle again.
    node = hndl.GetPtr();
    if (!node) continue;
    if (!DataInst::DelDataRcrsv(node, false, true)) return false;
  }
  return true;
}
