// Memory-manager settings, start-up and shut-down, the temporary folder and the
// memory blocks of pages and pools.
#include "kernel/core/MemMngr.h"

#include "kernel/core/CacheMngr.h"
#include "kernel/core/MemExcpt.h"

#include "found/cnfg/DAppData.h"
#include "found/cnfg/DSysCnfg.h"
#include "found/os/DOs.h"
#include "found/report/Report.h"

#include <cstdlib>

namespace {

constexpr unsigned kDfltPageSize = 8388608;
constexpr int kMinThreshold = 51;

DString& TempDir() {
  static DString dir;
  return dir;
}

DSysCnfg SysGeneral() { return DSysCnfg("", "general"); }

// The folder with '/' separators and a trailing '/'.
DString AsFolder(DString dir) {
  dir.Replace("\\", "/");
  if (!dir.IsEmpty() && dir.Right(1) != "/") dir += "/";
  return dir;
}

DString UserTmpSetting() {
  if (!DAppData::HasInstance() || !DAppData::Instance()->IsInit()) return DString();
  return DUserCnfg("Settings", false, DCnfg::eSttngPrdct).ReadString("tmp", DString());
}

} // namespace

unsigned& mmGetPageSize() {
  static unsigned size = 0;
  return size;
}

unsigned& mmGetPageSizeP2() {
  static unsigned shift = 0;
  return shift;
}

unsigned& mmGetAutoVctrThrshld() {
  static unsigned threshold = 16777205;
  return threshold;
}

CacheMngr& mmGetCacheMngr() {
  static CacheMngr cache;
  return cache;
}

DString mmGetTempFileDir() {
  DString& dir = TempDir();
  if (!dir.IsEmpty()) return dir;
  DString found = UserTmpSetting();
  if (found.IsEmpty()) found = SysGeneral().ReadString("temp path", DString());
  if (found.IsEmpty()) found = GetSysTempDir();
  dir = AsFolder(found);
  return dir;
}

bool mmSetTempFileDir(const DString& folder, bool persist) {
  // The folder must exist and be searchable; the working folder is never changed.
  if (folder.IsEmpty() || !IsDir(folder) || !PathAccess(folder, eAccessSearch)) return false;
  DString dir = AsFolder(folder);
  if (persist) DUserCnfg("Settings", true, DCnfg::eSttngPrdct).WriteString("tmp", dir);
  TempDir() = dir;
  return true;
}

DString GetMMTempFileName() { return CreateTempFileName(mmGetTempFileDir(), "vmt"); }

bool mmInit() {
  DString dir = mmGetTempFileDir();
  unsigned sector = 0;
  unsigned size = kDfltPageSize;
  if (GetSectorSize(dir, &sector) && sector != 0) {
    if (kDfltPageSize % sector != 0) size = (kDfltPageSize / sector + 1) * sector;
  } else {
    unsigned code = GetLastErr();
    mmSetTempFileDir(GetSysTempDir(), true);
    Report::UserWarning("MMS01: Failed to get sector size for directory '%s'. (ErrorCode=%d)\n"
                        "Make sure drive letter is included in the path.",
                        dir.GetStr(), static_cast<int>(code));
  }
  mmGetPageSize() = size;
  mmGetPageSizeP2() = static_cast<unsigned>(__builtin_ctz(size));

  CacheMngr& cache = mmGetCacheMngr();
  cache.Create();
  DSysCnfg general = SysGeneral();
  if (general.HasKey("minimal free RAM threshold")) {
    int value = general.ReadInt("minimal free RAM threshold", 0);
    if (value > 0) cache.SetMinFreeRAM(value < kMinThreshold ? kMinThreshold : value);
  }
  return true;
}

void mmExit() { mmGetCacheMngr().Destroy(); }

void FreeCache() { mmGetCacheMngr().FreeAll(); }

void FreeMinimalMem() { mmGetCacheMngr().FreeMinimalMem(); }

// ---- MappedMem ----

bool MappedMem::Alloc(int size, bool freeFirst) {
  if (pData) return false;
  if (size <= 0) throw MemExcpt("FMM02: not enough memory");
  CacheMngr& cache = mmGetCacheMngr();
  if (freeFirst) cache.FreeMinimalMem();
  if (cache.GetUseFileMapping()) {
    DString error;
    DString name = GetMMTempFileName();
    if (!map.Create(size, 0, name, &error)) {
      map.Close();
      throw MemExcpt("FMM01: " + error);
    }
    void* view = map.MapAll(&error);
    if (!view) {
      map.Close();
      throw MemExcpt("FMM02: " + error);
    }
    pData = view;
    bMapped = true;
  } else {
    // Aligned and padded to the mapping granularity, so that unbuffered
    // transfers can go straight from and to the block.
    size_t align = TmpFileMap::GetGranularity();
    size_t padded = (static_cast<size_t>(size) + align - 1) / align * align;
    pData = std::aligned_alloc(align, padded);
    if (!pData) throw MemExcpt("FMM02: not enough memory");
    bMapped = false;
  }
  iSize = static_cast<size_t>(size);
  return true;
}

void MappedMem::Free() {
  if (bMapped) map.Close();
  else std::free(pData);
  pData = nullptr;
  iSize = 0;
  bMapped = false;
}

void MappedMem::FlushAndTrim() {
  if (!pData) return;
  if (bMapped) TmpFileMap::FlushView(pData, iSize);
  TmpFileMap::PageOut(pData, iSize);
}
