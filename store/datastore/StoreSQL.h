// StoreSQL: the store operations that are plain SQL on one statement object,
// the same for every database; the dialect stores derive from it.
#pragma once

#include "store/datastore/Store.h"

#include "found/base/DContainers.h"
#include "found/base/DString.h"

#include <cstdint>
#include <functional>
#include <functional>
#include <vector>

class DSqlStmtHldr;
class GeoInfo;
class InfoNode;
class Layer;
class ISqlStmt;

class StoreSQL : public Store {
public:
  static const int kSchemaVersion = 1133;

  // One view or table that can answer queries of an object type, with the
  // attribute names it offers (null-terminated).
  struct Relation {
    const char* pszName;
    const char* const* ppszAttrs;
  };

  explicit StoreSQL(ISqlStmt* stmt);
  ~StoreSQL() override;

  ISqlStmt* GetStmt() const { return pStmt; }

  // Query engine
  QueryCursor* ExecQuery(const Query* query) override;
  int GetStrColSize(int objType, const char* name) override;
  bool IsError() override;
  DString* GetErrorMsg(DString* out, bool clear) override;

  // Transactions
  bool Commit() override;
  bool Rollback() override;
  void CloseDB() override;
  bool IsUsed() override;

  // Users and workspaces
  bool SaveUserInfo(const char* user, const char* type, const char* value) override;
  bool LoadUserInfo(const char* user, const char* type, DString* value) override;
  int64_t InsertWksp(const char* name, const char* guid, int accessCtrlId) override;
  void UpdateWkspRow(int64_t wkspId, const char* name, const char* guid) override;
  bool RemoveWksp(int64_t wkspId) override;
  bool LoadWkspRow(int64_t wkspId, WkspImpl* row) override;
  bool SaveWkspInfoTree(int64_t wkspId, const InfoTree* tree, bool longText = false) override;
  bool UpdateWkspAccess(int64_t wkspId, int accessCtrlId, const char* name) override;
  bool LoadWkspInfoTree(int64_t wkspId, InfoTree* tree, bool longText = false) override;
  bool InsertOper(Operation* oper, const char* hash) override;

  // Folders
  bool InsertFldrs(const DVector<Fldr*>& fldrs) override;
  void UpdateFldr(Fldr* fldr) override;
  bool UpdateFldrs(const DVector<Fldr*>& fldrs) override;
  void RemoveFldrs(const DVector<int64_t>* ids) override;

  // Layers and scenes
  bool InsertImgLayers(const DVector<ImgLayer*>* layers) override;
  bool LoadImgLayers(const DVector<Scene*>* scenes) override;
  bool InsertThmLayers(const DVector<ThmLayer*>* layers) override;
  bool LoadThmLayers(const DVector<Scene*>* scenes) override;
  bool UpdateAttrAliases(const DVector<ThmLayer*>* layers) override;
  bool InsertMetaDatas(const DVector<MetaData*>* metas) override;
  bool LoadMetaDatas(const DVector<Scene*>* scenes) override;
  bool LoadMetaDataCnvrt(MetaData* meta) override;
  bool InsertScenes(const DVector<Scene*>& scenes) override;

  // Projects
  bool InsertPrjcts(const DVector<Project*>* prjcts) override;
  bool LoadPrjct(int64_t prjctId, const char* guid, int64_t verId, bool inclDeleted, Project* prjct,
                 ObjCache* cache) override;
  bool RemovePrjcts(const int64_t* ids, int count) override;
  bool RestorePrjcts(const int64_t* ids, int count) override;
  bool UpdateAutoPrjcts() override;
  void RenamePrjctPaths(const char* oldPath, const char* newPath) override;
  bool SetPrjctInfoTexts(const char* type, const int64_t* prjctIds, const QueryClmnStr* texts) override;
  bool SetPrjctInfoTextNoVer(const char* type, const char* value, const int64_t* prjctIds, int count,
                             bool update) override;
  bool DeletePrjctInfos(const char* type, const int64_t* prjctIds, int count) override;
  bool SavePrjctInfoTree(int64_t prjctId, const InfoTree* tree) override;
  bool LoadPrjctInfoTree(int64_t prjctId, InfoTree* tree) override;
  bool InsertCurrPrjctVers(const DVector<Project*>& prjcts) override;
  bool InsertPrjctVers(const DVector<int64_t>& prjctIds, const char* status) override;
  bool RollbackPrjctVers(const int64_t* prjctIds, const int64_t* verIds, int count, bool resetHistory) override;
  bool SetPrjctVerInfoTexts(const char* type, const int64_t* prjctIds, const int64_t* verIds,
                            const QueryClmnStr* texts) override;
  bool SetPrjctInfoText(const char* type, const char* value, const int64_t* prjctIds, const int64_t* verIds,
                        int count, bool update) override;
  bool LoadPrjctVerInfoTree(int64_t verId, InfoTree* tree) override;

