// Container templates: growth rules, iterator removal, keyed order, hashing.
#include "found/base/DContainers.h"
#include "found/base/DString.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
template <class T>
std::vector<T> ListValues(const DList<T>& list) {
  std::vector<T> out;
  DListItr<T> it(&list);
  for (it.Frst(); it.Cont(); it.Next()) out.push_back(*it);
  return out;
}
} // namespace

TEST(DVector, CapacityDoublesFromSixteen) {
  DVector<int> v;
  v.Add(1);
  EXPECT_EQ(v.GetCapacity(), 16);
  for (int i = 2; i <= 17; ++i) v.Add(i);
  EXPECT_EQ(v.GetSize(), 17);
  EXPECT_EQ(v.GetCapacity(), 32);

  DVector<int> g;
  g.AtGrow(40) = 7;
  EXPECT_EQ(g.GetSize(), 41);
  EXPECT_EQ(g.GetCapacity(), 64);
  for (int i = 0; i < 40; ++i) EXPECT_EQ(g[i], 0);

  DVector<int> copy(v);
  EXPECT_EQ(copy.GetCapacity(), 32);
  EXPECT_EQ(copy[16], 17);
  DVector<int> small;
  small.Add(5);
  small = v;
  EXPECT_EQ(small.GetSize(), 17);
  v.RmvAll();
  EXPECT_EQ(v.GetCapacity(), 0);
  EXPECT_EQ(v.GetData(), nullptr);
}

TEST(DVector, GrowingOverRemovedSlotsGivesZeros) {
  DVector<int> v;
  for (int i = 1; i <= 4; ++i) v.Add(i);
  DVectorItr<int> it(&v);
  it.Last();
  it.Rmv();
  v.AtGrow(3);
  EXPECT_EQ(v[3], 0) << "a slot freed inside the capacity comes back zeroed";
  v.Clear();
  EXPECT_EQ(v.AtGrow(1), 0);
  EXPECT_EQ(v[0], 0);
}

TEST(DVector, AddOfOwnElementSurvivesGrowth) {
  DVector<int> v;
  for (int i = 0; i < 16; ++i) v.Add(i + 100);
  v.Add(v[3]);
  EXPECT_EQ(v[16], 103);
}

TEST(DVectorItr, RemovalLoopEmptiesTheVector) {
  DVector<int> v;
  for (int i = 0; i < 5; ++i) v.Add(i);
  DVectorItr<int> it(&v);
  bool last = false;
  for (it.Frst(); it.Cont();) last = it.Rmv();
  EXPECT_TRUE(last);
  EXPECT_EQ(v.GetSize(), 0);

  DVector<int> w;
  for (int i = 0; i < 6; ++i) w.Add(i);
  DVectorItr<int> odd(&w);
  for (odd.Frst(); odd.Cont();) {
    if (*odd % 2) odd.Rmv();
    else odd.Next();
  }
  ASSERT_EQ(w.GetSize(), 3);
  EXPECT_EQ(w[2], 4);
}

TEST(DVectorSafe, OwnsItsStrings) {
  DVectorSafe<DString> v;
  v.Add("a");
  v.SetSize(3);
  EXPECT_TRUE(v[2].IsEmpty());
  for (int i = 0; i < 40; ++i) v.Add(DString::Printf("s%d", i));
  EXPECT_EQ(v[0], "a");
  EXPECT_EQ(v[42], "s39");
  v.Add(v[0]);
  EXPECT_EQ(v.Last(), "a");
  DVectorSafe<DString> copy(v);
  copy[0] = "changed";
  EXPECT_EQ(v[0], "a");
  EXPECT_EQ(v.Pop(), "a");
  v.RmvAt(0);
  EXPECT_TRUE(v[0].IsEmpty());
  DVectorSafeItr<DString> it(&v);
  for (it.Frst(); it.Cont();) it.Rmv();
  EXPECT_EQ(v.GetSize(), 0);
}

