// Page cache: used list (most recently used first), free list, pinning, and the
// decision between a new page and taking the least recently used one.
#include "kernel/core/CacheMngr.h"

#include "kernel/core/MemExcpt.h"

#include "found/cnfg/DSysCnfg.h"
#include "found/os/DOs.h"
#include "found/report/Report.h"

#include <climits>
#include <mutex>

namespace {

// Pages the cache may always keep, whatever the available memory.
constexpr int kMinPages = 32;
// Beyond this many MB of pages the cache stops growing.
constexpr int kMaxCacheMB = 1660;
constexpr char kDestroyUsed[] = "CM01: Destroying CacheMngr with used Pages !!!";

// Used pages of caches that went away while the pages were in use, linked
// through pNext; kept alive (and reachable) for owners that still hold them.
std::mutex keptLock;
CachePage* keptPages = nullptr;
int numKept = 0;

// Stand-by owner of a page that goes straight back to the cache.
class PlaceHolderUser : public CacheUser {
public:
  void PageOut(CachePage*, bool) override {}
};

} // namespace

CacheMngr::~CacheMngr() {
  if (DeleteFreeIfIdle()) return;
  // A destructor must not throw: report, and keep the pages in use. Nothing else
  // can reach the free pages. Pinned pages sit in no list; their holders keep them.
  Report::UserNotificationEnforcedNoFormat(kDestroyUsed);
  FreePages(-1);
  KeepUsedPages();
}

void CacheMngr::KeepUsedPages() {
  std::lock_guard<std::mutex> hold(keptLock);
  while (CachePage* page = pHead) {
    Unlink(page);
    page->pNext = keptPages;
    keptPages = page;
    ++numKept;
  }
  iNumUsed = iNumPinned;
}

int CacheMngr::GetNumKeptPages() {
  std::lock_guard<std::mutex> hold(keptLock);
  return numKept;
}

void CacheMngr::Create() {
  VyrDebugMsg trace(1, "CacheMngr::Create");
  iNumFree = iNumUsed = iNumPinned = 0;
  pHead = pTail = pFree = nullptr;
  iDepth = 0;
  bInFreeMinimal = false;
  bUseFileMapping = DSysCnfg("", "general").ReadBool("enable file mapping x64", true);
}

bool CacheMngr::DeleteFreeIfIdle() {
  if (pHead || iNumUsed > 0) return false;
  FreePages(-1);
  iMaxPages = 0;
  return true;
}

void CacheMngr::Destroy() {
  if (!DeleteFreeIfIdle()) throw MemExcpt(kDestroyUsed);
}

void CacheMngr::SetMaxAlloc(int kiloBytes, int minPages) {
  Report::DebugMessage(1, "CacheMngr::SetMaxAlloc %d", kiloBytes);
  int64_t page = mmGetPageSize();
  int64_t pages = page ? (static_cast<int64_t>(kiloBytes) * 1024 + page - 1) / page : 0;
  if (pages > INT_MAX) pages = INT_MAX;
  iMaxPages = static_cast<int>(pages) < minPages ? minPages : static_cast<int>(pages);
}

int64_t CacheMngr::GetAllocKB() const { return static_cast<int64_t>(iNumUsed + iNumFree) * (mmGetPageSize() / 1024); }

int64_t CacheMngr::GetMaxKB() const { return static_cast<int64_t>(mmGetPageSize() / 1024) * iMaxPages; }

int CacheMngr::GetFreeRAM() const {
  int64_t held = static_cast<int64_t>(iNumUsed + iNumFree) * (mmGetPageSize() / 1024) / 1024;
  if (held > kMaxCacheMB) return 0;
  int64_t free = GetFreeMemKB() / 1024;
  return free > INT_MAX ? INT_MAX : static_cast<int>(free);
}

// ---- lists ----

void CacheMngr::LinkHead(CachePage* page) {
  page->pPrev = nullptr;
  page->pNext = pHead;
  if (pHead) pHead->pPrev = page;
  pHead = page;
  if (!pTail) pTail = page;
}

void CacheMngr::Unlink(CachePage* page) {
  if (page->pPrev) page->pPrev->pNext = page->pNext;
  else pHead = page->pNext;
  if (page->pNext) page->pNext->pPrev = page->pPrev;
  else pTail = page->pPrev;
  page->pNext = page->pPrev = nullptr;
}

