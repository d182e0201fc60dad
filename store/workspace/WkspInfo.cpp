// Wksp: the settings rows written to the store, the result parameters and the
// dose-response lists.
#include "store/workspace/Wksp.h"

#include "found/xml/XMLNode.h"
#include "store/datastore/InfoTree.h"
#include "store/datastore/Store.h"
#include "store/model/ObjCache.h"
#include "store/model/TMAGridLayout.h"
#include "store/workspace/DoseSettings.h"
#include "store/workspace/WkspImpl.h"

#include <unordered_set>

namespace {

// A row whose text is the XML of an element (the element is freed).
InfoNode* XMLRow(const char* type, XMLNode* node) {
  DString text = node ? node->Save() : DString();
  delete node;
  return new InfoNode(type, text.GetStr());
}

template <class T>
T* At(const DVector<T*>& list, int index) {
  return index >= 0 && index < list.GetSize() ? list[index] : nullptr;
}

template <class T>
int NextID(const DVector<T*>& list) {
  int top = 0;
  for (T* entry : list) top = std::max(top, entry->GetID());
  return top + 1;
}

// Deletes the fits that match, from the end of the list to its start.
template <class Match>
void DeleteFits(DVector<DoseSettings*>& fits, Match match) {
  for (int i = fits.GetSize() - 1; i >= 0; --i)
    if (match(fits[i])) {
      delete fits[i];
      fits.RmvAt(i);
    }
}

// Removes the first occurrence of the entry and deletes it.
template <class T>
void RmvAndDelete(DVector<T*>& list, T* entry) {
  int i = list.Find(entry);
  if (i >= 0) list.RmvAt(i);
  delete entry;
}

} // namespace

void Wksp::UpdateWksp() {
  if (!bInfoModified) return;
  Store* store = GetStore();
  // Without a store the change stays marked for the next write.
  if (!store) return;
  bInfoModified = false;

  InfoTree tree;
  SetInfoTreeNode(&tree, new InfoNode("js_url", sJSUrl.GetStr()));
  SetInfoTreeNode(&tree, new InfoNode("ruleset_ver_id", jobRlst.GetVerID()));
  SetInfoTreeNode(&tree, new InfoNode("Flags", (bForceUseIPS ? 1 : 0) | (bForceNotUseIPS ? 2 : 0)));
  auto* tmpl = new InfoNode("export_template");
  for (int i = 0; i < exportTmpl.GetItemCount(); ++i) tmpl->AddChld(XMLRow("export_item", exportTmpl.GetItem(i)->ToXMLNode()));
  tmpl->AddChld(new InfoNode("scene_dir", exportTmpl.GetSceneDir().GetStr()));
  SetInfoTreeNode(&tree, tmpl);
  auto* inputs = new InfoNode("input_folders");
  for (int i = 0; i < vInputFldrs.GetSize(); ++i) inputs->AddChld(new InfoNode("folder", vInputFldrs[i].GetStr()));
  SetInfoTreeNode(&tree, inputs);
  auto* cmpnds = new InfoNode("dose_compounds");
  for (DoseCompound* cmpnd : vDoseCmpnds) cmpnds->AddChld(XMLRow("compound", cmpnd->ToXMLNode()));
  SetInfoTreeNode(&tree, cmpnds);
  auto* dltns = new InfoNode("dose_dilution_sec");
  for (DoseDilutionSec* sec : vDoseDltns) dltns->AddChld(XMLRow("dilution_sec", sec->ToXMLNode()));
  SetInfoTreeNode(&tree, dltns);

  // Fits of folders that are gone, or of result columns the workspace no
  // longer has, are dropped.
  ObjCache* cache = GetCache();
  for (int i = vDoseSttngs.GetSize() - 1; i >= 0; --i) {
    DoseSettings* fit = vDoseSttngs[i];
    if (cache && cache->GetFldrByObjID(fit->GetFldrID()) && HasRsltParam(fit->GetRsltID())) continue;
    vDoseSttngs.RmvAt(i);
    delete fit;
  }
  auto* fits = new InfoNode("dose_settings");
  for (DoseSettings* fit : vDoseSttngs) fits->AddChld(XMLRow("setting", fit->ToXMLNode()));
  SetInfoTreeNode(&tree, fits);
  auto* moved = new InfoNode("moved_folders");
  for (const auto& entry : mMovedFldrs)
    moved->AddChld(new InfoNode("folder", entry.first.GetStr()))
        ->AddChld(new InfoNode("mapped_folder", entry.second.GetStr()));
  SetInfoTreeNode(&tree, moved);
  auto* grids = new InfoNode("grid_layouts");
  grids->AddChld(new InfoNode("dflt_layout", iDfltLayout));
  for (TMAGridLayout* layout : vLayouts) grids->AddChld(XMLRow("grid", layout->ToXMLNode()));
  SetInfoTreeNode(&tree, grids);

  store->SaveWkspInfoTree(iWkspID, &tree, false);
}

