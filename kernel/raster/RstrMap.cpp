// RstrMap<T>: the paged raster map, TmpPage, and the paged instances.
#include "kernel/raster/RstrMap.h"

#include "found/os/DOs.h"
#include "found/report/Report.h"
#include "kernel/core/MemExcpt.h"
#include "kernel/core/MemMngr.h"
#include "kernel/raster/RstrRsmpl.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

namespace {

// The exponent of a power of two.
int Log2(int v) {
  int s = 0;
  while ((1 << s) < v) ++s;
  return s;
}

// The end of the page span that holds position p (pages of 1 << shift).
int64_t SpanEnd(int p, int shift) { return ((static_cast<int64_t>(p) >> shift) + 1) << shift; }

} // namespace

// Reads for the resampling: through the pages, or through the level read for a
// pyramid level above the base (exponent 2 and more).
template <class T>
struct RstrMap<T>::Reader {
  RstrMap<T>& map;
  int lvl;
  T Val(int x, int y) { return lvl >= 2 ? map.GetValLvl(x, y, lvl) : *map.ReadPtr(x, y); }
  void Row(int x, int y, int n, T* dst) {
    map.RowRuns(x, y, n, false,
                [dst](T* v, int count, int at) { std::memcpy(static_cast<void*>(dst + at), v, sizeof(T) * count); });
  }
  void StepRow(int x, int y, int n, T* dst) { map.RsmplBlock(x, y, n, 1, dst, n, 1, 0, -1, 0, 0, 0, 1, 1.0); }
};

template <class T>
RstrMap<T>::~RstrMap() {
  RstrMap<T>::FreeMem();
}

template <class T>
bool RstrMap<T>::Init(CacheMngr* cache, int sizeX, int sizeY, DString* err) {
  FreeMem();
  pCache = cache;
  if (!cache || sizeX < 0 || sizeY < 0) {
    pCache = nullptr;
    return false;
  }
  iSizeX = sizeX;
  iSizeY = sizeY;
  iPageBytes = static_cast<int>(mmGetPageSize());
  if (iPageBytes < static_cast<int>(sizeof(T))) { // the memory managers are not started
    pCache = nullptr;
    return false;
  }
  iValsPerPage = iPageBytes / static_cast<int>(sizeof(T));

  int width = 1024;
  if (sizeX > 0 && sizeX < 1024) {
    while (sizeX < width) width >>= 1;
    if (sizeX > width) width <<= 1;
  }
  iPgW = width;
  iPgWShift = Log2(width);
  iPgWMask = width - 1;
  iPagesPerRow = (sizeX >> iPgWShift) + ((sizeX & iPgWMask) ? 1 : 0);

  int rows = iPageBytes / (width * static_cast<int>(sizeof(T)));
  int height = 1;
  while (height * 2 <= rows) height *= 2;
  iPgH = height;
  iPgHShift = Log2(height);
  iPgHMask = height - 1;
  iPagesPerCol = (sizeY >> iPgHShift) + ((sizeY & iPgHMask) ? 1 : 0);
  int64_t pages = static_cast<int64_t>(iPagesPerRow) * iPagesPerCol;
  if (pages > INT_MAX / 2) {
    pCache = nullptr;
    return false;
  }
  iNumPages = static_cast<int>(pages);
  InitLayout();

  ppTable = new CachePage*[iNumPages > 0 ? iNumPages : 1]();
  bDirty.Create(iNumPages);
  bDirty.RmvAll();
  bFill.Create(iNumPages);
  bFill.SetAll();
  bFunc.Create(iNumPages);
  bFunc.RmvAll();
  iHeld = 0;
  ForgetLast();

  sFileName = GetMMTempFileName();
  DString text;
  bool made;
  if (bSizedFile) {
    int64_t bytes = static_cast<int64_t>(iNumPages) * iPageBytes;
    made = hFile.CreateSized(sFileName.GetStr(), true, static_cast<int>(static_cast<uint32_t>(bytes)),
                             static_cast<int>(bytes >> 32), &text);
  } else {
    made = hFile.Create(sFileName.GetStr(), true, &text);
  }
  if (!made) {
    DString msg = DString::Printf(bSizedFile ? "RMX01: %s" : "RMX02: %s", text.GetStr());
    FreeMem();
    if (err) *err = msg;
    Report::UserWarning("%s", msg.GetStr());
    return false;
  }
  return true;
}

