// ObjCache: the index of the stored objects of a workspace's data tree (projects
// by object id and GUID, folders by object id) with the objects waiting to be
// written; it owns none of them.
#pragma once

#include "found/base/DContainers.h"
#include "found/base/DString.h"

#include <cstdint>

class DataInst;
class Fldr;
class Project;
class Store;

class ObjCache {
public:
  using PrjctIndex = DMap<int64_t, Project*>;
  using FldrIndex = DMap<int64_t, Fldr*>;

  // The projects of the index in ascending object id (null entries skipped).
  class PrjctItr {
  public:
    explicit PrjctItr(const ObjCache* cache) : pIndex(cache ? &cache->mPrjctIndex : nullptr) {}
    PrjctItr(const PrjctItr&) = default;
    PrjctItr& operator=(const PrjctItr&) = default;
    void Frst();
    void Next();
    bool Cont() const { return pIndex && itPos != pIndex->end(); }
    Project* Crnt() const { return itPos->second; }

  private:
    void SkipNull();
    const PrjctIndex* pIndex;
    PrjctIndex::const_iterator itPos;
  };

  // Every folder of the folder index in ascending object id.
  class AllFldrItr {
  public:
    explicit AllFldrItr(const ObjCache* cache);
    AllFldrItr(const AllFldrItr&) = delete;
    AllFldrItr& operator=(const AllFldrItr&) = delete;
    ~AllFldrItr();
    void Frst();
    void Next();
    bool Cont() const;
    Fldr* Crnt() const;
    Fldr* operator*() const { return Crnt(); }
    Fldr* operator->() const { return Crnt(); }

  private:
    struct State;
    State* pState;
  };

  // Threshold of pending new projects that triggers a save.
  static constexpr int kMaxNewPrjcts = 2000;

  ObjCache() = default;
  ObjCache(const ObjCache&) = default;
  ObjCache& operator=(const ObjCache&) = default;
  ~ObjCache();

  Store* GetStore() const { return pStore; }
  // Binds the cache to a store (null: none) and forgets the three indexes; the
  // objects waiting to be written are kept.
  void SetStore(Store* store);

  // Registers a node that enters the tree.
  void AddToIndx(DataInst* node);
  // Unregisters a node that leaves the tree; always true.
  bool RmvFromIndx(DataInst* node);
  void MarkModified(Fldr* fldr);

  Fldr* GetFldrByObjID(int64_t id) const { return mFldrIndex.FindValue(id); }
  // The indexed project, loaded from the store on first request; a failed load
  // is remembered as a null entry.
  Project* GetPrjctByObjID(int64_t id);
  Project* GetPrjctByObjID_NoLoad(int64_t id) const { return mPrjctIndex.FindValue(id); }
  Project* GetPrjctByGuID(const char* guid, bool inclDeleted);
  Project* GetPrjctByGuID_NoLoad(const char* guid) const;
  // The folder (level 1) or the folder above it (level 2) of the project.
  Fldr* GetSpclFldrBySpclID(int64_t prjctID, int level);

  // Drops the projects (destroyed, erased from the indexes) so that they are
  // loaded again; sets *hadSubProjects when one of them had sub-projects.
  void InvalidatePrjcts(const int64_t* ids, int count, bool* hadSubProjects);
  // Writes new folders, changed folders (unless newOnly) and the projects
  // without a current version. False when a write failed: then every pending
  // object stays pending and in the tree, without the ids of this call.
  bool SaveChanges(bool newOnly, bool releaseNew);
  // SaveChanges(true, true) unless the flush is locked or there is no store.
  bool Flush();

  void LockFlush() { ++iFlushLock; }
  void UnLockFlush() { --iFlushLock; }
  int GetFlushLock() const { return iFlushLock; }

  // Objects waiting for their first or next write.
  const DVector<Fldr*>& GetNewFldrs() const { return vNewFldrs; }
  const DVector<Project*>& GetNewPrjcts() const { return vNewPrjcts; }
  const FldrIndex& GetModFldrs() const { return mModFldrs; }

private:
  // The mark of a GUID whose project was found deleted in the store.
  static Project* DeletedMark();

  Store* pStore = nullptr;
  DMap<DString, Project*> mGuidIndex; // a project, or the deleted mark
  PrjctIndex mPrjctIndex;             // null: the id has no loadable project
  FldrIndex mFldrIndex;
  DVector<Fldr*> vNewFldrs;
  FldrIndex mModFldrs;
  DVector<Project*> vNewPrjcts;
  int32_t iFlushLock = 0;
};
