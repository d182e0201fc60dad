// Container templates: DVector (plain data), DVectorSafe (elements with resources),
// DList, DIndxList, DMap, DISet, DSet, DBuffer and their iterators.
#pragma once

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <set>
#include <type_traits>
#include <utility>

namespace dcntnr {
// Capacity rule: 0 becomes 16, then doubled until it holds the needed count.
inline int GrownCapacity(int capacity, int needed) {
  long long c = capacity <= 0 ? 16 : capacity;
  while (c < needed) c *= 2;
  return c > INT_MAX ? INT_MAX : static_cast<int>(c);
}
} // namespace dcntnr

// ---------------------------------------------------------------- DVector

template <class T>
class DVector {
  static_assert(std::is_trivially_copyable_v<T>, "DVector holds plain data; use DVectorSafe");

public:
  DVector() = default;
  explicit DVector(bool zeroFill) : bZero(zeroFill) {}
  DVector(const DVector& other) : bZero(other.bZero) {
    if (other.iCount > 0) {
      Realloc(dcntnr::GrownCapacity(0, other.iCount));
      std::memcpy(static_cast<void*>(pData), other.pData, sizeof(T) * other.iCount);
      iCount = other.iCount;
    }
  }
  DVector(DVector&& other) noexcept
      : iCount(other.iCount), iCapacity(other.iCapacity), pData(other.pData), bZero(other.bZero) {
    other.iCount = other.iCapacity = 0;
    other.pData = nullptr;
  }
  DVector& operator=(const DVector& other) {
    if (this == &other) return *this;
    if (other.iCount > iCapacity) Realloc(dcntnr::GrownCapacity(iCapacity, other.iCount));
    if (other.iCount > 0) std::memcpy(static_cast<void*>(pData), other.pData, sizeof(T) * other.iCount);
    iCount = other.iCount;
    return *this;
  }
  DVector& operator=(DVector&& other) noexcept {
    if (this != &other) {
      Free();
      iCount = other.iCount;
      iCapacity = other.iCapacity;
      pData = other.pData;
      bZero = other.bZero;
      other.iCount = other.iCapacity = 0;
      other.pData = nullptr;
    }
    return *this;
  }
  ~DVector() { Free(); }

  int Add(const T& value) {
    if (iCount == INT_MAX) {
      pData[iCount - 1] = value;
      return iCount - 1;
    }
    if (iCount >= iCapacity) {
      T copy = value; // the value may live inside the array
      Realloc(dcntnr::GrownCapacity(iCapacity, iCount + 1));
      pData[iCount] = copy;
    } else {
      pData[iCount] = value;
    }
    return iCount++;
  }
  T& AtGrow(int index) {
    if (index >= iCount) SetSize(index + 1); // new elements are zero with the flag set
    return pData[index];
  }
  T& operator[](int index) { return AtGrow(index); }
  const T& operator[](int index) const { return pData[index]; }
  const T& GetAt(int index) const { return pData[index]; }
  void Reserve(int n) {
    if (n > iCapacity) Realloc(dcntnr::GrownCapacity(iCapacity, n));
  }
  // Grows or shrinks the count (capacity never shrinks).
  void SetSize(int n) {
    if (n < 0) n = 0;
    if (n > iCapacity) Realloc(dcntnr::GrownCapacity(iCapacity, n));
    else if (n > iCount && bZero) std::memset(static_cast<void*>(pData + iCount), 0, sizeof(T) * (n - iCount));
    iCount = n;
  }
  void Insert(int index, const T& value) {
    if (index >= iCount) {
      AtGrow(index) = value;
      return;
    }
    T copy = value;
    Add(copy);
    std::memmove(static_cast<void*>(pData + index + 1), pData + index, sizeof(T) * (iCount - 1 - index));
    pData[index] = copy;
  }
  void RmvAt(int index) {
    if (index < 0 || index >= iCount) return;
    std::memmove(static_cast<void*>(pData + index), pData + index + 1, sizeof(T) * (iCount - index - 1));
    --iCount;
  }
  // Index of the first equal element, or -1.
  int Find(const T& value) const {
    for (int i = 0; i < iCount; ++i)
      if (pData[i] == value) return i;
    return -1;
  }
  T Pop() { return pData[--iCount]; }
  void Clear() { iCount = 0; }
  void RmvAll() { Free(); }

