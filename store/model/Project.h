// Project: the unit of analysis of a workspace: a scene with its identity in
// the data store, version, analysis status, export specification, TMA links,
// further scenes and sub-workspace.
#pragma once

#include "found/base/DContainers.h"
#include "store/export/ExportSpec.h"
#include "store/model/DataInstHndl.h"
#include "store/model/Scene.h"

#include <optional>

class ExportTmpl;
class ObjCache;
class Query;
class Store;
class TMACoreInfo;
class TMAGridLayout;
class TMASlideInfo;

// Analysis status of a project version, as the job scheduler exchanges it.
enum EEngineJobStatus : int32_t {
  EUndefined = 0,
  ECreated = 1,
  EWaiting = 2,
  EWorking = 3,
  EJobDone = 4,
  EJobFailed = 5,
  ETimeout = 6,
  ECancelled = 7,
  EKilled = 8,
  EEdited = 9,
  EAccepted = 10,
  ERejected = 11,
  EDeleted = 12,
  ECrashed = 13,
  EUnknown = 14,
  EUnauthorized = 15,
  EJobSkipped = 16,
  EStarting = 17,
  EEndOfEngineJobStatus = 18,
};

// Kind of job that set a status.
enum EJobType : int32_t { ENone = 0, EAnalyse = 1, EStitch = 2, EReport = 3, ESort = 4 };

class Project : public Scene {
public:
  // Walks the project's scene list; Frst starts at the project itself (entry 0)
  // with inclPrjct, else at the first further scene.
  class SceneItr : public DVectorItr<Scene*> {
  public:
    SceneItr(const Project* prjct, bool inclPrjct)
        : DVectorItr<Scene*>(prjct ? &prjct->vScenes : nullptr), bInclPrjct(inclPrjct) {}
    SceneItr(const SceneItr&) = default;
    SceneItr& operator=(const SceneItr&) = default;
    void Frst() {
      DVectorItr<Scene*>::Frst();
      if (!bInclPrjct) Next();
    }

  private:
    bool bInclPrjct;
  };

  // Walks project handles that the constructor collected; copies walk their own
  // copy of the handles from the same position.
  class HndlItr : public DVectorItr<ProjectHndl> {
  public:
    HndlItr(const HndlItr& other);
    HndlItr& operator=(const HndlItr& other);
    ~HndlItr();

  protected:
    HndlItr() : DVectorItr<ProjectHndl>(nullptr) {}
    // Starts walking the collected handles.
    void Start() { SetVctr(&vHndls); }

    DVector<ProjectHndl> vHndls{true};
  };
  // The sub-projects of a project: from the store when it is stored, else from
  // its sub-workspace.
  class SubPrjctItr : public HndlItr {
  public:
    explicit SubPrjctItr(const Project* prjct);
  };
  // The top-level stored projects of a folder, or of no folder when the node
  // is not a folder.
  class InFldrItr : public HndlItr {
  public:
    explicit InFldrItr(const DataInst* node);
  };

  class Status {
  public:
    Status(EEngineJobStatus status = EUndefined) : eStatus(status) {}
    EEngineJobStatus Get() const { return eStatus; }
    // Display text and stored identifier; null for values without one.
    const char* GetStr() const;
    const char* GetID() const;
    // The status whose identifier equals id (exact); Killed for null or the
    // empty text, Undefined for an unknown id.
    void SetByID(const char* id);

  private:
    EEngineJobStatus eStatus;
  };

  class SubType {
  public:
    enum EType : int32_t { eOrig = 0, eRsmp = 1, eSubs = 2, eTile = 3 };
    SubType(EType type = eOrig) : eType(type) {}
    EType Get() const { return eType; }
    const char* GetStr() const;
    const char* GetID() const;
    void SetByID(const char* id);

  private:
    EType eType;
  };

  enum ECacheStatus : int32_t {
    eCacheNone = 1,
    eCacheWaiting = 2,
    eCacheProcessing = 3,
    eCacheCompleted = 4,
    eCacheReady = 5,
    eCacheDirect = 6,
  };

  explicit Project(int64_t objID = 0);
  // A new, unstored project of the template, with status Created and a new GUID.
  explicit Project(const DataTmpl* tmpl);
  ~Project() override;

