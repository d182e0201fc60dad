// Pool memory managers: blocks, cells, free lists and the data-container compaction.
#include "kernel/core/MemMngrPool.h"

#include "found/os/DOs.h"
#include "found/report/Report.h"

#include <cstring>

namespace {

constexpr int kBlockBytes = 4194304;
constexpr int kBlockWords = kBlockBytes / 4;
// Room past the cells for the lead word of the pools with a header word.
constexpr int kBlockPad = 8;
// Below this much free physical memory a compacting pool writes its blocks out first.
constexpr int64_t kLowPhysMemKB = 512 * 1024;
constexpr unsigned char kFreedByte = 0xAF;
constexpr uint32_t kFreeType = 0xFFFFFFFF;

int CellWords(int bytes) { return (bytes + 3) / 4; }
// A header word and the record, rounded up to an even number of words; with the
// cells starting one word into their block (kHeadLead), every record sits on
// an 8-byte boundary, as records with pointers and doubles need.
int HeadCellWords(int bytes) { return (CellWords(bytes) + 2) / 2 * 2; }
constexpr int kHeadLead = 1;

// The spare cell of a compacting pool, one word into its memory (operator new
// aligns to 16) so that its record is aligned as in the blocks.
uint32_t* NewSpareCell(int words) { return new uint32_t[static_cast<size_t>(words) + kHeadLead]() + kHeadLead; }
void DeleteSpareCell(uint32_t* cell) {
  if (cell) delete[] (cell - kHeadLead);
}

// Free cells are linked through their first 8 bytes (cells are only 4-byte aligned).
uint32_t* NextLink(const uint32_t* cell) {
  uint32_t* next;
  memcpy(&next, cell, sizeof next);
  return next;
}
void SetLink(uint32_t* cell, uint32_t* next) { memcpy(cell, &next, sizeof next); }

// A block of the pool; the memory exception passes through with nothing left behind.
MemMngrBlock* NewBlock(int lead) {
  MemMngrBlock* block = new MemMngrBlock;
  block->iLead = lead;
  try {
    block->mem.Alloc(kBlockBytes + kBlockPad, true);
  } catch (...) {
    delete block;
    throw;
  }
  return block;
}

void DeleteBlocks(MemMngrBlock* block) {
  while (block) {
    MemMngrBlock* next = block->pNext;
    delete block;
    block = next;
  }
}

} // namespace

// ---- MemMngrFreeList ----

void MemMngrFreeList::SetCellSize(int words, int lead) {
  iCellSize = words;
  iLead = lead;
  iCellsPerBlock = words > 0 ? kBlockWords / words : 0;
}

void MemMngrFreeList::PushBlock(bool zero) {
  MemMngrBlock* block = NewBlock(iLead);
  // A fresh mapped file is zeros already.
  if (zero && !block->mem.IsMapped()) memset(block->mem.GetData(), 0, block->mem.GetSize());
  block->pNext = pBlocks;
  pBlocks = block;
  ++iNumBlocks;
  pNextCell = block->GetFrstCell();
  pLastCell = pNextCell + static_cast<size_t>(iCellsPerBlock - 1) * iCellSize;
}

uint32_t* MemMngrFreeList::TakeCell(bool zeroBlocks) {
  uint32_t* cell = pFree;
  if (cell) {
    pFree = NextLink(cell);
    return cell;
  }
  if (!pNextCell) PushBlock(zeroBlocks);
  cell = pNextCell;
  pNextCell = cell == pLastCell ? nullptr : cell + iCellSize;
  return cell;
}

void MemMngrFreeList::PushFree(uint32_t* cell) {
  SetLink(cell, pFree);
  pFree = cell;
}

void MemMngrFreeList::FreeBlocks() {
  DeleteBlocks(pBlocks);
  pBlocks = nullptr;
  pFree = pNextCell = pLastCell = nullptr;
  iNumBlocks = 0;
}

void MemMngrFreeList::TakeFrom(MemMngrFreeList& other) {
  pFree = other.pFree;
  pNextCell = other.pNextCell;
  pLastCell = other.pLastCell;
  pBlocks = other.pBlocks;
  iCellSize = other.iCellSize;
  iCellsPerBlock = other.iCellsPerBlock;
  iNumBlocks = other.iNumBlocks;
  iLead = other.iLead;
  other.pFree = other.pNextCell = other.pLastCell = nullptr;
  other.pBlocks = nullptr;
  other.iNumBlocks = 0;
}

// ---- MemMngrRcycl32 ----

MemMngrRcycl32::MemMngrRcycl32(int objSize) {
  if (objSize != 0) Init(objSize);
}

