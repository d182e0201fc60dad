// StoreSQLite: opening a workspace file and the lock protocol over vyrt_locks.
#include "store/datastore/StoreSQLite.h"

#include "store/datastore/AuthClient.h"
#include "store/datastore/DSqlStmtHldr.h"
#include "store/datastore/StoreConn.h"
#include "store/model/Operation.h"
#include "store/workspace/Wksp.h"

#include "found/os/DFileOs.h"
#include "found/os/DOs.h"
#include "found/report/Report.h"

#include <cstdlib>

namespace {

const char* TypeOfMode(int mode) {
  switch (mode) {
  case Store::eAccessFull: return "FULL";
  case Store::eAccessRead: return "READ";
  case Store::eAccessEdit: return "EDIT";
  default: return "PEND";
  }
}

DString LockUser() { return StoreConn::Instance()->GetAuth()->GetUserName(); }

// Whether Report::UserQuestion can reach anybody.
bool NobodyAnswers() { return !Report::GetDeviceOut() || Report::IsSuppressed(); }

struct LockRow {
  DString type, user, host;
  int pid = 0;
};

bool ReadLockRow(DSqlStmtHldr& hldr, LockRow& row) {
  if (!hldr.FetchRow()) return false;
  row = LockRow();
  hldr.NextStr(&row.type);
  hldr.NextStr(&row.user);
  hldr.NextStr(&row.host);
  row.pid = hldr.NextI32(0);
  return true;
}

// The host name and process id that mark this process's lock rows, bound in that order.
struct ThisProcess {
  DString host = GetHostName();
  int pid = GetCurProcessId();
  void Bind(DSqlStmtHldr& hldr) {
    hldr.BindStr(host);
    hldr.BindI32(&pid);
  }
};

const char kSelectWkspLocks[] =
    "SELECT type, user_name, host_name, process_id FROM vyrt_locks WHERE workspace_id = ? AND project_id IS NULL";

} // namespace

StoreSQLite::StoreSQLite(const char* path, bool allowReadOnly) : StoreSQL(&db) {
  const char* file = path ? path : "";
  // The file is writable only for its sole opener; the lock is held while the store lives.
  bool sole = false;
  iLockFd = OpenFileLock(file, &sole);
  bReadOnly = !sole;
  if (bReadOnly && !allowReadOnly) {
    db.SetErrorMsg("File '%s' is locked or not accessible for writing", file);
    CloseFileLock(iLockFd);
    iLockFd = -1;
    return;
  }
  if (!db.OpenDB(file)) return;
  if (bReadOnly) {
    // A holder of the lock protocol has the file: it wrote a workspace lock row.
    bool found = false;
    {
      DSqlStmtHldr hldr(&db);
      found = hldr.Prepare("SELECT type FROM vyrt_locks WHERE project_id IS NULL", false) && hldr.Execute() &&
              hldr.FetchRow();
    }
    db.Commit();
    if (!found) {
      db.ClearError();
      db.SetErrorMsg("File '%s' is locked by older version of the software.", file);
    }
    return;
  }
  if (!CheckSchema()) return;
  // Nobody else has the file open: every lock row in it is stale.
  db.Execute("DELETE FROM vyrt_locks");
  db.Commit();
}

StoreSQLite::~StoreSQLite() {
  // The database closes before the lock descriptor: closing a descriptor of the
  // file drops the process's record locks on it.
  db.CloseDB();
  CloseFileLock(iLockFd);
}

int StoreSQLite::GetWaitPassLimit() {
  const char* text = std::getenv("VYR_LOCK_WAIT_PASSES");
  if (!text || !*text) return 60;
  char* end = nullptr;
  long n = std::strtol(text, &end, 10);
  if (*end || n < 1 || n > 100000) return 60;
  return static_cast<int>(n);
}

bool StoreSQLite::LockWksp(int64_t wkspId, int* mode) {
  if (!mode) return false;
  const DString host = GetHostName();
  const int pid = GetCurProcessId();
  DString retry;
  int waits = 0;
  for (int pass = 0;; ++pass) {
    if (pass > 0) SleepMs(1000);
    if (Operation::GetCurr()) return false;
    enum { eInsert, eAsk, eWait, eRejected } action = eInsert;
    DString question;
    {
      DSqlStmtHldr hldr(&db);
      if (!db.Commit()) return false;
      hldr.Prepare(kSelectWkspLocks, false);
      hldr.BindId(&wkspId);
      if (!hldr.Execute()) return false;
      bool own = false;
      LockRow row;
      while (action == eInsert && !own && ReadLockRow(hldr, row)) {
        switch (*mode) {
        case eAccessFull:
          if (row.type == "READ") break;
          *mode = row.type == "FULL" ? eAccessRead : eAccessEdit;
          question.Format("Workspace file is locked by '%s' (%s / %d)\n\nDo you want to open the file for %s?",
                          row.user.GetStr(), row.host.GetStr(), row.pid,
                          *mode == eAccessRead ? "Read-Only" : "Project-Edit");
          action = eAsk;
          break;
        case eAccessEdit:
          if (row.type != "FULL") break;
          *mode = eAccessPend;
          retry.Format("Workspace file is locked by '%s' (%s / %d)\n\nDo you want to try again?", row.user.GetStr(),
                       row.host.GetStr(), row.pid);
          own = true; // the PEND row is inserted next
          break;
        case eAccessPend:
          if (row.host != host || row.pid != pid) break;
          if (row.type == "EDIT") {
            *mode = eAccessEdit;
            db.Commit();
            return true;
          }
          action = eWait;
          break;
        default: break;
        }
      }
      if (action == eInsert && *mode == eAccessPend && !own) action = eRejected;
      if (action == eInsert) {
        hldr.Prepare("INSERT INTO vyrt_locks (workspace_id, type, user_name, host_name, process_id) VALUES (?,?,?,?,?)",
                     false);
        hldr.BindId(&wkspId);
        hldr.BindStr(TypeOfMode(*mode));
        DString user = LockUser();
        hldr.BindStr(user);
        hldr.BindStr(host);
        int processId = pid;
        hldr.BindI32(&processId);
        if (!hldr.Execute() || !db.Commit()) return false;
        if (*mode != eAccessPend) return true;
        action = eWait;
      }
    }
    // The statement is released and no transaction is kept open while the user answers.
    db.Commit();
    if (action == eAsk) {
      if (!Report::UserQuestion(true, "%s", question.GetStr())) {
        *mode = eAccessNone;
        return false;
      }
    } else if (action == eRejected) {
      *mode = eAccessRead;
      if (!Report::UserQuestion(
              true, "Opening the workspace for Project-Edit was rejected. Do you want to open it for Read-Only?")) {
        *mode = eAccessNone;
        return false;
      }
    } else if (action == eWait) {
      bool again = Report::UserQuestion(true, "%s", retry.GetStr());
      if (again && NobodyAnswers() && ++waits > GetWaitPassLimit()) again = false;
      if (!again) {
        UnlockWksp(wkspId);
        *mode = eAccessNone;
        return false;
      }
    }
  }
}

