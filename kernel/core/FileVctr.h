// FileVctr: a growable array whose elements live in cache pages and go to the
// vector's own temporary file when the cache takes a page away.
#pragma once

#include "kernel/core/CacheMngr.h"

#include "found/os/TmpFile.h"

#include <cstdint>

class FileVctr : public CacheUser {
public:
  // Stand-by owner of a page that goes straight back to the cache.
  class NoUser : public CacheUser {
  public:
    void PageOut(CachePage*, bool) override {}
  };

  // Walks the elements page by page, holding one pinned page; a page not in
  // memory is read into the held page, so a walk does not go through the cache.
  class PageItr {
  public:
    explicit PageItr(FileVctr* vctr) : pVctr(vctr) {}
    PageItr(const PageItr&) = delete;
    PageItr& operator=(const PageItr&) = delete;
    ~PageItr() { End(); }

    void Frst();
    bool Cont() const { return iPage < iNumPages; }
    void Next() {
      if (iPage >= iNumPages) return;
      if (++iPos == pVctr->iElemPerPage) NextPage();
    }
    // Unpins the held page and forgets the vector.
    void End();
    void* GetElemPtr() const { return pPage->GetData() + static_cast<size_t>(iPos) * pVctr->iElemSize; }
    unsigned GetPageNum() const { return iPage; }
    int GetPos() const { return iPos; }

  private:
    void NextPage();

    unsigned iNumPages = 0;
    unsigned iPage = 0;
    int iPos = 0;
    FileVctr* pVctr;
    CachePage* pPage = nullptr;
  };

  FileVctr() = default;
  ~FileVctr() override;

  // Empties the vector, then lays it out for n elements of elemSize bytes (size n).
  bool Init(int n, int elemSize);
  // Init, then copies n elements from source (null: nothing copied).
  bool InitCopy(const void* source, int n, int elemSize);
  // Room for n elements (capacity 16, then doubled); the size is not changed.
  // Throws MemExcpt "FV01" when the temporary file cannot be made.
  bool Grow(int n);
  int GetNumPages() const;
  // Element i, its page fetched when needed; not pinned: valid until the next
  // page is fetched for any cache user. Throws MemExcpt "FV03" when a read fails.
  void* GetElemPtr(int i);
  // Releases the pages, deletes the file; size and capacity 0.
  void Clear();
  // Writes the page to the file with write (MemExcpt "FV04" on failure) and forgets it.
  void PageOut(CachePage* page, bool write) override;
  // Brings page p into the held (pinned) page unless p is in memory (then p is
  // returned, pinned in its place with relock).
  CachePage* SwapPage(int p, CachePage* held, bool relock);

  int GetSize() const { return iSize; }
  void SetSize(int n) { iSize = n; }
  int GetCapacity() const { return iCapacity; }
  int GetElemSize() const { return iElemSize; }
  int GetElemPerPage() const { return iElemPerPage; }
  bool HasFile() const { return file.IsOpen(); }

  // File memory laid out by all vectors, and its peak, in KB.
  static int GetAllocFileMem();
  static int GetMaxFileMem();

protected:
  CachePage* FetchPage(int p);
  void ReadPage(CachePage* page, int p);
  void WritePage(CachePage* page, int p);
  int64_t LaidOutKB() const { return static_cast<int64_t>(iElemSize) * iCapacity / 1024; }

  int iSize = 0;
  int iCapacity = 0;
  int iElemSize = 0;
  int iElemPerPage = 0;
  CachePage** ppPages = nullptr;
  TmpFileHndl file;
};

template <class T>
class FileVctrTyped : public FileVctr {
public:
  class PageItr : public FileVctr::PageItr {
  public:
    explicit PageItr(FileVctrTyped* vctr) : FileVctr::PageItr(vctr) {}
    T& Get() const { return *static_cast<T*>(GetElemPtr()); }
  };

  FileVctrTyped() { iElemSize = static_cast<int>(sizeof(T)); }
  bool Init(int n) { return FileVctr::Init(n, static_cast<int>(sizeof(T))); }
  bool InitCopy(const T* source, int n) { return FileVctr::InitCopy(source, n, static_cast<int>(sizeof(T))); }
  T* GetElemPtr(int i) { return static_cast<T*>(FileVctr::GetElemPtr(i)); }
  T& operator[](int i) { return *GetElemPtr(i); }
  // Appends one element.
  void Add(const T& value) {
    Grow(iSize + 1);
    *GetElemPtr(iSize) = value;
    ++iSize;
  }
};
