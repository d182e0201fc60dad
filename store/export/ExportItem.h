// ExportItem: one output that the analysis of a scene writes: its name, kind,
// driver, extension, path (template), options and SQL texts.
#pragma once

#include "found/base/DContainers.h"
#include "found/base/DString.h"

#include <cstdint>

class IAttrData;
class XMLNode;

class ExportItem {
public:
  enum EItemType : int32_t {
    eScene = 0,
    eTable = 1,
    eRaster = 2,
    eVector = 3,
    ePath = 4,
    eWorkspc = 5,
    eRsltPreview = 6,
    eExpList = 7,
  };

  static const char* const sDriverFull;
  static const char* const sDriverMin;
  static const char* const sPrtclExprtItem;
  static const char* const sPrtclStatsItem;
  static const char* const sSceneIdCol;
  static const char* const sSceneVerCol;
  static const char* const sSceneNameCol;
  static const char* const sSeriesNameCol;
  static const char* const sCntrlTagCol;
  static const char* const sInnerXCol;
  static const char* const sInnerYCol;
  static const char* const sLevelNameCol;
  static const char* const sClassNameCol;
  static const char* const sOptionAppend;
  static const char* const sOptionNoAppend;
  static const char* const sOptionMerge;

  ExportItem() = default;
  ExportItem(const char* name, EItemType type, const char* path, const char* driver, const char* driverOrig,
             const char* extension);
  ExportItem(const ExportItem& other);
  ExportItem& operator=(const ExportItem& other);
  ~ExportItem();

  const DString& GetName() const { return sName; }
  void SetName(const char* name) { sName = name ? name : ""; }
  EItemType GetType() const { return eType; }
  const DString& GetDriver() const { return sDriver; }
  const DString& GetDriverOrig() const { return sDriverOrig; }
  void SetDriverOrig(const char* driver) { sDriverOrig = driver ? driver : ""; }
  const DString& GetDrvExt() const { return sExt; }
  const DString& GetOptns() const { return sOptns; }
  void SetOptns(const char* options) { sOptns = options ? options : ""; }
  const DString& GetPathDirect() const { return sPath; }
  const DString& GetSqlIns() const { return sSqlIns; }
  void SetSqlIns(const char* sql) { sSqlIns = sql ? sql : ""; }
  const DString& GetSqlSel() const { return sSqlSel; }
  void SetSqlSel(const char* sql) { sSqlSel = sql ? sql : ""; }
  const XMLNode* GetReportInfo() const { return pReport; }
  void SetReportInfo(const XMLNode* report);
  int GetVersion() const { return iVersion; }
  void SetVersion(int version) { iVersion = version; }
  int64_t GetRlstVerID() const { return iRlstVerID; }
  void SetRlstVerID(int64_t id) { iRlstVerID = id; }
  bool IsEnabled() const { return bEnabled && bUsed; }
  void Enable(bool on) { bEnabled = on; }
  bool IsUsed() const { return bUsed; }
  void SetUsed(bool on) { bUsed = on; }
  bool IsLoaded() const { return bLoaded; }
  void SetLoaded(bool on) { bLoaded = on; }
  bool IsFilePath() const { return !sDriver.EqualNoCase("ODBC"); }

  // Type and driver; the fixed extensions of the item types that have one.
  void SetTypeDriver(EItemType type, const char* driver);
  // Stores the path relative to the workspace's output root (not for ODBC).
  void SetPath(const char* path);
  // The path made absolute against the output root (not for ODBC).
  DString GetPath() const;

  // Deletes what the item wrote at its path: a project file with its side
  // files, a result folder's files, a layer file with its companions, or the
  // file. Only files inside the workspace's output root are deleted, never the
  // root itself; failures are passed over.
  void DeleteFileA() const;
  // Deletes the file at path when it is a file strictly below the
  // workspace's output root; anything else stays.
  static void DeleteInOutRoot(const char* path);

  // The written table for reading (the caller closes it with CloseTBX); null
  // for an item not enabled and used, a driver that is not a readable table
  // driver, a missing file, and a table already in opened (which records each table it opens). A table that fails
  // to open comes back in error state.
  IAttrData* OpenAsTBX(DMap<DString, bool>* opened) const;
  static void CloseTBX(IAttrData* table);

  static EItemType TypeFromStr(const DString& text);
  static const char* TypeToStr(EItemType type);
  static bool IsStdCol(const char* name);

  // The element "item" (the caller owns it); reads it or its "item" child.
  XMLNode* ToXMLNode() const;
  void FromXMLNode(XMLNode* node);

private:
  DString sName;
  EItemType eType = eTable;
  DString sDriver;
  DString sDriverOrig;
  DString sExt;
  DString sOptns;
  DString sPath;
  DString sSqlIns;
  DString sSqlSel;
  XMLNode* pReport = nullptr;
  int32_t iVersion = 0;
  int64_t iRlstVerID = 0;
  bool bEnabled = true;
  bool bUsed = true;
  bool bLoaded = false;
};