bool StoreSQLite::UnlockWksp(int64_t wkspId) {
  if (Operation::GetCurr()) return false;
  DSqlStmtHldr hldr(&db);
  hldr.Prepare("DELETE FROM vyrt_locks WHERE workspace_id = ? AND host_name = ? AND process_id = ?", false);
  hldr.BindId(&wkspId);
  ThisProcess self;
  self.Bind(hldr);
  if (!hldr.Execute()) return false;
  return db.Commit();
}

bool StoreSQLite::CheckLockChange(int64_t wkspId, int* mode) {
  if (Operation::GetCurr()) return false;
  LockRow pend;
  bool found = false;
  {
    DSqlStmtHldr hldr(&db);
    hldr.Prepare(kSelectWkspLocks, false);
    hldr.BindId(&wkspId);
    if (!hldr.Execute()) return false;
    LockRow row;
    while (!found && ReadLockRow(hldr, row))
      if (row.type == "PEND") {
        pend = row;
        found = true;
      }
  }
  db.Commit();
  if (!found) return true;
  bool agree = Report::UserQuestion(
      true, "User '%s' (%s / %d) wants to open this workspace for Project-Edit.\nDo you agree to also downgrade your access mode?",
      pend.user.GetStr(), pend.host.GetStr(), pend.pid);
  bool ok;
  {
    DSqlStmtHldr hldr(&db);
    if (agree) {
      hldr.Prepare("UPDATE vyrt_locks SET type = 'EDIT' WHERE workspace_id = ? AND type IN ('PEND','FULL')", false);
      hldr.BindId(&wkspId);
    } else {
      hldr.Prepare("DELETE FROM vyrt_locks WHERE workspace_id = ? AND host_name = ? AND process_id = ?", false);
      hldr.BindId(&wkspId);
      hldr.BindStr(pend.host);
      hldr.BindI32(&pend.pid);
    }
    ok = hldr.Execute();
    if (ok && agree && mode) *mode = eAccessEdit;
  }
  bool committed = db.Commit();
  return ok && committed;
}

bool StoreSQLite::LockPrjct(int64_t prjctId, const char* type) {
  if (Operation::GetCurr()) return false;
  DSqlStmtHldr hldr(&db);
  hldr.Prepare("INSERT INTO vyrt_locks (workspace_id, project_id, type, user_name, host_name, process_id) VALUES "
               "(?,?,?,?,?,?)",
               false);
  int64_t wkspId = Wksp::Instance()->GetWkspID();
  hldr.BindId(&wkspId);
  hldr.BindId(&prjctId);
  hldr.BindStr(type);
  DString user = LockUser();
  hldr.BindStr(user);
  ThisProcess self;
  self.Bind(hldr);
  if (!hldr.Execute()) return false;
  return db.Commit();
}

bool StoreSQLite::UnlockPrjct(int64_t prjctId, const char* type) {
  if (Operation::GetCurr()) return false;
  DSqlStmtHldr hldr(&db);
  hldr.Prepare("DELETE FROM vyrt_locks WHERE project_id = ? AND type = ?", false);
  hldr.BindId(&prjctId);
  hldr.BindStr(type);
  if (!hldr.Execute()) return false;
  return db.Commit();
}

bool StoreSQLite::GetLockedPrjcts(int64_t wkspId, DVector<int64_t>* ids, bool othersOnly) {
  DSqlStmtHldr hldr(&db);
  ThisProcess self;
  if (othersOnly) {
    hldr.Prepare("SELECT project_id FROM vyrt_locks WHERE workspace_id = ? AND project_id IS NOT NULL AND (host_name "
                 "<> ? OR process_id <> ?)",
                 false);
    hldr.BindId(&wkspId);
    self.Bind(hldr);
  } else {
    hldr.Prepare("SELECT project_id FROM vyrt_locks WHERE workspace_id = ? AND project_id IS NOT NULL", false);
    hldr.BindId(&wkspId);
  }
  if (!hldr.Execute()) return false;
  while (hldr.FetchRow()) {
    int64_t id = hldr.NextI64(0);
    if (ids) ids->Add(id);
  }
  return true;
}