// ---- result parameters

int64_t Wksp::GetRsltParamID(int index) const {
  return index >= 0 && index < vRsltIDs.GetSize() ? vRsltIDs[index] : 0;
}

int64_t Wksp::GetRsltParamRlstVerID(int index) const {
  return index >= 0 && index < vRsltRlstVerIDs.GetSize() ? vRsltRlstVerIDs[index] : 0;
}

DString Wksp::GetRsltParamName(int index) const {
  return index >= 0 && index < vRsltNames.GetSize() ? vRsltNames[index] : DString();
}

bool Wksp::AddRsltParam(int64_t id, const char* name, int64_t rlstVerID) {
  if (!sRsltIDs.insert(id).second) return false;
  vRsltIDs.Add(id);
  vRsltNames.Add(DString(name ? name : ""));
  vRsltRlstVerIDs.Add(rlstVerID);
  return true;
}

void Wksp::StoreRsltParams() {
  Store* store = GetStore();
  if (!store || iWkspID == 0) return;
  InfoTree tree;
  auto* columns = new InfoNode("result_columns");
  for (int i = 0; i < vRsltIDs.GetSize(); ++i) {
    InfoNode* row = columns->AddChld(new InfoNode("stat_type_id", vRsltIDs[i]));
    row->AddChld(new InfoNode("name", vRsltNames[i].GetStr()));
    row->AddChld(new InfoNode("ruleset_ver_id", vRsltRlstVerIDs[i]));
  }
  SetInfoTreeNode(&tree, columns);
  store->SaveWkspInfoTree(iWkspID, &tree, false);
}

// ---- status times

void Wksp::SetStatusTime(int64_t time, bool sub, bool store) {
  if (!sub) iStatusTime = time;
  Store* db = store ? GetStore() : nullptr;
  if (!db) return;
  InfoTree tree;
  SetInfoTreeNode(&tree, new InfoNode("last_status_time", iStatusTime));
  if (sub) SetInfoTreeNode(&tree, new InfoNode("sub_wksp_chng_time", time));
  db->SaveWkspInfoTree(iWkspID, &tree, false);
}

bool Wksp::LoadWkspInfo(int64_t id, WkspImpl* record, Store* store) {
  if (!store) store = Instance()->GetStore();
  if (!store || !record || !store->LoadWkspRow(id, record)) return false;
  InfoTree tree;
  if (!store->LoadWkspInfoTree(id, &tree, false)) return false;
  auto integer = [&tree](const char* type, int64_t dflt) {
    InfoNode* row = tree.Find(type);
    return row && row->HasInt() ? row->GetInt() : dflt;
  };
  record->iRlstVerID = integer("ruleset_ver_id", 0);
  record->iStatusTime = integer("last_status_time", 1);
  record->iSubWkspChngTime = integer("sub_wksp_chng_time", 0);
  record->vRsltIDs.RmvAll();
  record->vRsltNames.RmvAll();
  record->vRsltRlstVerIDs.RmvAll();
  std::unordered_set<int64_t> seen;
  if (InfoNode* cols = tree.Find("result_columns"))
    for (int i = 0; i < cols->GetChldCount(); ++i) {
      InfoNode* col = cols->GetChld(i);
      if (!seen.insert(col->GetInt()).second) continue;
      InfoNode* name = col->FindChld("name");
      InfoNode* ver = col->FindChld("ruleset_ver_id");
      record->vRsltIDs.Add(col->GetInt());
      record->vRsltNames.Add(DString(name && name->GetText() ? name->GetText() : ""));
      record->vRsltRlstVerIDs.Add(ver && ver->HasInt() ? ver->GetInt() : 0);
    }
  return true;
}

