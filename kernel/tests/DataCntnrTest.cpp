// Data-container chains, typed handles and bounding boxes.
// (get-or-create, move to the front, removal, release to the owner's pool, bookkeeping).
#include "found/base/VyrMarker.h"
#include "kernel/core/BBoxTmpl.h"
#include "kernel/core/DataCntnr.h"
#include "kernel/core/Hndl32.h"
#include "kernel/map/MapPos.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A container kind with a payload, made in pool storage.
struct Payload : DataCntnr {
  Payload(uint32_t type, int v) : DataCntnr(type, nullptr), value(v) {}
  int value;
};

// A fixed pool of container cells; counts what is handed out and given back.
class Pool {
public:
  explicit Pool(int cells) : storage(cells), used(cells, false) {}
  DataCntnr* Make(uint32_t type) {
    for (size_t i = 0; i < storage.size(); ++i) {
      if (!used[i]) {
        used[i] = true;
        ++made;
        return new (&storage[i]) Payload(type, static_cast<int>(type) * 10);
      }
    }
    return nullptr;
  }
  void Release(DataCntnr* cntnr) {
    auto* cell = reinterpret_cast<Cell*>(cntnr);
    size_t i = static_cast<size_t>(cell - storage.data());
    ASSERT_LT(i, storage.size());
    ASSERT_TRUE(used[i]) << "released twice";
    used[i] = false;
    ++released;
  }
  int made = 0;
  int released = 0;

private:
  struct Cell {
    alignas(Payload) unsigned char bytes[sizeof(Payload)];
  };
  std::vector<Cell> storage;
  std::vector<bool> used;
};

// An owner like the image object: the presence of a kind is a bit of its flag word.
class FlagOwner : public DataCntnrHead<FlagOwner>, public VyrMarker<FlagOwner> {
public:
  explicit FlagOwner(Pool& p) : pool(p) {}
  ~FlagOwner() { RmvAllDataCntnrs(); }

  bool HasDataCntnr(uint32_t type) const { return GetMark(type); }
  DataCntnr* NewDataCntnr(uint32_t type) { return pool.Make(type); }
  void DataCntnrDelete(DataCntnr* cntnr) { pool.Release(cntnr); }
  void OnAddDataCntnr(DataCntnr* cntnr) { SetMark(cntnr->GetType()); }
  void OnRmvDataCntnr(DataCntnr* cntnr) { RmvMark(cntnr->GetType()); }

  Pool& pool;
};

// An owner like the layer statistics head: keys are layer indexes, presence is a
// search of the chain, bookkeeping is a count and a mask of key mod 32.
class KeyOwner : public DataCntnrHead<KeyOwner> {
public:
  explicit KeyOwner(Pool& p) : pool(p) {}
  ~KeyOwner() { RmvAllDataCntnrs(); }

  bool HasDataCntnr(uint32_t type) const { return GetDataCntnr(type) != nullptr; }
  DataCntnr* NewDataCntnr(uint32_t type) { return pool.Make(type); }
  void DataCntnrDelete(DataCntnr* cntnr) { pool.Release(cntnr); }
  void OnAddDataCntnr(DataCntnr* cntnr) {
    ++count;
    mask |= 1u << (cntnr->GetType() & 31);
  }
  void OnRmvDataCntnr(DataCntnr* cntnr) {
    --count;
    mask &= ~(1u << (cntnr->GetType() & 31));
  }

  Pool& pool;
  int count = 0;
  uint32_t mask = 0;
};

template <class Owner>
std::vector<uint32_t> Chain(const Owner& owner) {
  std::vector<uint32_t> types;
  for (DataCntnr* c = owner.GetFrstDataCntnr(); c; c = c->GetNext()) types.push_back(c->GetType());
  return types;
}

using Types = std::vector<uint32_t>;

} // namespace

