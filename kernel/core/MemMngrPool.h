// Pool memory managers: fixed-size cells cut from 4 MiB blocks of MappedMem.
// MemMngrRcycl32 reuses freed cells at once, MemMngrCmpct32Base hands cells out
// in address order and leaves holes until its owner compacts, MemMngrDataCntnr
// keeps the image objects' data containers (one static pool per size).
#pragma once

#include "kernel/core/MemMngr.h"

#include <cstdint>

// One block of a pool: 4 MiB of cells, after iLead words that put the records
// of the pools with a header word on 8-byte boundaries.
struct MemMngrBlock {
  MemMngrBlock* pNext = nullptr;
  MappedMem mem;
  int iLead = 0;
  uint32_t* GetFrstCell() const { return static_cast<uint32_t*>(mem.GetData()) + iLead; }
};

// Cells handed out from a free list first, else in order from the newest block;
// the part shared by the recycling and the data-container pools.
class MemMngrFreeList {
public:
  MemMngrFreeList(const MemMngrFreeList&) = delete;
  MemMngrFreeList& operator=(const MemMngrFreeList&) = delete;

  int GetCellSize() const { return iCellSize; }
  int GetCellsPerBlock() const { return iCellsPerBlock; }
  int GetNumBlocks() const { return iNumBlocks; }
  MemMngrBlock* GetFrstBlock() const { return pBlocks; }

protected:
  MemMngrFreeList() = default;
  ~MemMngrFreeList() { FreeBlocks(); }

  // Cells of the given words, lead words before the first cell of each block.
  void SetCellSize(int words, int lead);
  // A new block at the head of the list, its first cell next; zeroed on request.
  void PushBlock(bool zero);
  // The head of the free list, else the next fresh cell (a new block first when
  // there is none).
  uint32_t* TakeCell(bool zeroBlocks);
  // Links the cell at the head of the free list (through its first 8 bytes).
  void PushFree(uint32_t* cell);
  // Every block freed; lists and cursors empty.
  void FreeBlocks();
  // Takes over the other's lists, cursors, sizes and counts; the other is left empty.
  void TakeFrom(MemMngrFreeList& other);

  uint32_t* pFree = nullptr;     // a free cell's first 8 bytes link to the next
  uint32_t* pNextCell = nullptr; // next fresh cell of the newest block; null when used up
  uint32_t* pLastCell = nullptr;
  MemMngrBlock* pBlocks = nullptr; // newest first
  int iCellSize = 0;               // words
  int iCellsPerBlock = 0;
  int iNumBlocks = 0;
  int iLead = 0;
};

// Cells are a header word (bit 0 in use, bit 1 recycling pool) followed by the
// object; the object address is the cell + 4 bytes. Cells are an even number of
// words and start one word into their block, so objects are 8-byte aligned.
class MemMngrRcycl32 : public MemMngrFreeList {
public:
  explicit MemMngrRcycl32(int objSize = 0);
  MemMngrRcycl32(MemMngrRcycl32&& other) noexcept;
  MemMngrRcycl32& operator=(MemMngrRcycl32&& other) noexcept;
  ~MemMngrRcycl32() { Clear(); }

  // Cell size and cells per block; no memory is taken.
  void Init(int objSize);
  void* Alloc();
  // Overwrites the object with 0xAF and recycles the cell; gives every block back
  // when the last object of a pool of several blocks goes.
  void Free(void* obj);
  void AddBlock() { PushBlock(true); }
  // Notifies "MM201" for objects still allocated, then frees every block.
  void Clear();

  unsigned GetNumAlloc() const { return iNumAlloc; }

private:
  unsigned iNumAlloc = 0;
};

// Base of the compacting pools MemMngrCmpct32<T>: live cells have header 1,
// temporary records (header 3) live in the embedded recycling pool. Cells are
// laid out as in MemMngrRcycl32, the spare cell too.
class MemMngrCmpct32Base {
public:
  MemMngrCmpct32Base() = default;
  MemMngrCmpct32Base(const MemMngrCmpct32Base&) = delete;
  MemMngrCmpct32Base& operator=(const MemMngrCmpct32Base&) = delete;
  MemMngrCmpct32Base(MemMngrCmpct32Base&& other) noexcept { Take(other); }
  MemMngrCmpct32Base& operator=(MemMngrCmpct32Base&& other) noexcept;
  virtual ~MemMngrCmpct32Base();

