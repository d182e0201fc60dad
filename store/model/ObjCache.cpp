// ObjCache: binding to a store.
#include "store/model/ObjCache.h"

#include "store/model/DataInstLock.h"

ObjCache::~ObjCache() { SetStore(nullptr); }

void ObjCache::SetStore(Store* store) {
  DSingleLock lock(&g_DataInstMutex, true);
  pStore = store;
  mFldrIndex.RmvAll();
  mPrjctIndex.RmvAll();
  mGuidIndex.RmvAll();
}