MemMngrRcycl32::MemMngrRcycl32(MemMngrRcycl32&& other) noexcept {
  TakeFrom(other);
  iNumAlloc = other.iNumAlloc;
  other.iNumAlloc = 0;
}

MemMngrRcycl32& MemMngrRcycl32::operator=(MemMngrRcycl32&& other) noexcept {
  if (this != &other) {
    Clear();
    TakeFrom(other);
    iNumAlloc = other.iNumAlloc;
    other.iNumAlloc = 0;
  }
  return *this;
}

void MemMngrRcycl32::Init(int objSize) { SetCellSize(HeadCellWords(objSize), kHeadLead); }

void* MemMngrRcycl32::Alloc() {
  uint32_t* cell = TakeCell(true);
  *cell = 3;
  ++iNumAlloc;
  return cell + 1;
}

void MemMngrRcycl32::Free(void* obj) {
  if (!obj) return;
  uint32_t* cell = static_cast<uint32_t*>(obj) - 1;
  --iNumAlloc;
  memset(obj, kFreedByte, static_cast<size_t>(iCellSize - 1) * 4);
  *cell &= ~1u;
  PushFree(cell);
  if (iNumAlloc == 0 && iNumBlocks > 1) Clear();
}

void MemMngrRcycl32::Clear() {
  if (iNumAlloc != 0)
    Report::UserNotificationEnforced("MM201: Destroying MemMngrRcycl32 with %d allocated Objects !!!",
                                     static_cast<int>(iNumAlloc));
  FreeBlocks();
  iNumAlloc = 0;
}

// ---- MemMngrCmpct32Base ----

MemMngrCmpct32Base::~MemMngrCmpct32Base() {
  Clear();
  DeleteSpareCell(pSpare);
}

MemMngrCmpct32Base& MemMngrCmpct32Base::operator=(MemMngrCmpct32Base&& other) noexcept {
  if (this != &other) {
    FreeBlocks();
    DeleteSpareCell(pSpare);
    Take(other);
  }
  return *this;
}

void MemMngrCmpct32Base::Take(MemMngrCmpct32Base& other) {
  rcycl = std::move(other.rcycl);
  pNextCell = other.pNextCell;
  pLastCell = other.pLastCell;
  pFrstBlock = other.pFrstBlock;
  pLastBlock = other.pLastBlock;
  iObjSize = other.iObjSize;
  iCellSize = other.iCellSize;
  iCellsPerBlock = other.iCellsPerBlock;
  iNumLive = other.iNumLive;
  iNumBlocks = other.iNumBlocks;
  iPeakBlocks = other.iPeakBlocks;
  pSpare = other.pSpare;
  other.pNextCell = other.pLastCell = nullptr;
  other.pFrstBlock = other.pLastBlock = nullptr;
  other.iNumLive = other.iNumBlocks = other.iPeakBlocks = 0;
  other.pSpare = nullptr;
}

void MemMngrCmpct32Base::FreeBlocks() {
  DeleteBlocks(pFrstBlock);
  pFrstBlock = pLastBlock = nullptr;
  pNextCell = pLastCell = nullptr;
  iNumBlocks = 0;
}

void MemMngrCmpct32Base::Init(int objSize, int rcyclSize) {
  iObjSize = static_cast<unsigned>(objSize);
  iCellSize = HeadCellWords(objSize);
  iCellsPerBlock = kBlockWords / iCellSize;
  rcycl.Init(rcyclSize);
  DeleteSpareCell(pSpare);
  pSpare = NewSpareCell(iCellSize);
}

void MemMngrCmpct32Base::SetRcyclSize(int size) {
  rcycl.Clear();
  rcycl.Init(size);
}

void MemMngrCmpct32Base::AddBlock() {
  if (GetFreePhysMemKB() < kLowPhysMemKB) {
    for (MemMngrBlock* block = pFrstBlock; block; block = block->pNext) block->mem.FlushAndTrim();
  }
  MemMngrBlock* block = NewBlock(kHeadLead);
  if (pLastBlock) pLastBlock->pNext = block;
  else pFrstBlock = block;
  pLastBlock = block;
  pNextCell = block->GetFrstCell();
  pLastCell = pNextCell + static_cast<size_t>(iCellsPerBlock - 1) * iCellSize;
  ++iNumBlocks;
  if (iNumBlocks + rcycl.GetNumBlocks() > iPeakBlocks) iPeakBlocks = iNumBlocks + rcycl.GetNumBlocks();
  if (!block->mem.IsMapped()) {
    for (uint32_t* cell = pNextCell; cell <= pLastCell; cell += iCellSize) *cell = 0;
  }
}

