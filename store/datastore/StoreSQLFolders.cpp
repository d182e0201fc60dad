// StoreSQL folders: writing, updating and detaching the folder rows of the
// open workspace, and moving the stored paths of projects below a renamed node.
#include "store/datastore/StoreSQL.h"

#include "store/datastore/DSqlStmtHldr.h"
#include "store/datastore/Query.h"
#include "store/model/DataSchm.h"
#include "store/model/Fldr.h"
#include "store/workspace/Wksp.h"

#include "found/sql/ISqlStmt.h"

#include <vector>

namespace {

const int kFldrNameWidth = 750;
const int kFldrParamsWidth = 4000;

int64_t OpenWkspID() { return Wksp::Instance()->GetWkspID(); }

} // namespace

// Prepared once, executed per folder; a folder takes the key of its own row,
// so a failed row neither gets an id nor shifts the ids of the rows after it.
bool StoreSQL::InsertFldrs(const DVector<Fldr*>& fldrs) {
  const int n = fldrs.GetSize();
  if (n < 1) return true;
  std::vector<int64_t> ids(static_cast<size_t>(n), 0);
  int64_t wkspId = OpenWkspID();
  DSqlStmtHldr hldr(pStmt);
  hldr.PrepareSeq("vyrs_folders",
                  "INSERT INTO vyrt_folders (id, workspace_id, parent_id, name, folder_type, control_flag, params_xml) "
                  "VALUES (?,?,?,?,?,?,?)",
                  ids.data(), n, false);
  bool ok = true;
  for (Fldr* fldr : fldrs) {
    if (!fldr) {
      ok = false;
      continue;
    }
    int64_t parentId = fldr->GetPrntID();
    int flag = static_cast<int>(fldr->GetControlFlag());
    const DataTmpl* tmpl = fldr->GetDataTmpl();
    DString params = fldr->ParamsToXML();
    hldr.SetParam(0);
    hldr.BindSeq();
    hldr.BindId(&wkspId);
    hldr.BindId(&parentId);
    hldr.BindStr(fldr->GetName());
    hldr.BindStr(tmpl ? tmpl->GetName().GetStr() : nullptr);
    hldr.BindI32(&flag);
    hldr.BindStr(params);
    if (hldr.Execute()) fldr->SetObjID(hldr->GetLastSeqVal());
    else ok = false;
  }
  return ok;
}

void StoreSQL::UpdateFldr(Fldr* fldr) {
  if (!fldr) return;
  DVector<Fldr*> one;
  one.Add(fldr);
  UpdateFldrs(one);
}

// One array execution. A folder below the root keeps a NULL parent, as the
// insert writes it.
bool StoreSQL::UpdateFldrs(const DVector<Fldr*>& fldrs) {
  std::vector<Fldr*> rows;
  for (Fldr* fldr : fldrs)
    if (fldr) rows.push_back(fldr);
  const int n = static_cast<int>(rows.size());
  if (n < 1) return true;
  QueryClmnStr names(kFldrNameWidth), params(kFldrParamsWidth);
  names.SetRowCount(n);
  params.SetRowCount(n);
  std::vector<int64_t> parentIds(rows.size()), ids(rows.size());
  std::vector<int> flags(rows.size());
  for (int i = 0; i < n; ++i) {
    const Fldr* fldr = rows[static_cast<size_t>(i)];
    parentIds[static_cast<size_t>(i)] = fldr->GetPrntID();
    names.SetRow(i, fldr->GetName());
    flags[static_cast<size_t>(i)] = static_cast<int>(fldr->GetControlFlag());
    params.SetRow(i, fldr->ParamsToXML());
    ids[static_cast<size_t>(i)] = fldr->GetObjID();
  }
  DSqlStmtHldr hldr(pStmt);
  hldr.Prepare("UPDATE vyrt_folders SET parent_id = NULLIF(?,0), name = ?, control_flag = ?, params_xml = ? WHERE id = ?",
               false);
  hldr->SetParamSize(n);
  hldr.BindI64(parentIds.data());
  hldr.BindStr(names.GetData(), kFldrNameWidth);
  hldr.BindI32(flags.data());
  hldr.BindStr(params.GetData(), kFldrParamsWidth);
  hldr.BindI64(ids.data());
  return hldr.Execute();
}

// The row stays for the results that refer to it; its own id in the name keeps
// the unique index free for a new folder of the same name.
void StoreSQL::RemoveFldrs(const DVector<int64_t>* ids) {
  if (!ids) return;
  DSqlStmtHldr hldr(pStmt);
  hldr.Prepare("UPDATE vyrt_folders SET workspace_id = NULL, name = name || '|' || TO_CHAR(id) WHERE id = ?", true);
  for (int64_t id : *ids) {
    hldr.SetParam(0);
    hldr.BindId(&id);
    hldr.Execute();
  }
}

// The old path is compared as it stands: equal, or a prefix followed by "/".
// Both paths are bound, so no character of a name acts as a wildcard.
void StoreSQL::RenamePrjctPaths(const char* oldPath, const char* newPath) {
  if (!oldPath || !*oldPath || !newPath) return;
  int64_t wkspId = OpenWkspID();
  DString below = DString(oldPath) + "/";
  DSqlStmtHldr hldr(pStmt);
  hldr.Prepare("UPDATE vyrt_projects SET full_name_path = ? || SUBSTR(full_name_path, LENGTH(?) + 1) WHERE "
               "workspace_id = ? AND (full_name_path = ? OR SUBSTR(full_name_path, 1, LENGTH(?)) = ?)",
               true);
  hldr.BindStr(newPath);
  hldr.BindStr(oldPath);
  hldr.BindId(&wkspId);
  hldr.BindStr(oldPath);
  hldr.BindStr(below);
  hldr.BindStr(below);
  hldr.Execute();
}
