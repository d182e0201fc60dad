// Operation: rights, the operation lock, the store row with its digest, the
// closing commit and the XML form.
#include "store/model/Operation.h"

#include "store/datastore/AuthClient.h"
#include "store/datastore/Store.h"
#include "store/datastore/StoreConn.h"
#include "store/model/ObjCache.h"
#include "store/workspace/Wksp.h"

#include "found/crypt/DDigest.h"
#include "found/os/DMutex.h"
#include "found/os/DOs.h"
#include "found/report/Report.h"
#include "found/xml/XMLNode.h"

#include <atomic>
#include <ctime>

namespace {

enum ERight { eRightNone = 0, eRightCreate = 2, eRightUpdate = 4, eRightDelete = 8, eRightUpdateOrDelete = 12 };

struct OperDscr {
  const char* pszText;
  int iRight;
};

// The rule-set types need the right of what they do; Update Job is open to all.
const OperDscr kOpers[] = {
    {"Create", eRightCreate},
    {"Edit", eRightUpdate},
    {"Analyze", eRightUpdate},
    {"Cancel", eRightUpdate},
    {"Delete", eRightDelete},
    {"Accept", eRightUpdate},
    {"Reject", eRightUpdate},
    {"Roll Back", eRightUpdateOrDelete},
    {"Delete Run", eRightDelete},
    {"Stitch", eRightUpdate},
    {"Update Job", eRightNone},
    {"Edit Project Description", eRightUpdate},
    {"Import Metadata", eRightUpdate},
    {"Create Ruleset", eRightCreate},
    {"Edit Ruleset", eRightUpdate},
    {"Updating Details", eRightUpdate},
    {"Delete Ruleset", eRightDelete},
    {"Delete Ruleset Versions", eRightDelete},
    {"Create Workspace", eRightCreate},
    {"Delete Workspace", eRightDelete},
    {"Import Workspace", eRightCreate},
    {"Edit Workspace", eRightUpdate},
    {"Convert Workspace", eRightUpdate},
    {"Create Folder", eRightCreate},
    {"Rename Folder", eRightUpdate},
    {"Update Folder", eRightUpdate},
    {"Update View Setting", eRightUpdate},
    {"Copy Workspace", eRightCreate},
};
const int kOperCount = static_cast<int>(sizeof(kOpers) / sizeof(kOpers[0]));

// The operation lock: recursive for its owner, released only by it. It is never
// destroyed, so that an operation closed while the library unloads can still
// release it.
DMutex& OperMutex() {
  static DMutex& mutex = *new DMutex;
  return mutex;
}

// The thread that holds the lock for the current operation.
std::atomic<int64_t> g_ownerThread{0};

} // namespace

Operation* Operation::pCurr = nullptr;

Operation::Operation(EOperType type, int64_t wkspID)
    : iWkspID(wkspID), eType(type), iTime(static_cast<int64_t>(std::time(nullptr))) {
  if (StoreConn::HasInstance() && StoreConn::Instance()->GetAuth())
    sUser = StoreConn::Instance()->GetAuth()->GetUserName();
}

const char* Operation::GetTypeString(EOperType type) {
  return type >= 0 && type < kOperCount ? kOpers[type].pszText : nullptr;
}

bool Operation::IsAllowed(EOperType type, int acID) {
  int rights = 15;
  if (acID != 0) rights = StoreConn::Instance()->GetAuth()->GetAccessRights(acID);
  if (type < 0 || type >= kOperCount) return false;
  int needed = kOpers[type].iRight;
  return needed == eRightNone || (rights & needed) != 0;
}

void Operation::EndCurr() {
  pCurr = nullptr;
  g_ownerThread = 0;
  OperMutex().Unlock();
}

Operation* Operation::Create(EOperType type, int64_t wkspID, int acID, DString& err) {
  const char* text = GetTypeString(type);
  if (!IsAllowed(type, acID)) {
    err.Format("You do not have sufficient rights to execute operation '%s'.", text ? text : "");
    return nullptr;
  }
  OperMutex().Lock();
  if (pCurr) {
    err.Format("Cannot execute operation '%s' - another operation is in progress.", text);
    OperMutex().Unlock();
    return nullptr;
  }
  auto* oper = new Operation(type, wkspID);
  pCurr = oper;
  g_ownerThread = GetCurThreadId();
  Store* store = StoreConn::HasInstance() ? StoreConn::Instance()->GetStore() : nullptr;
  if (store) {
    XMLNode* node = oper->ToXMLNode();
    DString hash = Sha1Hex(node->Save());
    delete node;
    if (!store->InsertOper(oper, hash)) {
      store->GetErrorMsg(&err, false);
      delete oper;
      EndCurr();
      return nullptr;
    }
  }
  return oper;
}

Operation* Operation::Create(EOperType type, DString& err) {
  Wksp* wksp = Wksp::Instance();
  return Create(type, wksp->GetWkspID(), wksp->GetACID(), err);
}

Operation* Operation::CreateVerbose(EOperType type, int64_t wkspID, int acID) {
  DString err;
  Operation* oper = Create(type, wkspID, acID, err);
  if (!oper) Report::UserWarningNoFormat(err);
  return oper;
}

Operation* Operation::CreateVerbose(EOperType type) {
  Wksp* wksp = Wksp::Instance();
  return CreateVerbose(type, wksp->GetWkspID(), wksp->GetACID());
}

bool Operation::Close() const {
  if (pCurr != this || g_ownerThread != GetCurThreadId()) return false;
  bool ok = true;
  Wksp* wksp = Wksp::Instance();
  if (wksp->GetStore() && !wksp->IsReadOnly()) {
    // A failed save leaves the store's error set: the commit then rolls back.
    bool saved = true;
    if (iWkspID == wksp->GetWkspID()) {
      wksp->UpdateWksp();
      saved = wksp->GetCache()->SaveChanges(false, false);
    }
    ok = StoreConn::Instance()->CommitStore() && saved;
  }
  delete this;
  EndCurr();
  return ok;
}

bool Operation::SafeCommit() {
  if (pCurr) return false;
  DSingleLock lock(&OperMutex(), true);
  StoreConn* conn = StoreConn::Instance();
  return conn->IsStoreIdle() && conn->CommitStore();
}

int64_t Operation::GetCurrWkspOperID() {
  const Operation* curr = pCurr;
  if (!curr || curr->iWkspID != Wksp::Instance()->GetWkspID()) return 0;
  return curr->iObjID;
}

XMLNode* Operation::ToXMLNode() const {
  auto* node = new XMLNode("operation");
  node->AddAttr("type", static_cast<int>(eType));
  node->AddAttr("time", static_cast<long long>(iTime));
  node->AddAttr("user", sUser.GetStr());
  return node;
}

void Operation::FromXMLNode(XMLNode* node) {
  if (!node) return;
  if (XMLNode* child = node->GetChldNode("operation", false)) node = child;
  eType = static_cast<EOperType>(node->GetAttrInt("type", -1));
  iTime = node->GetAttrI64("time", 0);
  sUser = node->GetAttrStr("user");
}
