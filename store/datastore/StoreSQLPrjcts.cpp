// StoreSQL project rows: writing new projects, detaching projects from the open
// workspace and bringing them back, and keeping the automatic projects of the
// workspace in step with the export specifications of its projects.
#include "store/datastore/StoreSQL.h"

#include "store/datastore/DSqlStmtHldr.h"
#include "store/datastore/Query.h"
#include "store/model/Project.h"
#include "store/workspace/Wksp.h"

#include "found/sql/ISqlStmt.h"

#include <cinttypes>
#include <vector>

namespace {

const int kSubTypeWidth = 5;
const int kGuidWidth = 38;
const int kPathWidth = 750;

int64_t OpenWkspID() { return Wksp::Instance()->GetWkspID(); }

// W as it goes into a statement text: NULL when there is none.
DString WkspLiteral(int64_t wkspId) {
  return wkspId != 0 ? DString::Printf("%" PRId64, wkspId) : DString("NULL");
}

int64_t* Ids(const int64_t* ids) { return const_cast<int64_t*>(ids); }

} // namespace

// A detached row gives up its unique text key: NULL where the unique index
// allows several, else its own id as text.
DString StoreSQL::DetachedKey(const char* sql) {
  DString text(sql);
  if (pStmt->DetachWithNull()) text.Replace("TO_CHAR(id)", "NULL");
  return text;
}

bool StoreSQL::InsertPrjcts(const DVector<Project*>* prjcts) {
  const int n = prjcts ? prjcts->GetSize() : 0;
  if (n < 1) return true;
  for (int i = 0; i < n; ++i)
    if (!(*prjcts)[i]) {
      pStmt->SetErrorMsg("Project %d of %d is missing", i + 1, n);
      return false;
    }
  const size_t count = static_cast<size_t>(n);
  std::vector<int64_t> ids(count, 0), wkspIds(count, OpenWkspID()), fldrIds(count), parentIds(count);
  std::vector<int> autos(count);
  QueryClmnStr subTypes(kSubTypeWidth), guids(kGuidWidth), paths(kPathWidth);
  subTypes.SetRowCount(n);
  guids.SetRowCount(n);
  paths.SetRowCount(n);
  for (int i = 0; i < n; ++i) {
    const Project* prjct = (*prjcts)[i];
    const size_t r = static_cast<size_t>(i);
    fldrIds[r] = prjct->GetFldrID();
    parentIds[r] = prjct->GetPrntID();
    autos[r] = prjct->IsAutoPrjct() ? 1 : 0;
    subTypes.SetRow(i, prjct->GetTypeStr(true));
    guids.SetRow(i, prjct->GetGuID());
    paths.SetRow(i, prjct->GetFullNamePath());
  }
  DSqlStmtHldr hldr(pStmt);
  hldr.PrepareSeq("vyrs_projects",
                  "INSERT INTO vyrt_projects (id, workspace_id, folder_id, parent_id, auto_project, sub_type, guid_str, "
                  "full_name_path) VALUES (?,?,NULLIF(?,0),NULLIF(?,0),?,?,?,?)",
                  ids.data(), n, true);
  hldr->SetParamSize(n);
  hldr.BindSeq();
  hldr.BindI64(wkspIds.data());
  hldr.BindI64(fldrIds.data());
  hldr.BindI64(parentIds.data());
  hldr.BindI32(autos.data());
  hldr.BindStr(subTypes.GetData(), kSubTypeWidth);
  hldr.BindStr(guids.GetData(), kGuidWidth);
  hldr.BindStr(paths.GetData(), kPathWidth);
  if (!hldr.Execute()) return false;
  for (int i = 0; i < n; ++i) (*prjcts)[i]->SetObjID(ids[static_cast<size_t>(i)]);
  return true;
}

// The path a project had is kept as a project-level info row, once per removal.
bool StoreSQL::RemovePrjcts(const int64_t* ids, int count) {
  if (count < 1 || !ids) return true;
  DSqlStmtHldr hldr(pStmt);
  hldr.PrepareSeq("vyrs_project_info",
                  "INSERT INTO vyrt_project_info (id, project_id, info_type, value_text) SELECT (NULL), id, "
                  "'full_name_path', full_name_path FROM vyrt_projects WHERE id = ?",
                  nullptr, 1, false);
  hldr->SetParamSize(count);
  hldr.BindI64(Ids(ids));
  if (!hldr.Execute()) return false;
  hldr.Prepare(DetachedKey("UPDATE vyrt_projects SET workspace_id = NULL, full_name_path = TO_CHAR(id) WHERE id = ?"),
               true);
  hldr->SetParamSize(count);
  hldr.BindI64(Ids(ids));
  return hldr.Execute();
}