  void FromXMLNode(XMLNode* node) override;
  XMLNode* ToXMLNode() const override;
  DataInst* GetExtInst() const override;
  void CopyAllButChldrn(const DataInst* src) override;
  void SetFilePathDirect(const char* path) override { sFilePath = path ? path : ""; }
  const DString& GetFilePathDirect() const override { return sFilePath; }
  void CopySceneInfo(const Scene* scene, bool infoOnly) override;

  int64_t GetObjID() const { return iObjID; }
  void SetObjID(int64_t id) { iObjID = id; }
  int64_t GetVerID() const { return iVerID; }
  void SetVerID(int64_t id) { iVerID = id; }
  int64_t GetWkspID() const { return iWkspID; }
  void SetWkspID(int64_t id) { iWkspID = id; }
  bool IsAutoPrjct() const { return bAuto; }
  void SetAutoPrjct(bool on) { bAuto = on; }
  const DString& GetGuID() const { return sGuid; }
  void SetGuID(const char* guid) { sGuid = guid ? guid : ""; }
  int64_t GetRlstVerID() const { return iRlstVerID; }
  void SetRlstVerID(int64_t id) { iRlstVerID = id; }
  int64_t GetRunID() const { return iRunID; }
  void SetRunID(int64_t id) { iRunID = id; }
  const DString& GetGridStamp() const { return sGridStamp; }
  void SetGridStamp(const char* stamp) { sGridStamp = stamp ? stamp : ""; }
  int GetVersion() const { return iVersion; }
  void SetVersion(int version) { iVersion = version; }
  const DString& GetRmrks() const { return sRmrks; }
  void SetRmrks(const char* text) { sRmrks = text ? text : ""; }
  int64_t GetJStimeStmp() const { return iStatusTime; }
  // The stored status identifier and the job-scheduler time stamp.
  void SetStatusID(const char* statusID, int64_t timeStamp) {
    status.SetByID(statusID);
    iStatusTime = timeStamp;
  }
  void SetElapsedTime(int seconds) { iElapsed = seconds; }
  ECacheStatus GetCacheStatus() const { return eCacheStatus; }
  void SetCacheStatus(ECacheStatus status) { eCacheStatus = status; }
  ExportSpec& GetExportSpec() { return exportSpec; }
  const ExportSpec& GetExportSpec() const { return exportSpec; }
  DataInst* GetSubWksp() const { return pSubWksp; }
  const TMACoreInfo* GetTMACoreInfo() const { return pCoreInfo; }
  int GetTMAGridLayoutID() const { return iLayoutID; }
  void SetTMAGridLayoutID(int id) { iLayoutID = id; }
  const TMASlideInfo* GetTMASlideInfo() const { return pSlideInfo; }
  EEngineJobStatus GetStatus() const { return status.Get(); }
  Status GetStatusObj() const { return status; }
  EJobType GetJobType() const { return eJobType; }

  bool IsDeleted() const { return iWkspID == 0; }
  bool IsReadOnly() const { return !GetParent() && iObjID != 0; }
  int64_t GetPrntID() const;
  int64_t GetFldrID() const;
  bool IsTile() const;
  bool IsSubset() const;
  bool IsRsmpld() const;
  const char* GetTypeStr(bool asID) const;
  const char* GetStatusStr() const;
  int GetElapsedTime(bool live) const;
  const char* GetCacheStatusStr() const;
  const TMAGridLayout* GetTMAGridLayout() const;

  void NewVersion();
  // Renames and, for a stored project, the stored paths of the projects below it.
  void Rename(const char* name);
  void SetTMACoreInfo(const TMACoreInfo* info);
  void SetTMASlideInfo(const TMASlideInfo* info);
  void SetTMAGridLayout(const TMAGridLayout* layout);
  // The folder of that name below parent (the sub-workspace when null), made
  // when missing; the sub-workspace itself for a null name.
  DataInst* MakeSubFldr(const char* name, DataInst* parent);
  // Places a project read from the store under its folder or in the
  // sub-workspace of its parent project, and indexes it in the cache.
  void SetPrntIDs(ObjCache* cache, int64_t fldrID, int64_t prntPrjctID, char subType, DString fullNamePath);

