// Project: roll-back of failed analyses, the transfer of result tables into
// the store, the polling of the workspace's status times and the cache of
// scene-level result values.
#include "dataif/tbx/IAttrData.h"
#include "found/exec/DPrgrsCntr.h"
#include "found/report/Report.h"
#include "store/datastore/Query.h"
#include "store/datastore/QueryEngine.h"
#include "store/datastore/Store.h"
#include "store/datastore/StoreConn.h"
#include "store/model/DataInstHndl.h"
#include "store/model/ObjCache.h"
#include "store/model/Operation.h"
#include "store/model/Project.h"
#include "store/workspace/Wksp.h"
#include "store/workspace/WkspImpl.h"

#include <cstring>
#include <deque>
#include <list>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int kFlushAt = 10000;
constexpr size_t kMaxCachedPrjcts = 100;

Project* PrjctByID(int64_t id) {
  return dynamic_cast<Project*>(DataInstHndl(id, DataInstHndl::ePrjctID).GetPtr());
}

// ---- the result cache

struct RsltEntry {
  int64_t prjctID;
  int64_t specID;
  DMap<int64_t, DString> values;
};

std::mutex& RsltMutex() {
  static std::mutex mutex;
  return mutex;
}

// Entries in the order they were loaded.
std::list<RsltEntry>& RsltCache() {
  static std::list<RsltEntry> cache;
  return cache;
}

std::list<RsltEntry>::iterator FindEntry(int64_t prjctID) {
  auto& cache = RsltCache();
  for (auto it = cache.begin(); it != cache.end(); ++it)
    if (it->prjctID == prjctID) return it;
  return cache.end();
}

// ---- pending rows of one transfer

struct Pending {
  std::vector<int64_t> objSpec, objID, objSeries, objLevel, objClass;
  std::vector<int> objX, objY;
  std::vector<int64_t> realSpec, realObj, realType;
  std::vector<double> realVal;
  std::vector<int64_t> textSpec, textObj, textType;
  std::deque<std::string> texts; // stable storage of the text values
  std::vector<const char*> textVal;
  std::vector<int64_t> loadedSpec;
  std::string loadedNames; // fixed-width names
  int width = 0;

  // Writes what is above the threshold; false when a store write fails.
  bool Flush(Store* store, int threshold, bool verbose) {
    bool ok = true;
    const int marks = width > 0 ? static_cast<int>(loadedNames.size()) / width : 0;
    if (marks > threshold) {
      ok = store->SetExportItemsLoaded(loadedSpec.data(), loadedNames.data(), width, marks);
      loadedSpec.clear();
      loadedNames.clear();
      if (!ok) return false;
    }
    const int objs = static_cast<int>(objID.size()), reals = static_cast<int>(realVal.size());
    const int textsN = static_cast<int>(textVal.size());
    if (objs > threshold || reals > threshold || textsN > threshold) {
      if (objs > 0) {
        if (verbose) Report::UserMessage("Storing %d image objects...", objs);
        ok = store->InsertImgObjs(objSpec.data(), objID.data(), objSeries.data(), objLevel.data(), objX.data(),
                                  objY.data(), objClass.data(), objs);
      }
      for (auto* v : {&objSpec, &objID, &objSeries, &objLevel, &objClass}) v->clear();
      objX.clear();
      objY.clear();
      if (!ok) return false;
    }
    if (reals > threshold) {
      if (verbose) Report::UserMessage("Storing %d statistical values...", reals);
      ok = store->InsertStatDataReal(realSpec.data(), realObj.data(), realType.data(), realVal.data(), reals);
      realSpec.clear();
      realObj.clear();
      realType.clear();
      realVal.clear();
      if (!ok) return false;
    }
    if (textsN > threshold) {
      if (verbose) Report::UserMessage("Storing %d character values...", textsN);
      ok = store->InsertStatDataText(textSpec.data(), textObj.data(), textType.data(), textVal.data(), textsN);
      textSpec.clear();
      textObj.clear();
      textType.clear();
      textVal.clear();
      texts.clear();
    }
    return ok;
  }

  // Index of a new pending image object.
  size_t AddObj(int64_t spec, int64_t id, int64_t series) {
    objSpec.push_back(spec);
    objID.push_back(id);
    objSeries.push_back(series);
    objLevel.push_back(0);
    objX.push_back(-1);
    objY.push_back(-1);
    objClass.push_back(0);
    return objID.size() - 1;
  }