template <class T>
void RstrMap<T>::FreeMem() {
  this->PreFreeMem();
  hFile.Close();
  if (ppTable) {
    for (int n = 0; n < iNumPages; ++n)
      if (ppTable[n]) pCache->ReleasePage(ppTable[n], false);
    delete[] ppTable;
    ppTable = nullptr;
  }
  pCache = nullptr;
  bDirty.Destroy();
  bFill.Destroy();
  bFunc.Destroy();
  ForgetLast();
  iHeld = 0;
}

template <class T>
T* RstrMap<T>::Fetch(int n) {
  CachePage* page = ppTable[n];
  if (!page) {
    page = pCache->GetPage(this);
    ppTable[n] = page;
    page->SetPageNum(static_cast<uint32_t>(n));
    ++iHeld;
    if (!bFill.Get(n)) {
      try {
        ReadPage(page, n);
      } catch (...) {
        pCache->ReleasePage(page, false);
        throw;
      }
    }
  }
  T* values = reinterpret_cast<T*>(page->GetData());
  if (bFill.Get(n)) {
    FillPage(page);
    bFill.Clr(n);
    bDirty.Set(n);
  }
  if (bFunc.Get(n)) {
    if (pFn) {
      for (int i = 0; i < iValsPerPage; ++i) pFn(values + i);
      bDirty.Set(n);
    }
    bFunc.Clr(n);
  }
  iLastNo = n;
  pLastData = values;
  bLastDirty = false;
  return values;
}

template <class T>
void RstrMap<T>::PageOut(CachePage* page, bool write) {
  if (!page) return;
  int n = static_cast<int>(page->GetPageNum());
  if (n < 0 || n >= iNumPages || !ppTable || ppTable[n] != page) return;
  if (n == iLastNo) ForgetLast();
  if (write && bDirty.Get(n)) {
    WritePage(page, n);
    bDirty.Clr(n);
  }
  ppTable[n] = nullptr;
  --iHeld;
}

template <class T>
void RstrMap<T>::FileFailed(const char* what, int pageNo) {
  DString sys = GetLastErrorText();
  if (sys.IsEmpty()) sys = "incomplete transfer";
  throw MemExcpt(DString::Printf("RMX03: Failed to %s page %d of temporary file %s.\n %s", what, pageNo,
                                 sFileName.GetStr(), sys.GetStr()));
}

template <class T>
void RstrMap<T>::WritePage(CachePage* page, int pageNo) {
  if (!page) return;
  iFilePos = static_cast<int64_t>(pageNo) << mmGetPageSizeP2();
  errno = 0;
  if (!hFile.Seek64(iFilePos)) FileFailed("seek to", pageNo);
  unsigned done = 0;
  if (!hFile.Write(page->GetData(), iPageBytes, &done) || done != static_cast<unsigned>(iPageBytes))
    FileFailed("write", pageNo);
}

template <class T>
void RstrMap<T>::ReadPage(CachePage* page, int pageNo) {
  if (!page) return;
  iFilePos = static_cast<int64_t>(pageNo) << mmGetPageSizeP2();
  errno = 0;
  if (!hFile.Seek64(iFilePos)) FileFailed("seek to", pageNo);
  unsigned done = 0;
  if (!hFile.Read(page->GetData(), iPageBytes, &done)) FileFailed("read", pageNo);
  // Past the end of a file that was not made at its full size: nothing stored.
  if (done < static_cast<unsigned>(iPageBytes)) std::memset(page->GetData() + done, 0, iPageBytes - done);
}

template <class T>
void RstrMap<T>::FillPage(CachePage* page) {
  if (!page || !page->GetData()) return;
  T* values = reinterpret_cast<T*>(page->GetData());
  std::fill(values, values + iValsPerPage, tFill);
}

template <class T>
template <class Fn>
void RstrMap<T>::RowRuns(int x, int y, int w, bool write, Fn fn) {
  int end = x + w;
  for (int col = x; col < end;) {
    int n = PageNo(col, y);
    int stop = static_cast<int>(std::min<int64_t>(end, SpanEnd(col, iPgWShift)));
    T* values = (write ? GetPageMem(n) : FetchPage(n)) + ElemOffset(col, y);
    fn(values, stop - col, col - x);
    col = stop;
  }
}

