// Pool memory managers: fixed-size cells cut from 4 MiB blocks of MappedMem.
// MemMngrRcycl32 reuses freed cells at once, MemMngrCmpct32Base hands cells out
// in address order and leaves holes until its owner compacts, MemMngrDataCntnr
// keeps the image objects' data containers (one static pool per size).
#pragma once

#include "kernel/core/MemMngr.h"

#include <cstdint>

// One block of a pool.
struct MemMngrBlock {
  MemMngrBlock* pNext = nullptr;
  MappedMem mem;
  uint32_t* GetFrstCell() const { return static_cast<uint32_t*>(mem.GetData()); }
};

// Cells are a header word (bit 0 in use, bit 1 recycling pool) followed by the
// object; the object address is the cell + 4 bytes.
class MemMngrRcycl32 {
public:
  explicit MemMngrRcycl32(int objSize = 0);
  MemMngrRcycl32(const MemMngrRcycl32&) = delete;
  MemMngrRcycl32& operator=(const MemMngrRcycl32&) = delete;
  MemMngrRcycl32(MemMngrRcycl32&& other) noexcept { Take(other); }
  MemMngrRcycl32& operator=(MemMngrRcycl32&& other) noexcept;
  ~MemMngrRcycl32() { Clear(); }

  // Cell size and cells per block; no memory is taken.
  void Init(int objSize);
  void* Alloc();
  // Overwrites the object with 0xAF and recycles the cell; gives every block back
  // when the last object of a pool of several blocks goes.
  void Free(void* obj);
  void AddBlock();
  // Notifies "MM201" for objects still allocated, then frees every block.
  void Clear();

  int GetCellSize() const { return iCellSize; }
  int GetCellsPerBlock() const { return iCellsPerBlock; }
  unsigned GetNumAlloc() const { return iNumAlloc; }
  int GetNumBlocks() const { return iNumBlocks; }
  MemMngrBlock* GetFrstBlock() const { return pBlocks; }

private:
  void Take(MemMngrRcycl32& other);

  uint32_t* pFree = nullptr;     // a free cell's first 8 bytes link to the next
  uint32_t* pNextCell = nullptr; // next fresh cell of the newest block; null when used up
  uint32_t* pLastCell = nullptr;
  MemMngrBlock* pBlocks = nullptr; // newest first
  int iCellSize = 0;               // words, header included
  int iCellsPerBlock = 0;
  unsigned iNumAlloc = 0;
  int iNumBlocks = 0;
};

// Base of the compacting pools MemMngrCmpct32<T>: live cells have header 1,
// temporary records (header 3) live in the embedded recycling pool.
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

// Pool of data containers of one size. A container starts with its link (8 bytes)
// and its type word; a free cell has type word -1 and 0xAF bytes elsewhere.
class MemMngrDataCntnr {
public:
  static constexpr int kNumPools = 11;

  MemMngrDataCntnr() = default;
  explicit MemMngrDataCntnr(int size) { Init(size); }
  MemMngrDataCntnr(const MemMngrDataCntnr&) = delete;
  MemMngrDataCntnr& operator=(const MemMngrDataCntnr&) = delete;
  ~MemMngrDataCntnr() { Clear(); }

  void Init(int size);
  // A container, not cleared.
  void* Alloc();
  void Free(void* cntnr);
  void AddBlock();
  // Gives back blocks without containers once more than three blocks' worth of cells are free.
  void Compact();
  void Clear();

  unsigned GetCntnrSize() const { return iCntnrSize; }
  unsigned GetCellSize() const { return iCellSize; }
  int GetCellsPerBlock() const { return iCellsPerBlock; }
  int GetNumAlloc() const { return iNumAlloc; }
  int GetNumBlocks() const { return iNumBlocks; }
  int GetAllocKB() const { return iNumBlocks * 4096; }
  int GetUsedKB() const { return static_cast<int>(static_cast<int64_t>(iNumAlloc) * iCellSize / 256); }

  // The pools of the eleven container sizes, set up at load time.
  static MemMngrDataCntnr& GetPool(int index) { return s_aPools[index]; }

private:
  static MemMngrDataCntnr s_aPools[kNumPools];

  uint32_t* pFree = nullptr;
  uint32_t* pNextCell = nullptr;
  uint32_t* pLastCell = nullptr;
  MemMngrBlock* pBlocks = nullptr; // newest first
  unsigned iCellSize = 0;          // words, no header
  int iCellsPerBlock = 0;
  int iNumAlloc = 0;
  int iNumBlocks = 0;
  unsigned iCntnrSize = 0;
};

// Memory of the data-container pools in KiB (shown by the desktop program).
extern "C" int GetUsedDynObjMem();
extern "C" int GetAllocDynObjMem();