  void AddLoaded(int64_t spec, const DString& name) {
    if (width <= 0) return;
    loadedSpec.push_back(spec);
    std::string cell(name.GetStr());
    cell.resize(static_cast<size_t>(width) - 1);
    cell.push_back('\0');
    loadedNames += cell;
  }
};

// Special columns of result tables, in matching order.
enum EColRole { eStat, eSceneId, eSceneVer, eSceneName, eSeriesName, eCntrlTag, eInnerX, eInnerY, eLevelName, eClassName };

EColRole RoleOf(const char* name) {
  const std::pair<const char*, EColRole> names[] = {
      {ExportItem::sSceneIdCol, eSceneId},       {ExportItem::sSceneVerCol, eSceneVer},
      {ExportItem::sSceneNameCol, eSceneName},   {ExportItem::sSeriesNameCol, eSeriesName},
      {ExportItem::sCntrlTagCol, eCntrlTag},     {ExportItem::sInnerXCol, eInnerX},
      {ExportItem::sInnerYCol, eInnerY},         {ExportItem::sLevelNameCol, eLevelName},
      {ExportItem::sClassNameCol, eClassName}};
  for (const auto& [text, role] : names)
    if (std::strcmp(name, text) == 0) return role;
  return eStat;
}

// A one-name get-or-create through the store's batch form; 0 when it failed
// (the store answers false for a name it found, with its id).
using FindOrInsertFn = bool (Store::*)(const char*, int, const int64_t*, int64_t*, int);
int64_t IdOf(Store* store, FindOrInsertFn fn, const char* name, int64_t owner) {
  std::string cell(name ? name : "");
  const int width = static_cast<int>(cell.size()) + 1;
  int64_t id = 0;
  (store->*fn)(cell.c_str(), width, &owner, &id, 1);
  return id;
}

void SetFailed(Project* prjct, const char* text, const DString& path) {
  prjct->SetStatus(EJobFailed, 0, ENone);
  prjct->SetRmrks(DString(text) + path);
}

// State of one transfer across all job projects.
struct Transfer {
  Transfer(Store* s, ObjCache* c, const DMap<int64_t, EEngineJobStatus>* j, bool v)
      : store(s), cache(c), jobs(j), verbose(v) {}
  Store* store;
  ObjCache* cache;
  const DMap<int64_t, EEngineJobStatus>* jobs;
  bool verbose;
  Pending pending;
  DMap<DString, bool> opened;
  DMap<int64_t, int64_t> objCounter;       // next object number by export specification
  DMap<DString, int64_t> seriesIDs;        // by spec id and name
  DMap<int64_t, int64_t> seriesObjs;       // object number by series id
  std::vector<ExportItem*> markedItems;    // marked loaded in this call
  bool rsltColsChanged = false;
  bool result = false;
  bool failed = false;

  int64_t NextObj(int64_t spec) {
    auto it = objCounter.Find(spec);
    int64_t n = it == objCounter.end() ? 1 : it->second;
    objCounter[spec] = n + 1;
    return n;
  }

  void Check(bool ok) {
    if (!ok) failed = true;
  }

  void LoadItem(Project* jobPrjct, ExportItem* item);
};

