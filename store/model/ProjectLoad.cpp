// Project: loading from the store, the TMA links kept in its texts, rolling
// back to a stored version, and the process-wide cache of metadata values.
#include "store/model/Project.h"

#include "found/base/DNumFunc.h"
#include "found/file/DFile.h"
#include "found/os/DMutex.h"
#include "store/datastore/InfoTree.h"
#include "store/datastore/Store.h"
#include "store/datastore/StoreConn.h"
#include "store/model/DataInstLock.h"
#include "store/model/ObjCache.h"
#include "store/model/TMAGridLayout.h"
#include "store/model/TMASlideInfo.h"
#include "store/workspace/Wksp.h"

#include <list>
#include <map>
#include <memory>
#include <unordered_map>

namespace {

// The value of an unversioned text of the project; empty when there is none.
DString PrjctText(int64_t prjctID, const char* type) {
  Store* store = StoreConn::HasInstance() ? StoreConn::Instance()->GetStore() : nullptr;
  InfoTree tree;
  if (!store || !store->LoadPrjctInfoTree(prjctID, &tree)) return DString();
  InfoNode* node = tree.Find(type);
  const char* text = node ? node->GetText() : nullptr;
  return text ? DString(text) : DString();
}

// Tiles and subsets of a stored project keep the project's grid layout and slides.
bool UnderStoredPrjct(const Project* prjct) {
  const Project* parent = prjct->GetParentPrjct();
  return parent && parent->GetObjID() != 0;
}

// Metadata values by project, least recently asked first.
class MetaCache {
public:
  using Values = std::map<DString, DString>;
  static constexpr size_t kMaxEntries = 100;

  static MetaCache& Instance() {
    static MetaCache cache;
    return cache;
  }

  DMutex mutex;
  std::list<int64_t> order;
  std::unordered_map<int64_t, std::pair<std::unique_ptr<Values>, std::list<int64_t>::iterator>> entries;

  void Erase(int64_t id) {
    auto it = entries.find(id);
    if (it == entries.end()) return;
    order.erase(it->second.second);
    entries.erase(it);
  }
};

} // namespace

bool Project::LoadFromDB(bool inclDeleted, int64_t verID, ObjCache* cache) {
  Store* store = cache ? cache->GetStore() : Wksp::Instance()->GetStore();
  if (!store) return false;
  DSingleLock lock(&g_DataInstMutex, true);
  // A failed read takes a project out of the tree again when the read put it there.
  const bool placing = GetParent() == nullptr;
  auto fail = [&]() {
    if (!placing) return false;
    if (DataInst* parent = GetParent()) parent->RmvChld(this);
    if (cache) cache->RmvFromIndx(this);
    return false;
  };
  RmvAllChld(true);
  exportSpec.RmvAllItems();
  for (int i = vScenes.GetSize() - 1; i >= 1; --i) {
    delete vScenes[i];
    vScenes.RmvAt(i);
  }
  if (!store->LoadPrjct(iObjID, sGuid, verID, inclDeleted, this, cache)) return false;
  if (!store->LoadImgLayers(&vScenes) || !store->LoadThmLayers(&vScenes) || !store->LoadMetaDatas(&vScenes))
    return fail();
  DVector<ExportSpec*> specs;
  specs.Add(&exportSpec);
  if (!store->LoadExportItems(specs)) return fail();

  // The project file lives in the export specification; the stored one's id stays.
  if (ExportItem* item = exportSpec.FindItem("ProjectFile")) {
    if (!sFilePath.IsEmpty()) item->SetPath(sFilePath);
  } else if (!sFilePath.IsEmpty()) {
    int64_t specID = exportSpec.GetObjID();
    ExportItem file("ProjectFile", ExportItem::eScene, nullptr, ExportItem::sDriverMin, ExportItem::sDriverMin,
                    nullptr);
    file.SetPath(sFilePath);
    file.SetRlstVerID(iRlstVerID);
    exportSpec.AddItem(file);
    exportSpec.SetObjID(specID);
  }
  SetFilePathDirect(nullptr);

  LoadTMAGridLayout();
  LoadTMACoreInfo();
  if (iLayoutID > 0) LoadTMASlideInfo();
  return true;
}