CachePage* CacheMngr::PopFree() {
  CachePage* page = pFree;
  if (page) {
    pFree = page->pNext;
    page->pNext = nullptr;
    --iNumFree;
  }
  return page;
}

CachePage* CacheMngr::NewPage(CacheUser* user) {
  CachePage* page = new CachePage;
  try {
    page->mem.Alloc(static_cast<int>(mmGetPageSize()), false);
  } catch (...) {
    delete page;
    throw;
  }
  page->pOwner = user;
  return page;
}

void CacheMngr::DeletePage(CachePage* page) { delete page; }

void CacheMngr::TakeFromOwner(CachePage* page, bool write) {
  // The page is ownerless before the owner is asked, so that an owner whose
  // write fails (and throws) is never asked again for a page it has forgotten.
  CacheUser* owner = page->pOwner;
  page->pOwner = nullptr;
  if (owner) owner->PageOut(page, write);
}

// ---- pages ----

CachePage* CacheMngr::GetPage(CacheUser* user) {
  ++iDepth;
  const int avail = GetFreeRAM();
  CachePage* page = PopFree();
  if (page) {
    page->pOwner = user;
    LinkHead(page);
    ++iNumUsed;
  } else if (iDepth > 1 || avail > iMinFreeRAM || iNumUsed < kMinPages || !pTail) {
    // With every used page pinned there is none to take: a new page serves.
    try {
      page = NewPage(user);
    } catch (...) {
      --iDepth;
      throw;
    }
    LinkHead(page);
    ++iNumUsed;
  } else {
    page = pTail;
    if (page != pHead) {
      Unlink(page);
      LinkHead(page);
    }
    try {
      TakeFromOwner(page, true);
    } catch (...) {
      --iDepth;
      throw;
    }
    page->pOwner = user;
  }
  --iDepth;
  if (iDepth == 0 && !pFree && avail < iMinFreeRAM - 50) {
    // Trimming must never take the page being handed out.
    pKeep = page;
    try {
      FreeMinimalMem();
    } catch (...) {
      pKeep = nullptr;
      throw;
    }
    pKeep = nullptr;
  }
  return page;
}

void CacheMngr::ReleasePage(CachePage* page, bool write) {
  if (!page) return;
  TakeFromOwner(page, write);
  if (page->iPinCnt > 0) {
    // A pinned page sits in no list: drop its pins rather than break the used list.
    page->iPinCnt = 0;
    --iNumPinned;
  } else {
    Unlink(page);
  }
  --iNumUsed;
  if (iNumUsed > iMaxPages) {
    DeletePage(page);
  } else {
    page->pNext = pFree;
    pFree = page;
    ++iNumFree;
  }
}

void CacheMngr::LockPage(CachePage* page) {
  if (!page) return;
  if (page->iPinCnt == 0) {
    Unlink(page);
    ++iNumPinned;
  }
  ++page->iPinCnt;
}

void CacheMngr::UnlockPage(CachePage* page) {
  if (!page || page->iPinCnt <= 0) return;
  if (--page->iPinCnt == 0) {
    LinkHead(page);
    --iNumPinned;
  }
}

bool CacheMngr::FreePages(int n) {
  if (n == -1) n = iNumFree;
  while (pFree && n > 0) {
    DeletePage(PopFree());
    --n;
  }
  return n <= 0;
}

void CacheMngr::FreePagesForce(int n) {
  for (; n > 0; --n) {
    if (CachePage* page = PopFree()) {
      DeletePage(page);
      continue;
    }
    CachePage* page = pHead;
    if (!page) return;
    TakeFromOwner(page, true);
    Unlink(page);
    --iNumUsed;
    DeletePage(page);
  }
}

void CacheMngr::FreeAll() {
  while (pHead) ReleasePage(pHead, true);
  FreePages(-1);
}

void CacheMngr::FreeMinimalMem() {
  if (bInFreeMinimal) return;
  bInFreeMinimal = true;
  PlaceHolderUser holder;
  try {
    while (GetFreeRAM() < iMinFreeRAM && iNumUsed + iNumFree > kMinPages) {
      if (!pFree) {
        // Only unpinned pages can be taken; with none there is nothing to trim.
        if (!pTail || pTail == pKeep) break;
        ReleasePage(GetPage(&holder), false);
        if (!pFree) continue;
      }
      DeletePage(PopFree());
    }
  } catch (...) {
    bInFreeMinimal = false;
    throw;
  }
  bInFreeMinimal = false;
}
