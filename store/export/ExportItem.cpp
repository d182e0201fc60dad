// ExportItem: copying, type names, paths relative to the output root and the "item" element.
#include "store/export/ExportItem.h"

#include "dataif/gmx/GMXDrvrMngr.h"
#include "dataif/pxl/PXLDriverMngr.h"
#include "dataif/tbx/TBXDrvrMngr.h"
#include "found/file/DFileFrmt.h"
#include "found/xml/XMLNode.h"
#include "store/workspace/Wksp.h"

#include <cstring>
#include <string>

const char* const ExportItem::sDriverFull = "VPR";
const char* const ExportItem::sDriverMin = "VPR_MIN";
const char* const ExportItem::sPrtclExprtItem = "ProtocolExport";
const char* const ExportItem::sPrtclStatsItem = "ProtocolStatistics";
const char* const ExportItem::sSceneIdCol = "scene_id";
const char* const ExportItem::sSceneVerCol = "scene_ver";
const char* const ExportItem::sSceneNameCol = "scene_name";
const char* const ExportItem::sSeriesNameCol = "series_name";
const char* const ExportItem::sCntrlTagCol = "cntrl_tag";
const char* const ExportItem::sInnerXCol = "inner_x";
const char* const ExportItem::sInnerYCol = "inner_y";
const char* const ExportItem::sLevelNameCol = "level_name";
const char* const ExportItem::sClassNameCol = "class_name";
const char* const ExportItem::sOptionAppend = "append";
const char* const ExportItem::sOptionNoAppend = "no-append";
const char* const ExportItem::sOptionMerge = "merge";

namespace {
const char* const kTypeNames[] = {"Scene", "Table", "Raster", "Vector", "Path", "Workspc", "RsltPreview", "ExpList"};
}

ExportItem::ExportItem(const char* name, EItemType type, const char* path, const char* driver, const char* driverOrig,
                       const char* extension)
    : sName(name ? name : ""), eType(type), sDriver(driver ? driver : ""), sDriverOrig(driverOrig ? driverOrig : ""),
      sExt(extension ? extension : "") {
  SetPath(path);
}

ExportItem::ExportItem(const ExportItem& other) { *this = other; }

ExportItem& ExportItem::operator=(const ExportItem& other) {
  if (this == &other) return *this;
  sName = other.sName;
  eType = other.eType;
  sDriver = other.sDriver;
  sDriverOrig = other.sDriverOrig;
  sExt = other.sExt;
  sOptns = other.sOptns;
  sPath = other.sPath;
  sSqlIns = other.sSqlIns;
  sSqlSel = other.sSqlSel;
  SetReportInfo(other.pReport);
  iVersion = other.iVersion;
  iRlstVerID = other.iRlstVerID;
  bEnabled = other.bEnabled;
  bUsed = other.bUsed;
  bLoaded = other.bLoaded;
  return *this;
}

ExportItem::~ExportItem() { delete pReport; }

void ExportItem::SetReportInfo(const XMLNode* report) {
  if (report == pReport) return;
  delete pReport;
  pReport = report ? new XMLNode(*report) : nullptr;
}

void ExportItem::SetTypeDriver(EItemType type, const char* driver) {
  eType = type;
  sDriver = driver ? driver : "";
  sExt = "";
  if (sDriverOrig.IsEmpty()) sDriverOrig = sDriver;
  DFileFrmt format(sDriver, "", "");
  DString extn;
  switch (type) {
  case eTable:
    if (sDriver != "ODBC" && TBXDrvrMngr::Instance()->FindFrmtByID(format)) extn = format.GetExtn();
    break;
  case eRaster:
    if (PXLDriverMngr::Instance()->FindFrmtByID(format)) extn = format.GetExtn();
    break;
  case eVector:
    if (GMXDrvrMngr::Instance()->FindFrmtByID(format)) extn = format.GetExtn();
    break;
  case eWorkspc: extn = "vsp"; break;
  case eRsltPreview: extn = "tif"; break;
  case eExpList: extn = "xml"; break;
  default: break;
  }
  // "*.csv" gives "csv".
  std::string text;
  for (const char* c = extn.GetStr(); c && *c; ++c)
    if (*c != '*' && *c != '.') text += *c;
  sExt = text.c_str();
}

void ExportItem::SetPath(const char* path) {
  sPath = path ? path : "";
  if (!sDriver.EqualNoCase("ODBC")) Wksp::MakeRelativePath(sPath, Wksp::ROOT_OUTPUT);
}

DString ExportItem::GetPath() const {
  DString path = sPath;
  if (!sDriver.EqualNoCase("ODBC")) Wksp::MakeAbsolutePath(path, Wksp::ROOT_OUTPUT);
  return path;
}

ExportItem::EItemType ExportItem::TypeFromStr(const DString& text) {
  for (int i = 0; i < 8; ++i)
    if (text == kTypeNames[i]) return static_cast<EItemType>(i);
  return static_cast<EItemType>(-1);
}

const char* ExportItem::TypeToStr(EItemType type) { return type >= 0 && type < 8 ? kTypeNames[type] : ""; }

bool ExportItem::IsStdCol(const char* name) {
  if (!name) return false;
  for (const char* col : {sSceneIdCol, sSceneVerCol, sSceneNameCol, sSeriesNameCol, sCntrlTagCol, sInnerXCol,
                          sInnerYCol, sLevelNameCol, sClassNameCol})
    if (strcmp(name, col) == 0) return true;
  return false;
}

XMLNode* ExportItem::ToXMLNode() const {
  auto* node = new XMLNode("item");
  node->AddAttr("name", sName.GetStr());
  node->AddAttr("type", TypeToStr(eType));
  if (!sDriver.IsEmpty()) node->AddAttr("driver", sDriver.GetStr());
  if (!sDriverOrig.IsEmpty() && sDriverOrig != sDriver) node->AddAttr("driver_original", sDriverOrig.GetStr());
  if (!sExt.IsEmpty()) node->AddAttr("ext", sExt.GetStr());
  if (!sOptns.IsEmpty()) node->AddAttr("options", sOptns.GetStr());
  node->AddAttr("path", sPath.GetStr());
  if (!sSqlIns.IsEmpty()) node->AddAttr("insert", sSqlIns.GetStr());
  if (!sSqlSel.IsEmpty()) node->AddAttr("select", sSqlSel.GetStr());
  if (iVersion != 0) node->AddAttr("ver", iVersion);
  if (!bEnabled) node->AddAttr("enable", 0);
  if (!bUsed) node->AddAttr("used", 0);
  if (pReport) node->AddChld(new XMLNode(*pReport));
  return node;
}

void ExportItem::FromXMLNode(XMLNode* node) {
  if (!node) return;
  if (!node->GetName() || strcmp(node->GetName(), "item") != 0)
    if (XMLNode* child = node->GetChldNode("item", false)) node = child;
  sName = node->GetAttrStr("name");
  eType = TypeFromStr(node->GetAttrStr("type", "Scene"));
  sDriver = node->GetAttrStr("driver");
  sDriverOrig = node->GetAttrStr("driver_original", sDriver);
  sExt = node->GetAttrStr("ext");
  sOptns = node->GetAttrStr("options");
  sSqlIns = node->GetAttrStr("insert");
  sSqlSel = node->GetAttrStr("select");
  iVersion = node->GetAttrInt("ver", 0);
  bEnabled = node->GetAttrBool("enable", true);
  bUsed = node->GetAttrBool("used", true);
  SetReportInfo(node->GetChldNode("report", false));
  SetPath(node->GetAttrStr("path"));
}
