// Project: the paths of its files, the sub-workspace file, the internal
// metadata of TMA cores, the workspace-document context, the project texts of
// the store, the status setter and the deletion of its external files.
#include "store/model/Project.h"

#include "found/file/DFile.h"
#include "found/file/DPath.h"
#include "found/os/DOs.h"
#include "found/report/Report.h"
#include "found/xml/XMLNode.h"
#include "store/datastore/Query.h"
#include "store/datastore/QueryEngine.h"
#include "store/datastore/Store.h"
#include "store/datastore/StoreConn.h"
#include "store/export/ExportTmpl.h"
#include "store/model/ObjCache.h"
#include "store/model/TMAGridLayout.h"
#include "store/workspace/Wksp.h"

#include <cstring>

const char* const Project::sIntrnlMD_TMA_Row = "TMA_Row";
const char* const Project::sIntrnlMD_TMA_Col = "TMA_Col";
const char* const Project::sIntrnlMD_TMA_Type = "TMA_Type";

namespace {

// Annotation pairs per store call.
const int kAnnotBatch = 1000;
// Width used when the store does not know a text column.
const int kDfltTextWidth = 4000;

// The workspace document's project path, for the whole process.
XMLNode& CntxtElem() {
  static XMLNode elem("project-path");
  return elem;
}

Store* ConnStore() { return StoreConn::HasInstance() ? StoreConn::Instance()->GetStore() : nullptr; }

int TextWidth(Store* store, int kind, const char* name) {
  int width = store->GetStrColSize(kind, name);
  return width > 0 ? width : kDfltTextWidth;
}

// One fixed-width text per row, each cut to the width less one.
QueryClmnStr TextBlock(int width, int rows, const char* text) {
  QueryClmnStr block(width);
  for (int i = 0; i < rows; ++i) block.SetRow(i, text ? text : "");
  return block;
}

// The layout of a core: its parent project's.
const TMAGridLayout* CoreLayout(const Project* prjct) {
  const Project* parent = prjct->GetParentPrjct();
  return parent ? parent->GetTMAGridLayout() : nullptr;
}

// The three values of a matched core; false when the core, its match or the layout is missing.
bool CoreValues(const TMACoreInfo* core, const TMAGridLayout* layout, DString& row, DString& col, DString& type) {
  if (!core || !layout || !core->IsMatched()) return false;
  int r = core->GetGridRow();
  int c = core->GetGridCol();
  row = layout->GetRowLabel(r);
  col = layout->GetColLabel(c);
  int state = layout->GetLocationState(r, c);
  type = state >= 0 && state < 4 ? TMAGridLayout::s_LocState[state] : "";
  return true;
}

bool AnyCore(const DataInst* node) {
  for (int i = 0; i < node->GetNumChld(); ++i) {
    const DataInst* child = node->GetChld(i);
    if (auto* prjct = dynamic_cast<const Project*>(child)) {
      if (prjct->GetTMACoreInfo()) return true;
    } else if (AnyCore(child)) {
      return true;
    }
  }
  return false;
}

} // namespace

// ---- paths

DString Project::GetProjectFilePath() const {
  DString path = GetFilePath();
  if (!path.IsEmpty()) return path;
  const ExportItem* item = exportSpec.FindItem("ProjectFile");
  return item ? item->GetPath() : DString();
}

DString Project::GetSceneViewSttngFilePath() const {
  ExportItem item("ViewSttngsFile", ExportItem::eScene, "{:Workspc.OutputRoot}/vpr/{:Project.Name}.vps",
                  ExportItem::sDriverMin, ExportItem::sDriverMin, nullptr);
  ExportItem copy(item);
  Wksp::Instance()->GetExportTmpl()->ApplyToItem(&copy, this, &item);
  return copy.GetPath();
}

bool Project::SetPathDetails(const char* outRoot, const char* name) {
  ExportTmpl tmpl;
  ExportItem item;
  item.SetName("ProjectFile");
  item.SetTypeDriver(ExportItem::eScene, ExportItem::sDriverMin);
  item.SetPath(DString::Printf("%s/{:Project.Name}.v{:Project.Ver}.vpr", name ? name : ""));
  tmpl.AddItem(item);
  Wksp::Instance()->SetRoot(Wksp::ROOT_OUTPUT, outRoot);
  SetName(name);
  tmpl.ApplyTo(&exportSpec, this, false);
  const ExportItem* file = exportSpec.FindItem("ProjectFile");
  SetFilePath(file ? file->GetPath() : DString(), true);
  return true;
}

bool Project::SetOutPath(const char* path) {
  ExportTmpl tmpl;
  ExportItem item;
  item.SetName("ProjectFile");
  item.SetTypeDriver(ExportItem::eScene, ExportItem::sDriverMin);
  item.SetPath(path);
  tmpl.AddItem(item);
  tmpl.ApplyTo(&exportSpec, this, false);
  return true;
}