void* MemMngrCmpct32Base::Alloc() {
  if (!pNextCell) AddBlock();
  uint32_t* cell = pNextCell;
  pNextCell = cell == pLastCell ? nullptr : cell + iCellSize;
  *cell = 1;
  ++iNumLive;
  return cell + 1;
}

void* MemMngrCmpct32Base::AllocTmp() {
  void* rec = rcycl.Alloc();
  ++iNumLive;
  return rec;
}

void MemMngrCmpct32Base::Free(void* rec) {
  if (!rec) return;
  uint32_t* cell = static_cast<uint32_t*>(rec) - 1;
  --iNumLive;
  if (*cell & 2u) {
    rcycl.Free(rec);
    return;
  }
  memset(rec, kFreedByte, static_cast<size_t>(iCellSize - 1) * 4);
  *cell &= ~1u;
}

void MemMngrCmpct32Base::Clear() {
  if (iNumLive != 0)
    Report::UserNotificationEnforced("MM201: Destroying MemMngrCmpct32Base with %d allocated Objects !!!", iNumLive);
  FreeBlocks();
  if (pSpare) *pSpare &= ~1u;
  rcycl.Clear();
  iNumLive = 0;
  iPeakBlocks = 0;
}

// ---- MemMngrDataCntnr ----

MemMngrDataCntnr MemMngrDataCntnr::s_aPools[kNumPools] = {
    MemMngrDataCntnr(12), MemMngrDataCntnr(16), MemMngrDataCntnr(20), MemMngrDataCntnr(28),
    MemMngrDataCntnr(24), MemMngrDataCntnr(32), MemMngrDataCntnr(40), MemMngrDataCntnr(48),
    MemMngrDataCntnr(56), MemMngrDataCntnr(80), MemMngrDataCntnr(88)};

void MemMngrDataCntnr::Init(int size) {
  iCntnrSize = static_cast<unsigned>(size);
  SetCellSize(CellWords(size), 0);
}

void MemMngrDataCntnr::Free(void* cntnr) {
  if (!cntnr) return;
  uint32_t* cell = static_cast<uint32_t*>(cntnr);
  --iNumAlloc;
  memset(cell, kFreedByte, static_cast<size_t>(iCellSize) * 4);
  cell[2] = kFreeType;
  PushFree(cell);
  if (iNumAlloc == 0 && iNumBlocks >= 2) Compact();
}

void MemMngrDataCntnr::Compact() {
  if (iNumAlloc == 0) {
    FreeBlocks();
    return;
  }
  const int64_t cells = iCellsPerBlock;
  if (3 * cells >= iNumBlocks * cells - iNumAlloc) return;
  if (!pFree) return;

  uint32_t* newFree = nullptr;
  MemMngrBlock* newest = pBlocks;
  MemMngrBlock** link = &pBlocks;
  while (MemMngrBlock* block = *link) {
    uint32_t* first = block->GetFrstCell();
    int64_t handed = cells;
    if (block == newest && pNextCell) handed = cells - 1 - (pLastCell - pNextCell) / iCellSize;
    int64_t freeCells = 0;
    for (int64_t i = 0; i < handed; ++i)
      if (first[i * iCellSize + 2] == kFreeType) ++freeCells;
    if (handed - freeCells > 0) {
      for (int64_t i = 0; i < handed; ++i) {
        uint32_t* cell = first + i * iCellSize;
        if (cell[2] != kFreeType) continue;
        SetLink(cell, newFree);
        newFree = cell;
      }
      link = &block->pNext;
    } else {
      *link = block->pNext;
      if (block == newest) pNextCell = pLastCell = nullptr;
      delete block;
      --iNumBlocks;
    }
  }
  pFree = newFree;
}

void MemMngrDataCntnr::Clear() {
  if (iNumAlloc != 0)
    Report::UserNotificationEnforced("MM201: Destroying MemMngrDataCntnr with %d allocated Objects !!!", iNumAlloc);
  FreeBlocks();
  iNumAlloc = 0;
}

int GetUsedDynObjMem() {
  int sum = 0;
  for (int i = 0; i < MemMngrDataCntnr::kNumPools; ++i) sum += MemMngrDataCntnr::GetPool(i).GetUsedKB();
  return sum;
}

int GetAllocDynObjMem() {
  int sum = 0;
  for (int i = 0; i < MemMngrDataCntnr::kNumPools; ++i) sum += MemMngrDataCntnr::GetPool(i).GetAllocKB();
  return sum;
}