  int GetSize() const { return iCount; }
  int Size() const { return iCount; }
  int GetCount() const { return iCount; }
  int GetCapacity() const { return iCapacity; }
  bool IsEmpty() const { return iCount == 0; }
  bool IsZeroFill() const { return bZero; }
  T* GetData() { return pData; }
  const T* GetData() const { return pData; }
  T& Last() { return pData[iCount - 1]; }
  T* begin() { return pData; }
  T* end() { return pData + iCount; }
  const T* begin() const { return pData; }
  const T* end() const { return pData + iCount; }

  // Removes the element at index; following elements move down.
  void RmvShift(int index) { RmvAt(index); }

private:
  void Realloc(int capacity) {
    T* data = static_cast<T*>(::operator new[](sizeof(T) * static_cast<size_t>(capacity)));
    if (bZero && capacity > iCount)
      std::memset(static_cast<void*>(data + iCount), 0, sizeof(T) * static_cast<size_t>(capacity - iCount));
    if (pData && iCount > 0) std::memcpy(static_cast<void*>(data), pData, sizeof(T) * static_cast<size_t>(iCount));
    ::operator delete[](pData);
    pData = data;
    iCapacity = capacity;
  }
  void Free() {
    ::operator delete[](pData);
    pData = nullptr;
    iCount = iCapacity = 0;
  }

  int iCount = 0;
  int iCapacity = 0;
  T* pData = nullptr;
  bool bZero = true;
};

template <class T>
class DVectorItr {
public:
  DVectorItr() = default;
  explicit DVectorItr(const DVector<T>* vector) : pVctr(vector), iIndx(0) {}
  ~DVectorItr() { pVctr = nullptr; }
  void SetVctr(const DVector<T>* vector) {
    pVctr = vector;
    iIndx = 0;
  }
  const DVector<T>* GetVctr() const { return pVctr; }
  void Frst() { iIndx = 0; }
  void Last() { iIndx = pVctr ? pVctr->GetSize() - 1 : -1; }
  void Next() { ++iIndx; }
  void Prev() { --iIndx; }
  int Indx() const { return iIndx; }
  bool Cont() const { return pVctr && iIndx >= 0 && iIndx < pVctr->GetSize(); }
  T& Crnt() const { return const_cast<T&>(pVctr->GetAt(iIndx)); }
  T& operator*() const { return Crnt(); }
  T* operator->() const { return &Crnt(); }
  int Size() const { return pVctr ? pVctr->GetSize() : 0; }
  // Removes the current element; the index then addresses the element that followed.
  // True when the removed element was the last one.
  bool Rmv() const {
    auto* v = const_cast<DVector<T>*>(pVctr);
    v->RmvAt(iIndx);
    return iIndx == v->GetSize();
  }

private:
  const DVector<T>* pVctr = nullptr;
  int iIndx = 0;
};

// ---------------------------------------------------------------- DVectorSafe

template <class T>
class DVectorSafe {
public:
  DVectorSafe() = default;
  DVectorSafe(const DVectorSafe& other) {
    if (other.iCount > 0) {
      Realloc(dcntnr::GrownCapacity(0, other.iCount));
      for (int i = 0; i < other.iCount; ++i) new (pData + i) T(other.pData[i]);
      iCount = other.iCount;
    }
  }
  DVectorSafe(DVectorSafe&& other) noexcept : iCount(other.iCount), iCapacity(other.iCapacity), pData(other.pData) {
    other.iCount = other.iCapacity = 0;
    other.pData = nullptr;
  }
  DVectorSafe& operator=(const DVectorSafe& other) {
    if (this == &other) return *this;
    DestroyAll();
    if (other.iCount > iCapacity) Realloc(dcntnr::GrownCapacity(iCapacity, other.iCount));
    for (int i = 0; i < other.iCount; ++i) new (pData + i) T(other.pData[i]);
    iCount = other.iCount;
    return *this;
  }
  DVectorSafe& operator=(DVectorSafe&& other) noexcept {
    if (this != &other) {
      RmvAll();
      iCount = other.iCount;
      iCapacity = other.iCapacity;
      pData = other.pData;
      other.iCount = other.iCapacity = 0;
      other.pData = nullptr;
    }
    return *this;
  }
  ~DVectorSafe() { RmvAll(); }

