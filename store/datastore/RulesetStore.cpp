// RulesetStore: rule sets between their files and the data store.
#include "store/datastore/RulesetStore.h"

#include "store/datastore/InfoTree.h"
#include "store/datastore/Query.h"
#include "store/datastore/QueryEngine.h"
#include "store/datastore/Store.h"
#include "store/datastore/StoreConn.h"
#include "store/model/DataInst.h"
#include "store/model/VyrStore.h"
#include "store/workspace/Wksp.h"

#include "found/crypt/DDigest.h"
#include "found/file/DASCIIFile.h"
#include "found/file/DPath.h"
#include "found/os/DOs.h"
#include "found/report/Report.h"
#include "found/xml/XMLNode.h"

#include <cinttypes>

namespace {

DString DraftState() { return VyrStore::GetStateStr(VyrStore::eDraft); }

DString NodeText(const InfoTree& tree, const char* type) {
  const InfoNode* node = tree.Find(type);
  const char* text = node ? node->GetText() : nullptr;
  return DString(text ? text : "");
}

void AddText(InfoTree& tree, const char* type, const DString& text) {
  SetInfoTreeNode(&tree, new InfoNode(type, text.GetStr()));
}

// A query of the object type with one key filter.
Query KeyQuery(int objType, const char* attr, int64_t id) {
  Query query(objType);
  query.AddFilter(Query::Attr(attr), Query::eCmpEq, Query::Value(static_cast<long long>(id)));
  return query;
}

DString StoreError(Store* store) {
  DString error;
  store->GetErrorMsg(&error, false);
  return error;
}

} // namespace

RulesetStore::RulesetStore() : sState(DraftState()) {}

Store* RulesetStore::GetStore() { return Wksp::Instance()->GetStore(); }

void RulesetStore::SetContent(const char* text) {
  if (!text || sContent == text) return;
  sContent = text;
  SetModified();
}

void RulesetStore::SetFilePath(const char* path) { sFilePath = DataInst::PrepareFilePath(path); }

void RulesetStore::SetModified() {
  iVerID = 0;
  sFileTime = "";
}

void RulesetStore::Clear() {
  iObjID = 0;
  iVerID = 0;
  iVerNumber = 0;
  sName = "";
  sDescr = "";
  sComments = "";
  SetContent("");
  sState = DraftState();
}

void RulesetStore::DisconnectFromStore() {
  iObjID = 0;
  iVerID = 0;
  sState = DraftState();
  iVerNumber = 0;
}

bool RulesetStore::IsConnectedToStore() const {
  return StoreConn::HasInstance() && StoreConn::Instance()->DMExtensionInUse() && iObjID != 0;
}

DString RulesetStore::GetFullDisplayName() const {
  if (!IsConnectedToStore()) return sFilePath;
  if (sName.IsEmpty()) return sName;
  return DString::Printf("%s@%s", sName.GetStr(), StoreConn::Instance()->GetStorageName().GetStr());
}

// ---------------------------------------------------------------- loading

bool RulesetStore::LoadFromStore(bool withContent) {
  Store* store = GetStore();
  if (!store) return false;
  bool verResult = false;
  if (iVerID != 0) {
    InfoTree info;
    verResult = store->LoadRulesetVerInfoTree(iVerID, &info);
    sState = NodeText(info, "status_label");
    sComments = NodeText(info, "comments");
    sFileTime = NodeText(info, "file_modify_time");
    QueryExecItr itr(KeyQuery(Query::eObjRlstVerTbl, "ruleset_ver_id", iVerID), store);
    itr.AddQCol("ruleset_id", QueryResult::eColKey);
    itr.AddQCol("version", QueryResult::eColI32);
    itr.AddQCol("filepath", QueryResult::eColStr);
    itr.Frst();
    if (itr.Cont()) {
      iObjID = itr.NextKey();
      iVerNumber = itr.NextI32();
      const char* path = itr.NextStr();
      sFilePath = DataInst::PrepareFilePath(path);
    }
    if (withContent) verResult = store->LoadRulesetContent(iVerID, &sContent);
  }
  if (iObjID == 0) return verResult;

  InfoTree info;
  bool result = store->LoadRulesetInfoTree(iObjID, &info);
  sDescr = NodeText(info, "description");
  sKeywords = NodeText(info, "keywords");
  QueryExecItr itr(KeyQuery(Query::eObjRlst, "ruleset_id", iObjID), store);
  itr.AddQCol("name", QueryResult::eColStr);
  itr.Frst();
  if (itr.Cont()) {
    const char* name = itr.NextStr();
    sName = name ? name : "";
  }
  return result;
}

bool RulesetStore::LoadContentOnly() {
  Store* store = GetStore();
  if (!store || iVerID == 0) return false;
  return store->LoadRulesetContent(iVerID, &sContent);
}