void Project::LoadTMACoreInfo() {
  delete pCoreInfo;
  pCoreInfo = nullptr;
  DString text = PrjctText(iObjID, "tma_core_info");
  if (text.IsEmpty()) return;
  pCoreInfo = new TMACoreInfo;
  pCoreInfo->FromSmallStr(text);
}

void Project::LoadTMAGridLayout() {
  if (UnderStoredPrjct(this)) return;
  iLayoutID = StrToInt(PrjctText(iObjID, "tma_grid_layout_id"), 0);
  if (!Wksp::Instance()->GetTMAGridLayoutByID(iLayoutID)) iLayoutID = 0;
}

void Project::LoadTMASlideInfo() {
  if (UnderStoredPrjct(this)) return;
  delete pSlideInfo;
  pSlideInfo = nullptr;
  DString path = PrjctText(iObjID, "tma_slide_info");
  if (path.IsEmpty()) return;
  pSlideInfo = new TMASlideInfo;
  if (pSlideInfo->Load(DFile(path))) return;
  delete pSlideInfo;
  pSlideInfo = nullptr;
}

bool Project::RollbackToVer(int64_t verID) {
  if (verID == 0 || verID == iVerID) return false;
  Project older(iObjID);
  older.SetGuID(sGuid);
  if (!older.LoadFromDB(false, verID, nullptr)) return false;
  if (older.GetName() != GetName()) Rename(older.GetName());
  int version = iVersion;
  Copy(&older);
  iVersion = version;
  if (GetParent() || iObjID == 0) {
    iVerID = 0;
    ++iVersion;
  }
  DString remarks = DString::Printf("Rollback from v.%d", older.GetVersion());
  if (!sRmrks.IsEmpty()) remarks += " - " + sRmrks;
  sRmrks = remarks;
  return true;
}

std::optional<DString> Project::GetMetaVal(const char* name) const {
  if (iObjID == 0) return std::nullopt;
  Store* store = Wksp::Instance()->GetStore();
  MetaCache& cache = MetaCache::Instance();
  DSingleLock lock(&cache.mutex, true);
  auto it = cache.entries.find(iObjID);
  if (it != cache.entries.end()) {
    cache.order.splice(cache.order.end(), cache.order, it->second.second);
  } else {
    InfoTree tree;
    if (!store || !store->LoadPrjctInfoTree(iObjID, &tree)) return std::nullopt;
    InfoNode* meta = tree.Find("meta_data");
    if (!meta) return std::nullopt;
    auto values = std::make_unique<MetaCache::Values>();
    for (int i = 0; i < meta->GetChldCount(); ++i) {
      InfoNode* entry = meta->GetChld(i);
      if (entry->GetName() != "md_name") continue;
      DString key;
      entry->GetValueText(&key);
      for (int j = 0; j < entry->GetChldCount(); ++j) {
        InfoNode* value = entry->GetChld(j);
        if (value->GetName() != "md_value") continue;
        DString text;
        value->GetValueText(&text);
        (*values)[key] = text;
      }
    }
    if (cache.entries.size() > MetaCache::kMaxEntries) cache.Erase(cache.order.front());
    cache.order.push_back(iObjID);
    it = cache.entries.emplace(iObjID, std::make_pair(std::move(values), std::prev(cache.order.end()))).first;
  }
  const MetaCache::Values& values = *it->second.first;
  auto found = values.find(DString(name ? name : ""));
  return found == values.end() ? DString() : found->second;
}

void Project::ClearMetaCache(int64_t prjctID) {
  MetaCache& cache = MetaCache::Instance();
  DSingleLock lock(&cache.mutex, true);
  if (prjctID != 0) {
    cache.Erase(prjctID);
    return;
  }
  cache.entries.clear();
  cache.order.clear();
}