  int Add(const T& value) {
    if (iCount == INT_MAX) {
      pData[iCount - 1] = value;
      return iCount - 1;
    }
    if (iCount >= iCapacity) {
      T copy(value); // the value may live inside the array
      Realloc(dcntnr::GrownCapacity(iCapacity, iCount + 1));
      new (pData + iCount) T(std::move(copy));
    } else {
      new (pData + iCount) T(value);
    }
    return iCount++;
  }
  T& AtGrow(int index) {
    if (index >= iCount) SetSize(index + 1);
    return pData[index];
  }
  T& operator[](int index) { return AtGrow(index); }
  const T& operator[](int index) const { return pData[index]; }
  const T& GetAt(int index) const { return pData[index]; }
  // Grows the count to n with empty new elements; never shrinks.
  void SetSize(int n) {
    if (n <= iCount) return;
    if (n > iCapacity) Realloc(dcntnr::GrownCapacity(iCapacity, n));
    for (int i = iCount; i < n; ++i) new (pData + i) T();
    iCount = n;
  }
  // Reallocates for n elements and sets the count to n.
  void Grow(int n) {
    if (n < iCount) {
      for (int i = n; i < iCount; ++i) pData[i].~T();
      iCount = n;
    }
    Realloc(dcntnr::GrownCapacity(iCapacity, n));
    SetSize(n);
  }
  void Reserve(int n) {
    if (n > iCapacity) Realloc(dcntnr::GrownCapacity(iCapacity, n));
  }
  T Pop() {
    T value(std::move(pData[iCount - 1]));
    pData[--iCount].~T();
    return value;
  }
  void RmvAt(int index) {
    if (index < 0 || index >= iCount) return;
    for (int i = index; i + 1 < iCount; ++i) pData[i] = std::move(pData[i + 1]);
    pData[--iCount].~T();
  }
  void Insert(int index, const T& value) {
    if (index >= iCount) {
      AtGrow(index) = value;
      return;
    }
    T copy(value);
    Add(T());
    for (int i = iCount - 1; i > index; --i) pData[i] = std::move(pData[i - 1]);
    pData[index] = std::move(copy);
  }
  int Find(const T& value) const {
    for (int i = 0; i < iCount; ++i)
      if (pData[i] == value) return i;
    return -1;
  }
  void Clear() { DestroyAll(); }
  void RmvAll() {
    DestroyAll();
    ::operator delete[](static_cast<void*>(pData));
    pData = nullptr;
    iCapacity = 0;
  }

  int GetSize() const { return iCount; }
  int Size() const { return iCount; }
  int GetCount() const { return iCount; }
  int GetCapacity() const { return iCapacity; }
  bool IsEmpty() const { return iCount == 0; }
  T* GetData() { return pData; }
  const T* GetData() const { return pData; }
  T& Last() { return pData[iCount - 1]; }
  T* begin() { return pData; }
  T* end() { return pData + iCount; }
  const T* begin() const { return pData; }
  const T* end() const { return pData + iCount; }

private:
  void DestroyAll() {
    for (int i = 0; i < iCount; ++i) pData[i].~T();
    iCount = 0;
  }
  // CopyItems: copy-construct into the new array, destroy in the old one.
  void Realloc(int capacity) {
    T* data = static_cast<T*>(::operator new[](sizeof(T) * static_cast<size_t>(capacity)));
    for (int i = 0; i < iCount; ++i) {
      new (data + i) T(pData[i]);
      pData[i].~T();
    }
    ::operator delete[](static_cast<void*>(pData));
    pData = data;
    iCapacity = capacity;
  }