void Transfer::LoadItem(Project* jobPrjct, ExportItem* item) {
  IAttrData* table = item->OpenAsTBX(&opened);
  if (!table) return;
  const DString path = item->GetPath();
  if (table->IsError()) {
    const DString msg = table->GetErrorMsg(true);
    SetFailed(jobPrjct, (msg + ": when loading ").GetStr(), path);
    ExportItem::CloseTBX(table);
    return;
  }
  const int64_t rsVer = item->GetRlstVerID();
  if (rsVer == 0) {
    SetFailed(jobPrjct, "Missing ruleset information in ", path);
    ExportItem::CloseTBX(table);
    return;
  }
  std::vector<EColRole> roles;
  std::vector<int64_t> statTypes;
  std::vector<bool> textCol;
  bool objTable = false, seriesTable = false, usable = true;
  int sceneIdCol = -1, sceneVerCol = -1;
  for (int i = 0; i < table->GetNumCol(0) && !failed; ++i) {
    const char* name = table->GetColName(i, 0);
    if (!name || !*name) {
      usable = false;
      break;
    }
    EColRole role = RoleOf(name);
    int64_t type = 0;
    if (role == eInnerX || role == eInnerY) objTable = true;
    if (role == eSeriesName) seriesTable = true;
    if (role == eSceneId) sceneIdCol = i;
    if (role == eSceneVer) sceneVerCol = i;
    if (role == eStat) {
      type = IdOf(store, &Store::FindOrInsertStatType, name, rsVer);
      Check(type != 0);
      if (!objTable && !seriesTable && Wksp::Instance()->AddRsltParam(type, name, rsVer)) rsltColsChanged = true;
    }
    roles.push_back(role);
    statTypes.push_back(type);
    textCol.push_back(table->GetColType(i, 0) == eTBXColString);
  }
  if (failed || !usable || ((objTable || seriesTable) && !StoreConn::Instance()->DMExtensionInUse())) {
    ExportItem::CloseTBX(table);
    return;
  }
  DString info = "Loading: " + item->GetName() + " = " + path;
  DPrgrsCntr::SetInfo(info.GetStr());
  if (verbose) Report::UserMessageNoFormat(info.GetStr());

  DMap<DString, int64_t> levels, classes;
  std::vector<std::pair<ExportItem*, int64_t>> toMark;
  for (int row = 0; table->IsRowValid(row, 0) && !failed; ++row) {
    Project* prjct = jobPrjct;
    ExportItem* rowItem = item;
    if (sceneIdCol >= 0) {
      const char* guid = table->ReadString(row, sceneIdCol, 0);
      prjct = cache ? cache->GetPrjctByGuID_NoLoad(guid) : Wksp::Instance()->GetCache()->GetPrjctByGuID(guid, false);
      if (!prjct || jobs->Find(prjct->GetObjID()) == jobs->end()) continue;
      rowItem = prjct->GetExportSpec().FindItem(item->GetName());
      // Only an item that names the same table may take the row.
      if (!rowItem || rowItem->GetPath() != path || rowItem->GetSqlSel() != item->GetSqlSel()) continue;
    }
    if (sceneVerCol >= 0 && rowItem->GetVersion() != 0 &&
        rowItem->GetVersion() != table->ReadInt(row, sceneVerCol, 0))
      continue;
    if (rowItem->IsLoaded()) continue;
    const int64_t specID = prjct->GetExportSpec().GetObjID();
    if (specID == 0 || rowItem->GetRlstVerID() != rsVer) {
      SetFailed(prjct, "Missmatch of ruleset versions in ", path);
      continue;
    }
    result = true;
    int64_t n = 0;
    long rowObj = -1;
    if (objTable) {
      n = NextObj(specID);
      rowObj = static_cast<long>(pending.AddObj(specID, n, 0));
    }
    for (size_t c = 0; c < roles.size() && !failed; ++c) {
      const int col = static_cast<int>(c);
      switch (roles[c]) {
      case eStat:
        if (statTypes[c] == 0) break;
        if (textCol[c]) {
          const char* text = table->ReadString(row, col, 0);
          pending.texts.emplace_back(text ? text : "");
          pending.textSpec.push_back(specID);
          pending.textObj.push_back(n);
          pending.textType.push_back(statTypes[c]);
          pending.textVal.push_back(pending.texts.back().c_str());
        } else {
          pending.realSpec.push_back(specID);
          pending.realObj.push_back(n);
          pending.realType.push_back(statTypes[c]);
          pending.realVal.push_back(table->ReadDouble(row, col, 0));
        }
        break;
      case eSeriesName: {
        const char* name = table->ReadString(row, col, 0);
        DString key = DString::Printf("%lld", static_cast<long long>(specID)) + (name ? name : "");
        auto known = seriesIDs.Find(key);
        int64_t series = 0;
        if (known != seriesIDs.end()) series = known->second;
        else {
          series = IdOf(store, &Store::FindOrInsertSeries, name, specID);
          Check(series != 0);
          seriesIDs[key] = series;
        }
        if (objTable) {
          pending.objSeries[rowObj] = series;
        } else {
          auto obj = seriesObjs.Find(series);
          if (obj == seriesObjs.end()) {
            const int64_t number = NextObj(specID);
            seriesObjs[series] = number;
            pending.AddObj(specID, number, series);
            n = number;
          } else {
            n = obj->second;
          }
        }
        break;
      }
      case eLevelName:
      case eClassName: {
        if (!objTable) break;
        const char* name = table->ReadString(row, col, 0);
        const bool level = roles[c] == eLevelName;
        if (!name || !*name || (!level && std::strcmp(name, "unclassified") == 0)) break;
        DMap<DString, int64_t>& known = level ? levels : classes;
        auto it = known.Find(name);
        int64_t id = 0;
        if (it != known.end()) id = it->second;
        else {
          id = IdOf(store, level ? &Store::FindOrInsertObjLvl : &Store::FindOrInsertClss, name, rsVer);
          Check(id != 0);
          known[name] = id;
        }
        (level ? pending.objLevel : pending.objClass)[rowObj] = id;
        break;
      }
      case eInnerX:
      case eInnerY:
        if (objTable) (roles[c] == eInnerX ? pending.objX : pending.objY)[rowObj] = table->ReadInt(row, col, 0);
        break;
      default:
        break;
      }
    }
    toMark.emplace_back(rowItem, specID);
  }
  ExportItem::CloseTBX(table);
  for (auto& [marked, spec] : toMark) {
    if (marked->IsLoaded()) continue;
    marked->SetLoaded(true);
    markedItems.push_back(marked);
    pending.AddLoaded(spec, marked->GetName());
  }
  DPrgrsCntr::SetInfo("Loading Results");
}

} // namespace