  // Export specifications and results
  bool InsertExportSpecs(const DVector<ExportSpec*>& specs) override;
  bool LoadExportItems(const DVector<ExportSpec*>& specs) override;
  bool SetExportItemsLoaded(const int64_t* specIds, const char* names, int width, int count) override;
  bool UpdateWkspExportItemsLoaded(int64_t wkspId) override;
  bool InsertAutoPrjcts(const int64_t* specIds, const int64_t* parentIds, int count) override;
  bool FindOrInsertSeries(const char* names, int width, const int64_t* specIds, int64_t* ids, int count) override;
  bool FindOrInsertStatType(const char* names, int width, const int64_t* rlstVerIds, int64_t* ids,
                            int count) override;
  bool FindOrInsertClss(const char* names, int width, const int64_t* rlstVerIds, int64_t* ids, int count) override;
  bool FindOrInsertObjLvl(const char* names, int width, const int64_t* rlstVerIds, int64_t* ids, int count) override;
  bool InsertImgObjs(const int64_t* specIds, const int64_t* objIds, const int64_t* seriesIds, const int64_t* levelIds,
                     const int* innerX, const int* innerY, const int64_t* classIds, int count) override;
  bool InsertStatDataReal(const int64_t* specIds, const int64_t* objIds, const int64_t* statTypeIds,
                          const double* values, int count) override;
  bool InsertStatDataText(const int64_t* specIds, const int64_t* objIds, const int64_t* statTypeIds,
                          const char* const* texts, int count) override;
  bool RemovePrjctStats(const int64_t* prjctIds, int count) override;
  bool LoadStatType(int64_t statTypeId, DString* name, int64_t* rlstVerId) override;
  bool LoadPrjctStatValues(int64_t expSetId, DMap<int64_t, DString>* values) override;

  // Runs and rule sets
  int64_t FindOrInsertRun(int64_t rlstVerId, const char* name) override;
  bool RenameRun(int64_t runId, const char* name) override;
  bool RemoveRuns(const int64_t* ids, int count) override;
  bool SaveRunInfoTree(int64_t runId, const InfoTree* tree) override;
  bool LoadRunInfoTree(int64_t runId, InfoTree* tree) override;
  int64_t InsertRuleset(const char* name, int accessCtrlId) override;
  bool RenameRuleset(int64_t rlstId, const char* name) override;
  bool RemoveRulesets(const int64_t* ids, int count) override;
  int64_t InsertRulesetVer(int64_t rlstId, const char* path, const char* content, const char* digest) override;
  bool LoadRulesetContent(int64_t verId, DString* content) override;
  bool SaveRulesetInfoTree(int64_t rlstId, const InfoTree* tree) override;
  bool SaveRulesetVerInfoTree(int64_t rlstId, int64_t verId, const InfoTree* tree) override;
  bool LoadRulesetInfoTree(int64_t rlstId, InfoTree* tree) override;
  bool LoadRulesetVerInfoTree(int64_t verId, InfoTree* tree) override;

  // File lists
  void GetImgLayerFiles(DVectorSafe<DString>* paths, int64_t wkspId, const char* pattern) override;
  void GetMetaDataFiles(DVectorSafe<DString>* paths, int64_t wkspId, const char* pattern) override;

  // ---- schema
  // Creates, upgrades or refuses the schema; the whole run is one transaction.
  bool CheckSchema();
  // Appends the statements that bring a store of the version (1 to 1132) to the current tables.
  static void AddUpgradeStmts(DString& script, int version);
  static const char* GetTablesScript();
  static const char* GetViewsScript();

  // ---- query translation
  static DString KeyColName(int objType, const char* name);
  DString AttrExpr(int objType, const Query::Attr& attr);
  DString CmpExpr(const char* column, int cmp, const char* value);
  // One SELECT for the query, or the empty text with the store error set.
  DString QueryToSQL(const Query& query);
  const DVector<const Relation*>* GetRelations(int objType) const;

  // ---- shared rows
  bool InsertExtrnFiles(const char* paths, int width, int64_t* ids, int count);
  bool InsertGeoInfos(const GeoInfo* const* geoInfos, const int* fitFlags, int64_t* ids, int count);
  bool InsertSceneInfoInts(const char* type, const int64_t* sceneIds, const int* values, int count);
  bool InsertPrjctInfoInts(const char* type, const int64_t* prjctIds, const int64_t* verIds, const int* values,
                           int count);
  bool InsertPrjctInfoTexts(const char* type, const int64_t* prjctIds, const int64_t* verIds,
                            const QueryClmnStr* texts, int count);
  bool RemovePrjctInfo(DSqlStmtHldr& hldr, const char* type, const int64_t* prjctIds, const int64_t* verIds,
                       int count);
  void PreparePrjctInfoInsert(DSqlStmtHldr& hldr, const char* type, const int64_t* prjctIds, const int64_t* verIds,
                              int count);

