// ExportTmpl: resolving path variables for a project, applying the template to
// a project's specification, and collecting the export items of a rule set.
#include "store/export/ExportTmpl.h"

#include "found/file/DPath.h"
#include "found/xml/XMLNode.h"
#include "store/model/Layer.h"
#include "store/model/Project.h"
#include "store/workspace/Wksp.h"

#include <cstring>

const char* const ExportTmpl::sPrjctFilePath = "{:Workspc.OutputRoot}/vpr/{:Project.Name}.v{:Project.Ver}.vpr";
const char* const ExportTmpl::sFilePerItemPath =
    "{:Workspc.OutputRoot}/results/{:Item.Name}/{:Project.Name}.v{:Project.Ver}.{:Ext}";
const char* const ExportTmpl::sFldrPerItemPath =
    "{:Workspc.OutputRoot}/results/{:Item.Name}/{:Project.Name}.v{:Project.Ver}/";
const char* const ExportTmpl::sPrtclStatsPath = "{:Workspc.OutputRoot}/results/{:Item.Name}/";
const char* const ExportTmpl::sSubWkspPath = "{:Workspc.OutputRoot}/vsp/{:Project.Name}.v{:Project.Ver}.{:Ext}";
const char* const ExportTmpl::sExpListPath = "{:Workspc.OutputRoot}/els/{:Project.Name}.v{:Project.Ver}.{:Ext}";
const char* const ExportTmpl::sVASConnPath = "{:ArcSDE.Connect.Dir}/default.vas";

namespace {

const char* const kVars[] = {"{:Workspc.Name}",  "{:Workspc.Guid}",  "{:Workspc.Dir}",        "{:Project.Name}",
                             "{:Project.Ver}",   "{:Project.Guid}",  "{:Scene.Dir}",          "{:Scene.Name}",
                             "{:ImgLayer(n).Dir}", "{:Run.Name}",    "{:Item.Name}",          "{:Ext}",
                             "{:Workspc.OutputRoot}", "{:Workspc.InputRoot}", "{:ArcSDE.Connect.Dir}"};

DString NoTrailingSep(DString path) {
  while (!path.IsEmpty() && IsPathSep(path.GetAt(path.GetLength() - 1))) path.Delete(path.GetLength() - 1, 1);
  return path;
}

void Rplc(DString& text, ExportTmpl::EVar var, const char* value) {
  text.Replace(ExportTmpl::GetVarStr(var), value ? value : "");
}

// Takes the field after the last "|" off the rest; the whole rest (left as it
// is) when there is no "|".
DString TakeLastField(DString& rest) {
  int pos = rest.ReverseFind('|');
  if (pos < 0) return rest;
  DString field = rest.Mid(pos + 1);
  rest = rest.Left(pos);
  return field;
}

// An element text closed as an empty element, so that an opening tag parses.
DString CloseTag(DString tag) {
  if (tag.GetLength() >= 2 && tag.Right(2) == "/>") return tag;
  if (!tag.IsEmpty() && tag.GetAt(tag.GetLength() - 1) == '>') tag.Delete(tag.GetLength() - 1, 1);
  if (!tag.IsEmpty() && tag.GetAt(tag.GetLength() - 1) == '/') tag.Delete(tag.GetLength() - 1, 1);
  return tag + "/>";
}

// Reverse search for text in s before pos; -1 when none.
int FindBefore(const DString& s, const char* text, int pos) {
  const char* base = s.GetStr();
  size_t len = std::strlen(text);
  for (int i = pos - static_cast<int>(len); i >= 0; --i)
    if (std::strncmp(base + i, text, len) == 0) return i;
  return -1;
}

} // namespace

void ExportTmpl::Init() {
  RmvAllItems();
  SetObjID(0);
  sSceneDir = "{:ImgLayer(1).Dir}";
}

const char* ExportTmpl::GetVarStr(EVar var) { return var >= 0 && var <= eArcSDEConnDir ? kVars[var] : ""; }

DString ExportTmpl::ResolveVars(const DString& input, const Project* prjct, const ExportItem* item) const {
  DString text = input;
  if (text.Replace(GetVarStr(eSceneDir), sSceneDir) > 0 && sSceneDir.IsEmpty()) return DString();
  Wksp* wksp = Wksp::Instance();
  DString outRoot = NoTrailingSep(wksp->GetRoot(Wksp::ROOT_OUTPUT));
  Rplc(text, eWkspName, RmvIllgFileChar(wksp->GetName()));
  Rplc(text, eWkspGuid, wksp->GetGUID());
  Rplc(text, eWkspDir, outRoot);
  Rplc(text, eWkspOutputRoot, outRoot);
  // The runs of a workspace come with the run manager; until then no run is current.
  Rplc(text, eRunName, "");
  Rplc(text, eArcSDEConnDir, NoTrailingSep(wksp->GetRoot(Wksp::ROOT_CONN_FILES)));
  Rplc(text, eExt, item ? item->GetDrvExt().GetStr() : "");
  Rplc(text, eItemName, item ? RmvIllgFileChar(item->GetName()).GetStr() : "");
  if (!prjct) return text;
  Rplc(text, eSceneName, RmvIllgFileChar(prjct->GetName()));
  Rplc(text, ePrjctName, RmvIllgFileChar(prjct->GetRelativeName(wksp)));
  Rplc(text, ePrjctVer, DString::Printf("%d", prjct->GetVersion()));
  Rplc(text, ePrjctGuid, prjct->GetGuID());
  DataInst::ChldItr it(prjct, VyrStore::eImgLayer, false);
  int n = 1;
  for (it.Frst(); it.Cont() && text.Find("{:ImgLayer(") >= 0; it.Next(), ++n) {
    auto* layer = dynamic_cast<const Layer*>(it.Crnt());
    if (!layer) continue;
    text.Replace(DString::Printf("{:ImgLayer(%d).Dir}", n), NoTrailingSep(StripFile(layer->GetFilePath())));
  }
  return text;
}