TEST(DList, IteratorRemovalAndInsertion) {
  DList<int> list;
  for (int i = 1; i <= 4; ++i) list.Add(i);
  DListItr<int> it(&list);
  it.Frst();
  it.Rmv(&list); // remove the first
  it.Next();
  ASSERT_TRUE(it.Cont());
  EXPECT_EQ(*it, 2);

  while (it.Cont() && *it != 4) it.Next();
  it.Rmv(&list); // remove the last
  EXPECT_EQ(list.GetLast()->value, 3);
  EXPECT_EQ(ListValues(list), (std::vector<int>{2, 3}));

  // Insertion in front of the current element and past the end.
  it.Frst();
  it.Next();
  it.AddBefore(9, &list);
  EXPECT_EQ(*it, 3);
  it.Next();
  EXPECT_FALSE(it.Cont());
  it.AddBefore(10, &list);
  EXPECT_EQ(ListValues(list), (std::vector<int>{2, 9, 3, 10}));
  EXPECT_EQ(list.GetLast()->value, 10);
  it.Frst();
  it.AddBefore(0, &list);
  EXPECT_EQ(*it, 2);
  it.Rmv(&list);
  EXPECT_EQ(ListValues(list), (std::vector<int>{0, 9, 3, 10}));
  EXPECT_EQ(list.GetSize(), 4);

  DList<int> empty;
  DListItr<int> e(&empty);
  e.Frst();
  e.AddBefore(5, &empty);
  EXPECT_TRUE(e.Cont());
  EXPECT_EQ(*e, 5);
  EXPECT_EQ(empty.GetFirst(), empty.GetLast());

  EXPECT_TRUE(it.Find(3));
  EXPECT_FALSE(it.Find(42));
  EXPECT_FALSE(it.Cont());
}

TEST(DIndxList, AddKeepsPlaceAndAddLastMoves) {
  DIndxList<int, DString> list;
  list.Add(1, "a");
  list.Add(2, "b");
  list.Add(3, "c");
  list.Add(10, "a");
  auto order = [&] {
    std::vector<int> out;
    DIndxList<int, DString>::ElemItr it(&list);
    for (; it.Cont(); it.Next()) out.push_back(*it);
    return out;
  };
  EXPECT_EQ(order(), (std::vector<int>{10, 2, 3}));
  list.AddLast(20, "a");
  EXPECT_EQ(order(), (std::vector<int>{2, 3, 20}));
  list.AddLast(30, "a");
  EXPECT_EQ(order(), (std::vector<int>{2, 3, 30}));
  EXPECT_TRUE(list.Rmv("c"));
  EXPECT_FALSE(list.Rmv("c"));
  EXPECT_EQ(order(), (std::vector<int>{2, 30}));
  DIndxList<int, DString> copy(list);
  copy.Add(4, "d");
  EXPECT_EQ(list.GetSize(), 2);
  EXPECT_EQ(*copy.Find("a"), 30);
}

TEST(DSet, DefaultHashBucketsAndCopy) {
  DSetDflt<int> set;
  EXPECT_NE(set.Add(0), nullptr);
  EXPECT_NE(set.Add(1), nullptr);
  EXPECT_EQ(set.Add(1), nullptr);
  EXPECT_EQ(set.GetSize(), 2);
  EXPECT_EQ(set.Bucket(0), 0);
  EXPECT_EQ(set.Bucket(1), 1);
  EXPECT_EQ(set.GetBucketCount(), 251);

  DSetDflt<int> one(1); // every value in one bucket
  one.Add(7);
  one.Add(8);
  DSetDflt<int> copy;
  copy.Copy(one);
  EXPECT_EQ(copy.GetBucketCount(), 1);
  EXPECT_TRUE(copy.Contains(7));
  EXPECT_TRUE(copy.Contains(8));
  EXPECT_TRUE(one.Contains(7));
  EXPECT_TRUE(one.Rmv(7));
  EXPECT_FALSE(one.Rmv(7));
  EXPECT_TRUE(copy.Contains(7));
  copy.Clear();
  EXPECT_EQ(copy.GetSize(), 0);
}

TEST(DBuffer, KeepsLargeEnoughBlock) {
  DBuffer<uint64_t> buf;
  buf.SetSize(100);
  uint64_t* block = buf.pData;
  buf.SetSize(50);
  EXPECT_EQ(buf.pData, block);
  EXPECT_EQ(buf.iSize, 50u);
  EXPECT_EQ(buf.iCapacity, 100u);
  buf.SetSize(200);
  EXPECT_EQ(buf.iCapacity, 200u);
  EXPECT_EQ(buf.iSize, 200u);
}

TEST(DMap, OrdersDStringKeysByUnsignedBytes) {
  DMap<DString, int> map;
  map[DString("\xE9")] = 3;
  map[DString("b")] = 2;
  map[DString("B")] = 1;
  std::vector<int> order;
  for (auto& [k, v] : map) order.push_back(v);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(map.FindValue("zz"), 0);
  EXPECT_TRUE(map.Contains("b"));
}
