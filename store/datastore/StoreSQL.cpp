// StoreSQL: construction, the workspace locks of the servers that name the
// holding session, the operations that forward to the statement object, user
// settings and workspace rows, and the operations that come later.
#include "store/datastore/StoreSQL.h"

#include "store/datastore/DSqlStmtHldr.h"
#include "store/model/Operation.h"
#include "store/workspace/WkspImpl.h"

#include "found/sql/ISqlStmt.h"

StoreSQL::StoreSQL(ISqlStmt* stmt) : pStmt(stmt) { InitRelations(); }

StoreSQL::~StoreSQL() { mRelations.RmvAll(); }

bool StoreSQL::Unavailable(const char* operation) {
  pStmt->SetErrorMsg("%s is not available", operation);
  return false;
}

// ---------------------------------------------------------------- server workspace locks

bool StoreSQL::LockWkspForSession(ISqlStmt* stmt, int64_t wkspId, const char* holder,
                                  const std::function<bool(DSqlStmtHldr&, const DString&)>& held) {
  if (!stmt) return false;
  {
    DSqlStmtHldr hldr(stmt);
    if (Operation::GetCurr()) return false;
    DString lockId;
    hldr.Prepare("SELECT lock_id FROM vyrt_workspaces WHERE id = ?", false);
    hldr.BindId(&wkspId);
    if (!hldr.Execute() || !hldr.FetchRow()) return false;
    hldr.NextStr(&lockId);
    if (!lockId.IsEmpty() && held(hldr, lockId)) return false;
    hldr.Prepare(DString::Printf("UPDATE vyrt_workspaces SET lock_id = %s WHERE id = ?", holder), false);
    hldr.BindId(&wkspId);
    if (!hldr.Execute()) return false;
  }
  return pStmt->Commit();
}

bool StoreSQL::UnlockWkspOfSession(int64_t wkspId, const char* holder) {
  if (Operation::GetCurr()) return false;
  {
    DSqlStmtHldr hldr(pStmt);
    hldr.Prepare(DString::Printf("SELECT id FROM vyrt_workspaces WHERE id = ? AND lock_id = %s", holder), false);
    hldr.BindId(&wkspId);
    if (!hldr.Execute() || !hldr.FetchRow()) return false;
    hldr.Prepare("UPDATE vyrt_workspaces SET lock_id = NULL WHERE id = ?", false);
    hldr.BindId(&wkspId);
    if (!hldr.Execute()) return false;
  }
  return pStmt->Commit();
}

void StoreSQL::ReleaseSessionLocks(const char* holder) {
  if (pStmt->Execute(DString::Printf("UPDATE vyrt_workspaces SET lock_id = NULL WHERE lock_id = %s", holder)))
    pStmt->Commit();
}

// ---------------------------------------------------------------- forwarding

bool StoreSQL::IsError() { return pStmt->IsError(); }

DString* StoreSQL::GetErrorMsg(DString* out, bool clear) {
  DString text = pStmt->GetErrorMsg(clear);
  if (out) *out = text;
  return out;
}

bool StoreSQL::Commit() { return pStmt->Commit(); }
bool StoreSQL::Rollback() { return pStmt->Rollback(); }
void StoreSQL::CloseDB() { pStmt->CloseDB(); }
bool StoreSQL::IsUsed() { return pStmt->IsUsed(); }

// ---------------------------------------------------------------- users and workspaces

bool StoreSQL::SaveUserInfo(const char* user, const char* type, const char* value) {
  DSqlStmtHldr hldr(pStmt);
  hldr.Prepare("DELETE FROM vyrt_user_info WHERE user_name = ? AND info_type = ?", false);
  hldr.BindStr(user);
  hldr.BindStr(type);
  if (!hldr.Execute()) return false;
  hldr.PrepareSeq("vyrs_user_info",
                  "INSERT INTO vyrt_user_info (id, user_name, info_type, value_clob) VALUES ((NULL),?,?,?)", nullptr, 1,
                  false);
  hldr.BindStr(user);
  hldr.BindStr(type);
  hldr.BindStr(value);
  return hldr.Execute();
}