// ---- items of a rule set

bool ExportTmpl::ItemFromParamStr(const DString& text, ExportItem& item) {
  if (text.IsEmpty()) return false;
  DString name, path, driver, feature, conn;
  int type = -1;
  bool perWksp = false, perItem = false;
  if (text.Find("<ExportInfo") >= 0) {
    XMLNode node;
    if (node.Load(text.GetStr(), nullptr)) {
      name = node.GetAttrStr("ExportItem");
      path = node.GetAttrStr("ExportPath");
      perWksp = node.GetAttrBool("SingleFilePerWksp", false);
      perItem = node.GetAttrBool("SingleFilePerItem", false);
      type = node.HasAttr("ExportType") ? ExportItem::TypeFromStr(node.GetAttrStr("ExportType")) : -1;
      driver = node.GetAttrStr("DriverID");
      if (driver == "VAS") {
        feature = node.GetAttrStr("FeatureName");
        conn = node.GetAttrStr("path");
      }
      if (XMLNode* report = node.GetChldNode("report", false)) {
        item.SetReportInfo(report);
        item.SetOptns(ExportItem::sOptionMerge);
      }
    }
  } else {
    DString rest = text;
    DString field = TakeLastField(rest);
    DString typeField;
    if (ExportItem::TypeFromStr(field) != -1 || (!field.IsEmpty() && field.GetAt(0) == '+')) {
      typeField = field;
    } else {
      driver = field;
      typeField = TakeLastField(rest);
    }
    if (!typeField.IsEmpty() && typeField.GetAt(0) == '+') {
      perWksp = true;
      typeField = typeField.Mid(1);
    }
    type = typeField.IsEmpty() ? ExportItem::eTable : ExportItem::TypeFromStr(typeField);
    name = TakeLastField(rest);
    perItem = true;
    if (driver.IsEmpty()) {
      switch (type) {
      case ExportItem::eRaster: driver = name == "ExportView" ? "LPG" : name == "Classification" ? "STD_TIF" : "TIF"; break;
      case ExportItem::eVector: driver = "SHP"; break;
      case ExportItem::eRsltPreview: driver = "PREVIEW_TIF"; break;
      default: driver = "CSV"; break;
      }
    }
  }
  item.SetName(name);
  item.SetTypeDriver(static_cast<ExportItem::EItemType>(type), driver);
  if (perItem) {
    if (driver == "VAS") {
      DString file = conn.IsEmpty() ? DString(sVASConnPath) : conn;
      if (!feature.IsEmpty()) file += "?" + feature;
      item.SetPath(file);
    } else {
      item.SetPath(sFilePerItemPath);
    }
    if (perWksp) item.SetOptns(ExportItem::sOptionMerge);
  } else {
    item.SetPath(sFldrPerItemPath);
  }
  if (type == ExportItem::eWorkspc) item.SetPath(sSubWkspPath);
  if (type == ExportItem::eExpList) item.SetPath(sExpListPath);
  if (!path.IsEmpty()) item.SetPath(path);
  return true;
}

void ExportTmpl::CreateExportItems(const char* ruleSet) {
  AddItem(ExportItem("ProjectFile", ExportItem::eScene, sPrjctFilePath, ExportItem::sDriverMin,
                     ExportItem::sDriverMin, nullptr));
  FindExportItems(ruleSet);
}

void ExportTmpl::FindExportItems(const char* ruleSet) {
  if (!ruleSet) return;
  DString text(ruleSet);
  if (text.Find("<PrtclOprtnStat") >= 0) {
    ExportItem item(ExportItem::sPrtclStatsItem, ExportItem::ePath, sPrtclStatsPath, "", nullptr, nullptr);
    item.SetOptns(ExportItem::sOptionAppend);
    AddItem(item);
  }
  if (text.Find("<PrtclOprtnExport") >= 0 || text.Find("<PrtclOprtnCrtReport") >= 0)
    AddItem(ExportItem(ExportItem::sPrtclExprtItem, ExportItem::ePath, sFldrPerItemPath, "", nullptr, nullptr));
  const char* const open = "<ExportedItems";
  const char* const close = "</ExportedItems>";
  if (text.Find(open) < 0) {
    FindOldItems(ruleSet);
    return;
  }
  for (int pos = text.Find(open); pos >= 0; pos = text.Find(open, pos + 1)) {
    int gt = text.Find('>', pos);
    int empty = text.Find("/>", pos);
    if (gt < 0 || (empty >= 0 && empty < gt)) continue;
    int end = text.Find(close, pos);
    if (end < 0) continue;
    XMLNode node;
    if (!node.Load(text.Mid(pos, end + static_cast<int>(std::strlen(close)) - pos).GetStr(), nullptr)) continue;
    XMLNode::ChldItr it(&node);
    for (it.Frst(); it.Cont(); it.Next()) {
      ExportItem item;
      item.FromXMLNode(it.Crnt());
      AddItem(item);
    }
  }
}

