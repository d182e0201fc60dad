// File-backed vector: page table, growth of the temporary file, page transfers
// and the page iterator.
#include "kernel/core/FileVctr.h"

#include "kernel/core/MemExcpt.h"

#include "found/os/DOs.h"
#include "found/report/Report.h"

#include <climits>
#include <cstring>

namespace {

int iAllocFileKB = 0;
int iMaxFileKB = 0;

void AddFileKB(int64_t kb) {
  iAllocFileKB += static_cast<int>(kb);
  if (iAllocFileKB > iMaxFileKB) iMaxFileKB = iAllocFileKB;
}

// The system's reason for the last failed transfer; a transfer that stopped short
// without an error code says so.
DString TransferError() {
  DString text = GetLastErrorText();
  return text.IsEmpty() ? DString("incomplete transfer") : text;
}

int64_t PageOffset(int p) { return static_cast<int64_t>(p) * mmGetPageSize(); }

} // namespace

int FileVctr::GetAllocFileMem() { return iAllocFileKB; }
int FileVctr::GetMaxFileMem() { return iMaxFileKB; }

FileVctr::~FileVctr() {
  Clear();
  file.Close();
}

bool FileVctr::Init(int n, int elemSize) {
  Clear();
  const int pageSize = static_cast<int>(mmGetPageSize());
  if (n < 0 || elemSize <= 0 || elemSize > pageSize) return false;
  iSize = n;
  iElemSize = elemSize;
  iElemPerPage = pageSize / elemSize;
  return Grow(n);
}

bool FileVctr::InitCopy(const void* source, int n, int elemSize) {
  if (!Init(n, elemSize)) return false;
  if (!source) return true;
  const int64_t total = static_cast<int64_t>(n) * elemSize;
  const int64_t perPage = static_cast<int64_t>(iElemPerPage) * elemSize;
  const auto* bytes = static_cast<const uint8_t*>(source);
  for (int p = 0; static_cast<int64_t>(p) * perPage < total; ++p) {
    int64_t from = static_cast<int64_t>(p) * perPage;
    int64_t count = total - from < perPage ? total - from : perPage;
    memcpy(FetchPage(p)->GetData(), bytes + from, static_cast<size_t>(count));
  }
  return true;
}

int FileVctr::GetNumPages() const {
  if (iElemPerPage <= 0) return 0;
  return static_cast<int>((static_cast<int64_t>(iCapacity) + iElemPerPage - 1) / iElemPerPage);
}

bool FileVctr::Grow(int n) {
  if (iCapacity >= n) return true;
  VyrDebugMsg trace(1, "FileVctr::Grow()");
  if (iElemPerPage <= 0) {
    const int pageSize = static_cast<int>(mmGetPageSize());
    if (iElemSize <= 0 || iElemSize > pageSize) return false;
    iElemPerPage = pageSize / iElemSize;
  }
  AddFileKB(-LaidOutKB());
  const int oldPages = GetNumPages();
  int64_t capacity = iCapacity == 0 ? (n > 16 ? n : 16) : iCapacity;
  while (capacity < n) capacity *= 2;
  iCapacity = capacity > INT_MAX ? INT_MAX : static_cast<int>(capacity);
  AddFileKB(LaidOutKB());
  const int pages = GetNumPages();
  if (pages == oldPages) return true;

  CachePage** table = new CachePage*[pages]();
  if (ppPages) memcpy(table, ppPages, sizeof(CachePage*) * oldPages);
  delete[] ppPages;
  ppPages = table;

  if (!file.IsOpen()) {
    DString name = GetMMTempFileName();
    Report::DebugMessage(1, "Creating file %s", name.GetStr());
    const int64_t size = PageOffset(pages);
    DString error;
    if (!file.CreateSized(name, true, static_cast<int>(static_cast<uint32_t>(size)),
                          static_cast<int>(static_cast<uint64_t>(size) >> 32), &error)) {
      file.Close();
      throw MemExcpt("FV01: " + error);
    }
  }
  // An open file needs no growing: pages beyond its end read as zeros and are
  // written in place when they go out.
  return true;
}

