// Wksp: the workspace, root node of the data tree: its state flags, its store
// and object cache, input folders and root paths, and its TMA grid layouts.
#pragma once

#include "found/base/DContainers.h"
#include "found/base/DString.h"
#include "store/datastore/RulesetStore.h"
#include "store/export/ExportTmpl.h"
#include "store/model/DataInst.h"
#include "store/model/RunMngr.h"

#include <cstdint>
#include <unordered_set>
#include <vector>

class DoseCompound;
class DoseDilutionSec;
class DoseSettings;
class ObjCache;
class Store;
class TMAGridLayout;
class WkspImpl;

class Wksp : public DataInst {
public:
  enum ROOT_TYPE : int32_t { ROOT_WKSP = 0, ROOT_OUTPUT = 1, ROOT_CONN_FILES = 2 };
  // Prefix of the input-folder variable of a stored path.
  static constexpr char kInputFolderVar[] = "{:Wksp.InputFolder.";

  // The singleton; its first construction resets the marker registry of the nodes.
  static Wksp* Instance();
  static bool HasInstance() { return m_pSingleInstance != nullptr; }
  static void DeleteInstance();

  Wksp();
  ~Wksp() override;

  const DString& GetName() const override { return sName; }
  void SetName(const char* name) override { sName = name ? name : ""; }
  void SetFilePathDirect(const char* path) override { sFilePath = path ? path : ""; }
  const DString& GetFilePathDirect() const override { return sFilePath; }

  // State of the workspace (all off while none is open).
  bool IsPresent() const { return bPresent; }
  void SetPresent(bool on) { bPresent = on; }
  bool IsLoading() const { return bLoading; }
  void SetLoading(bool on) { bLoading = on; }
  bool IsReadOnly() const { return bReadOnly; }
  void SetReadOnly(bool on) { bReadOnly = on; }
  bool IsEditOnly() const { return bEditOnly; }
  void SetEditOnly(bool on) { bEditOnly = on; }
  int GetCmptblMode() const { return iCmptblMode; }
  void SetCmptblMode(int mode) { iCmptblMode = mode; }
  bool IsSlaveMode() const { return bSlave || bSlaveJob; }
  void SetSlaveMode(bool on) { bSlave = on; }
  void SetSlaveJobMode(bool on) { bSlaveJob = on; }
  bool IsJSConnected() const { return bJSConnected; }
  void SetJSConnected(bool on) { bJSConnected = on; }
  bool GetForceUseIPS() const { return bForceUseIPS; }
  void SetForceUseIPS(bool on) { bForceUseIPS = on; }
  bool GetForceNotUseIPS() const { return bForceNotUseIPS; }
  void SetForceNotUseIPS(bool on) { bForceNotUseIPS = on; }
  int64_t GetStatusTime() const { return iStatusTime; }
  void SetStatusTime(int64_t time) { iStatusTime = time; }
  // With sub set, only the sub-workspace change time is stored; with store
  // set, the times are written to the information rows.
  void SetStatusTime(int64_t time, bool sub, bool store);
  // The workspace row and the information rows of workspace id into the
  // record (null store: the connected one); false without the row.
  static bool LoadWkspInfo(int64_t id, WkspImpl* record, Store* store);
  int64_t GetWkspID() const { return iWkspID; }
  void SetWkspID(int64_t id) { iWkspID = id; }
  const DString& GetGUID() const { return sGuid; }
  void SetGUID(const char* guid) { sGuid = guid ? guid : ""; }
  const DString& GetJSUrl() const { return sJSUrl; }
  void SetJSUrl(const char* url) { sJSUrl = url ? url : ""; }
  ExportTmpl* GetExportTmpl() { return &exportTmpl; }
  const ExportTmpl* GetExportTmpl() const { return &exportTmpl; }
  RulesetStore* GetJobRlst() { return &jobRlst; }
  RunMngr* GetRunMngr() { return &runMngr; }
  // Access-control id of the stored workspace (0: every right).
  int GetACID() const { return iACID; }
  void SetACID(int id) { iACID = id; }

  // The data store connection's store (null when none) and object cache.
  Store* GetStore() const;
  ObjCache* GetCache() const;

  // Input folders: entries end with '/', compare exactly, keep their index.
  int AddInputFolder(const char* folder);
  int FindInputFolder(const char* folder) const;
  int FindInputFolderInPath(const char* path) const;
  const char* GetInputFolder(int index) const;
  bool SetInputFolder(int index, const char* folder);
  int GetNumInputFolder() const { return vInputFldrs.GetSize(); }
  // Writes the variable of entry idx in front of the path.
  bool RemoveInputFolderPath(DString& path, int idx) const;
  static int ExtractInputFolderIndexFromPath(const char* path);
  // The real path of a stored one; with noSubst the recorded path.
  static DString ResolveInputPath(const char* path, bool noSubst);

  // Root paths (each set root ends with '/').
  DString GetRoot(ROOT_TYPE type) const;
  void SetRoot(ROOT_TYPE type, const char* path);
  // The root without trailing separators followed by "/aux_images/"; without
  // argument for the output root.
  static DString GetAuxImgRoot(const char* root);
  DString GetAuxImgRoot() const { return GetAuxImgRoot(GetRoot(ROOT_OUTPUT)); }
  static bool MakeRelativePath(DString& path, ROOT_TYPE type);
  static bool MakeAbsolutePath(DString& path, ROOT_TYPE type);

