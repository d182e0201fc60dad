// Operation: the record of a workspace operation in progress. Opening one checks
// the user's rights, makes it the one current operation of the process and
// writes its row with the digest of its XML; closing it commits the store.
#pragma once

#include "found/base/DString.h"

#include <cstdint>

class XMLNode;

class Operation {
public:
  enum EOperType : int32_t {
    eCreate = 0,
    eEdit = 1,
    eAnalyze = 2,
    eCancel = 3,
    eDelete = 4,
    eAccept = 5,
    eReject = 6,
    eRollBack = 7,
    eDeleteRun = 8,
    eStitch = 9,
    eUpdateJob = 10,
    eEditPrjctDescr = 11,
    eImportMetadata = 12,
    eCreateRlst = 13,
    eEditRlst = 14,
    eUpdatingDetails = 15,
    eDeleteRlst = 16,
    eDeleteRlstVers = 17,
    eCreateWksp = 18,
    eDeleteWksp = 19,
    eImportWksp = 20,
    eEditWksp = 21,
    eConvertWksp = 22,
    eCreateFldr = 23,
    eRenameFldr = 24,
    eUpdateFldr = 25,
    eUpdateViewSttng = 26,
    eCopyWksp = 27,
  };

  // The time now and the logged-in user's name.
  Operation(EOperType type, int64_t wkspID);
  ~Operation() = default;
  Operation(const Operation&) = delete;
  Operation& operator=(const Operation&) = delete;

  // Opens an operation; null with the reason in err.
  static Operation* Create(EOperType type, int64_t wkspID, int acID, DString& err);
  // The same on the open workspace.
  static Operation* Create(EOperType type, DString& err);
  // As Create; a refusal is shown as a user warning.
  static Operation* CreateVerbose(EOperType type, int64_t wkspID, int acID);
  static Operation* CreateVerbose(EOperType type);
  // Saves and commits the store, then ends and destroys the operation. Only the
  // thread that opened it may close it; another thread gets false and the
  // operation stays open.
  bool Close() const;
  // Commits the store when no operation runs.
  static bool SafeCommit();
  static bool IsAllowed(EOperType type, int acID);
  static const char* GetTypeString(EOperType type);
  const char* GetTypeString() const { return GetTypeString(eType); }

  // The workspace operation in progress, null when none.
  static const Operation* GetCurr() { return pCurr; }
  // The stored id of the operation in progress, 0 when none.
  static int64_t GetCurrID() { return pCurr ? pCurr->iObjID : 0; }
  // The stored id of the operation in progress when it works on the open
  // workspace; 0 otherwise.
  static int64_t GetCurrWkspOperID();

  int64_t GetObjID() const { return iObjID; }
  void SetObjID(int64_t id) { iObjID = id; }
  int64_t GetWkspID() const { return iWkspID; }
  EOperType GetType() const { return eType; }
  void SetType(EOperType type) { eType = type; }
  const DString& GetUserNameA() const { return sUser; }
  int64_t GetTime() const { return iTime; }

  // The element "operation" (type, time, user); the caller owns it.
  XMLNode* ToXMLNode() const;
  // Reads the "operation" child of node, or node itself.
  void FromXMLNode(XMLNode* node);

private:
  // Clears the current operation and releases the lock it holds.
  static void EndCurr();

  int64_t iObjID = 0;
  int64_t iWkspID = 0;
  EOperType eType;
  DString sUser;
  int64_t iTime = 0;

  static Operation* pCurr;
};
