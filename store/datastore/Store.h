// Store: the data-store interface behind a workspace: queries, the attribute
// catalogue, transactions, workspaces, folders, scenes, layers, projects and
// their versions, export results, runs, rule sets and the workspace locks.
#pragma once

#include "store/datastore/QueryEngine.h"

#include "found/base/DContainers.h"
#include "found/base/DString.h"

#include <cstdint>

class ExportSpec;
class Fldr;
class ImgLayer;
class InfoTree;
class MetaData;
class ObjCache;
class Operation;
class Project;
class Scene;
class ThmLayer;
class WkspImpl;

class Store : public QueryEngine {
public:
  // Access modes of a workspace lock.
  enum EAccess { eAccessNone = 0, eAccessFull = 1, eAccessRead = 2, eAccessEdit = 3, eAccessPend = 4 };

  Store();
  ~Store() override;

  // Query engine (the catalogue and the value texts are answered here).
  void Reserved1() override {}
  void Reserved2() override {}
  int GetAttrDscrCount(int objType) override;
  const StoreAttrDscr* FindAttrDscr(int objType, const char* name) override;
  const StoreAttrDscr* GetAttrDscr(int objType, int index) override;
  const StoreValueTexts* GetValueTexts(int objType, const char* column) override;

  // Transactions
  virtual bool Commit() = 0;
  virtual bool Rollback() = 0;
  virtual void CloseDB() = 0;

  // Users and workspaces
  virtual bool SaveUserInfo(const char* user, const char* type, const char* value) = 0;
  virtual bool LoadUserInfo(const char* user, const char* type, DString* value) = 0;
  virtual int64_t InsertWksp(const char* name, const char* guid, int accessCtrlId) = 0;
  virtual void UpdateWkspRow(int64_t wkspId, const char* name, const char* guid) = 0;
  virtual bool RemoveWksp(int64_t wkspId) = 0;
  virtual bool LoadWkspRow(int64_t wkspId, WkspImpl* row) = 0;
  // longText: the long-text column (value_clob) in place of value_text.
  virtual bool SaveWkspInfoTree(int64_t wkspId, const InfoTree* tree, bool longText = false) = 0;
  virtual bool UpdateWkspAccess(int64_t wkspId, int accessCtrlId, const char* name) = 0;
  virtual bool LoadWkspInfoTree(int64_t wkspId, InfoTree* tree, bool longText = false) = 0;
  virtual bool InsertOper(Operation* oper, const char* hash) = 0;

  // Folders
  virtual bool InsertFldrs(const DVector<Fldr*>& fldrs) = 0;
  virtual void UpdateFldr(Fldr* fldr) = 0;
  virtual bool UpdateFldrs(const DVector<Fldr*>& fldrs) = 0;
  virtual void RemoveFldrs(const DVector<int64_t>* ids) = 0;

  // Layers and scenes
  virtual bool InsertImgLayers(const DVector<ImgLayer*>* layers) = 0;
  virtual bool LoadImgLayers(const DVector<Scene*>* scenes) = 0;
  virtual bool InsertThmLayers(const DVector<ThmLayer*>* layers) = 0;
  virtual bool LoadThmLayers(const DVector<Scene*>* scenes) = 0;
  virtual bool UpdateAttrAliases(const DVector<ThmLayer*>* layers) = 0;
  virtual bool InsertMetaDatas(const DVector<MetaData*>* metas) = 0;
  virtual bool LoadMetaDatas(const DVector<Scene*>* scenes) = 0;
  virtual bool LoadMetaDataCnvrt(MetaData* meta) = 0;
  virtual bool InsertScenes(const DVector<Scene*>& scenes) = 0;

  // Projects
  virtual bool InsertPrjcts(const DVector<Project*>* prjcts) = 0;
  virtual bool LoadPrjct(int64_t prjctId, const char* guid, int64_t verId, bool inclDeleted, Project* prjct,
                         ObjCache* cache) = 0;
  virtual bool RemovePrjcts(const int64_t* ids, int count) = 0;
  virtual bool RestorePrjcts(const int64_t* ids, int count) = 0;
  virtual bool UpdateAutoPrjcts() = 0;
  virtual void RenamePrjctPaths(const char* oldPath, const char* newPath) = 0;
  virtual bool SetPrjctInfoTexts(const char* type, const int64_t* prjctIds, const QueryClmnStr* texts) = 0;
  virtual bool SetPrjctInfoTextNoVer(const char* type, const char* value, const int64_t* prjctIds, int count,
                                     bool update) = 0;
  virtual bool DeletePrjctInfos(const char* type, const int64_t* prjctIds, int count) = 0;
  virtual bool SavePrjctInfoTree(int64_t prjctId, const InfoTree* tree) = 0;
  virtual bool LoadPrjctInfoTree(int64_t prjctId, InfoTree* tree) = 0;
  virtual bool InsertCurrPrjctVers(const DVector<Project*>& prjcts) = 0;
  virtual bool InsertPrjctVers(const DVector<int64_t>& prjctIds, const char* status) = 0;
  virtual bool RollbackPrjctVers(const int64_t* prjctIds, const int64_t* verIds, int count, bool resetHistory) = 0;
  virtual bool SetPrjctVerInfoTexts(const char* type, const int64_t* prjctIds, const int64_t* verIds,
                                    const QueryClmnStr* texts) = 0;
  virtual bool SetPrjctInfoText(const char* type, const char* value, const int64_t* prjctIds, const int64_t* verIds,
                                int count, bool update) = 0;
  virtual bool LoadPrjctVerInfoTree(int64_t verId, InfoTree* tree) = 0;

