// RstrMap<T>: a raster map cut into pages lent by the page cache, with a
// temporary file of its own for the pages that leave memory. TmpPage: one
// scratch page of the same cache.
#pragma once

#include "found/base/DString.h"
#include "found/os/TmpFile.h"
#include "kernel/core/BitArr.h"
#include "kernel/core/CacheMngr.h"
#include "kernel/raster/IRstrMap.h"

#include <cstdint>

template <class T>
class VYR_RSTR_EXPORT RstrMap : public CacheUser, public IRstrMap<T> {
public:
  RstrMap() = default;
  ~RstrMap() override;

  // Sets the page geometry and creates the temporary file; a file that cannot
  // be created is reported as a warning ("RMX01"/"RMX02", also into err) and
  // leaves the map empty.
  bool Init(CacheMngr* cache, int sizeX, int sizeY, DString* err) override;
  void FreeMem() override;
  T GetVal(int x, int y) override { return *ReadPtr(x, y); }
  void SetVal(int x, int y, int w, int h, const T& v) override;
  void SetVal(int x, int y, const T& v) override { *WritePtr(x, y) = v; }
  void ReplaceVal(int x, int y, int w, int h, const T& oldV, const T& newV) override;
  // Lazy: pages take the value when they are next fetched.
  void SetAll(const T& v) override;
  // Lazy: pages pass through fn when they are next fetched; only the latest
  // function is pending.
  void Apply(void (*fn)(T*)) override;
  using IRstrMap<T>::RsmplBlock;
  void RsmplBlock(int x, int y, int w, int h, T* dst, int dstW, int dstH, int pad, int lvl, int plane,
                  int frameW, int sliceH, int numSlices, double zRatio) override;
  void RsmplBlock(int x, int y, double step, T* dst, int dstW, int dstH) override {
    RsmplBlock(x, y, step, step, dst, dstW, dstH);
  }
  void RsmplBlock(int x, int y, double stepX, double stepY, T* dst, int dstW, int dstH);
  void WriteBlock(int x, int y, int w, int h, const T* src, int pad) override;
  int GetNumPages() override { return iNumPages; }
  int GetPageSizeX() override { return iPgW; }
  int GetPageSizeY() override { return iPgH; }

  // The cache takes a page back; with write a dirty page goes to the file.
  void PageOut(CachePage* page, bool write) override;
  virtual void WritePage(CachePage* page, int pageNo);
  virtual void ReadPage(CachePage* page, int pageNo);
  virtual void FillPage(CachePage* page);
  // Called by Init once the page geometry is set.
  virtual void InitLayout() {}
  // The value at a pyramid zoom exponent; plain maps read the pixel itself.
  virtual T GetValLvl(int x, int y, int /*lvl*/) { return GetVal(x, y); }

  bool IsInit() const { return ppTable != nullptr; }
  // Gives every held page back to the cache, written to the file when asked.
  void ReleasePages(bool write);
  int GetSizeX() const { return iSizeX; }
  int GetSizeY() const { return iSizeY; }
  int GetPagesHeld() const { return iHeld; }
  bool IsDirty(int pageNo) const { return bDirty.Get(pageNo); }

protected:
  int PageNo(int x, int y) const { return (x >> iPgWShift) + (y >> iPgHShift) * iPagesPerRow; }
  int ElemOffset(int x, int y) const { return ((y & iPgHMask) << iPgWShift) + (x & iPgWMask); }
  // The values of page n, brought up to date.
  T* FetchPage(int n) { return n == iLastNo ? pLastData : Fetch(n); }
  T* ReadPtr(int x, int y) { return FetchPage(PageNo(x, y)) + ElemOffset(x, y); }
  T* WritePtr(int x, int y) {
    int n = PageNo(x, y);
    return (n == iLastNo && bLastDirty ? pLastData : GetPageMem(n)) + ElemOffset(x, y);
  }
  // The values of page n for writing: the page is marked dirty first.
  T* GetPageMem(int n) {
    bDirty.Set(n);
    T* values = FetchPage(n);
    bLastDirty = true; // the last page is n, its dirty bit set
    return values;
  }
  CachePage* GetTablePage(int n) const { return ppTable[n]; }
  void SetSizedFile(bool sized) { bSizedFile = sized; }

  int iSizeX = 0;
  int iSizeY = 0;
  int iNumPages = 0;
  int iPagesPerRow = 0;
  int iPagesPerCol = 0;
  T tFill{};
  int iValsPerPage = 0;
  int iPgWShift = 0;
  int iPgWMask = 0;
  int iPgHShift = 0;
  int iPgHMask = 0;
  int iPgW = 0;
  int iPgH = 0;
  CacheMngr* pCache = nullptr;

private:
  struct Reader;
  T* Fetch(int n);
  void ForgetLast() {
    iLastNo = -1;
    pLastData = nullptr;
    bLastDirty = false;
  }
  // Runs of one row inside one page: fn(values, count, column offset in the run).
  template <class Fn>
  void RowRuns(int x, int y, int w, bool write, Fn fn);
  [[noreturn]] void FileFailed(const char* what, int pageNo);

  int iPageBytes = 0;
  BitArr bDirty; // the page in memory differs from the file
  BitArr bFill;  // the page's content is the fill value
  BitArr bFunc;  // the pending function has not reached the page yet
  void (*pFn)(T*) = nullptr;
  bool bSizedFile = true;
  CachePage** ppTable = nullptr;
  int iLastNo = -1; // page number of the last page, -1 when none
  T* pLastData = nullptr;
  bool bLastDirty = false; // the last page's dirty bit is known to be set
  int iHeld = 0;
  TmpFileHndl hFile;
  DString sFileName;
};

// A single scratch page of the process-wide cache.
class TmpPage : public CacheUser {
public:
  TmpPage() = default;
  ~TmpPage() override;

  CachePage* GetPage();
  // The page's bytes, pinned until Unlock.
  void* Lock();
  void Unlock();
  int GetSize() const;
  void PageOut(CachePage* page, bool write) override;

private:
  CachePage* pPage = nullptr;
  int iPins = 0;
};

extern template class RstrMap<unsigned char>;
extern template class RstrMap<unsigned short>;
extern template class RstrMap<short>;
extern template class RstrMap<unsigned int>;
extern template class RstrMap<int>;
extern template class RstrMap<float>;
extern template class RstrMap<Hndl32>;
extern template class RstrMap<CnvrTblEntry*>;
