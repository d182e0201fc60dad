// VyrMarker: a per-object marks word with a per-type registry of 32 marker bits;
// VyrTmpIndex: a per-object temporary index with a per-type in-use flag.
//
// Each registry exists once per process: the library that owns a type declares
//   VYR_MARKER_EXTERN(T)        (in the type's header, after the class)
// and instantiates it in one of its sources with
//   VYR_MARKER_INSTANTIATE(T)
// (VYR_TMPINDEX_EXTERN / VYR_TMPINDEX_INSTANTIATE for the temporary index).
// The static members have default visibility and vague linkage, so a module that
// instantiates the template on its own still binds to the owner's registry.
#pragma once

#include <cstdint>

// The fatal error of the registries (Report.cpp); does not return in normal operation.
void VyrMarker_ReportRegError(const char* text);

#define VYR_TEMPLATE_EXPORT __attribute__((visibility("default")))

template <class T>
class VYR_TEMPLATE_EXPORT VyrMarker {
public:
  VyrMarker() : uMarks(0) {}
  VyrMarker(const VyrMarker& other) : uMarks(other.uMarks) {}
  VyrMarker& operator=(const VyrMarker& other) {
    uMarks = other.uMarks;
    return *this;
  }
  ~VyrMarker() {}

  // Resets the registry: entry i holds bit i, nothing registered.
  static void CreateMarker() {
    for (int i = 0; i < 32; ++i) vtmMarkerList[i] = 1u << i;
    iUsedMarker = 0;
  }
  static int GetNumRegisteredMarker() { return iUsedMarker; }

  // Hands out the next free bit (the one released last comes first); 0 after a report.
  static unsigned RegisterMarker() {
    if (iUsedMarker >= 32) {
      VyrMarker_ReportRegError("Maximum number of markers is reached. Marker can't be registered.");
      return 0;
    }
    return vtmMarkerList[iUsedMarker++];
  }

  // Reserves the given bit; 0 after a report.
  static unsigned RegisterMarker(unsigned bit) {
    if (iUsedMarker >= 32) {
      VyrMarker_ReportRegError("Maximum number of markers is reached. Marker can't be registered.");
      return 0;
    }
    if (vtmMarkerList[iUsedMarker] != bit) {
      int found = -1;
      for (int i = 0; i < 32; ++i) {
        if (vtmMarkerList[i] == bit) {
          found = i;
          break;
        }
      }
      if (found < 0) {
        VyrMarker_ReportRegError("requested marker does not exist.");
        return 0;
      }
      if (found < iUsedMarker) {
        VyrMarker_ReportRegError("requested marker is already in use.");
        return 0;
      }
      vtmMarkerList[found] = vtmMarkerList[iUsedMarker];
      vtmMarkerList[iUsedMarker] = bit;
    }
    return vtmMarkerList[iUsedMarker++];
  }

  // Gives a bit back: it becomes the next one handed out. A release with nothing
  // registered is ignored, so the count never leaves 0..32.
  static void UnRegisterMarker(unsigned bit) {
    if (iUsedMarker <= 0) return;
    vtmMarkerList[--iUsedMarker] = bit;
  }

  void SetMark(unsigned mask) const { uMarks |= mask; }
  void RmvMark(unsigned mask) const { uMarks &= ~mask; }
  bool GetMark(unsigned mask) const { return (uMarks & mask) != 0; }
  unsigned GetMarks() const { return uMarks; }

  // True when the object carries no bit that is free in the registry.
  bool CheckMark() const {
    if (iUsedMarker >= 32) return true;
    for (int i = iUsedMarker; i < 32; ++i)
      if (uMarks & vtmMarkerList[i]) return false;
    return true;
  }

protected:
  mutable uint32_t uMarks;

  static uint32_t vtmMarkerList[32];
  static int32_t iUsedMarker;
};

// The registry is in its reset state when the owning library is loaded.
template <class T>
uint32_t VyrMarker<T>::vtmMarkerList[32] = {
    1u << 0,  1u << 1,  1u << 2,  1u << 3,  1u << 4,  1u << 5,  1u << 6,  1u << 7,
    1u << 8,  1u << 9,  1u << 10, 1u << 11, 1u << 12, 1u << 13, 1u << 14, 1u << 15,
    1u << 16, 1u << 17, 1u << 18, 1u << 19, 1u << 20, 1u << 21, 1u << 22, 1u << 23,
    1u << 24, 1u << 25, 1u << 26, 1u << 27, 1u << 28, 1u << 29, 1u << 30, 1u << 31};
template <class T>
int32_t VyrMarker<T>::iUsedMarker = 0;

template <class T>
class VYR_TEMPLATE_EXPORT VyrTmpIndex {
public:
  VyrTmpIndex() {}
  VyrTmpIndex(const VyrTmpIndex& other) : iTmpIndx(other.iTmpIndx) {}
  VyrTmpIndex& operator=(const VyrTmpIndex& other) {
    iTmpIndx = other.iTmpIndx;
    return *this;
  }
  ~VyrTmpIndex() {}

  int GetTmpIndx() const { return iTmpIndx; }
  void SetTmpIndx(int index) { iTmpIndx = index; }

  static void RegisterTmpIndx() { bTmpIndxUsed = true; }
  static void UnRegisterTmpIndx() { bTmpIndxUsed = false; }
  static bool IsTmpIndxUsed() { return bTmpIndxUsed; }

protected:
  // Owners set every index (to -1) before use; -1 until then.
  int32_t iTmpIndx = -1;

  static bool bTmpIndxUsed;
};

template <class T>
bool VyrTmpIndex<T>::bTmpIndxUsed = false;

#define VYR_MARKER_EXTERN(T) extern template class VyrMarker<T>;
#define VYR_MARKER_INSTANTIATE(T) template class VyrMarker<T>;
#define VYR_TMPINDEX_EXTERN(T) extern template class VyrTmpIndex<T>;
#define VYR_TMPINDEX_INSTANTIATE(T) template class VyrTmpIndex<T>;