void FileVctr::ReadPage(CachePage* page, int p) {
  iFilePos = PageOffset(p);
  const int pageSize = static_cast<int>(mmGetPageSize());
  unsigned done = 0;
  if (!file.Seek64(iFilePos) || !file.Read(page->GetData(), pageSize, &done))
    throw MemExcpt("FV03: " + TransferError());
  // The part beyond the end of the file was never written: zeros.
  if (done < static_cast<unsigned>(pageSize)) memset(page->GetData() + done, 0, pageSize - done);
}

void FileVctr::WritePage(CachePage* page, int p) {
  iFilePos = PageOffset(p);
  const int pageSize = static_cast<int>(mmGetPageSize());
  unsigned done = 0;
  if (!file.Seek64(iFilePos) || !file.Write(page->GetData(), pageSize, &done) ||
      done != static_cast<unsigned>(pageSize))
    throw MemExcpt("FV04: " + TransferError());
}

CachePage* FileVctr::FetchPage(int p) {
  if (ppPages[p]) return ppPages[p];
  CacheMngr& cache = mmGetCacheMngr();
  CachePage* page = cache.GetPage(this);
  if (ppPages[p]) {
    // Filled while the page was being obtained: hand the new one straight back.
    NoUser standBy;
    page->SetOwner(&standBy);
    cache.ReleasePage(page, false);
    return ppPages[p];
  }
  ppPages[p] = page;
  page->SetPageNum(static_cast<uint32_t>(p));
  try {
    ReadPage(page, p);
  } catch (...) {
    cache.ReleasePage(page, false);
    throw;
  }
  return page;
}

void* FileVctr::GetElemPtr(int i) {
  const int p = i / iElemPerPage;
  return FetchPage(p)->GetData() + static_cast<size_t>(i - p * iElemPerPage) * iElemSize;
}

void FileVctr::PageOut(CachePage* page, bool write) {
  const uint32_t p = page->GetPageNum();
  if (!ppPages || p >= static_cast<uint32_t>(GetNumPages())) return;
  if (ppPages[p] == page) ppPages[p] = nullptr;
  if (write) WritePage(page, static_cast<int>(p));
}

void FileVctr::Clear() {
  AddFileKB(-LaidOutKB());
  // The file goes first: the released pages need not be written.
  file.Close();
  if (ppPages) {
    CacheMngr& cache = mmGetCacheMngr();
    const int pages = GetNumPages();
    for (int p = 0; p < pages; ++p)
      if (CachePage* page = ppPages[p]) cache.ReleasePage(page, false);
    delete[] ppPages;
    ppPages = nullptr;
  }
  iSize = 0;
  iCapacity = 0;
}

CachePage* FileVctr::SwapPage(int p, CachePage* held, bool relock) {
  CacheMngr& cache = mmGetCacheMngr();
  if (CachePage* page = ppPages[p]) {
    if (relock && page != held) {
      cache.UnlockPage(held);
      cache.LockPage(page);
    }
    return page;
  }
  if (!held) {
    CachePage* page = FetchPage(p);
    if (relock) cache.LockPage(page);
    return page;
  }
  const int old = static_cast<int>(held->GetPageNum());
  WritePage(held, old);
  ppPages[old] = nullptr;
  ppPages[p] = held;
  held->SetPageNum(static_cast<uint32_t>(p));
  ReadPage(held, p);
  return held;
}

// ---- page iterator ----

void FileVctr::PageItr::Frst() {
  iNumPages = pVctr ? static_cast<unsigned>(pVctr->GetNumPages()) : 0;
  iPage = 0;
  iPos = 0;
  if (iNumPages == 0) return;
  if (pPage) {
    pPage = pVctr->SwapPage(0, pPage, true);
  } else {
    pPage = pVctr->FetchPage(0);
    mmGetCacheMngr().LockPage(pPage);
  }
}

void FileVctr::PageItr::NextPage() {
  iPos = 0;
  if (++iPage < iNumPages) {
    pPage = pVctr->SwapPage(static_cast<int>(iPage), pPage, true);
  } else {
    mmGetCacheMngr().UnlockPage(pPage);
    pPage = nullptr;
  }
}

void FileVctr::PageItr::End() {
  if (pPage) mmGetCacheMngr().UnlockPage(pPage);
  pPage = nullptr;
  pVctr = nullptr;
  iNumPages = 0;
  iPage = 0;
}