bool RulesetStore::LoadFromFile(const char* path, bool loadText, bool storeIfNew) {
  if (!path || !*path) return false;
  int64_t created = 0, accessed = 0, written = 0;
  if (!GetFileTimes(path, &created, &accessed, &written)) written = 0;
  DString time = DString::Printf("%" PRId64, written);

  if (!(sFilePath == path && written != 0 && time == sFileTime)) {
    Clear();
    SetFilePath(path);
    sName = StripExtn(StripPath(DString(path)));
    sFileTime = time;
    if (Store* store = GetStore()) {
      Query query(Query::eObjRlstVerTbl);
      query.AddFilter(Query::Attr("name"), Query::eCmpEq, Query::Value(sName));
      query.AddFilter(Query::Attr("file_modify_time"), Query::eCmpEq, Query::Value(sFileTime));
      query.AddSort(Query::Attr("ruleset_ver_id"), false);
      QueryExecItr itr(query, store);
      itr.AddQCol("ruleset_id", QueryResult::eColKey);
      itr.AddQCol("ruleset_ver_id", QueryResult::eColKey);
      itr.Frst();
      if (itr.Cont()) {
        iObjID = itr.NextKey();
        iVerID = itr.NextKey();
      }
      if (iVerID != 0) {
        LoadFromStore(false);
        SetFilePath(path);
      }
    }
  }

  bool result = true;
  if (loadText) {
    DExistingASCIIFile file(path);
    const char* text = file.GetStr();
    XMLNode root;
    if (!text || !root.Load(text, nullptr)) return false;
    sContent = text;
    if (iVerID == 0) iVerNumber = root.GetAttrInt("ver", 1);
  } else {
    sContent = "";
  }

  if (storeIfNew && iVerID == 0) {
    DString error;
    result = SaveNewToStore(error);
    if (!result) Report::UserWarning("Could store the RulesetStore in database: %s", error.GetStr());
  }
  return result;
}

bool RulesetStore::SaveToFile(const char* path) {
  XMLNode root;
  if (!root.Load(sContent.GetStr(), nullptr)) {
    Report::UserWarning("Error loading '%s'", path ? path : "");
    return false;
  }
  DFile file(path ? path : "");
  return root.Save(&file, false);
}

// ---------------------------------------------------------------- saving

bool RulesetStore::SaveNewToStore(DString& error) {
  Store* store = GetStore();
  if (!store) return false;
  iObjID = store->InsertRuleset(sName, 0);
  if (iObjID == 0) {
    error = StoreError(store);
    return false;
  }
  InfoTree info;
  if (!sDescr.IsEmpty()) AddText(info, "description", sDescr);
  if (!sKeywords.IsEmpty()) AddText(info, "keywords", sKeywords);
  store->SaveRulesetInfoTree(iObjID, &info);
  return SaveNewVersionToStore(error);
}

bool RulesetStore::SaveNewVersionToStore(DString& error) {
  Store* store = GetStore();
  if (!store) return false;
  sState = DraftState();
  DString digest = sContent.IsEmpty() ? DString() : Sha1Hex(sContent);
  iVerID = iObjID != 0 ? store->InsertRulesetVer(iObjID, sFilePath, sContent, digest) : 0;
  if (iVerID == 0) {
    error = iObjID == 0 ? DString("The rule set is not in the store") : StoreError(store);
    return false;
  }
  return SaveVersionMetaDataToStore(error);
}

bool RulesetStore::SaveMetaDataToStore(DString&) {
  Store* store = GetStore();
  if (!store) return false;
  InfoTree info;
  if (!sName.IsEmpty()) AddText(info, "name", sName);
  if (!sDescr.IsEmpty()) AddText(info, "description", sDescr);
  if (!sKeywords.IsEmpty()) AddText(info, "keywords", sKeywords);
  if (!sName.IsEmpty()) store->RenameRuleset(iObjID, sName);
  store->SaveRulesetInfoTree(iObjID, &info);
  return true;
}

bool RulesetStore::SaveVersionMetaDataToStore(DString&) {
  Store* store = GetStore();
  if (!store) return false;
  // Without a version the rows would replace the rule set's own.
  if (iVerID == 0) return false;
  InfoTree info;
  if (!sState.IsEmpty()) AddText(info, "status_label", sState);
  AddText(info, "file_modify_time", sFileTime);
  if (!sComments.IsEmpty()) AddText(info, "comments", sComments);
  store->SaveRulesetVerInfoTree(iObjID, iVerID, &info);
  return true;
}

bool RulesetStore::DeleteRulesetAll() {
  Store* store = GetStore();
  if (!store || iObjID == 0) return false;
  return store->RemoveRulesets(&iObjID, 1);
}

bool RulesetStore::FindInDBByFilePath(const char* path) {
  Store* store = GetStore();
  if (!store) return false;
  Query query(Query::eObjRlstVer);
  query.AddFilter(Query::Attr("filepath"), Query::eCmpEq, Query::Value(path ? path : ""));
  QueryExecItr itr(query, store);
  itr.AddQCol("ruleset_id", QueryResult::eColKey);
  itr.AddQCol("ruleset_ver_id", QueryResult::eColKey);
  itr.Frst();
  if (!itr.Cont()) return false;
  iObjID = itr.NextKey();
  iVerID = itr.NextKey();
  return iObjID != 0;
}

bool RulesetStore::GetMostRecentRulesetVersionId(int64_t rlstId, int64_t& verId) {
  Store* store = GetStore();
  if (!store) return false;
  QueryExecItr itr(KeyQuery(Query::eObjRlstVerTbl, "ruleset_id", rlstId), store);
  itr.AddQCol(Query::eStatMax, "ruleset_ver_id", QueryResult::eColI64);
  itr.Frst();
  verId = itr.Cont() ? itr.NextI64() : 0;
  return verId != 0;
}

bool RulesetStore::GetRlstIdFromVerId(int64_t verId, int64_t& rlstId) {
  Store* store = GetStore();
  if (!store) return false;
  QueryExecItr itr(KeyQuery(Query::eObjRlstVerTbl, "ruleset_ver_id", verId), store);
  itr.AddQCol("ruleset_id", QueryResult::eColKey);
  itr.Frst();
  if (!itr.Cont()) return false;
  rlstId = itr.NextKey();
  return true;
}