  // Export specifications and results
  virtual bool InsertExportSpecs(const DVector<ExportSpec*>& specs) = 0;
  virtual bool LoadExportItems(const DVector<ExportSpec*>& specs) = 0;
  virtual bool SetExportItemsLoaded(const int64_t* specIds, const char* names, int width, int count) = 0;
  virtual bool UpdateWkspExportItemsLoaded(int64_t wkspId) = 0;
  virtual bool InsertAutoPrjcts(const int64_t* specIds, const int64_t* parentIds, int count) = 0;
  virtual bool FindOrInsertSeries(const char* names, int width, const int64_t* specIds, int64_t* ids, int count) = 0;
  virtual bool FindOrInsertStatType(const char* names, int width, const int64_t* rlstVerIds, int64_t* ids,
                                    int count) = 0;
  virtual bool FindOrInsertClss(const char* names, int width, const int64_t* rlstVerIds, int64_t* ids, int count) = 0;
  virtual bool FindOrInsertObjLvl(const char* names, int width, const int64_t* rlstVerIds, int64_t* ids,
                                  int count) = 0;
  virtual bool InsertImgObjs(const int64_t* specIds, const int64_t* objIds, const int64_t* seriesIds,
                             const int64_t* levelIds, const int* innerX, const int* innerY, const int64_t* classIds,
                             int count) = 0;
  virtual bool InsertStatDataReal(const int64_t* specIds, const int64_t* objIds, const int64_t* statTypeIds,
                                  const double* values, int count) = 0;
  virtual bool InsertStatDataText(const int64_t* specIds, const int64_t* objIds, const int64_t* statTypeIds,
                                  const char* const* texts, int count) = 0;
  virtual bool RemovePrjctStats(const int64_t* prjctIds, int count) = 0;
  virtual bool LoadStatType(int64_t statTypeId, DString* name, int64_t* rlstVerId) = 0;
  virtual bool LoadPrjctStatValues(int64_t expSetId, DMap<int64_t, DString>* values) = 0;

  // Runs and rule sets
  virtual int64_t FindOrInsertRun(int64_t rlstVerId, const char* name) = 0;
  virtual bool RenameRun(int64_t runId, const char* name) = 0;
  virtual bool RemoveRuns(const int64_t* ids, int count) = 0;
  virtual bool SaveRunInfoTree(int64_t runId, const InfoTree* tree) = 0;
  virtual bool LoadRunInfoTree(int64_t runId, InfoTree* tree) = 0;
  virtual int64_t InsertRuleset(const char* name, int accessCtrlId) = 0;
  virtual bool RenameRuleset(int64_t rlstId, const char* name) = 0;
  virtual bool RemoveRulesets(const int64_t* ids, int count) = 0;
  virtual int64_t InsertRulesetVer(int64_t rlstId, const char* path, const char* content, const char* digest) = 0;
  virtual bool LoadRulesetContent(int64_t verId, DString* content) = 0;
  virtual bool SaveRulesetInfoTree(int64_t rlstId, const InfoTree* tree) = 0;
  virtual bool SaveRulesetVerInfoTree(int64_t rlstId, int64_t verId, const InfoTree* tree) = 0;
  virtual bool LoadRulesetInfoTree(int64_t rlstId, InfoTree* tree) = 0;
  virtual bool LoadRulesetVerInfoTree(int64_t verId, InfoTree* tree) = 0;

  // Locks (85 to 88: nothing to do unless the store keeps lock rows)
  virtual bool LockWksp(int64_t wkspId, int* mode) = 0;
  virtual bool UnlockWksp(int64_t wkspId) = 0;
  virtual bool CheckLockChange(int64_t wkspId, int* mode);
  virtual bool LockPrjct(int64_t prjctId, const char* type);
  virtual bool UnlockPrjct(int64_t prjctId, const char* type);
  virtual bool GetLockedPrjcts(int64_t wkspId, DVector<int64_t>* ids, bool othersOnly);

  // File lists
  virtual void GetImgLayerFiles(DVectorSafe<DString>* paths, int64_t wkspId, const char* pattern) = 0;
  virtual void GetMetaDataFiles(DVectorSafe<DString>* paths, int64_t wkspId, const char* pattern) = 0;

  // "SQLite", "MySQL", "IBM DB2" or "Oracle ODBC"
  virtual const char* GetStoreKind() = 0;
  virtual bool IsUsed() = 0;

private:
  DMap<int, const StoreAttrDscr*> mCatalogue;
};