  // ---- export specifications
  // Export file rows are written in batches closed after the specification
  // that takes a batch past this many rows.
  static const int kExportFileBatch = 2000;
  // The sizes of the file batches that InsertExportSpecs writes for the specifications.
  static std::vector<int> ExportFileBatches(const DVector<ExportSpec*>& specs);
  bool FindOrInsertName(const char* table, const char* keyCol, const char* names, int width, const int64_t* keys,
                        int64_t* ids, int count);

  // ---- project versions
  bool InsertVerRows(DSqlStmtHldr& hldr, const char* sql, int count, const std::function<void(int)>& bindRow,
                     std::vector<int64_t>& verIds);
  bool SetCurrVers(const int64_t* prjctIds, const std::vector<int64_t>& verIds);

  // ---- layers
  // Reads the geo columns from lower_left_x to projection_str into the geo information.
  static void ReadGeoCols(DSqlStmtHldr& hldr, GeoInfo& geo);
  bool ReadSceneRows(DSqlStmtHldr& hldr, const DVector<Scene*>& scenes, const std::function<void(Scene*)>& readRow);
  // Writes the file and the geo information rows of the layers, in layer order.
  bool InsertLayerRefs(const Layer* const* layers, int n, int64_t* fileIds, int64_t* geoIds);

  // ---- scenes
  // Fills the scene from the current row of the holder, from its current
  // column on (the 21 scene and geo columns); for a project's own scene also
  // its information and, for a multi-scene project, the further scenes.
  bool LoadScene(DSqlStmtHldr& hldr, Scene* scene);

  // ---- info trees
  // The insert prepared on the holder binds, after the owner keys, the id from
  // the sequence, the parent id, the info type and the value text.
  int64_t InsertInfoNode(DSqlStmtHldr& hldr, const char* name, const InfoNode* node, int64_t parentId);
  bool InsertInfoTree(DSqlStmtHldr& hldr, const InfoNode* node, int64_t parentId);
  bool WriteInfoTree(DSqlStmtHldr& hldr, const InfoTree* tree);
  // Runs the prepared, bound query of (id, parent_id, info_type, value) rows into the tree.
  bool ReadInfoRows(DSqlStmtHldr& hldr, InfoTree* tree);
  bool ReadPrjctInfoTree(int64_t prjctId, int64_t verId, InfoTree* tree);
  bool ReadRulesetInfoTree(int64_t rlstId, int64_t verId, InfoTree* tree);

  // The statement with "TO_CHAR(id)" made "NULL" where a unique index allows
  // several NULLs (DetachWithNull): the unique text key a detached row frees.
  DString DetachedKey(const char* sql);

protected:
  // Sets "<operation> is not available" for an operation that comes later.
  bool Unavailable(const char* operation);

  // Workspace locks of the servers that write the identity of the holding
  // session (the SQL expression holder) into lock_id. On stmt (freed by the
  // holder at the end): the lock id is read; held tells whether the session
  // of a lock id still runs (true also when that cannot be told); then holder
  // is written and committed.
  bool LockWkspForSession(ISqlStmt* stmt, int64_t wkspId, const char* holder,
                          const std::function<bool(DSqlStmtHldr&, const DString&)>& held);
  bool UnlockWkspOfSession(int64_t wkspId, const char* holder);
  // Frees the workspaces that an earlier connection of this session left locked.
  void ReleaseSessionLocks(const char* holder);

  ISqlStmt* pStmt;

private:
  void InitRelations();
  bool SaveInfoTree(const char* deleteSql, const int64_t* deleteIds, int deleteCount, const char* insertSql,
                    const char* seq, const int64_t* keys, int keyCount, const InfoTree* tree);
  bool CheckInfoType(const char* type);
  bool ReadOwnerInfoTree(const char* const* sql, int64_t ownerId, int64_t verId, InfoTree* tree);
  // Reads the scene and geo columns; gives the multi-scene flag.
  static int ReadSceneCols(DSqlStmtHldr& hldr, Scene* scene);
  bool LoadFurtherScenes(DSqlStmtHldr& hldr, Scene* scene);
  void AppendLayerFiles(DVectorSafe<DString>* paths, int64_t wkspId, const char* pattern, const char* table);

  DMap<int, DVector<const Relation*>> mRelations;
};