bool StoreSQL::RestorePrjcts(const int64_t* ids, int count) {
  if (count < 1 || !ids) return true;
  DSqlStmtHldr hldr(pStmt);
  hldr.Prepare(DString::Printf("UPDATE vyrt_projects SET workspace_id = %s, full_name_path = (SELECT value_text FROM "
                               "vyrt_project_info WHERE info_type = 'full_name_path' AND project_id = ? AND "
                               "project_ver_id IS NULL) WHERE id = ?",
                               WkspLiteral(OpenWkspID()).GetStr()),
               false);
  hldr->SetParamSize(count);
  hldr.BindI64(Ids(ids));
  hldr.BindI64(Ids(ids));
  if (!hldr.Execute()) return false;
  hldr.Prepare("DELETE FROM vyrt_project_info WHERE info_type = 'full_name_path' AND project_id = ? AND "
               "project_ver_id IS NULL",
               false);
  hldr->SetParamSize(count);
  hldr.BindI64(Ids(ids));
  return hldr.Execute();
}

// Automatic projects stay in the workspace exactly while the current version
// of a project of the workspace has their export specification: all are
// marked '2', the reachable ones are taken back level by level, the rest
// leave with their paths kept.
bool StoreSQL::UpdateAutoPrjcts() {
  int64_t wkspId = OpenWkspID();
  DSqlStmtHldr hldr(pStmt);
  hldr.Prepare("UPDATE vyrt_projects SET auto_project = '2' WHERE auto_project = '1' AND workspace_id = ?", false);
  hldr.BindId(&wkspId);
  if (!hldr.Execute()) return false;

  hldr.Prepare("UPDATE vyrt_projects SET workspace_id = ?, auto_project = '1', full_name_path = CASE WHEN "
               "full_name_path IS NULL THEN TO_CHAR(id) ELSE full_name_path END WHERE (auto_project = '2' OR "
               "auto_project = '1' AND workspace_id IS NULL) AND id IN (SELECT project_id FROM vyrt_auto_projects "
               "WHERE export_spec_id IN (SELECT export_spec_id FROM vyrt_project_vers WHERE id IN (SELECT curr_ver_id "
               "FROM vyrt_projects WHERE workspace_id = ? AND auto_project <> '2')))",
               true);
  do {
    hldr.SetParam(0);
    hldr.BindId(&wkspId);
    hldr.BindId(&wkspId);
    if (!hldr.Execute()) return false;
  } while (hldr->GetChangeCount() > 0);

  hldr.PrepareSeq("vyrs_project_info",
                  "INSERT INTO vyrt_project_info (id, project_id, info_type, value_text) SELECT (NULL), id, "
                  "'full_name_path', full_name_path FROM vyrt_projects WHERE auto_project = '2' AND workspace_id = ?",
                  nullptr, 1, false);
  hldr.BindId(&wkspId);
  if (!hldr.Execute()) return false;

  hldr.Prepare(DetachedKey("UPDATE vyrt_projects SET workspace_id = NULL, auto_project = '1', full_name_path = "
                           "TO_CHAR(id) WHERE auto_project = '2' AND workspace_id = ?"),
               true);
  hldr.BindId(&wkspId);
  if (!hldr.Execute()) return false;

  hldr.Prepare("UPDATE vyrt_projects SET full_name_path = (SELECT value_text FROM vyrt_project_info WHERE info_type = "
               "'full_name_path' AND project_ver_id IS NULL AND project_id = vyrt_projects.id) WHERE auto_project = "
               "'1' AND workspace_id = ? AND EXISTS (SELECT value_text FROM vyrt_project_info WHERE info_type = "
               "'full_name_path' AND project_ver_id IS NULL AND project_id = vyrt_projects.id)",
               false);
  hldr.BindId(&wkspId);
  if (!hldr.Execute()) return false;

  hldr.Prepare("DELETE FROM vyrt_project_info WHERE info_type = 'full_name_path' AND project_ver_id IS NULL AND "
               "project_id IN (SELECT id FROM vyrt_projects WHERE auto_project = '1' AND workspace_id = ?)",
               false);
  hldr.BindId(&wkspId);
  return hldr.Execute();
}
