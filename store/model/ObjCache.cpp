// ObjCache: registering and unregistering nodes and the look-ups of the index.
#include "store/model/ObjCache.h"

#include "store/model/DataInstLock.h"
#include "store/model/DataSchm.h"
#include "store/model/Fldr.h"
#include "store/model/Project.h"

// ---- iterators

void ObjCache::PrjctItr::SkipNull() {
  while (itPos != pIndex->end() && !itPos->second) ++itPos;
}

void ObjCache::PrjctItr::Frst() {
  if (!pIndex) return;
  itPos = pIndex->begin();
  SkipNull();
}

void ObjCache::PrjctItr::Next() {
  if (!pIndex || itPos == pIndex->end()) return;
  ++itPos;
  SkipNull();
}

struct ObjCache::AllFldrItr::State {
  const FldrIndex* pIndex;
  FldrIndex::const_iterator itPos;
};

ObjCache::AllFldrItr::AllFldrItr(const ObjCache* cache)
    : pState(cache ? new State{&cache->mFldrIndex, cache->mFldrIndex.begin()} : nullptr) {}

ObjCache::AllFldrItr::~AllFldrItr() { delete pState; }

void ObjCache::AllFldrItr::Frst() {
  if (pState) pState->itPos = pState->pIndex->begin();
}

void ObjCache::AllFldrItr::Next() {
  if (pState && pState->itPos != pState->pIndex->end()) ++pState->itPos;
}

bool ObjCache::AllFldrItr::Cont() const { return pState && pState->itPos != pState->pIndex->end(); }

Fldr* ObjCache::AllFldrItr::Crnt() const { return Cont() ? pState->itPos->second : nullptr; }

// ---- cache

ObjCache::~ObjCache() { SetStore(nullptr); }

Project* ObjCache::DeletedMark() {
  static Project* mark = reinterpret_cast<Project*>(&mark);
  return mark;
}

void ObjCache::SetStore(Store* store) {
  DSingleLock lock(&g_DataInstMutex, true);
  pStore = store;
  mFldrIndex.RmvAll();
  mPrjctIndex.RmvAll();
  mGuidIndex.RmvAll();
}

void ObjCache::AddToIndx(DataInst* node) {
  if (!node || !node->GetDataTmpl() || node->GetDataType() <= 0) return;
  int type = node->GetDataType();
  if (type == VyrStore::eRootFldr || type == VyrStore::eFldr) {
    auto* fldr = dynamic_cast<Fldr*>(node);
    if (!fldr || fldr->GetParentPrjct()) return;
    if (fldr->GetObjID() != 0) mFldrIndex[fldr->GetObjID()] = fldr;
    else if (pStore) vNewFldrs.Add(fldr);
    return;
  }
  if (type != VyrStore::eScene) return;
  auto* prjct = dynamic_cast<Project*>(node);
  if (!prjct) return;
  if (prjct->GetObjID() != 0) {
    mGuidIndex[prjct->GetGuID()] = prjct;
    mPrjctIndex[prjct->GetObjID()] = prjct;
    for (auto* fldr = dynamic_cast<Fldr*>(prjct->GetParent()); fldr; fldr = dynamic_cast<Fldr*>(fldr->GetParent())) {
      if (fldr->GetObjID() != 0 || fldr->GetSpecialID() != 0) break;
      fldr->SetSpecialID(prjct->GetObjID());
    }
    return;
  }
  // Pending projects are saved, and leave the tree, at the threshold.
  if (vNewPrjcts.GetSize() >= kMaxNewPrjcts && iFlushLock == 0) {
    if (!pStore) return;
    SaveChanges(true, true);
  }
  if (pStore) vNewPrjcts.Add(prjct);
}

bool ObjCache::RmvFromIndx(DataInst* node) {
  if (!node || !node->GetDataTmpl() || node->GetDataType() <= 0) return true;
  int type = node->GetDataType();
  if (type == VyrStore::eRootFldr || type == VyrStore::eFldr) {
    auto* fldr = dynamic_cast<Fldr*>(node);
    if (!fldr) return true;
    if (fldr->GetObjID() != 0) {
      auto entry = mFldrIndex.Find(fldr->GetObjID());
      if (entry != mFldrIndex.end() && entry->second == fldr) mFldrIndex.erase(entry);
      // A folder that leaves the tree is never written.
      auto it = mModFldrs.Find(fldr->GetObjID());
      if (it != mModFldrs.end() && it->second == fldr) mModFldrs.erase(it);
    } else {
      int i = vNewFldrs.Find(fldr);
      if (i >= 0) vNewFldrs.RmvAt(i);
    }
    return true;
  }
  if (type != VyrStore::eScene) return true;
  auto* prjct = dynamic_cast<Project*>(node);
  if (!prjct) return true;
  // Entries of another node under the same key (a project loaded on behalf of
  // another cache) stay.
  auto guid = mGuidIndex.Find(prjct->GetGuID());
  if (guid != mGuidIndex.end() && guid->second == prjct) mGuidIndex.erase(guid);
  if (prjct->GetObjID() != 0) {
    auto entry = mPrjctIndex.Find(prjct->GetObjID());
    if (entry != mPrjctIndex.end() && entry->second == prjct) mPrjctIndex.erase(entry);
  } else {
    int i = vNewPrjcts.Find(prjct);
    if (i >= 0) vNewPrjcts.RmvAt(i);
  }
  return true;
}

void ObjCache::MarkModified(Fldr* fldr) {
  if (!fldr || fldr->GetObjID() == 0 || mModFldrs.Contains(fldr->GetObjID())) return;
  mModFldrs[fldr->GetObjID()] = fldr;
}

Project* ObjCache::GetPrjctByGuID_NoLoad(const char* guid) const {
  Project* prjct = mGuidIndex.FindValue(guid ? guid : "");
  return prjct == DeletedMark() ? nullptr : prjct;
}

Fldr* ObjCache::GetSpclFldrBySpclID(int64_t prjctID, int level) {
  Project* prjct = GetPrjctByObjID(prjctID);
  if (!prjct) return nullptr;
  auto* fldr = dynamic_cast<Fldr*>(prjct->GetParent());
  if (fldr && level > 1) fldr = dynamic_cast<Fldr*>(fldr->GetParent());
  return fldr;
}