bool Project::UpdateExprtSpec(const char* ruleSet) {
  if (!ruleSet) return false;
  ExportTmpl tmpl;
  tmpl.UpdateExprtTmpl(ruleSet);
  return UpdateExprtSpec(tmpl);
}

bool Project::UpdateExprtSpec(const ExportTmpl& tmpl) {
  tmpl.ApplyTo(&exportSpec, this, false);
  return true;
}

DString Project::GetSubWkspFilePath() const {
  const ExportItem* item = exportSpec.FindItem("SubWorkspace");
  return item && item->IsEnabled() ? item->GetPath() : DString();
}

DString Project::GetAuxFilePath(const char* folder, const char* prefix, const char* name, const char* ext) {
  return DString::Printf("%s%s%s.%s", folder ? folder : "", prefix ? prefix : "", name ? name : "", ext ? ext : "");
}

DString Project::GetTMASlideShpPath() const {
  return GetAuxFilePath(Wksp::Instance()->GetAuxImgRoot(), "tmacores_", sGuid, "shp");
}

DString Project::GetTMAMetadataPath() const {
  return GetAuxFilePath(Wksp::Instance()->GetAuxImgRoot(), "tma_md_", sGuid, "xml");
}

void Project::LoadDynExprtItems(bool merge) {
  const ExportItem* list = exportSpec.FindItem("ExportList");
  if (!list) return;
  DFile file(list->GetPath());
  if (file.GetMoniker().IsEmpty() || !PathExist(file.GetMoniker())) return;
  XMLNode doc;
  if (!doc.Load(file, nullptr)) return;
  ExportSpec written;
  if (!written.FromXMLNode(&doc)) return;
  if (merge) {
    for (int i = 0; i < written.GetItemCount(); ++i) {
      ExportItem item(*written.GetItem(i));
      if (exportSpec.FindItem(item.GetName())) continue;
      item.SetRlstVerID(iRlstVerID);
      exportSpec.AddItem(item);
      iVerID = 0;
    }
    return;
  }
  if (written.GetItemCount() <= exportSpec.GetItemCount()) return;
  exportSpec.FromXMLNode(&doc);
  for (int i = 0; i < exportSpec.GetItemCount(); ++i)
    if (exportSpec.GetItem(i)->GetRlstVerID() == 0) exportSpec.GetItem(i)->SetRlstVerID(iRlstVerID);
  iVerID = 0;
}

bool Project::SaveSubWksp(DString& err, bool report) {
  if (!pSubWksp) return true;
  DFile file(GetSubWkspFilePath());
  if (file.GetMoniker().IsEmpty()) return true;
  if (report) Report::UserMessageNoFormat("saving the subworkspace file...");
  if (!file.MkPhysPath(nullptr, false)) {
    err.Format("Can't create path '%s'.", file.GetPhysFilePath().GetStr());
    return false;
  }
  XMLNode* node = pSubWksp->ToXMLNode();
  if (!node) return true;
  bool ok = node->Save(&file, false);
  delete node;
  if (!ok) err.Format("error while writing '%s'", file.GetMoniker().GetStr());
  return ok;
}

// ---- internal metadata and context

void Project::LoadInternalMetadata(const XMLNode* node) {
  delete pIntrnMeta;
  pIntrnMeta = node ? new XMLNode(*node) : nullptr;
}

XMLNode* Project::SaveInternalMetadata() const {
  if (!Wksp::Instance()->IsPresent()) return pIntrnMeta ? new XMLNode(*pIntrnMeta) : nullptr;
  DString row, col, type;
  if (!CoreValues(pCoreInfo, CoreLayout(this), row, col, type)) return nullptr;
  auto* node = new XMLNode("internal-metadata");
  node->AddAttr(sIntrnlMD_TMA_Row, row.GetStr());
  node->AddAttr(sIntrnlMD_TMA_Col, col.GetStr());
  node->AddAttr(sIntrnlMD_TMA_Type, type.GetStr());
  return node;
}

DString Project::GetInternalMetadata(const char* name) const {
  if (!name) return DString();
  int index = -1;
  const char* const names[] = {sIntrnlMD_TMA_Row, sIntrnlMD_TMA_Col, sIntrnlMD_TMA_Type};
  for (int i = 0; i < 3; ++i)
    if (std::strcmp(name, names[i]) == 0) index = i;
  if (index < 0) return DString();
  DString values[3];
  if (CoreValues(pCoreInfo, CoreLayout(this), values[0], values[1], values[2])) return values[index];
  return pIntrnMeta ? pIntrnMeta->GetAttrStr(names[index]) : DString();
}

void Project::LoadCntxtInfo(XMLNode* node) {
  XMLNode* path = node ? node->GetChldNode("project-path", false) : nullptr;
  CntxtElem() = path ? *path : XMLNode("project-path");
}

