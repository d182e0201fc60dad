// Project: saving lists of projects to the store in batches, project locks and
// the single project texts read back from the store.
#include "store/model/Project.h"

#include "found/file/DFile.h"
#include "store/datastore/InfoTree.h"
#include "store/datastore/Store.h"
#include "store/datastore/StoreConn.h"
#include "store/model/ImgLayer.h"
#include "store/model/MetaData.h"
#include "store/model/TMAGridLayout.h"
#include "store/model/TMASlideInfo.h"
#include "store/model/ThmLayer.h"
#include "store/workspace/Wksp.h"

#include <tuple>
#include <unordered_set>
#include <vector>

namespace {

// Projects per batch of store calls.
const int kSaveBatch = 2000;

Store* ConnStore() { return StoreConn::HasInstance() ? StoreConn::Instance()->GetStore() : nullptr; }

// The ids a save may hand out, as they were before it; a failed save puts them back.
class IdRecord {
public:
  void Note(Project* prjct) {
    prjcts.emplace_back(prjct, prjct->GetObjID(), prjct->GetVerID());
    ExportSpec& spec = prjct->GetExportSpec();
    specs.emplace_back(&spec, spec.GetObjID(), spec.GetExpSetID(), spec.GetPrjctFileID());
  }
  void Note(Scene* scene) { scenes.emplace_back(scene, scene->GetScnID(), scene->GetImpSpecID()); }
  void Note(ThmLayer* layer) { thms.emplace_back(layer, layer->GetObjID()); }
  void Note(MetaData* meta) { metas.emplace_back(meta, meta->GetObjID()); }
  void Restore() const {
    for (auto& [p, obj, ver] : prjcts) {
      p->SetObjID(obj);
      p->SetVerID(ver);
    }
    for (auto& [s, obj, set, file] : specs) {
      s->SetObjID(obj);
      s->SetExpSetID(set);
      s->SetPrjctFileID(file);
    }
    for (auto& [s, scn, imp] : scenes) {
      s->SetScnID(scn);
      s->SetImpSpecID(imp);
    }
    for (auto& [l, id] : thms) l->SetObjID(id);
    for (auto& [m, id] : metas) m->SetObjID(id);
  }

private:
  std::vector<std::tuple<Project*, int64_t, int64_t>> prjcts;
  std::vector<std::tuple<ExportSpec*, int64_t, int64_t, int64_t>> specs;
  std::vector<std::tuple<Scene*, int64_t, int64_t>> scenes;
  std::vector<std::pair<ThmLayer*, int64_t>> thms;
  std::vector<std::pair<MetaData*, int64_t>> metas;
};

// What one batch writes, in the order of the store calls.
struct Batch {
  DVector<Scene*> prjctScenes;
  DVector<Scene*> otherScenes;
  DVector<ImgLayer*> imgLayers;
  DVector<ThmLayer*> thmLayers;
  DVector<MetaData*> metas;
  DVector<ExportSpec*> specs;
  DVector<Project*> newPrjcts;

  void Collect(Project* prjct, IdRecord& record) {
    record.Note(prjct);
    for (int i = 0; i < prjct->GetNumScenes(); ++i) {
      Scene* scene = prjct->GetScene(i);
      if (scene->GetScnID() != 0) continue;
      record.Note(scene);
      (i == 0 ? prjctScenes : otherScenes).Add(scene);
      if (scene->GetImpSpecID() != 0) continue;
      for (int c = 0; c < scene->GetNumChld(); ++c) {
        DataInst* child = scene->GetChld(c);
        switch (child->GetDataType()) {
        case VyrStore::eImgLayer:
          if (auto* layer = dynamic_cast<ImgLayer*>(child)) imgLayers.Add(layer);
          break;
        case VyrStore::eThmLayer:
          if (auto* layer = dynamic_cast<ThmLayer*>(child)) {
            record.Note(layer);
            thmLayers.Add(layer);
          }
          break;
        case VyrStore::eMetaData:
          if (auto* meta = dynamic_cast<MetaData*>(child)) {
            record.Note(meta);
            metas.Add(meta);
          }
          break;
        default: break;
        }
      }
    }
    ExportSpec& spec = prjct->GetExportSpec();
    if (spec.GetObjID() == 0 && spec.GetItemCount() != 0 && prjct->GetRlstVerID() != 0) specs.Add(&spec);
    if (prjct->GetObjID() == 0) newPrjcts.Add(prjct);
  }