  int iCount = 0;
  int iCapacity = 0;
  T* pData = nullptr;
};

template <class T>
class DVectorSafeItr {
public:
  explicit DVectorSafeItr(const DVectorSafe<T>* vector) : pVctr(vector), iIndx(0) {}
  const DVectorSafe<T>* GetVctr() const { return pVctr; }
  void Frst() { iIndx = 0; }
  void Last() { iIndx = pVctr->GetSize() - 1; }
  void Next() { ++iIndx; }
  void Prev() { --iIndx; }
  int Indx() const { return iIndx; }
  bool Cont() const { return iIndx >= 0 && iIndx < pVctr->GetSize(); }
  T& Crnt() const { return const_cast<T&>(pVctr->GetAt(iIndx)); }
  T& operator*() const { return Crnt(); }
  T* operator->() const { return &Crnt(); }
  int Size() const { return pVctr->GetSize(); }
  bool Rmv() const {
    auto* v = const_cast<DVectorSafe<T>*>(pVctr);
    v->RmvAt(iIndx);
    return iIndx == v->GetSize();
  }

private:
  const DVectorSafe<T>* pVctr;
  int iIndx;
};

// ---------------------------------------------------------------- DList

template <class T>
class DListItr;

template <class T>
class DList {
public:
  struct Node {
    T value;
    Node* pNext;
  };

  DList() = default;
  DList(const DList& other) { Copy(other); }
  DList& operator=(const DList& other) {
    if (this != &other) Copy(other);
    return *this;
  }
  ~DList() { RmvAll(); }

  void Add(const T& value) {
    Node* node = new Node{value, nullptr};
    if (pLast) pLast->pNext = node;
    else pFirst = node;
    pLast = node;
    ++iCount;
  }
  void AddHead(const T& value) {
    Node* node = new Node{value, pFirst};
    pFirst = node;
    if (!pLast) pLast = node;
    ++iCount;
  }
  T RmvHead() {
    Node* node = pFirst;
    T value(std::move(node->value));
    pFirst = node->pNext;
    if (pLast == node) pLast = nullptr;
    delete node;
    --iCount;
    return value;
  }
  void RmvNode(Node* node, Node* prev) {
    if (prev) prev->pNext = node->pNext;
    else pFirst = node->pNext;
    if (pLast == node) pLast = prev;
    delete node;
    --iCount;
  }
  void RmvAll() {
    Node* node = pFirst;
    while (node) {
      Node* next = node->pNext;
      delete node;
      node = next;
    }
    pFirst = pLast = nullptr;
    iCount = 0;
  }
  void Copy(const DList& other) {
    RmvAll();
    for (Node* n = other.pFirst; n; n = n->pNext) Add(n->value);
  }

  int GetSize() const { return iCount; }
  int Size() const { return iCount; }
  bool IsEmpty() const { return iCount == 0; }
  Node* GetFirst() const { return pFirst; }
  Node* GetLast() const { return pLast; }
  T& Head() { return pFirst->value; }
  T& Tail() { return pLast->value; }

private:
  friend class DListItr<T>;
  Node* pFirst = nullptr;
  Node* pLast = nullptr;
  int iCount = 0;
};

template <class T>
class DListItr {
  using Node = typename DList<T>::Node;

public:
  explicit DListItr(const DList<T>* list = nullptr) : pList(list) {}
  DListItr(const DListItr&) = default;
  DListItr& operator=(const DListItr&) = default;