TEST(DataCntnrHead, LookupMovesTheContainerToTheFront) {
  Pool pool(8);
  FlagOwner owner(pool);
  for (uint32_t type : {1u, 2u, 4u}) ASSERT_NE(owner.AddDataCntnr(type), nullptr);
  EXPECT_EQ(Chain(owner), (Types{4, 2, 1}));
  EXPECT_EQ(owner.GetMarks(), 7u);

  DataCntnr* one = owner.GetDataCntnr(1);
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(static_cast<Payload*>(one)->value, 10);
  EXPECT_EQ(Chain(owner), (Types{1, 4, 2})) << "the others keep their order";
  EXPECT_EQ(owner.GetDataCntnr(1), one);
  EXPECT_EQ(Chain(owner), (Types{1, 4, 2}));
  EXPECT_EQ(owner.GetDataCntnr(8), nullptr);
  EXPECT_EQ(Chain(owner), (Types{1, 4, 2}));

  // A const owner reorders too.
  const FlagOwner& constOwner = owner;
  constOwner.GetDataCntnr(2);
  EXPECT_EQ(Chain(owner), (Types{2, 1, 4}));
}

TEST(DataCntnrHead, GetOrCreateMakesOneContainerPerType) {
  Pool pool(8);
  FlagOwner owner(pool);
  DataCntnr* two = owner.AddDataCntnr(2);
  owner.AddDataCntnr(1);
  EXPECT_EQ(owner.AddDataCntnr(2), two);
  EXPECT_EQ(owner.GetDataCntnrW(2), two);
  EXPECT_EQ(pool.made, 2);
  EXPECT_EQ(Chain(owner), (Types{2, 1}));

  owner.AddDataCntnr(static_cast<DataCntnr*>(nullptr));
  EXPECT_EQ(Chain(owner), (Types{2, 1}));
}

TEST(DataCntnrHead, NoContainerFromTheOwnerChangesNothing) {
  Pool pool(1);
  FlagOwner owner(pool);
  ASSERT_NE(owner.AddDataCntnr(1), nullptr);
  EXPECT_EQ(owner.AddDataCntnr(2), nullptr);
  EXPECT_EQ(owner.GetDataCntnrW(4), nullptr);
  EXPECT_EQ(Chain(owner), (Types{1}));
  EXPECT_EQ(owner.GetMarks(), 1u);
}

TEST(DataCntnrHead, RemovalAndRelease) {
  Pool pool(8);
  FlagOwner owner(pool);
  for (uint32_t type : {1u, 2u, 4u, 8u}) owner.AddDataCntnr(type);

  DataCntnr* four = owner.RmvDataCntnr(4);
  ASSERT_NE(four, nullptr);
  EXPECT_EQ(four->GetType(), 4u);
  EXPECT_EQ(pool.released, 0) << "handed over unreleased";
  EXPECT_EQ(owner.GetMarks(), 0xBu);
  EXPECT_EQ(Chain(owner), (Types{8, 2, 1})) << "removal does not reorder";
  pool.Release(four);

  EXPECT_EQ(owner.RmvDataCntnr(4), nullptr);
  owner.DeleteDataCntnr(16);
  EXPECT_EQ(pool.released, 1);
  EXPECT_EQ(Chain(owner), (Types{8, 2, 1}));

  owner.DeleteDataCntnr(1);
  EXPECT_EQ(pool.released, 2);
  EXPECT_EQ(Chain(owner), (Types{8, 2}));
  EXPECT_EQ(owner.GetMarks(), 0xAu);

  // Removal with the predecessor, here from the head.
  DataCntnr* first = owner.GetFrstDataCntnr();
  owner.RmvDataCntnr(first, nullptr);
  EXPECT_EQ(Chain(owner), (Types{2}));
  EXPECT_EQ(owner.GetMarks(), 2u);
  pool.Release(first);
}

