// ObjCache: the index of the stored objects of a workspace's data tree (projects
// by object id and GUID, folders by object id) with the objects waiting to be
// written; it owns none of them.
#pragma once

#include "found/base/DContainers.h"
#include "found/base/DString.h"

#include <cstdint>

class Fldr;
class Project;
class Store;

class ObjCache {
public:
  ObjCache() = default;
  ObjCache(const ObjCache&) = default;
  ObjCache& operator=(const ObjCache&) = default;
  ~ObjCache();

  Store* GetStore() const { return pStore; }
  // Binds the cache to a store (null: none) and forgets the three indexes; the
  // objects waiting to be written are kept.
  void SetStore(Store* store);

private:
  Store* pStore = nullptr;
  DMap<DString, Project*> mGuidIndex; // a project, or the deleted mark
  DMap<int64_t, Project*> mPrjctIndex; // null: the id has no loadable project
  DMap<int64_t, Fldr*> mFldrIndex;
  DVector<Fldr*> vNewFldrs;
  DMap<int64_t, Fldr*> mModFldrs;
  DVector<Project*> vNewPrjcts;
  int32_t iFlushLock = 0;
};
