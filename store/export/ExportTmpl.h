// ExportTmpl: the workspace-wide export specification whose paths and SQL texts
// hold variables; applying it resolves them for one project.
#pragma once

#include "store/export/ExportSpec.h"

class Project;

class ExportTmpl : public ExportSpec {
public:
  enum EVar : int32_t {
    eWkspName = 0,
    eWkspGuid = 1,
    eWkspDir = 2,
    ePrjctName = 3,
    ePrjctVer = 4,
    ePrjctGuid = 5,
    eSceneDir = 6,
    eSceneName = 7,
    eImgLayerDir = 8,
    eRunName = 9,
    eItemName = 10,
    eExt = 11,
    eWkspOutputRoot = 12,
    eWkspInputRoot = 13,
    eArcSDEConnDir = 14,
  };

  // Default path templates.
  static const char* const sPrjctFilePath;
  static const char* const sFilePerItemPath;
  static const char* const sFldrPerItemPath;
  static const char* const sPrtclStatsPath;
  static const char* const sSubWkspPath;
  static const char* const sExpListPath;
  static const char* const sVASConnPath;

  ExportTmpl() { Init(); }
  ExportTmpl(const ExportTmpl& other) = default;
  ExportTmpl& operator=(const ExportTmpl& other) = default;
  ~ExportTmpl() override = default;

  // No items and the default scene folder.
  void Init();
  const DString& GetSceneDir() const { return sSceneDir; }
  void SetSceneDir(const DString& dir) { sSceneDir = dir; }
  static const char* GetVarStr(EVar var);

  // The text with the variables replaced; project and item may be null.
  DString ResolveVars(const DString& text, const Project* prjct, const ExportItem* item) const;
  // Fills a new item from a process's parameter text; false for an empty text.
  static bool ItemFromParamStr(const DString& text, ExportItem& item);

  // The project-file item, then the items the rule set exports.
  void CreateExportItems(const char* ruleSet);
  void FindExportItems(const char* ruleSet);
  // Brings the template up to date with a rule set, keeping the user's drivers.
  void UpdateExprtTmpl(const char* ruleSet);

  // Replaces the specification's items by the enabled items resolved for the project.
  void ApplyTo(ExportSpec* spec, const Project* prjct, bool skipUnresolved) const;
  void ApplyItemTo(ExportSpec* spec, const Project* prjct, const ExportItem* item) const;
  void ApplyToItem(ExportItem* target, const Project* prjct, const ExportItem* item) const;

protected:
  void FindOldItems(const char* ruleSet);

private:
  DString sSceneDir;
};