TEST(DataCntnrHead, RmvAllReleasesWithoutBookkeeping) {
  Pool pool(8);
  {
    FlagOwner owner(pool);
    for (uint32_t type : {1u, 2u, 4u}) owner.AddDataCntnr(type);
    owner.RmvAllDataCntnrs();
    EXPECT_EQ(pool.released, 3);
    EXPECT_EQ(owner.GetFrstDataCntnr(), nullptr);
    EXPECT_EQ(owner.GetMarks(), 7u) << "the hooks are not called";

    owner.RmvMark(7);
    owner.AddDataCntnr(2);
    owner.Init(); // forgets without releasing
    EXPECT_EQ(owner.GetFrstDataCntnr(), nullptr);
    EXPECT_EQ(pool.released, 3);
  }
  EXPECT_EQ(pool.released, 3);
}

TEST(DataCntnrHead, KeyedOwnerCountsAndMasks) {
  Pool pool(8);
  KeyOwner owner(pool);
  owner.AddDataCntnr(3);
  owner.AddDataCntnr(35);
  EXPECT_EQ(owner.count, 2);
  EXPECT_EQ(owner.mask, 1u << 3) << "keys 3 and 35 share a mask bit";
  DataCntnr* three = owner.AddDataCntnr(3);
  EXPECT_EQ(three, owner.GetFrstDataCntnr()) << "found and moved to the front";
  EXPECT_EQ(Chain(owner), (Types{3, 35}));
  EXPECT_EQ(owner.count, 2);

  owner.DeleteDataCntnr(35);
  EXPECT_EQ(owner.count, 1);
  EXPECT_EQ(owner.mask, 0u) << "the mask is only a fast test";
  EXPECT_NE(owner.GetDataCntnr(3), nullptr) << "presence is a search of the chain";
  EXPECT_EQ(pool.released, 1);
}

TEST(HndlTyped32, HoldsOneWord) {
  struct Obj {
    int v = 5;
  };
  struct ObjH : HndlTyped32<Obj> {
    using HndlTyped32<Obj>::HndlTyped32;
    Obj* Ptr() const { return ObjPtr(); }
    Hndl32& Writable() { return AccssHData(); }
  };
  static_assert(sizeof(ObjH) == 8);
  ObjH null;
  EXPECT_EQ(null.Ptr(), nullptr);
  EXPECT_TRUE(null.GetHData().IsNull());

  Obj obj;
  ObjH handle{Hndl32(&obj)};
  EXPECT_EQ(handle.Ptr()->v, 5);
  ObjH copy(handle);
  EXPECT_EQ(copy.GetHData(), handle.GetHData());
  copy.Writable().SetNull();
  EXPECT_EQ(copy.Ptr(), nullptr);
  copy = handle;
  EXPECT_EQ(copy.Ptr(), &obj);
}

TEST(BBoxTmpl, StorageAndCopies) {
  struct Box : BBoxTmpl<MapPos> {
    Box(int x0, int y0, int x1, int y1) {
      pFrst.Set(x0, y0);
      pLast.Set(x1, y1);
    }
  };
  static_assert(sizeof(BBoxTmpl<MapPos>) == 16);
  BBoxTmpl<MapPos> empty;
  EXPECT_EQ(empty.GetFrst(), MapPos(-1, -1));
  EXPECT_EQ(empty.GetLast(), MapPos(-1, -1));
  EXPECT_EQ(MapPos(), MapPos(-1, -1));

  Box box(1, 2, 30, 40);
  BBoxTmpl<MapPos> copy(box);
  EXPECT_EQ(copy.GetFrst(), MapPos(1, 2));
  EXPECT_EQ(copy.GetLast(), MapPos(30, 40));
  BBoxTmpl<MapPos>& self = copy;
  copy = self;
  EXPECT_EQ(copy.GetLast(), MapPos(30, 40));
  empty = box;
  EXPECT_EQ(empty.GetFrst(), MapPos(1, 2));
}