  // TMA grid layouts (owned).
  int GetNumTMAGridLayout() const { return vLayouts.GetSize(); }
  TMAGridLayout* GetTMAGridLayout(int index) const;
  TMAGridLayout* AddTMAGridLayout(TMAGridLayout* layout);
  TMAGridLayout* GetTMAGridLayoutByID(int id) const;
  void SetDfltTMAGridLayout(int id);
  void EnsureDfltTMALayout();
  TMAGridLayout* GetDfltTMAGridLayout();

  // Marks the workspace information changed while a workspace is present or loading.
  void SetInfoModified();
  bool IsInfoModified() const { return bInfoModified; }
  // Writes the settings rows when they are marked changed, and clears the mark.
  void UpdateWksp();

  // Result parameters (the result columns); an id occurs once.
  int GetRsltParamCount() const { return vRsltIDs.GetSize(); }
  int64_t GetRsltParamID(int index) const;
  int64_t GetRsltParamRlstVerID(int index) const;
  DString GetRsltParamName(int index) const;
  bool HasRsltParam(int64_t id) const { return sRsltIDs.count(id) != 0; }
  bool AddRsltParam(int64_t id, const char* name, int64_t rlstVerID);
  // Writes the result parameters as the "result_columns" settings row.
  void StoreRsltParams();

  // The store benchmark: multiplies the cached sample projects into folders of
  // 10, 100, 1000 and 10000 projects (or the given counts), stores result values,
  // times the result queries and appends the times to the benchmark file.
  static bool MakeBenchmark();
  static bool MakeBenchmark(const std::vector<int>& prjctCounts);
  // The setting "store benchmark file", by default store_bench.csv in the
  // user's application-data folder.
  static DString GetBenchmarkPath();

  // Moved folders: old path to new path.
  DMap<DString, DString>& GetMovedFldrs() { return mMovedFldrs; }

  // Dose-response settings (owned).
  int GetNumDoseCompound() const { return vDoseCmpnds.GetSize(); }
  int GetNumDoseDilutionSec() const { return vDoseDltns.GetSize(); }
  int GetNumDoseSettings() const { return vDoseSttngs.GetSize(); }
  DoseCompound* GetDoseCompound(int index) const;
  DoseDilutionSec* GetDoseDilutionSec(int index) const;
  DoseSettings* GetDoseSettings(int index) const;
  DoseCompound* GetDoseCompoundByID(int id) const;
  DoseDilutionSec* GetDoseDilutionSecByID(int id) const;
  DoseCompound* GetDoseCompoundByName(const char* name) const;
  DoseDilutionSec* GetDoseDilutionSecByName(const char* name) const;
  DoseSettings* GetDoseSettings(int cmpndID, int dltnSecID, int64_t fldrID) const;
  int GenerateDoseDompoundID() const;
  int GenerateDoseDilutionSecID() const;
  DoseCompound* AddDoseCompound(DoseCompound* cmpnd);
  DoseDilutionSec* AddDoseDilutionSec(DoseDilutionSec* sec);
  DoseSettings* AddDoseSettings(DoseSettings* sttngs);
  void DeleteDoseCompound(DoseCompound* cmpnd);
  void DeleteDoseDilutionSec(DoseDilutionSec* sec);
  void DeleteDoseSettings(DoseSettings* sttngs);

private:
  static bool ParseInputPathParams(const char* path, int& index, int& length, int& end);
  static DString NormFolder(const char* folder);

  void ClearDose();

  DString sName;
  DString sFilePath;
  DString sGuid;
  DString sJSUrl;
  RulesetStore jobRlst;
  RunMngr runMngr;
  ExportTmpl exportTmpl;
  DVectorSafe<DString> vRsltNames;
  DVectorSafe<int64_t> vRsltIDs;
  DVectorSafe<int64_t> vRsltRlstVerIDs;
  std::unordered_set<int64_t> sRsltIDs;
  DMap<DString, DString> mMovedFldrs;
  DVector<DoseCompound*> vDoseCmpnds;
  DVector<DoseDilutionSec*> vDoseDltns;
  DVector<DoseSettings*> vDoseSttngs;
  bool bPresent = false;
  bool bLoading = false;
  bool bReadOnly = false;
  bool bEditOnly = false;
  int32_t iCmptblMode = 0;
  bool bSlave = false;
  bool bSlaveJob = false;
  bool bJSConnected = false;
  bool bForceUseIPS = false;
  bool bForceNotUseIPS = false;
  bool bInfoModified = false;
  int64_t iStatusTime = 0;
  int64_t iWkspID = 0;
  int32_t iACID = 0;
  DVectorSafe<DString> vInputFldrs;
  DString sOutRoot;
  DString sConnRoot;
  DVector<TMAGridLayout*> vLayouts;
  int32_t iDfltLayout = 0;

  class CAutoDel {
  public:
    ~CAutoDel() { Wksp::DeleteInstance(); }
  };
  static Wksp* m_pSingleInstance;
  static CAutoDel m_autoDelete;
};