  void SetList(const DList<T>* list) {
    pList = list;
    pCrnt = nullptr;
    pPrev = nullptr;
    bFrstRmvd = false;
  }
  const DList<T>* GetList() const { return pList; }
  void Frst() {
    pCrnt = pList ? pList->pFirst : nullptr;
    pPrev = nullptr;
    bFrstRmvd = false;
  }
  bool Cont() const { return pCrnt != nullptr; }
  void Next() {
    if (pCrnt || !bFrstRmvd) {
      pPrev = pCrnt;
      pCrnt = pCrnt ? pCrnt->pNext : nullptr;
    } else {
      pCrnt = pList->pFirst;
      pPrev = nullptr;
    }
    bFrstRmvd = false;
  }
  T& Crnt() const { return pCrnt->value; }
  T& operator*() const { return pCrnt->value; }
  T* operator->() const { return &pCrnt->value; }
  int Size() const { return pList ? pList->iCount : 0; }
  bool Find(const T& value) {
    Frst();
    while (pCrnt && !(pCrnt->value == value)) Next();
    return pCrnt != nullptr;
  }
  // Removes the current element; call Next before the next removal or insertion.
  void Rmv(DList<T>* list) {
    if (!pCrnt) return;
    Node* prev = pPrev;
    list->RmvNode(pCrnt, prev);
    pCrnt = prev;
    pPrev = nullptr;
    if (!prev) bFrstRmvd = true;
  }
  // Inserts a copy of the value in front of the current element.
  void AddBefore(const T& value, DList<T>* list) {
    if (pPrev) {
      Node* node = new Node{value, pPrev->pNext};
      pPrev->pNext = node;
      if (list->pLast == pPrev) list->pLast = node;
      pPrev = node;
      ++list->iCount;
    } else {
      list->AddHead(value);
      if (pCrnt) pPrev = list->pFirst;
      else {
        pCrnt = list->pFirst;
        pPrev = nullptr;
      }
      bFrstRmvd = false;
    }
  }

private:
  const DList<T>* pList = nullptr;
  Node* pCrnt = nullptr;
  Node* pPrev = nullptr;
  bool bFrstRmvd = false;
};

// ---------------------------------------------------------------- DIndxList

// Values in insertion order, unique by key; the values live in an ordered index.
template <class T, class K>
class DIndxList {
public:
  struct Entry;
  struct Link {
    Link* pNext = nullptr;
    Link* pPrev = nullptr;
  };
  struct Entry : Link {
    T value;
    K key;
    Entry(const T& v, const K& k) : value(v), key(k) {}
  };
  using Index = std::map<K, Entry>;

  // Iterator over the elements in order; derived iterators may present each element differently.
  class ElemItr {
  public:
    explicit ElemItr(const DIndxList* list) : pList(list), pCrnt(list ? list->pFirst : nullptr) {}
    virtual ~ElemItr() = default;
    void Frst() { pCrnt = pList ? pList->pFirst : nullptr; }
    bool Cont() const { return pCrnt != nullptr; }
    void Next() {
      if (pCrnt) pCrnt = pCrnt->pNext;
    }
    virtual T& Crnt() const { return static_cast<Entry*>(pCrnt)->value; }
    virtual T& operator*() const { return Crnt(); }
    virtual T* operator->() const { return &Crnt(); }
    const K& Key() const { return static_cast<Entry*>(pCrnt)->key; }

  protected:
    const DIndxList* pList;
    Link* pCrnt;
  };

  DIndxList() = default;
  DIndxList(const DIndxList& other) { CopyFrom(other); }
  DIndxList& operator=(const DIndxList& other) {
    if (this != &other) {
      RmvAll();
      CopyFrom(other);
    }
    return *this;
  }
  ~DIndxList() { RmvAll(); }

