// StoreSQL history rows: new and rolled-back project versions, the runs of the
// open workspace, rule sets and their numbered versions.
#include "store/datastore/StoreSQL.h"

#include "store/datastore/DSqlStmtHldr.h"
#include "store/datastore/Query.h"
#include "store/model/Operation.h"
#include "store/workspace/Wksp.h"

#include "found/sql/ISqlStmt.h"

#include <cinttypes>
#include <vector>

namespace {

const int kPathWidth = 4000;

int64_t OpenWkspID() { return Wksp::Instance()->GetWkspID(); }

int64_t* Ids(const int64_t* ids) { return const_cast<int64_t*>(ids); }

} // namespace

// Runs the keyed INSERT ... SELECT of project versions once per row (the
// binder binds row i) and keeps the key of each row that inserted one; a row
// whose SELECT found nothing gets 0, since the last key would still be that of
// an earlier row.
bool StoreSQL::InsertVerRows(DSqlStmtHldr& hldr, const char* sql, int count, const std::function<void(int)>& bindRow,
                             std::vector<int64_t>& verIds) {
  std::vector<int64_t> keys(static_cast<size_t>(count), 0);
  verIds.assign(static_cast<size_t>(count), 0);
  hldr.PrepareSeq("vyrs_project_vers", sql, keys.data(), count, true);
  for (int i = 0; i < count; ++i) {
    hldr.SetParam(0);
    hldr.BindSeq();
    bindRow(i);
    if (!hldr.Execute()) return false;
    if (hldr->GetChangeCount() > 0) verIds[static_cast<size_t>(i)] = hldr->GetLastSeqVal();
  }
  return true;
}

// Points the projects that got a new version row at it; the others keep theirs.
bool StoreSQL::SetCurrVers(const int64_t* prjctIds, const std::vector<int64_t>& verIds) {
  std::vector<int64_t> prjcts, vers;
  for (size_t i = 0; i < verIds.size(); ++i)
    if (verIds[i] != 0) {
      prjcts.push_back(prjctIds[i]);
      vers.push_back(verIds[i]);
    }
  if (prjcts.empty()) return true;
  DSqlStmtHldr hldr(pStmt);
  hldr.Prepare("UPDATE vyrt_projects SET curr_ver_id = ? WHERE id = ?", false);
  hldr->SetParamSize(static_cast<int>(prjcts.size()));
  hldr.BindI64(vers.data());
  hldr.BindI64(prjcts.data());
  return hldr.Execute();
}

bool StoreSQL::InsertPrjctVers(const DVector<int64_t>& prjctIds, const char* status) {
  const int n = prjctIds.GetSize();
  if (n < 1) return true;
  std::vector<int64_t> ids(prjctIds.begin(), prjctIds.end()), verIds;
  DString sql = DString::Printf(
      "INSERT INTO vyrt_project_vers (id, project_id, oper_id, scene_id, file_id, run_id, ruleset_ver_id,  "
      "export_spec_id, version, status) SELECT TO_NUMBER(?), project_id, %" PRId64 ", scene_id, file_id, run_id, "
      "ruleset_ver_id,  export_spec_id, version+1, %s FROM vyrt_project_vers v, vyrt_projects p WHERE v.id = "
      "p.curr_ver_id AND p.id = ?",
      Operation::GetCurrWkspOperID(), ISqlStmt::QuoteLiteral(status).GetStr());
  {
    DSqlStmtHldr hldr(pStmt);
    if (!InsertVerRows(hldr, sql, n, [&](int i) { hldr.BindI64(&ids[static_cast<size_t>(i)]); }, verIds)) return false;
  }
  return SetCurrVers(ids.data(), verIds);
}

bool StoreSQL::RollbackPrjctVers(const int64_t* prjctIds, const int64_t* verIds, int count, bool resetHistory) {
  if (count < 1 || !prjctIds || !verIds) return true;
  std::vector<int64_t> newIds;
  {
    DSqlStmtHldr hldr(pStmt);
    if (resetHistory) {
      hldr.Prepare("UPDATE vyrt_project_vers SET version = NULL WHERE project_id = ?", false);
      hldr->SetParamSize(count);
      hldr.BindI64(Ids(prjctIds));
      if (!hldr.Execute()) return false;
    }
    DString sql = DString::Printf(
        "INSERT INTO vyrt_project_vers (id, project_id, oper_id, scene_id, file_id, run_id, ruleset_ver_id,  "
        "export_spec_id, version, status) SELECT TO_NUMBER(?), v.project_id, %" PRId64 ", v.scene_id, v.file_id, "
        "v.run_id, v.ruleset_ver_id,  v.export_spec_id, %s, v.status FROM vyrt_project_vers v, vyrt_projects p "
        "WHERE v.id = ? AND p.id = ?",
        Operation::GetCurrWkspOperID(),
        resetHistory ? "1" : "(SELECT version+1 FROM vyrt_project_vers WHERE id = p.curr_ver_id)");
    auto bindRow = [&](int i) {
      hldr.BindI64(Ids(verIds + i));
      hldr.BindI64(Ids(prjctIds + i));
    };
    if (!InsertVerRows(hldr, sql, count, bindRow, newIds)) return false;
  }
  return SetCurrVers(prjctIds, newIds);
}

