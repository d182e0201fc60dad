// The process-wide page cache: fixed-size pages lent to cache users, taken back
// from the least recently used user when memory runs short.
#pragma once

#include "kernel/core/MemMngr.h"

#include <cstdint>

class CachePage;

// Base of every holder of cache pages.
class CacheUser {
public:
  CacheUser() = default;
  CacheUser(const CacheUser&) = delete;
  CacheUser& operator=(const CacheUser&) = delete;
  virtual ~CacheUser() = default;

  // The cache takes the page away: with write the owner saves its bytes; in any
  // case the owner forgets the page.
  virtual void PageOut(CachePage* page, bool write) = 0;

protected:
  // Byte offset in the user's temporary file of the page being transferred.
  int64_t iFilePos = 0;
};

// One page; owned by the cache manager.
class CachePage {
public:
  static constexpr uint32_t kNewPageNum = 0xF0F0F0F0;

  CachePage(const CachePage&) = delete;
  CachePage& operator=(const CachePage&) = delete;

  uint8_t* GetData() const { return static_cast<uint8_t*>(mem.GetData()); }
  CacheUser* GetOwner() const { return pOwner; }
  void SetOwner(CacheUser* owner) { pOwner = owner; }
  CachePage* GetNext() const { return pNext; }
  CachePage* GetPrev() const { return pPrev; }
  uint32_t GetPageNum() const { return iPageNum; }
  void SetPageNum(uint32_t n) { iPageNum = n; }
  int GetPinCnt() const { return iPinCnt; }
  bool IsPinned() const { return iPinCnt > 0; }

private:
  friend class CacheMngr;
  CachePage() = default;

  MappedMem mem;
  CacheUser* pOwner = nullptr;
  CachePage* pNext = nullptr; // towards the least recently used end; next free page
  CachePage* pPrev = nullptr; // towards the most recently used end
  uint32_t iPageNum = kNewPageNum;
  int iPinCnt = 0;
};

class CacheMngr {
public:
  CacheMngr() = default;
  CacheMngr(const CacheMngr&) = delete;
  CacheMngr& operator=(const CacheMngr&) = delete;
  // Reports "CM01" when pages are still in use: their owners may still read them,
  // so the used pages are kept (see GetNumKeptPages); the free ones are deleted.
  ~CacheMngr();

  // Empties the cache and reads the file-mapping setting.
  void Create();
  // Throws MemExcpt "CM01" when pages are in use; else deletes the free pages.
  void Destroy();
  // Page limit = kilobytes rounded up to pages, at least minPages.
  void SetMaxAlloc(int kiloBytes, int minPages);

  // A page owned by user at the most recently used end; its bytes are undefined.
  CachePage* GetPage(CacheUser* user);
  void ReleasePage(CachePage* page, bool write);
  void LockPage(CachePage* page);
  void UnlockPage(CachePage* page);
  // Deletes up to n free pages (-1: all); true when n were deleted.
  bool FreePages(int n);
  // Deletes n pages, free ones first, then used ones written back by their owners.
  void FreePagesForce(int n);
  // Releases every unpinned used page (written back), then deletes the free pages.
  void FreeAll();
  // Frees pages while the available memory is below the threshold.
  void FreeMinimalMem();
  // Memory in MB that the cache considers available.
  int GetFreeRAM() const;

  bool GetUseFileMapping() const { return bUseFileMapping; }
  void SetUseFileMapping(bool on) { bUseFileMapping = on; }
  int GetNumUsedPages() const { return iNumUsed; }
  int GetNumFreePages() const { return iNumFree; }
  int GetNumPinnedPages() const { return iNumPinned; }
  int GetMaxPages() const { return iMaxPages; }
  int GetMinFreeRAM() const { return iMinFreeRAM; }
  void SetMinFreeRAM(int megaBytes) { iMinFreeRAM = megaBytes; }
  // Memory held by the cache and its limit, in KB.
  int64_t GetAllocKB() const;
  int64_t GetMaxKB() const;
  // Used pages that caches destroyed while in use have handed over, process-wide.
  static int GetNumKeptPages();

private:
  CachePage* NewPage(CacheUser* user);
  void DeletePage(CachePage* page);
  void TakeFromOwner(CachePage* page, bool write);
  void LinkHead(CachePage* page);
  void Unlink(CachePage* page);
  CachePage* PopFree();
  // Shared by Destroy and the destructor; false when pages are still in use.
  bool DeleteFreeIfIdle();
  // Moves the used list to the process-wide list of kept pages.
  void KeepUsedPages();

  int iMaxPages = 0;
  int iNumFree = 0;
  int iNumUsed = 0; // pinned pages included
  int iNumPinned = 0;
  bool bUseFileMapping = false;
  CachePage* pHead = nullptr; // most recently used
  CachePage* pTail = nullptr; // least recently used
  CachePage* pFree = nullptr;
  int iDepth = 0;
  bool bInFreeMinimal = false;
  CachePage* pKeep = nullptr; // the page GetPage is handing out
  int iMinFreeRAM = 200;
};