void Project::SaveCntxtInfo(const Project* prjct, XMLNode* node) {
  if (!node) return;
  if (XMLNode* old = node->GetChldNode("project-path", false)) node->DelChld(old);
  XMLNode* attach = nullptr;
  if (CntxtElem().GetChldCount() > 0) {
    attach = node->AddChld(new XMLNode(CntxtElem()));
    while (XMLNode* inner = attach->GetChldNode("project", false)) attach = inner;
  }
  if (!prjct) return;
  XMLNode* chain = nullptr;
  for (const Project* p = prjct; p; p = p->GetParentPrjct()) {
    auto* elem = new XMLNode("project");
    elem->AddAttr("name", p->GetRelativeName(Wksp::Instance()).GetStr());
    if (chain) elem->AddChld(chain);
    chain = elem;
  }
  if (!attach) attach = node->AddChld("project-path");
  attach->AddChld(chain);
}

// ---- project texts in the store

bool Project::StoreSnglPrjctStr(int64_t prjctID, const char* name, const char* text) {
  return StoreSnglPrjctStr(ConnStore(), prjctID, name, text);
}

bool Project::StoreSnglPrjctStr(Store* store, int64_t prjctID, const char* name, const char* text) {
  if (!store) return false;
  QueryClmnStr block = TextBlock(TextWidth(store, 4, name), 1, text);
  return store->SetPrjctInfoTexts(name, &prjctID, &block);
}

bool Project::StoreAnnot(const int64_t* prjctIDs, const int64_t* verIDs, int count, const char* text) {
  return StoreAnnot(ConnStore(), prjctIDs, verIDs, count, text);
}

bool Project::StoreAnnot(Store* store, const int64_t* prjctIDs, const int64_t* verIDs, int count, const char* text) {
  if (!store) return false;
  if (count > 0 && (!prjctIDs || !verIDs)) return false;
  const int width = TextWidth(store, 5, "comments");
  for (int start = 0; start < count; start += kAnnotBatch) {
    int rows = count - start < kAnnotBatch ? count - start : kAnnotBatch;
    QueryClmnStr block = TextBlock(width, rows, text);
    if (!store->SetPrjctVerInfoTexts("comments", prjctIDs + start, verIDs + start, &block)) return false;
  }
  return true;
}

void Project::StoreTMACoreInfo() {
  if (pCoreInfo) StoreSnglPrjctStr(iObjID, "tma_core_info", pCoreInfo->ToSmallStr());
}

void Project::StoreTMAGridLayout() {
  StoreSnglPrjctStr(iObjID, "tma_grid_layout_id", DString::Printf("%d", iLayoutID));
}

bool Project::HasTMACores() const { return pSubWksp && AnyCore(pSubWksp); }

void Project::SetStatus(EEngineJobStatus newStatus, int64_t statusTime, EJobType jobType) {
  if ((newStatus != status.Get() || newStatus == EEdited) && !IsReadOnly()) {
    iVerID = 0;
    ++iVersion;
  }
  if (!Wksp::Instance()->GetStore()) sGridStamp = CreateGUIDStr();
  status = Status(newStatus);
  eJobType = jobType;
  if (statusTime != 0) iStatusTime = statusTime;
  iElapsed = -1;
}

void Project::SetStatus(const DVector<int64_t>& prjctIDs, EEngineJobStatus newStatus) {
  const char* id = Status(newStatus).GetID();
  if (!id) return;
  Wksp* wksp = Wksp::Instance();
  ObjCache* cache = wksp->GetCache();
  cache->SaveChanges(false, false);
  if (Store* store = wksp->GetStore()) store->InsertPrjctVers(prjctIDs, id);
  cache->InvalidatePrjcts(prjctIDs.GetData(), prjctIDs.GetSize(), nullptr);
}

// ---- external files

void Project::DeleteExtrnFiles() {
  for (int i = 0; i < exportSpec.GetItemCount(); ++i) exportSpec.GetItem(i)->DeleteFileA();
}

void Project::DeleteExtrnFilesFltr(const Query& filter, bool) {
  Query query(filter);
  query.SetUnique(true);
  query.SetObjType(Query::eObjPrjVerTbl);
  query.AddFilter(Query::Attr("curr_version"), Query::eCmpNe, Query::Value(1), Query::eLgcAnd);
  {
    QueryExecItr files(query, nullptr);
    files.AddQCol("filepath", QueryResult::eColStr);
    for (files.Frst(); files.Cont(); files.Next()) {
      const char* path = files.NextStr();
      if (path && *path) ExportItem(nullptr, ExportItem::eScene, path, ExportItem::sDriverFull, nullptr, nullptr).DeleteFileA();
    }
  }
  query.SetObjType(Query::eObjExportTbl);
  QueryExecItr items(query, nullptr);
  items.AddQCol("filepath", QueryResult::eColStr);
  items.AddQCol("item_type", QueryResult::eColI32);
  items.AddQCol("driver_id", QueryResult::eColStr);
  for (items.Frst(); items.Cont(); items.Next()) {
    const char* path = items.NextStr();
    int type = items.NextI32();
    const char* driver = items.NextStr();
    if (!path || !*path) continue;
    ExportItem(nullptr, static_cast<ExportItem::EItemType>(type), path, driver, nullptr, nullptr).DeleteFileA();
  }
}