  void Init(int objSize, int rcyclSize);
  void Init(int objSize) { Init(objSize, objSize); }
  // Empties the temporary part and sets it up for records of size bytes.
  void SetRcyclSize(int size);
  void* Alloc();
  void* AllocTmp();
  // A temporary record goes back to its pool; any other becomes a hole of 0xAF bytes.
  void Free(void* rec);
  void AddBlock();
  void Clear();
  bool IsInit() const { return iCellSize != 0; }

  unsigned GetObjSize() const { return iObjSize; }
  int GetCellSize() const { return iCellSize; }
  int GetCellsPerBlock() const { return iCellsPerBlock; }
  int GetNumLive() const { return iNumLive; }
  int GetNumBlocks() const { return iNumBlocks; }
  int GetPeakBlocks() const { return iPeakBlocks; }
  MemMngrBlock* GetFrstBlock() const { return pFrstBlock; }
  MemMngrBlock* GetLastBlock() const { return pLastBlock; }
  uint32_t* GetNextCell() const { return pNextCell; }
  uint32_t* GetLastCell() const { return pLastCell; }
  // Record address of the spare cell (outside the blocks).
  void* GetSpareRec() const { return pSpare ? pSpare + 1 : nullptr; }
  MemMngrRcycl32& GetRcycl() { return rcycl; }

protected:
  void Take(MemMngrCmpct32Base& other);
  void FreeBlocks();

  uint32_t* pNextCell = nullptr;
  uint32_t* pLastCell = nullptr;
  MemMngrBlock* pFrstBlock = nullptr;
  MemMngrBlock* pLastBlock = nullptr; // new blocks go here
  MemMngrRcycl32 rcycl;
  unsigned iObjSize = 0;
  int iCellSize = 0;
  int iCellsPerBlock = 0;
  int iNumLive = 0; // both pools and the spare cell
  int iNumBlocks = 0;
  int iPeakBlocks = 0;
  uint32_t* pSpare = nullptr;
};

// Pool of data containers of one size (cells without header). A container starts
// with its link (8 bytes) and its type word; a free cell has type word -1 and
// 0xAF bytes elsewhere. Cells are the container size in words, unpadded, so a
// container of an odd number of words is only 4-byte aligned: its link and any
// other 8-byte field go through memcpy.
class MemMngrDataCntnr : public MemMngrFreeList {
public:
  static constexpr int kNumPools = 11;

  MemMngrDataCntnr() = default;
  explicit MemMngrDataCntnr(int size) { Init(size); }
  ~MemMngrDataCntnr() { Clear(); }

  void Init(int size);
  // A container, not cleared.
  void* Alloc() {
    ++iNumAlloc;
    return TakeCell(false);
  }
  void Free(void* cntnr);
  void AddBlock() { PushBlock(false); }
  // Gives back blocks without containers once more than three blocks' worth of cells are free.
  void Compact();
  void Clear();

  unsigned GetCntnrSize() const { return iCntnrSize; }
  int GetNumAlloc() const { return iNumAlloc; }
  int GetAllocKB() const { return iNumBlocks * 4096; }
  int GetUsedKB() const { return static_cast<int>(static_cast<int64_t>(iNumAlloc) * iCellSize / 256); }

  // The pools of the eleven container sizes, set up at load time.
  static MemMngrDataCntnr& GetPool(int index) { return s_aPools[index]; }

private:
  static MemMngrDataCntnr s_aPools[kNumPools];

  int iNumAlloc = 0;
  unsigned iCntnrSize = 0;
};

// Memory of the data-container pools in KiB (shown by the desktop program).
extern "C" int GetUsedDynObjMem();
extern "C" int GetAllocDynObjMem();