// ---- statuses

void Project::ValidateStatuses(DMap<int64_t, EEngineJobStatus>* jobs) {
  Wksp* wksp = Wksp::Instance();
  ObjCache* cache = wksp->GetCache();
  if (cache) cache->SaveChanges(false, false);
  DList<DString> failed, notTarget;
  for (const char* id : {"CANCELLED", "CRASHED", "FAILED", "TIMEOUT"}) {
    failed.Add(DString(id));
    notTarget.Add(DString(id));
  }
  for (const char* id : {"WAITING", "STARTING", "PROCESSING"}) notTarget.Add(DString(id));
  Query query(Query::eObjPrjVerTbl);
  query.AddFilter(Query::Attr("workspace_id"), Query::eCmpEq,
                  Query::Value(static_cast<long long>(wksp->GetWkspID())));
  query.AddFilter(Query::Attr("curr_status"), Query::eCmpEq, &failed);
  query.AddFilter(Query::Attr("status"), Query::eCmpNe, &notTarget);
  std::vector<std::pair<int64_t, int64_t>> rows;
  {
    QueryExecItr itr(query, nullptr);
    itr.AddQCol("project_id", QueryResult::eColKey);
    itr.AddQCol("project_ver_id", QueryResult::eColKey);
    for (itr.Frst(); itr.Cont(); itr.Next()) {
      const int64_t prjctID = itr.NextKey();
      rows.emplace_back(prjctID, itr.NextKey());
    }
  }
  for (const auto& [prjctID, verID] : rows) {
    if (jobs) {
      auto it = jobs->Find(prjctID);
      if (it == jobs->end()) continue;
      jobs->erase(it);
    }
    Project* prjct = PrjctByID(prjctID);
    if (!prjct) continue;
    const DString remarks = prjct->GetRmrks();
    prjct->RollbackToVer(verID);
    prjct->SetRmrks(remarks.IsEmpty() ? DString("Auto-rollback") : "Auto-rollback - " + remarks);
  }
}

// ---- results

bool Project::LoadResults(const DMap<int64_t, EEngineJobStatus>* jobs, ObjCache* cache, bool* updated, bool verbose) {
  Wksp* wksp = Wksp::Instance();
  Store* store = wksp->GetStore();
  if (!jobs || jobs->empty() || !store) return false;
  DVector<int64_t> prjctIDs, specIDs;
  if (updated) {
    *updated = false;
    for (const auto& job : *jobs) {
      Project* prjct = PrjctByID(job.first);
      if (!prjct || !prjct->UpdateSubWksp(nullptr, false, &prjctIDs, &specIDs)) continue;
      *updated = true;
      if (!Operation::GetCurr()) {
        DString refusal;
        Operation::Create(Operation::eUpdateJob, refusal);
      }
    }
  }
  if (ObjCache* own = wksp->GetCache()) own->SaveChanges(false, false);
  if (prjctIDs.GetSize() > 0) store->InsertAutoPrjcts(specIDs.GetData(), prjctIDs.GetData(), prjctIDs.GetSize());

  Transfer t(store, cache, jobs, verbose);
  t.pending.width = store->GetStrColSize(Query::eObjExportTbl, "item_name");
  for (auto job = jobs->begin();; ++job) {
    const bool last = job == jobs->end();
    if (!t.pending.Flush(store, last ? 0 : kFlushAt, verbose)) t.failed = true;
    if (last || t.failed) break;
    Project* jobPrjct = PrjctByID(job->first);
    if (!jobPrjct) continue;
    ExportSpec& spec = jobPrjct->GetExportSpec();
    for (int i = 0; i < spec.GetItemCount() && !t.failed; ++i) t.LoadItem(jobPrjct, spec.GetItem(i));
    if (t.failed) break;
  }
  if (t.failed) {
    // The caller's commit rolls the transfer back; nothing counts as loaded.
    for (ExportItem* item : t.markedItems) item->SetLoaded(false);
    return false;
  }
  if (t.rsltColsChanged) wksp->StoreRsltParams();
  for (const auto& job : *jobs) ClearRsltCache(job.first);
  return t.result;
}