  int GetNumScenes() const { return vScenes.GetSize(); }
  Scene* GetScene(int i) const { return vScenes[i]; }
  int AddScene(Scene* scene);
  Scene* AddNewScene();
  bool RmvScene(Scene* scene);
  void SetScnModified(bool keepImport);

  bool LockPrjct(const char* type) const;
  bool UnlockPrjct(const char* type) const;

  // ---- files, paths and sub-workspace
  static const char* const sIntrnlMD_TMA_Row;
  static const char* const sIntrnlMD_TMA_Col;
  static const char* const sIntrnlMD_TMA_Type;

  // The file path, else the path of the project-file item; empty without both.
  DString GetProjectFilePath() const;
  // The view settings file of the scene, resolved by the workspace's template.
  DString GetSceneViewSttngFilePath() const;
  // The project file goes to "<name>/{:Project.Name}.v{:Project.Ver}.vpr" below
  // the new output root; the project is renamed to name.
  bool SetPathDetails(const char* outRoot, const char* name);
  bool SetOutPath(const char* path);
  // Applies a template made from the rule set (false for null), or the given one.
  bool UpdateExprtSpec(const char* ruleSet);
  bool UpdateExprtSpec(const ExportTmpl& tmpl);
  // The path of the enabled "SubWorkspace" item; empty otherwise.
  DString GetSubWkspFilePath() const;
  DString GetTMASlideShpPath() const;
  DString GetTMAMetadataPath() const;
  // folder, prefix, name, "." and extension, without further separator.
  static DString GetAuxFilePath(const char* folder, const char* prefix, const char* name, const char* ext);
  // Merges the export items that the analysis listed in the "ExportList" file.
  void LoadDynExprtItems(bool merge);
  // Writes the sub-workspace file; a project without one, or without an
  // enabled "SubWorkspace" item, counts as saved.
  bool SaveSubWksp(DString& err, bool report);

  void LoadInternalMetadata(const XMLNode* node);
  // The "internal-metadata" element (the caller owns it); null when there is
  // nothing to write.
  XMLNode* SaveInternalMetadata() const;
  DString GetInternalMetadata(const char* name) const;
  // The process's "project-path" element: taken from the node's child, or empty.
  static void LoadCntxtInfo(XMLNode* node);
  void SaveCntxtInfo(XMLNode* node) const { SaveCntxtInfo(this, node); }
  // For a null project only the context element is copied.
  static void SaveCntxtInfo(const Project* prjct, XMLNode* node);

  // Unversioned text of one stored project, cut to its column.
  static bool StoreSnglPrjctStr(int64_t prjctID, const char* name, const char* text);
  // The "comments" text of the project versions, in batches of 1000 pairs.
  static bool StoreAnnot(const int64_t* prjctIDs, const int64_t* verIDs, int count, const char* text);
  // The same on the given store.
  static bool StoreAnnot(Store* store, const int64_t* prjctIDs, const int64_t* verIDs, int count, const char* text);
  void StoreTMACoreInfo();
  void StoreTMAGridLayout();
  bool HasTMACores() const;
  // A new status; a change (or Edited) starts a new version unless read-only.
  void SetStatus(EEngineJobStatus status, int64_t statusTime, EJobType jobType);

  // Gives the stored projects a new version of that status (pending changes
  // are saved first) and drops them from the cache.
  static void SetStatus(const DVector<int64_t>& prjctIDs, EEngineJobStatus status);

  // ---- saving
  // Stores the projects in batches of 2000 with everything new under them and
  // a new version each. Stops at the first store call that fails: false, the
  // store's error stays set, and every id handed out in the call is 0 again.
  static bool SaveToDB(const DVector<Project*>& prjcts);
  static bool SaveToDB(const DVector<Project*>& prjcts, Store* store);
  bool HasProjectFile() const;
  void StoreTMASlideInfo();
  void DeleteTMASlideInfo();
  // Whether another process holds a lock on the project (refresh reads the store).
  static bool IsPrjctLocked(int64_t prjctID, bool refresh);
  static bool LoadAnnot(int64_t prjctVerID, DString& text);
  static bool LoadSnglPrjctStr(int64_t prjctID, const char* name, DString& text);
  static bool StoreSnglPrjctStr(Store* store, int64_t prjctID, const char* name, const char* text);

