// Settings and start-up of the engine's memory managers, and MappedMem, the
// memory block behind every cache page and pool block.
#pragma once

#include "found/base/DString.h"
#include "found/os/TmpFile.h"

#include <cstddef>

class CacheMngr;

// Page size in bytes (8 MiB after mmInit) and its shift (the index of its lowest set bit).
unsigned& mmGetPageSize();
unsigned& mmGetPageSizeP2();
// Size in bytes beyond which the engine's automatic vectors move to a FileVctr.
unsigned& mmGetAutoVctrThrshld();

// Works out the temporary folder and the page size, sets up the process-wide
// cache and its free-RAM threshold. Always true.
bool mmInit();
// Shuts the process-wide cache down; throws MemExcpt when pages are still in use.
void mmExit();
// The folder of the temporary files (ending with '/'), worked out on first use.
DString mmGetTempFileDir();
// Sets the folder when it exists and can be entered; with persist also stores it
// in the user settings. False (nothing changed) otherwise.
bool mmSetTempFileDir(const DString& folder, bool persist);
// A new unique file in the temporary folder ("vmt" prefix); the file is created.
DString GetMMTempFileName();
// The process-wide page cache, built on first call.
CacheMngr& mmGetCacheMngr();
// Release every page of the process-wide cache / trim it to its free-RAM threshold.
void FreeCache();
void FreeMinimalMem();

// A block of memory: a mapped temporary file while the cache maps files, else
// heap memory aligned for unbuffered transfers. The kind is fixed at allocation.
class MappedMem {
public:
  MappedMem() = default;
  ~MappedMem() { Free(); }
  MappedMem(const MappedMem&) = delete;
  MappedMem& operator=(const MappedMem&) = delete;

  // False when the block already holds memory; throws MemExcpt when none can be had.
  // With freeFirst the process-wide cache first trims itself to its threshold.
  bool Alloc(int size, bool freeFirst);
  void Free();
  bool IsAlloc() const { return pData != nullptr; }
  void* GetData() const { return pData; }
  size_t GetSize() const { return iSize; }
  // A mapped block starts as zeros (a fresh file); a heap block holds garbage.
  bool IsMapped() const { return bMapped; }
  // Writes a mapped block to its file and lets the system drop its resident pages.
  void FlushAndTrim();

private:
  TmpFileMap map;
  void* pData = nullptr;
  size_t iSize = 0;
  bool bMapped = false;
};