  bool Write(Store* store, const DVector<Project*>& prjcts) const {
    return (prjctScenes.IsEmpty() || store->InsertScenes(prjctScenes)) &&
           (otherScenes.IsEmpty() || store->InsertScenes(otherScenes)) &&
           (imgLayers.IsEmpty() || store->InsertImgLayers(&imgLayers)) &&
           (thmLayers.IsEmpty() || store->InsertThmLayers(&thmLayers)) &&
           (metas.IsEmpty() || store->InsertMetaDatas(&metas)) &&
           (specs.IsEmpty() || store->InsertExportSpecs(specs)) &&
           (newPrjcts.IsEmpty() || store->InsertPrjcts(&newPrjcts)) && store->InsertCurrPrjctVers(prjcts);
  }
};

// The TMA links of one saved project.
bool SaveTMA(Project* prjct, Store* store) {
  if (prjct->GetTMAGridLayoutID() > 0 && store &&
      !Project::StoreSnglPrjctStr(store, prjct->GetObjID(), "tma_grid_layout_id",
                                  DString::Printf("%d", prjct->GetTMAGridLayoutID())))
    return false;
  if (const TMASlideInfo* slide = prjct->GetTMASlideInfo()) {
    DString path = prjct->GetTMAMetadataPath();
    if (store && !Project::StoreSnglPrjctStr(store, prjct->GetObjID(), "tma_slide_info", path)) return false;
    slide->Save(DFile(path));
  }
  if (const TMACoreInfo* core = prjct->GetTMACoreInfo())
    if (store && !Project::StoreSnglPrjctStr(store, prjct->GetObjID(), "tma_core_info", core->ToSmallStr()))
      return false;
  return true;
}

// The ids of the projects that another process has locked, read on refresh.
std::unordered_set<int64_t>& LockedPrjcts() {
  static std::unordered_set<int64_t> ids;
  return ids;
}

} // namespace

bool Project::SaveToDB(const DVector<Project*>& prjcts) { return SaveToDB(prjcts, Wksp::Instance()->GetStore()); }

bool Project::SaveToDB(const DVector<Project*>& prjcts, Store* store) {
  if (prjcts.IsEmpty()) return true;
  IdRecord record;
  for (int start = 0; start < prjcts.GetSize(); start += kSaveBatch) {
    const int end = std::min(prjcts.GetSize(), start + kSaveBatch);
    DVector<Project*> part;
    part.Reserve(end - start);
    Batch batch;
    for (int i = start; i < end; ++i) {
      part.Add(prjcts[i]);
      batch.Collect(prjcts[i], record);
    }
    if (!store) {
      record.Restore();
      return false;
    }
    if (!batch.Write(store, part)) {
      record.Restore();
      return false;
    }
  }
  Store* conn = ConnStore() ? store : nullptr;
  for (Project* prjct : prjcts)
    if (!SaveTMA(prjct, conn)) {
      record.Restore();
      return false;
    }
  return true;
}

bool Project::HasProjectFile() const {
  DString path = GetProjectFilePath();
  return !path.IsEmpty() && DFile(path).Exist();
}

void Project::StoreTMASlideInfo() {
  if (!pSlideInfo) return;
  DString path = GetTMAMetadataPath();
  StoreSnglPrjctStr(iObjID, "tma_slide_info", path);
  pSlideInfo->Save(DFile(path));
}

void Project::DeleteTMASlideInfo() {
  if (!pSlideInfo) return;
  delete pSlideInfo;
  pSlideInfo = nullptr;
  Store* store = ConnStore();
  if (!store) return;
  store->DeletePrjctInfos("tma_slide_info", &iObjID, 1);
  DFile(GetTMAMetadataPath()).Delete();
}

bool Project::IsPrjctLocked(int64_t prjctID, bool refresh) {
  std::unordered_set<int64_t>& locked = LockedPrjcts();
  if (refresh) {
    locked.clear();
    Store* store = ConnStore();
    Wksp* wksp = Wksp::Instance();
    if (store && wksp->IsEditOnly() && wksp->GetWkspID() != 0) {
      DVector<int64_t> ids;
      if (!store->GetLockedPrjcts(wksp->GetWkspID(), &ids, true)) return false;
      for (int64_t id : ids) locked.insert(id);
    }
  }
  return prjctID != 0 && locked.count(prjctID) != 0;
}

namespace {
// The text of a root entry of an info tree; empty when there is none.
DString RootText(const InfoTree& tree, const char* type) {
  InfoNode* node = tree.Find(type);
  DString text;
  if (node) node->GetValueText(&text);
  return text;
}
} // namespace

bool Project::LoadAnnot(int64_t prjctVerID, DString& text) {
  Store* store = ConnStore();
  InfoTree tree;
  if (!store || !store->LoadPrjctVerInfoTree(prjctVerID, &tree)) return false;
  text = RootText(tree, "comments");
  return true;
}

bool Project::LoadSnglPrjctStr(int64_t prjctID, const char* name, DString& text) {
  Store* store = ConnStore();
  InfoTree tree;
  if (!store || !store->LoadPrjctInfoTree(prjctID, &tree)) return false;
  text = RootText(tree, name ? name : "");
  return true;
}