  void Add(const T& value, const K& key) {
    auto it = mIndex.find(key);
    if (it != mIndex.end()) {
      it->second.value = value;
      return;
    }
    Entry& e = mIndex.emplace(key, Entry(value, key)).first->second;
    LinkLast(&e);
  }
  void AddLast(const T& value, const K& key) {
    auto it = mIndex.find(key);
    if (it == mIndex.end()) {
      Add(value, key);
      return;
    }
    Entry& e = it->second;
    e.value = value;
    if (pLast == &e) return;
    Unlink(&e);
    LinkLast(&e);
  }
  bool Rmv(const K& key) {
    auto it = mIndex.find(key);
    if (it == mIndex.end()) return false;
    Unlink(&it->second);
    mIndex.erase(it);
    return true;
  }
  bool Contains(const K& key) const { return mIndex.find(key) != mIndex.end(); }
  // Pointer to the value of the key, or null.
  T* Find(const K& key) {
    auto it = mIndex.find(key);
    return it == mIndex.end() ? nullptr : &it->second.value;
  }
  const T* Find(const K& key) const {
    auto it = mIndex.find(key);
    return it == mIndex.end() ? nullptr : &it->second.value;
  }
  void RmvAll() {
    mIndex.clear();
    pFirst = pLast = nullptr;
  }
  int GetSize() const { return static_cast<int>(mIndex.size()); }
  int Size() const { return GetSize(); }
  bool IsEmpty() const { return mIndex.empty(); }

private:
  void LinkLast(Entry* e) {
    e->pNext = nullptr;
    e->pPrev = pLast;
    if (pLast) pLast->pNext = e;
    else pFirst = e;
    pLast = e;
  }
  void Unlink(Entry* e) {
    if (e->pPrev) e->pPrev->pNext = e->pNext;
    else pFirst = e->pNext;
    if (e->pNext) e->pNext->pPrev = e->pPrev;
    else pLast = e->pPrev;
    e->pNext = e->pPrev = nullptr;
  }
  void CopyFrom(const DIndxList& other) {
    for (Link* l = other.pFirst; l; l = l->pNext) {
      auto* e = static_cast<Entry*>(l);
      Add(e->value, e->key);
    }
  }

  Link* pFirst = nullptr;
  Link* pLast = nullptr;
  Index mIndex;
};

// ---------------------------------------------------------------- DMap, DISet

// Ordered map; DString keys order by unsigned bytes.
template <class K, class T>
class DMap : public std::map<K, T> {
public:
  using Base = std::map<K, T>;
  using Base::Base;
  typename Base::iterator Find(const K& key) { return Base::find(key); }
  typename Base::const_iterator Find(const K& key) const { return Base::find(key); }
  bool Contains(const K& key) const { return Base::find(key) != Base::end(); }
  // The stored value of the key, or a default value when absent (null for pointers).
  T FindValue(const K& key) const {
    auto it = Base::find(key);
    return it == Base::end() ? T() : it->second;
  }
  bool Rmv(const K& key) { return Base::erase(key) > 0; }
  void RmvAll() { Base::clear(); }
  int GetSize() const { return static_cast<int>(Base::size()); }
};

class DISet : public std::set<int> {
public:
  using std::set<int>::set;
  bool Contains(int value) const { return find(value) != end(); }
  void RmvAll() { clear(); }
  int GetSize() const { return static_cast<int>(size()); }
};

// ---------------------------------------------------------------- DSet

template <class T>
class DSetEntry {
public:
  DSetEntry(const T& v, DSetEntry* next) : value(v), pNext(next) {}
  virtual ~DSetEntry() = default;
  T value;
  DSetEntry* pNext;
};

// Hash set with separate chaining; the bucket count never changes except through Copy.
template <class T>
class DSet {
public:
  explicit DSet(int buckets = 251) : iBuckets(buckets > 0 ? buckets : 251) {
    ppBuckets = new DSetEntry<T>*[iBuckets]();
  }
  DSet(const DSet&) = delete;
  DSet& operator=(const DSet&) = delete;
  virtual ~DSet() {
    Clear();
    delete[] ppBuckets;
  }

  virtual int GetHashcode(const T& value) const = 0;
  virtual DSetEntry<T>* NewEntry(DSetEntry<T>* next, const T& value) const = 0;