bool Project::CheckResults(bool* changed) {
  if (!changed) return false;
  if (!Operation::SafeCommit()) return false;
  Wksp* wksp = Wksp::Instance();
  WkspImpl info;
  if (!wksp->LoadWkspInfo(wksp->GetWkspID(), &info, nullptr)) return false;
  const int64_t statusTime = wksp->GetStatusTime();
  *changed = info.iSubWkspChngTime > statusTime;
  if (!*changed && info.iStatusTime <= statusTime) return false;
  for (int i = 0; i < info.vRsltIDs.GetSize(); ++i)
    wksp->AddRsltParam(info.vRsltIDs[i], info.vRsltNames[i].GetStr(), info.vRsltRlstVerIDs[i]);
  Query query(Query::eObjPrjTbl);
  query.AddFilter(Query::Attr("workspace_id"), Query::eCmpEq,
                  Query::Value(static_cast<long long>(wksp->GetWkspID())));
  query.AddFilter(Query::Attr("js_timestamp"), Query::eCmpGe, Query::Value(static_cast<long long>(statusTime)));
  DVector<int64_t> ids;
  {
    QueryExecItr itr(query, nullptr);
    itr.AddQCol("project_id", QueryResult::eColKey);
    for (itr.Frst(); itr.Cont(); itr.Next()) ids.Add(itr.NextKey());
  }
  if (ObjCache* cache = wksp->GetCache()) cache->InvalidatePrjcts(ids.GetData(), ids.GetSize(), changed);
  int64_t t = info.iStatusTime;
  if (wksp->IsSlaveMode()) t = std::max(info.iSubWkspChngTime, info.iStatusTime);
  wksp->SetStatusTime(t, false, false);
  return true;
}

std::optional<DString> Project::GetRsltVal(int index) const {
  const int64_t specID = exportSpec.GetObjID();
  if (!IsActive() || iObjID == 0 || specID == 0) return std::nullopt;
  Wksp* wksp = Wksp::Instance();
  Store* store = wksp->GetStore();
  std::lock_guard<std::mutex> lock(RsltMutex());
  auto& cache = RsltCache();
  auto entry = FindEntry(iObjID);
  if (store && (entry == cache.end() || entry->specID != specID)) {
    DMap<int64_t, DString> values;
    if (store->LoadPrjctStatValues(specID, &values)) {
      if (entry != cache.end()) cache.erase(entry);
      if (cache.size() > kMaxCachedPrjcts) cache.pop_front();
      for (const auto& [id, text] : values) {
        if (wksp->HasRsltParam(id)) continue;
        DString name;
        int64_t rsVer = 0;
        if (store->LoadStatType(id, &name, &rsVer)) wksp->AddRsltParam(id, name.GetStr(), rsVer);
      }
      cache.push_back(RsltEntry{iObjID, specID, std::move(values)});
      entry = std::prev(cache.end());
    }
  }
  if (entry == cache.end() || index >= wksp->GetRsltParamCount()) return std::nullopt;
  auto value = entry->values.Find(wksp->GetRsltParamID(index));
  return value == entry->values.end() ? DString() : value->second;
}

bool Project::HasRsltVal(int index) const {
  switch (GetStatus()) {
  case EUndefined: case ECreated: case EWaiting: case EWorking: case EJobFailed: case ETimeout: case ECancelled:
  case EKilled: case EDeleted: case ECrashed: case EStarting:
    return false;
  default:
    return GetRsltVal(index).has_value();
  }
}

void Project::ClearRsltCache(int64_t prjctID) {
  std::lock_guard<std::mutex> lock(RsltMutex());
  auto& cache = RsltCache();
  if (prjctID == 0) {
    cache.clear();
    return;
  }
  auto entry = FindEntry(prjctID);
  if (entry != cache.end()) cache.erase(entry);
}

