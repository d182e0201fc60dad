// DHashMapModulo: a hash map from int keys with chained buckets; a key goes to
// bucket (key without its sign bit) modulo the bucket count. Values are not owned.
#pragma once

#include "found/base/DContainers.h"

template <class T>
class DHashMapModulo {
public:
  struct Node {
    int key;
    T value;
    Node* pNext;
  };

  // Visits the buckets in ascending order, each chain from its head.
  class Itr {
  public:
    explicit Itr(const DHashMapModulo* map = nullptr) : pMap(map) {}
    Itr(const Itr&) = default;
    Itr& operator=(const Itr&) = default;
    void Frst() {
      iBucket = -1;
      pNode = nullptr;
      NextBucket();
    }
    bool Cont() const { return pNode != nullptr; }
    void Next() {
      if (!pNode) return;
      pNode = pNode->pNext;
      if (!pNode) NextBucket();
    }
    Node* Crnt() const { return pNode; }
    int Key() const { return pNode->key; }
    T& Value() const { return pNode->value; }
    int Bucket() const { return iBucket; }

  private:
    void NextBucket() {
      if (!pMap) return;
      int count = pMap->vBuckets.GetSize();
      while (!pNode && ++iBucket < count) pNode = pMap->vBuckets.GetAt(iBucket);
    }
    const DHashMapModulo* pMap;
    int iBucket = -1;
    Node* pNode = nullptr;
  };

  DHashMapModulo() = default;
  DHashMapModulo(const DHashMapModulo&) = delete;
  DHashMapModulo& operator=(const DHashMapModulo&) = delete;
  ~DHashMapModulo() { RmvAll(); }

  // The modulus; the bucket list is sized separately (SetSize).
  void SetModulo(int modulo) { iModulo = modulo > 0 ? modulo : 1; }
  int GetModulo() const { return iModulo; }
  // Sets the modulus and makes that many empty buckets.
  void InitBuckets(int modulo) {
    RmvAll();
    SetModulo(modulo);
    vBuckets.SetSize(iModulo);
  }
  int GetBucketCount() const { return vBuckets.GetSize(); }
  bool HasBuckets() const { return vBuckets.GetSize() > 0; }

  int GetBucket(int key) const { return (key & 0x7FFFFFFF) % iModulo; }

  // The node of the key in the bucket, or null; grows the bucket list to bucket + 1.
  Node* Find(int bucket, int key) {
    if (bucket < 0) return nullptr;
    if (bucket >= vBuckets.GetSize()) vBuckets.SetSize(bucket + 1);
    for (Node* node = vBuckets[bucket]; node; node = node->pNext)
      if (node->key == key) return node;
    return nullptr;
  }
  Node* Find(int key) { return Find(GetBucket(key), key); }
  // Read-only look-up: never grows the bucket list.
  const Node* Lookup(int key) const {
    int bucket = GetBucket(key);
    if (bucket >= vBuckets.GetSize()) return nullptr;
    for (const Node* node = vBuckets.GetAt(bucket); node; node = node->pNext)
      if (node->key == key) return node;
    return nullptr;
  }

  // A new node at the head of the key's chain (the key is not looked for first).
  Node* Insert(int key, const T& value) {
    int bucket = GetBucket(key);
    if (bucket >= vBuckets.GetSize()) vBuckets.SetSize(bucket + 1);
    Node* node = new Node{key, value, vBuckets[bucket]};
    vBuckets[bucket] = node;
    ++iCount;
    return node;
  }

  int GetCount() const { return iCount; }

  // Frees the nodes (not the values) and empties the bucket list.
  void RmvAll() {
    for (int i = 0; i < vBuckets.GetSize(); ++i) {
      Node* node = vBuckets[i];
      while (node) {
        Node* next = node->pNext;
        delete node;
        node = next;
      }
    }
    vBuckets.RmvAll();
    iCount = 0;
  }

private:
  int iModulo = 1;
  int iCount = 0;
  DVector<Node*> vBuckets; // zero-filled on growth
};
