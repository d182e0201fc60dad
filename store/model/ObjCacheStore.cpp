// ObjCache: loading projects on first request, dropping them, and writing the
// pending folders and projects to the store.
#include "store/model/ObjCache.h"

#include "store/datastore/Store.h"
#include "store/model/DataInstLock.h"
#include "store/model/Fldr.h"
#include "store/model/Project.h"
#include "store/workspace/Wksp.h"

#include <vector>

namespace {

// Takes a project that a failed load may have placed in the tree out again and destroys it.
void DiscardLoaded(Project* prjct) {
  if (DataInst* parent = prjct->GetParent()) parent->RmvChld(prjct);
  delete prjct;
}

} // namespace

Project* ObjCache::GetPrjctByObjID(int64_t id) {
  if (id == 0 || !pStore) return nullptr;
  DSingleLock lock(&g_DataInstMutex, true);
  auto it = mPrjctIndex.Find(id);
  if (it != mPrjctIndex.end()) return it->second;
  auto* prjct = new Project(id);
  if (prjct->LoadFromDB(false, 0, this)) return prjct;
  DiscardLoaded(prjct);
  mPrjctIndex[id] = nullptr;
  return nullptr;
}

Project* ObjCache::GetPrjctByGuID(const char* guid, bool inclDeleted) {
  if (!guid || !*guid) return nullptr;
  DSingleLock lock(&g_DataInstMutex, true);
  auto it = mGuidIndex.Find(guid);
  if (it != mGuidIndex.end()) {
    if (it->second != DeletedMark()) return it->second;
    if (!inclDeleted) return nullptr;
    mGuidIndex.erase(it);
  }
  if (!pStore) return nullptr;
  auto* prjct = new Project(int64_t{0});
  prjct->SetGuID(guid);
  if (prjct->LoadFromDB(inclDeleted, 0, this)) {
    if (inclDeleted) {
      auto entry = mPrjctIndex.Find(prjct->GetObjID());
      if (entry != mPrjctIndex.end() && !entry->second) mPrjctIndex.erase(entry);
    }
    return prjct;
  }
  bool deleted = prjct->IsDeleted();
  DiscardLoaded(prjct);
  if (deleted) mGuidIndex[guid] = DeletedMark();
  return nullptr;
}

void ObjCache::InvalidatePrjcts(const int64_t* ids, int count, bool* hadSubProjects) {
  if (!ids || count < 1) return;
  DSingleLock lock(&g_DataInstMutex, true);
  for (int i = 0; i < count; ++i) {
    Project::ClearRsltCache(ids[i]);
    auto it = mPrjctIndex.Find(ids[i]);
    if (it == mPrjctIndex.end()) continue;
    Project* prjct = it->second;
    mPrjctIndex.erase(it);
    if (!prjct) continue;
    auto guid = mGuidIndex.Find(prjct->GetGuID());
    if (guid != mGuidIndex.end() && guid->second == prjct) mGuidIndex.erase(guid);
    if (hadSubProjects && prjct->GetExtInst()) *hadSubProjects = true;
    DataInst* parent = prjct->GetParent();
    if (parent && parent->RmvChld(prjct)) delete prjct;
  }
}

bool ObjCache::SaveChanges(bool newOnly, bool releaseNew) {
  if (!pStore) return vNewFldrs.IsEmpty() && vNewPrjcts.IsEmpty() && mModFldrs.empty();
  // Rows written now would go with the rollback that the error calls for,
  // while the objects kept their ids: the work stays pending instead.
  if (pStore->IsError()) return false;
  const int newAtEntry = vNewPrjcts.GetSize();

  // Stored projects without a current version are saved with the new ones;
  // deleted ones come back into the workspace.
  std::vector<int64_t> restore;
  std::vector<std::pair<Project*, int64_t>> wkspIDs;
  if (!newOnly) {
    int64_t wkspID = Wksp::Instance()->GetWkspID();
    for (const auto& entry : mPrjctIndex) {
      Project* prjct = entry.second;
      if (!prjct || prjct->GetVerID() != 0) continue;
      vNewPrjcts.Add(prjct);
      if (prjct->IsDeleted()) {
        wkspIDs.emplace_back(prjct, prjct->GetWkspID());
        prjct->SetWkspID(wkspID);
        restore.push_back(prjct->GetObjID());
      }
    }
  }

  // Undoes this call when a write fails: the folders lose their new ids and
  // wait again, changed folders stay marked, stored projects leave the list.
  DVector<Fldr*> inserted;
  DVector<Fldr*> updated;
  auto fail = [&]() {
    for (int i = inserted.GetSize() - 1; i >= 0; --i) {
      Fldr* fldr = inserted[i];
      mFldrIndex.Rmv(fldr->GetObjID());
      fldr->SetObjID(0);
      vNewFldrs.Insert(0, fldr);
    }
    for (Fldr* fldr : updated) MarkModified(fldr);
    while (vNewPrjcts.GetSize() > newAtEntry) vNewPrjcts.RmvAt(vNewPrjcts.GetSize() - 1);
    for (auto& [prjct, id] : wkspIDs) prjct->SetWkspID(id);
    return false;
  };

  if (!vNewFldrs.IsEmpty()) {
    DVector<Fldr*> fldrs = vNewFldrs;
    if (!pStore->InsertFldrs(fldrs)) {
      for (Fldr* fldr : fldrs) fldr->SetObjID(0);
      return fail();
    }
    vNewFldrs.RmvAll();
    for (Fldr* fldr : fldrs) {
      if (fldr->GetObjID() == 0) continue;
      inserted.Add(fldr);
      AddToIndx(fldr);
    }
  }

  if (!newOnly) {
    if (!mModFldrs.empty()) {
      for (const auto& entry : mModFldrs) updated.Add(entry.second);
      mModFldrs.RmvAll();
      if (!pStore->UpdateFldrs(updated)) return fail();
    }
    if (!restore.empty() && !pStore->RestorePrjcts(restore.data(), static_cast<int>(restore.size()))) return fail();
  }

  if (vNewPrjcts.IsEmpty()) return true;
  if (!Project::SaveToDB(vNewPrjcts, pStore)) return fail();
  DVector<Project*> saved = vNewPrjcts;
  vNewPrjcts.RmvAll();
  for (int i = 0; i < newAtEntry; ++i) {
    Project* prjct = saved[i];
    if (releaseNew) {
      DataInst* parent = prjct->GetParent();
      if (parent && parent->RmvChld(prjct)) delete prjct;
    } else if (prjct->GetObjID() != 0) {
      AddToIndx(prjct);
    }
  }
  return true;
}

bool ObjCache::Flush() {
  if (iFlushLock != 0 || !pStore) return true;
  return SaveChanges(true, true);
}