template <class T>
void RstrMap<T>::SetVal(int x, int y, int w, int h, const T& v) {
  if (w == 1 && h == 1) {
    SetVal(x, y, v);
  } else if (w == 1) {
    for (int row = y, end = y + h; row < end;) {
      int stop = static_cast<int>(std::min<int64_t>(end, SpanEnd(row, iPgHShift)));
      T* p = GetPageMem(PageNo(x, row)) + ElemOffset(x, row);
      for (; row < stop; ++row, p += iPgW) *p = v;
    }
  } else {
    for (int i = 0; i < h; ++i)
      RowRuns(x, y + i, w, true, [&v](T* p, int count, int) { std::fill(p, p + count, v); });
  }
}

template <class T>
void RstrMap<T>::WriteBlock(int x, int y, int w, int h, const T* src, int pad) {
  if (w == 1 && h == 1) {
    SetVal(x, y, *src);
  } else if (w == 1) {
    for (int row = y, end = y + h; row < end;) {
      int stop = static_cast<int>(std::min<int64_t>(end, SpanEnd(row, iPgHShift)));
      T* p = GetPageMem(PageNo(x, row)) + ElemOffset(x, row);
      for (; row < stop; ++row, p += iPgW, src += 1 + pad) *p = *src;
    }
  } else {
    for (int i = 0; i < h; ++i, src += w + pad)
      RowRuns(x, y + i, w, true,
              [src](T* p, int count, int at) { std::memcpy(static_cast<void*>(p), src + at, sizeof(T) * count); });
  }
}

template <class T>
void RstrMap<T>::ReplaceVal(int x, int y, int w, int h, const T& oldV, const T& newV) {
  for (int i = 0; i < h; ++i)
    RowRuns(x, y + i, w, true, [&](T* p, int count, int) {
      for (int j = 0; j < count; ++j)
        if (p[j] == oldV) p[j] = newV;
    });
}

template <class T>
void RstrMap<T>::SetAll(const T& v) {
  tFill = v;
  bFill.SetAll();
  ForgetLast();
}

template <class T>
void RstrMap<T>::Apply(void (*fn)(T*)) {
  pFn = fn;
  bFunc.SetAll();
  ForgetLast();
}

template <class T>
void RstrMap<T>::RsmplBlock(int x, int y, int w, int h, T* dst, int dstW, int dstH, int pad, int lvl, int plane,
                            int frameW, int sliceH, int numSlices, double zRatio) {
  if (!IsInit()) return;
  Reader rd{*this, lvl};
  rstrrsmpl::Full(rd, iSizeX, iSizeY, {x, y, w, h, dstW, dstH, pad, plane, frameW, sliceH, numSlices, zRatio},
                  dst);
}

template <class T>
void RstrMap<T>::RsmplBlock(int x, int y, double stepX, double stepY, T* dst, int dstW, int dstH) {
  if (!IsInit()) return;
  Reader rd{*this, -1};
  rstrrsmpl::Step(rd, iSizeX, iSizeY, x, y, stepX, stepY, dst, dstW, dstH);
}

template <class T>
void RstrMap<T>::ReleasePages(bool write) {
  if (!ppTable) return;
  for (int n = 0; n < iNumPages; ++n)
    if (ppTable[n]) pCache->ReleasePage(ppTable[n], write);
  if (!write) {
    iHeld = 0;
    bDirty.RmvAll();
  }
}

// ---- TmpPage ----

TmpPage::~TmpPage() {
  if (!pPage) return;
  CacheMngr& cache = mmGetCacheMngr();
  for (; iPins > 0; --iPins) cache.UnlockPage(pPage);
  cache.ReleasePage(pPage, false);
}

CachePage* TmpPage::GetPage() {
  if (!pPage) pPage = mmGetCacheMngr().GetPage(this);
  return pPage;
}

void* TmpPage::Lock() {
  CachePage* page = GetPage();
  mmGetCacheMngr().LockPage(page);
  ++iPins;
  return page->GetData();
}

void TmpPage::Unlock() {
  // Only a page pinned by Lock is unpinned.
  if (!pPage || iPins == 0) return;
  --iPins;
  mmGetCacheMngr().UnlockPage(pPage);
}

int TmpPage::GetSize() const { return static_cast<int>(mmGetPageSize()); }

void TmpPage::PageOut(CachePage* /*page*/, bool /*write*/) {
  pPage = nullptr;
  iPins = 0;
}

template class RstrMap<unsigned char>;
template class RstrMap<unsigned short>;
template class RstrMap<short>;
template class RstrMap<unsigned int>;
template class RstrMap<int>;
template class RstrMap<float>;
template class RstrMap<Hndl32>;
template class RstrMap<CnvrTblEntry*>;