// ---------------------------------------------------------------- runs

int64_t StoreSQL::FindOrInsertRun(int64_t rlstVerId, const char* name) {
  int64_t wkspId = OpenWkspID();
  DSqlStmtHldr hldr(pStmt);
  hldr.Prepare("SELECT id FROM vyrt_runs WHERE workspace_id = ? AND name = ?", false);
  hldr.BindId(&wkspId);
  hldr.BindStr(name);
  if (!hldr.Execute()) return 0;
  if (hldr.FetchRow()) return hldr.NextI64();
  int64_t id = 0;
  int64_t operId = Operation::GetCurrWkspOperID();
  hldr.PrepareSeq("vyrs_runs", "INSERT INTO vyrt_runs (id, workspace_id, oper_id, ruleset_ver_id, name) VALUES (?,?,?,?,?)",
                  &id, 1, false);
  hldr.BindSeq();
  hldr.BindId(&wkspId);
  hldr.BindI64(&operId);
  hldr.BindId(&rlstVerId);
  hldr.BindStr(name);
  return hldr.Execute() ? id : 0;
}

bool StoreSQL::RenameRun(int64_t runId, const char* name) {
  DSqlStmtHldr hldr(pStmt);
  hldr.Prepare("UPDATE vyrt_runs SET name = ? WHERE id = ?", false);
  hldr.BindStr(name);
  hldr.BindId(&runId);
  return hldr.Execute();
}

bool StoreSQL::RemoveRuns(const int64_t* ids, int count) {
  if (count < 1 || !ids) return true;
  DSqlStmtHldr hldr(pStmt);
  hldr.Prepare(DetachedKey("UPDATE vyrt_runs SET workspace_id = NULL, name = TO_CHAR(id) WHERE id = ?"), true);
  hldr->SetParamSize(count);
  hldr.BindI64(Ids(ids));
  return hldr.Execute();
}

// ---------------------------------------------------------------- rule sets

int64_t StoreSQL::InsertRuleset(const char* name, int accessCtrlId) {
  int64_t id = 0;
  DSqlStmtHldr hldr(pStmt);
  hldr.PrepareSeq("vyrs_rulesets", "INSERT INTO vyrt_rulesets (id, name, access_ctrl_id) VALUES (?,?,?)", &id, 1,
                  false);
  hldr.BindSeq();
  hldr.BindStr(name);
  hldr.BindI32(&accessCtrlId);
  return hldr.Execute() ? id : 0;
}

bool StoreSQL::RenameRuleset(int64_t rlstId, const char* name) {
  DSqlStmtHldr hldr(pStmt);
  hldr.Prepare("UPDATE vyrt_rulesets SET name = ? WHERE id = ?", false);
  hldr.BindStr(name);
  hldr.BindId(&rlstId);
  return hldr.Execute();
}

bool StoreSQL::RemoveRulesets(const int64_t* ids, int count) {
  if (count < 1 || !ids) return true;
  DSqlStmtHldr hldr(pStmt);
  hldr.Prepare("UPDATE vyrt_rulesets SET name = NULL WHERE id = ?", false);
  hldr->SetParamSize(count);
  hldr.BindI64(Ids(ids));
  return hldr.Execute();
}

// The version number is one more than the highest of the rule set's versions,
// computed by the insert itself.
int64_t StoreSQL::InsertRulesetVer(int64_t rlstId, const char* path, const char* content, const char* digest) {
  int64_t fileId = 0;
  if (path && *path) {
    QueryClmnStr paths(kPathWidth);
    paths.SetRow(0, path);
    if (!InsertExtrnFiles(paths.GetData(), kPathWidth, &fileId, 1)) return 0;
  }
  int64_t id = 0;
  int64_t operId = Operation::GetCurrID();
  DSqlStmtHldr hldr(pStmt);
  hldr.PrepareSeq("vyrs_ruleset_vers",
                  "INSERT INTO vyrt_ruleset_vers (id, ruleset_id, oper_id, file_id, version) VALUES (?,?,?,?,(SELECT "
                  "COALESCE(MAX(version)+1, 1) FROM (SELECT version FROM vyrt_ruleset_vers WHERE ruleset_id = ?) t))",
                  &id, 1, false);
  hldr.BindSeq();
  hldr.BindId(&rlstId);
  hldr.BindI64(&operId);
  hldr.BindId(&fileId);
  hldr.BindId(&rlstId);
  if (!hldr.Execute() || id == 0) return 0;
  hldr.Prepare("UPDATE vyrt_ruleset_vers SET content = ?, hash_value = ? WHERE id = ?", false);
  hldr.BindStr(content);
  hldr.BindStr(digest);
  hldr.BindId(&id);
  return hldr.Execute() ? id : 0;
}

bool StoreSQL::LoadRulesetContent(int64_t verId, DString* content) {
  DSqlStmtHldr hldr(pStmt);
  hldr.Prepare("SELECT content FROM vyrt_ruleset_vers WHERE id = ?", false);
  hldr.BindId(&verId);
  if (!hldr.Execute() || !hldr.FetchRow()) return false;
  DString text;
  hldr.NextStr(&text);
  if (content) *content = text;
  return true;
}