void ExportTmpl::FindOldItems(const char* ruleSet) {
  if (!ruleSet) return;
  DString text(ruleSet);
  const char* const key = "name=\"strExportItemInfo\"";
  for (int pos = text.Find(key); pos >= 0; pos = text.Find(key, pos + 1)) {
    int proc = FindBefore(text, "<ProcBase", pos);
    if (proc < 0) continue;
    int procEnd = text.Find('>', proc);
    if (procEnd < 0) continue;
    XMLNode procNode;
    if (!procNode.Load(CloseTag(text.Mid(proc, procEnd + 1 - proc)).GetStr(), nullptr)) continue;
    if (!procNode.GetAttrBool("bActive", true)) continue;
    int start = text.ReverseFind('<', pos);
    int end = text.Find('>', pos);
    if (start < 0 || end < 0) continue;
    XMLNode param;
    if (!param.Load(CloseTag(text.Mid(start, end + 1 - start)).GetStr(), nullptr) || !param.HasAttr("value")) continue;
    ExportItem item;
    if (ItemFromParamStr(param.GetAttrStr("value"), item)) AddItem(item);
  }
}

void ExportTmpl::UpdateExprtTmpl(const char* ruleSet) {
  ExportTmpl fresh;
  fresh.CreateExportItems(ruleSet);
  for (int i = 0; i < GetItemCount(); ++i) {
    ExportItem* mine = GetItem(i);
    const ExportItem* match = nullptr;
    for (int j = 0; j < fresh.GetItemCount() && !match; ++j) {
      const ExportItem* cand = fresh.GetItem(j);
      if (cand->IsEnabled() && cand->GetName().EqualNoCase(mine->GetName())) match = cand;
    }
    if (!match) {
      mine->SetUsed(false);
      continue;
    }
    if (match->GetType() != mine->GetType() || match->GetDriver() != mine->GetDriverOrig()) {
      *mine = *match;
      mine->SetDriverOrig(match->GetDriver());
    }
    mine->SetUsed(true);
  }
  for (int j = 0; j < fresh.GetItemCount(); ++j)
    if (!FindItem(fresh.GetItem(j)->GetName())) AddItem(*fresh.GetItem(j));
}

// ---- applying

void ExportTmpl::ApplyTo(ExportSpec* spec, const Project* prjct, bool skipUnresolved) const {
  if (!spec) return;
  const ExportItem* oldSub = spec->FindItem("SubWorkspace");
  ExportItem kept;
  bool hadSub = oldSub != nullptr;
  if (hadSub) kept = *oldSub;
  spec->RmvAllItems();
  for (int i = 0; i < GetItemCount(); ++i) {
    const ExportItem* tmpl = GetItem(i);
    if (!tmpl->IsEnabled()) continue;
    ExportItem copy(*tmpl);
    ApplyToItem(&copy, prjct, tmpl);
    if (skipUnresolved && copy.GetPath().Find("{:") >= 0) continue;
    spec->AddItem(copy);
  }
  if (!hadSub) return;
  ExportItem* sub = spec->FindItem("SubWorkspace");
  if (!sub) {
    spec->AddItem(kept);
  } else if (!sub->IsEnabled() && kept.IsEnabled()) {
    sub->Enable(true);
    sub->SetUsed(true);
  }
}

void ExportTmpl::ApplyItemTo(ExportSpec* spec, const Project* prjct, const ExportItem* item) const {
  if (!spec || !item) return;
  int64_t objID = spec->GetObjID();
  if (ExportItem* target = spec->FindItem(item->GetName())) {
    ApplyToItem(target, prjct, item);
  } else {
    ExportItem copy(*item);
    ApplyToItem(&copy, prjct, item);
    spec->AddItem(copy);
  }
  if (item->GetType() == ExportItem::eScene) {
    spec->SetPrjctFileID(0);
    spec->SetObjID(objID);
  }
}

void ExportTmpl::ApplyToItem(ExportItem* target, const Project* prjct, const ExportItem* item) const {
  if (!target || !item) return;
  DString path = ResolveVars(item->GetPath(), prjct, item);
  DString sel = ResolveVars(item->GetSqlSel(), prjct, item);
  DString ins = ResolveVars(item->GetSqlIns(), prjct, item);
  target->SetPath(path);
  target->SetSqlSel(sel);
  target->SetSqlIns(ins);
  if (!prjct) return;
  target->SetVersion(prjct->GetVersion());
  target->SetRlstVerID(prjct->GetRlstVerID());
}