// ---- dose-response lists

void Wksp::ClearDose() {
  for (DoseCompound* cmpnd : vDoseCmpnds) delete cmpnd;
  for (DoseDilutionSec* sec : vDoseDltns) delete sec;
  for (DoseSettings* fit : vDoseSttngs) delete fit;
  vDoseCmpnds.RmvAll();
  vDoseDltns.RmvAll();
  vDoseSttngs.RmvAll();
}

DoseCompound* Wksp::GetDoseCompound(int index) const { return At(vDoseCmpnds, index); }
DoseDilutionSec* Wksp::GetDoseDilutionSec(int index) const { return At(vDoseDltns, index); }
DoseSettings* Wksp::GetDoseSettings(int index) const { return At(vDoseSttngs, index); }

DoseCompound* Wksp::GetDoseCompoundByID(int id) const {
  for (DoseCompound* cmpnd : vDoseCmpnds)
    if (cmpnd->GetID() == id) return cmpnd;
  return nullptr;
}

DoseDilutionSec* Wksp::GetDoseDilutionSecByID(int id) const {
  for (DoseDilutionSec* sec : vDoseDltns)
    if (sec->GetID() == id) return sec;
  return nullptr;
}

DoseCompound* Wksp::GetDoseCompoundByName(const char* name) const {
  for (DoseCompound* cmpnd : vDoseCmpnds)
    if (cmpnd->GetName().EqualNoCase(name ? name : "")) return cmpnd;
  return nullptr;
}

DoseDilutionSec* Wksp::GetDoseDilutionSecByName(const char* name) const {
  for (DoseDilutionSec* sec : vDoseDltns)
    if (sec->GetName().EqualNoCase(name ? name : "")) return sec;
  return nullptr;
}

DoseSettings* Wksp::GetDoseSettings(int cmpndID, int dltnSecID, int64_t fldrID) const {
  for (DoseSettings* fit : vDoseSttngs)
    if (fit->GetCmpndID() == cmpndID && fit->GetDltnSecID() == dltnSecID && fit->GetFldrID() == fldrID) return fit;
  return nullptr;
}

int Wksp::GenerateDoseDompoundID() const { return NextID(vDoseCmpnds); }
int Wksp::GenerateDoseDilutionSecID() const { return NextID(vDoseDltns); }

DoseCompound* Wksp::AddDoseCompound(DoseCompound* cmpnd) {
  if (!cmpnd) return nullptr;
  SetInfoModified();
  cmpnd->SetID(GenerateDoseDompoundID());
  vDoseCmpnds.Add(cmpnd);
  return cmpnd;
}

DoseDilutionSec* Wksp::AddDoseDilutionSec(DoseDilutionSec* sec) {
  if (!sec) return nullptr;
  SetInfoModified();
  sec->SetID(GenerateDoseDilutionSecID());
  vDoseDltns.Add(sec);
  return sec;
}

DoseSettings* Wksp::AddDoseSettings(DoseSettings* fit) {
  SetInfoModified();
  if (fit) vDoseSttngs.Add(fit);
  return fit;
}

void Wksp::DeleteDoseCompound(DoseCompound* cmpnd) {
  if (!cmpnd) return;
  SetInfoModified();
  DeleteFits(vDoseSttngs, [&](const DoseSettings* fit) { return fit->GetCmpndID() == cmpnd->GetID(); });
  RmvAndDelete(vDoseCmpnds, cmpnd);
}

void Wksp::DeleteDoseDilutionSec(DoseDilutionSec* sec) {
  if (!sec) return;
  SetInfoModified();
  DeleteFits(vDoseSttngs, [&](const DoseSettings* fit) { return fit->GetDltnSecID() == sec->GetID(); });
  RmvAndDelete(vDoseDltns, sec);
}

void Wksp::DeleteDoseSettings(DoseSettings* fit) {
  SetInfoModified();
  if (fit) RmvAndDelete(vDoseSttngs, fit);
}