  // ---- tiles and subsets
  bool CreateTiles(int sizeX, int sizeY, int slicesPerTile, int framesPerTile, bool autoPrjct, DString* err,
                   const GeoInfo* geo);
  bool CreateTiles(int sizeX, int sizeY, bool autoPrjct, DString* err, const GeoInfo* geo) {
    return CreateTiles(sizeX, sizeY, 1, 1, autoPrjct, err, geo);
  }
  bool GetTileSize(int* sizeX, int* sizeY, double* scale);
  Project* CreateMultiSubset(int count, const Scene* const scenes[], const TPoint4D<int> from[], const TPoint4D<int> to[],
                             const double res[], const char* name, bool inNamedFldr, const char* fldrName,
                             bool autoPrjct);
  Project* CreateSubset(int x1, int y1, int x2, int y2, const char* name, double res, bool inNamedFldr,
                        const char* fldrName, bool autoPrjct);
  // Reloads the sub-workspace file where it changed, for all sub-projects;
  // true when anything changed. A file that exists but does not parse
  // changes nothing and gives false.
  bool UpdateSubWksp(const char* path, bool force, DVector<int64_t>* prjctIDs, DVector<int64_t>* exportSpecIDs);
  // The projects of the sub-workspace in memory, depth first.
  void GetSubPrjcts(DVector<Project*>& out) const;

  // ---- results and statuses
  // Rolls back the projects whose current version failed (with a map, only
  // its projects, which leave the map).
  static void ValidateStatuses(DMap<int64_t, EEngineJobStatus>* jobs);
  // Transfers the result tables of the finished jobs to the store; true when
  // a row was taken. A failed store write ends it with false, the store's
  // error set and no item of the call marked loaded.
  static bool LoadResults(const DMap<int64_t, EEngineJobStatus>* jobs, ObjCache* cache, bool* updated, bool verbose);
  static bool CheckResults(bool* changed);
  // A copy of the scene-level value of result column index: none when there
  // is nothing to serve, empty when the results lack the statistic.
  std::optional<DString> GetRsltVal(int index) const;
  bool HasRsltVal(int index) const;
  // Drops the cached results of one project (0: of all).
  static void ClearRsltCache(int64_t prjctID);

  // ---- loading
  // Fills the project from the store (verID 0: the current version). False
  // without a store, for a missing (or deleted) project and when a layer or
  // export-item read fails.
  bool LoadFromDB(bool inclDeleted, int64_t verID, ObjCache* cache);
  void LoadTMACoreInfo();
  void LoadTMAGridLayout();
  void LoadTMASlideInfo();
  // Makes the project a copy of its stored version verID.
  bool RollbackToVer(int64_t verID);
  // A copy of the metadata value of name; empty for a name the project lacks,
  // none when the project is not stored or its metadata cannot be read.
  std::optional<DString> GetMetaVal(const char* name) const;
  // Drops the cached metadata of one project (0: of all).
  static void ClearMetaCache(int64_t prjctID);

  // The files of each item of the export specification.
  void DeleteExtrnFiles() override;
  // The project files and export files of every version of the projects that
  // the filter selects, except of projects whose current version is 1.
  static void DeleteExtrnFilesFltr(const Query& filter, bool flag);

private:
  void Init();
  bool UnderTiles() const;
  // Applies the workspace's export template and deletes the stale files of
  // a new automatic sub-project.
  void PrepAutoSubPrjct();
  void ClearOwned();

  int64_t iObjID = 0;
  int64_t iVerID = 0;
  int64_t iWkspID = -1;
  bool bAuto = false;
  DString sGuid;
  int64_t iRlstVerID = 0;
  int64_t iRunID = 0;
  DString sGridStamp;
  Status status;
  int32_t iVersion = 1;
  DVector<Scene*> vScenes;
  DataInst* pSubWksp = nullptr;
  DString sFilePath;
  ExportSpec exportSpec;
  DString sRmrks;
  EJobType eJobType = ENone;
  int64_t iStatusTime = 0;
  int32_t iElapsed = -1;
  int64_t iTileSampleID = 0;
  TMACoreInfo* pCoreInfo = nullptr;
  int32_t iLayoutID = 0;
  TMASlideInfo* pSlideInfo = nullptr;
  XMLNode* pIntrnMeta = nullptr;
  ECacheStatus eCacheStatus = static_cast<ECacheStatus>(0);
};
