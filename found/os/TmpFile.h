// Temporary files that vanish with their handle: unbuffered page files
// (TmpFileHndl) and memory-mapped blocks (TmpFileMap).
#pragma once

#include "found/base/DString.h"

#include <cstddef>
#include <cstdint>

// A temporary file opened for reading and writing. The name is removed from the
// folder as soon as the file is open; the data goes when the handle is closed.
class TmpFileHndl {
public:
  TmpFileHndl() = default;
  ~TmpFileHndl() { Close(); }
  TmpFileHndl(const TmpFileHndl&) = delete;
  TmpFileHndl& operator=(const TmpFileHndl&) = delete;

  void Close();
  bool IsOpen() const { return iFd >= 0; }
  // True when transfers bypass the system's buffers (sector-aligned buffers,
  // offsets and lengths are then needed).
  bool IsUnbuffered() const;

  // Opens or creates the file (never through a symbolic link, mode 0600). With
  // noBuffering the file is opened for direct transfers where the file system
  // allows them, else buffered.
  bool Create(const char* path, bool noBuffering, DString* error);
  // Create, then sets the end of the file at the 64-bit size high:low.
  bool CreateSized(const char* path, bool noBuffering, int sizeLow, int sizeHigh, DString* error);

  // Position from the start of the file.
  bool Seek(int low, int high);
  bool Seek64(int64_t position);
  // The current position; the position does not move.
  bool Tell(int* low, int* high) const;
  bool Write(const void* data, int count, unsigned* written);
  bool Read(void* data, int count, unsigned* read);

private:
  int iFd = -1;
};

// A temporary file mapped into memory. Views are shared mappings of the file;
// the granularity of sizes and offsets is the page size.
class TmpFileMap {
public:
  TmpFileMap() = default;
  ~TmpFileMap() = default; // a plain record: the owner calls Close

  // Creates the file with the size (rounded up to the page size) and makes it
  // mappable; the view stays null.
  bool Create(int sizeLow, int sizeHigh, const char* path, DString* error);
  // Maps the whole file and keeps the address as the view.
  void* MapAll(DString* error);
  // Maps count bytes from the 64-bit offset; the view member is not changed.
  void* MapView(int offsetLow, int offsetHigh, int count, DString* error);
  // Unmaps the view, closes the file and clears every member.
  void Close();
  // Unmaps an address returned by MapView (null is ignored).
  static void UnmapView(void* address);
  // Size and offset granularity of mappings.
  static unsigned GetGranularity();
  // Writes a mapped range back to its file.
  static void FlushView(void* address, size_t size);
  // Asks the system to page out a range (memory or mapped); ignored where not offered.
  static void PageOut(void* address, size_t size);

  bool IsOpen() const { return iFd >= 0; }
  void* GetView() const { return pView; }
  int64_t GetSize() const { return static_cast<int64_t>(static_cast<uint64_t>(iSizeHigh) << 32 | iSizeLow); }

private:
  int iFd = -1;
  bool bMappable = false; // the file has its full size: views may be made
  void* pView = nullptr;
  uint32_t iSizeLow = 0;
  uint32_t iSizeHigh = 0;
};