  DSetEntry<T>* Add(const T& value) {
    int b = Bucket(value);
    for (DSetEntry<T>* e = ppBuckets[b]; e; e = e->pNext)
      if (e->value == value) return nullptr;
    DSetEntry<T>* e = NewEntry(ppBuckets[b], value);
    ppBuckets[b] = e;
    ++iCount;
    return e;
  }
  bool Contains(const T& value) const { return GetEntry(value) != nullptr; }
  DSetEntry<T>* GetEntry(const T& value) const {
    for (DSetEntry<T>* e = ppBuckets[Bucket(value)]; e; e = e->pNext)
      if (e->value == value) return e;
    return nullptr;
  }
  bool Rmv(const T& value) {
    int b = Bucket(value);
    DSetEntry<T>* prev = nullptr;
    for (DSetEntry<T>* e = ppBuckets[b]; e; prev = e, e = e->pNext) {
      if (e->value == value) {
        if (prev) prev->pNext = e->pNext;
        else ppBuckets[b] = e->pNext;
        delete e;
        --iCount;
        return true;
      }
    }
    return false;
  }
  int GetSize() const { return iCount; }
  int GetBucketCount() const { return iBuckets; }
  // Index of the bucket that holds the value.
  int Bucket(const T& value) const {
    long long h = GetHashcode(value);
    if (h < 0) h = -h;
    return static_cast<int>(h % iBuckets);
  }
  DSetEntry<T>* GetBucket(int index) const { return ppBuckets[index]; }
  void Clear() {
    for (int i = 0; i < iBuckets && iCount > 0; ++i) {
      DSetEntry<T>* e = ppBuckets[i];
      while (e) {
        DSetEntry<T>* next = e->pNext;
        delete e;
        --iCount;
        e = next;
      }
      ppBuckets[i] = nullptr;
    }
    iCount = 0;
  }
  void Copy(const DSet& other) {
    if (this == &other) return;
    Clear();
    delete[] ppBuckets;
    iBuckets = other.iBuckets;
    iCount = other.iCount;
    ppBuckets = new DSetEntry<T>*[iBuckets]();
    for (int i = 0; i < iBuckets; ++i) {
      DSetEntry<T>** tail = &ppBuckets[i];
      for (DSetEntry<T>* e = other.ppBuckets[i]; e; e = e->pNext) {
        *tail = NewEntry(nullptr, e->value);
        tail = &(*tail)->pNext;
      }
    }
  }

protected:
  int iBuckets;
  DSetEntry<T>** ppBuckets;
  int iCount = 0;
};

template <class T>
class DSetDflt : public DSet<T> {
public:
  explicit DSetDflt(int buckets = 251) : DSet<T>(buckets) {}
  int GetHashcode(const T& value) const override {
    uint64_t bits = 0;
    if constexpr (std::is_pointer_v<T>) bits = reinterpret_cast<uintptr_t>(value);
    else bits = static_cast<uint64_t>(value);
    int32_t x = static_cast<int32_t>(static_cast<uint32_t>(bits));
    return x ^ (x >> 11);
  }
  DSetEntry<T>* NewEntry(DSetEntry<T>* next, const T& value) const override {
    return new DSetEntry<T>(value, next);
  }
};

// ---------------------------------------------------------------- DBuffer

// Raw element buffer; capacity and size count elements.
template <class T = uint64_t>
class DBuffer {
public:
  DBuffer() = default;
  DBuffer(const DBuffer&) = delete;
  DBuffer& operator=(const DBuffer&) = delete;
  ~DBuffer() { ::operator delete[](static_cast<void*>(pData)); }

  // Keeps the block when it is large enough; otherwise a new block of exactly n
  // elements replaces it (old contents are lost).
  bool SetSize(uint64_t n) {
    if (pData && iCapacity >= n) {
      iSize = n;
      return true;
    }
    ::operator delete[](static_cast<void*>(pData));
    pData = nullptr;
    iCapacity = iSize = 0;
    pData = static_cast<T*>(::operator new[](sizeof(T) * (n ? n : 1), std::nothrow));
    if (!pData) return false;
    iCapacity = iSize = n;
    return true;
  }

  T* pData = nullptr;
  uint64_t iCapacity = 0;
  uint64_t iSize = 0;
};
