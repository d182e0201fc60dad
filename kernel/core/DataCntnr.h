// DataCntnr: header of a type-tagged data container; DataCntnrHead: the head of an
// owner's chain of containers, with lookup that moves the container found to the front.
#pragma once

#include <cstddef>
#include <cstdint>

class DataCntnr {
public:
  DataCntnr(uint32_t type, DataCntnr* next) : pNext(next), uType(type) {}
  DataCntnr(const DataCntnr& other) = default;
  DataCntnr& operator=(const DataCntnr& other) = default;

  // Containers live in their owner's pools: constructed in place, never on the heap.
  static void* operator new(size_t, void* storage) { return storage; }
  static void operator delete(void*, void*) {}
  static void operator delete(void*) = delete;

  DataCntnr* GetNext() const { return pNext; }
  void SetNext(DataCntnr* next) { pNext = next; }
  uint32_t GetType() const { return uType; }

  DataCntnr* pNext;
  uint32_t uType;
};

// Base of an owner T, which supplies:
//   bool HasDataCntnr(uint32_t type) const;
//   DataCntnr* NewDataCntnr(uint32_t type);     // from its pools, link null; null when none
//   void DataCntnrDelete(DataCntnr* cntnr);     // back to its pool
//   void OnAddDataCntnr(DataCntnr* cntnr);
//   void OnRmvDataCntnr(DataCntnr* cntnr);
// The owner's destructor should empty the chain itself (RmvAllDataCntnrs) while
// its own members are still alive; this destructor then finds nothing to release.
template <class T>
class DataCntnrHead {
public:
  DataCntnrHead() : pFrst(nullptr) {}
  DataCntnrHead(const DataCntnrHead& other) : pFrst(other.pFrst) {}
  // Copies the link only: the chain is shared, not duplicated.
  DataCntnrHead& operator=(const DataCntnrHead& other) {
    pFrst = other.pFrst;
    return *this;
  }
  ~DataCntnrHead() { RmvAllDataCntnrs(); }

  // Forgets the chain without releasing it (storage set up afresh).
  void Init() { pFrst = nullptr; }

  // Releases every container front to back; the owner's hooks are not called.
  void RmvAllDataCntnrs() {
    DataCntnr* cntnr = pFrst;
    pFrst = nullptr;
    while (cntnr) {
      DataCntnr* next = cntnr->pNext;
      Owner()->DataCntnrDelete(cntnr);
      cntnr = next;
    }
  }

  DataCntnr* GetFrstDataCntnr() const { return pFrst; }

  // The first container of the type, moved to the front; null when absent.
  DataCntnr* GetDataCntnr(uint32_t type) const {
    DataCntnr* cntnr = pFrst;
    if (!cntnr || cntnr->uType == type) return cntnr;
    for (DataCntnr* prev = cntnr; (cntnr = prev->pNext) != nullptr; prev = cntnr) {
      if (cntnr->uType == type) {
        prev->pNext = cntnr->pNext;
        cntnr->pNext = pFrst;
        pFrst = cntnr;
        return cntnr;
      }
    }
    return nullptr;
  }

  // Pushes the container at the front; null does nothing.
  void AddDataCntnr(DataCntnr* cntnr) const {
    if (!cntnr) return;
    cntnr->pNext = pFrst;
    pFrst = cntnr;
    Owner()->OnAddDataCntnr(cntnr);
  }

  // Get or create: the container of the type, or a new one from the owner at the
  // front; null when the owner makes none.
  DataCntnr* AddDataCntnr(uint32_t type) const {
    if (Owner()->HasDataCntnr(type)) return GetDataCntnr(type);
    DataCntnr* cntnr = Owner()->NewDataCntnr(type);
    if (!cntnr) return nullptr;
    AddDataCntnr(cntnr);
    return cntnr;
  }
  DataCntnr* GetDataCntnrW(uint32_t type) const { return AddDataCntnr(type); }

  // Unlinks the container (from the head when prev is null); does not release it.
  void RmvDataCntnr(DataCntnr* cntnr, DataCntnr* prev) {
    if (!cntnr) return;
    if (prev) prev->pNext = cntnr->pNext;
    else pFrst = cntnr->pNext;
    cntnr->pNext = nullptr;
    Owner()->OnRmvDataCntnr(cntnr);
  }

  // Unlinks the first container of the type and hands it over unreleased; null when absent.
  DataCntnr* RmvDataCntnr(uint32_t type) {
    if (!Owner()->HasDataCntnr(type)) return nullptr;
    DataCntnr* prev = nullptr;
    for (DataCntnr* cntnr = pFrst; cntnr; prev = cntnr, cntnr = cntnr->pNext) {
      if (cntnr->uType == type) {
        RmvDataCntnr(cntnr, prev);
        return cntnr;
      }
    }
    return nullptr;
  }

  void DeleteDataCntnr(uint32_t type) {
    if (DataCntnr* cntnr = RmvDataCntnr(type)) Owner()->DataCntnrDelete(cntnr);
  }

private:
  T* Owner() const { return const_cast<T*>(static_cast<const T*>(this)); }

  mutable DataCntnr* pFrst;
};