bool StoreSQL::LoadUserInfo(const char* user, const char* type, DString* value) {
  DSqlStmtHldr hldr(pStmt);
  hldr.Prepare("SELECT value_clob FROM vyrt_user_info WHERE user_name = ? AND info_type = ?", false);
  hldr.BindStr(user);
  hldr.BindStr(type);
  if (!hldr.Execute()) return false;
  if (hldr.FetchRow()) hldr.NextStr(value);
  return true;
}

int64_t StoreSQL::InsertWksp(const char* name, const char* guid, int accessCtrlId) {
  int64_t id = 0;
  DSqlStmtHldr hldr(pStmt);
  hldr.PrepareSeq("vyrs_workspaces", "INSERT INTO vyrt_workspaces (id, name, guid_str, access_ctrl_id) VALUES (?,?,?,?)",
                  &id, 1, false);
  hldr.BindSeq();
  hldr.BindStr(name);
  hldr.BindStr(guid);
  hldr.BindI32(&accessCtrlId);
  if (!hldr.Execute()) return 0;
  return id;
}

void StoreSQL::UpdateWkspRow(int64_t wkspId, const char* name, const char* guid) {
  DSqlStmtHldr hldr(pStmt);
  if (guid && *guid) {
    hldr.Prepare("UPDATE vyrt_workspaces SET guid_str = ?, name = ? WHERE id = ?", false);
    hldr.BindStr(guid);
  } else {
    hldr.Prepare("UPDATE vyrt_workspaces SET name = ? WHERE id = ?", false);
  }
  hldr.BindStr(name);
  hldr.BindId(&wkspId);
  hldr.Execute();
}

bool StoreSQL::RemoveWksp(int64_t wkspId) {
  DSqlStmtHldr hldr(pStmt);
  hldr.Prepare("UPDATE vyrt_workspaces SET name = NULL WHERE id = ?", false);
  hldr.BindId(&wkspId);
  return hldr.Execute();
}

bool StoreSQL::LoadWkspRow(int64_t wkspId, WkspImpl* row) {
  DSqlStmtHldr hldr(pStmt);
  hldr.Prepare("SELECT name, guid_str, access_ctrl_id FROM vyrt_workspaces WHERE id = ?", false);
  hldr.BindId(&wkspId);
  if (!hldr.Execute() || !hldr.FetchRow()) return false;
  if (!row) return true;
  row->iKey = wkspId;
  row->sName = "";
  row->sGuid = "";
  hldr.NextStr(&row->sName);
  hldr.NextStr(&row->sGuid);
  row->iAccessCtrlId = hldr.NextI32(0);
  return true;
}

bool StoreSQL::UpdateWkspAccess(int64_t wkspId, int accessCtrlId, const char* name) {
  DSqlStmtHldr hldr(pStmt);
  if (accessCtrlId != 0) {
    hldr.Prepare("UPDATE vyrt_workspaces SET name = ?, access_ctrl_id = ? WHERE id = ?", false);
    hldr.BindStr(name);
    hldr.BindI32(&accessCtrlId);
  } else {
    hldr.Prepare("UPDATE vyrt_workspaces SET name = ? WHERE id = ?", false);
    hldr.BindStr(name);
  }
  hldr.BindId(&wkspId);
  return hldr.Execute();
}

// The row's time is the database's; a workspace id of 0 (an operation on no
// workspace, such as the rule-set operations) is stored as NULL.
bool StoreSQL::InsertOper(Operation* oper, const char* hash) {
  if (!oper) return false;
  int64_t id = 0;
  int64_t wkspId = oper->GetWkspID();
  DSqlStmtHldr hldr(pStmt);
  hldr.PrepareSeq("vyrs_operations",
                  "INSERT INTO vyrt_operations (id, date_time, workspace_id, user_name, oper_type, hash_value) "
                  "VALUES (?,CURRENT_TIMESTAMP,?,?,?,?)",
                  &id, 1, true);
  hldr.BindSeq();
  hldr.BindId(&wkspId);
  hldr.BindStr(oper->GetUserNameA().GetStr());
  hldr.BindStr(oper->GetTypeString());
  hldr.BindStr(hash);
  if (!hldr.Execute()) return false;
  oper->SetObjID(id);
  return true;
}

// ---------------------------------------------------------------- later operations

