// Pool memory managers and bit arrays: cell layout, reuse, freeing of blocks,
// data-container compaction and the shut-down notifications.
#include "kernel/core/BitArr.h"
#include "kernel/core/CacheMngr.h"
#include "kernel/core/MemMngrPool.h"

#include "testsupport/MsgCapture.h"
#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

uint32_t Header(void* obj) { return static_cast<uint32_t*>(obj)[-1]; }

bool AllBytes(const void* data, size_t n, unsigned char value) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < n; ++i)
    if (bytes[i] != value) return false;
  return true;
}

// An object size that puts ten cells in a block.
constexpr int kBigObj = 400000;

} // namespace

TEST(MemMngrPool, CellLayout) {
  MemMngrRcycl32 rcycl(10);
  EXPECT_EQ(rcycl.GetCellSize(), 4);
  EXPECT_EQ(rcycl.GetCellsPerBlock(), 262144);
  MemMngrCmpct32Base cmpct;
  EXPECT_FALSE(cmpct.IsInit());
  cmpct.Init(10);
  EXPECT_EQ(cmpct.GetCellSize(), 4);
  EXPECT_EQ(cmpct.GetCellsPerBlock(), 262144);
  MemMngrDataCntnr cntnr;
  cntnr.Init(10);
  EXPECT_EQ(cntnr.GetCellSize(), 3);
  EXPECT_EQ(cntnr.GetCellsPerBlock(), 349525);

  // The static pools, in their order of sizes.
  const unsigned sizes[] = {12, 16, 20, 28, 24, 32, 40, 48, 56, 80, 88};
  for (int i = 0; i < MemMngrDataCntnr::kNumPools; ++i) EXPECT_EQ(MemMngrDataCntnr::GetPool(i).GetCntnrSize(), sizes[i]);
}

// Records hold pointers and doubles: every record, in the blocks and in the spare
// cell, sits on an 8-byte boundary whatever the record size, and a block's last
// cell fits in it (a cell of 2^18 words fills a block exactly).
TEST(MemMngrPool, RecordsAligned8) {
  vyrtest::MsgCapture capture;
  struct Rec {
    double value;
    void* link;
  };
  auto check = [](void* rec, int bytes) {
    EXPECT_EQ(reinterpret_cast<uintptr_t>(rec) % 8, 0u) << bytes;
    auto* typed = static_cast<Rec*>(rec);
    typed->value = 1.5;
    typed->link = rec;
    memset(rec, 0x5A, static_cast<size_t>(bytes));
  };
  const struct {
    int bytes;
    int cellWords;
    int cellsPerBlock;
  } cases[] = {{16, 6, 174762}, {20, 6, 174762}, {24, 8, 131072}, {1048572, 262144, 4}};
  for (const auto& c : cases) {
    MemMngrRcycl32 rcycl(c.bytes);
    EXPECT_EQ(rcycl.GetCellSize(), c.cellWords) << c.bytes;
    EXPECT_EQ(rcycl.GetCellsPerBlock(), c.cellsPerBlock) << c.bytes;
    MemMngrCmpct32Base cmpct;
    cmpct.Init(c.bytes, c.bytes);
    EXPECT_EQ(cmpct.GetCellSize(), c.cellWords) << c.bytes;
    check(cmpct.GetSpareRec(), c.bytes);
    for (int i = 0; i < c.cellsPerBlock && i < 5; ++i) {
      check(rcycl.Alloc(), c.bytes);
      check(cmpct.Alloc(), c.bytes);
      check(cmpct.AllocTmp(), c.bytes);
    }
    EXPECT_EQ(rcycl.GetNumBlocks(), 1) << c.bytes;
    EXPECT_EQ(cmpct.GetNumBlocks(), 1) << c.bytes;
  }
}

TEST(MemMngrPool, RecyclingPool) {
  vyrtest::MsgCapture capture;
  {
    MemMngrRcycl32 pool(10);
    void* a = pool.Alloc();
    void* b = pool.Alloc();
    EXPECT_EQ(static_cast<char*>(b) - static_cast<char*>(a), 16);
    EXPECT_EQ(Header(a), 3u);
    memset(a, 0x11, 10);
    pool.Free(a);
    EXPECT_TRUE(AllBytes(static_cast<char*>(a) + 4, 8, 0xAF)); // the first word holds the free link
    EXPECT_EQ(Header(a) & 1u, 0u);
    EXPECT_EQ(pool.Alloc(), a); // reused at once
    pool.Alloc();
    EXPECT_EQ(pool.GetNumAlloc(), 3u);
    EXPECT_EQ(pool.GetNumBlocks(), 1);
  }
  EXPECT_TRUE(capture.Has("MM201: Destroying MemMngrRcycl32 with 3 allocated Objects !!!"));

  // The last object of a pool with two blocks takes both blocks with it; one block stays.
  MemMngrRcycl32 pool(kBigObj);
  ASSERT_EQ(pool.GetCellsPerBlock(), 10);
  std::vector<void*> objs;
  for (int i = 0; i < 11; ++i) objs.push_back(pool.Alloc());
  EXPECT_EQ(pool.GetNumBlocks(), 2);
  for (void* obj : objs) pool.Free(obj);
  EXPECT_EQ(pool.GetNumBlocks(), 0);
  void* one = pool.Alloc();
  pool.Free(one);
  EXPECT_EQ(pool.GetNumBlocks(), 1);

  // A moved pool takes the blocks along.
  void* kept = pool.Alloc();
  MemMngrRcycl32 moved(std::move(pool));
  EXPECT_EQ(moved.GetNumAlloc(), 1u);
  EXPECT_EQ(pool.GetNumBlocks(), 0);
  moved.Free(kept);
}

TEST(MemMngrPool, CompactingPool) {
  vyrtest::MsgCapture capture;
  {
    MemMngrCmpct32Base pool;
    pool.Init(10, 20);
    EXPECT_EQ(pool.GetRcycl().GetCellSize(), 6);
    EXPECT_EQ(Header(pool.GetSpareRec()), 0u);
    void* a = pool.Alloc();
    EXPECT_EQ(Header(a), 1u);
    pool.Free(a);
    EXPECT_TRUE(AllBytes(a, 12, 0xAF));
    EXPECT_EQ(Header(a), 0u);
    void* b = pool.Alloc(); // a hole is not reused
    EXPECT_EQ(static_cast<char*>(b) - static_cast<char*>(a), 16);

    void* tmp = pool.AllocTmp();
    EXPECT_EQ(Header(tmp), 3u);
    EXPECT_EQ(pool.GetNumLive(), 2);
    pool.Free(tmp);
    EXPECT_EQ(pool.GetRcycl().GetNumAlloc(), 0u);
    EXPECT_EQ(pool.GetNumLive(), 1);
    pool.AllocTmp();
    EXPECT_EQ(pool.GetNumBlocks(), 1);
    EXPECT_EQ(pool.GetPeakBlocks(), 1);
  }
  EXPECT_TRUE(capture.Has("MM201: Destroying MemMngrCmpct32Base with 2 allocated Objects !!!"));

  // Blocks are appended in order and the peak counts both pools.
  MemMngrCmpct32Base pool;
  pool.Init(kBigObj, 10);
  pool.AllocTmp();
  for (int i = 0; i < 11; ++i) pool.Alloc();
  EXPECT_EQ(pool.GetNumBlocks(), 2);
  EXPECT_EQ(pool.GetPeakBlocks(), 3);
  EXPECT_EQ(pool.GetFrstBlock()->pNext, pool.GetLastBlock());
  capture.Clear();
  pool.Clear();
  EXPECT_TRUE(capture.Has("MM201: Destroying MemMngrCmpct32Base with 12 allocated Objects !!!"));
  EXPECT_EQ(pool.GetNumBlocks(), 0);
}

TEST(MemMngrPool, DataContainerPool) {
  vyrtest::MsgCapture capture;
  MemMngrDataCntnr pool(kBigObj);
  ASSERT_EQ(pool.GetCellsPerBlock(), 10);

  // One block stays when the last container goes; two blocks both go.
  void* only = pool.Alloc();
  pool.Free(only);
  EXPECT_EQ(pool.GetNumBlocks(), 1);
  EXPECT_EQ(static_cast<uint32_t*>(only)[2], 0xFFFFFFFFu);
  EXPECT_EQ(pool.Alloc(), only);
  std::vector<void*> cells{only};
  for (int i = 0; i < 10; ++i) cells.push_back(pool.Alloc());
  EXPECT_EQ(pool.GetNumBlocks(), 2);
  for (void* cell : cells) pool.Free(cell);
  EXPECT_EQ(pool.GetNumBlocks(), 0);

  // Four blocks; newest first in the list, so the first ten cells are the oldest block.
  cells.clear();
  for (int i = 0; i < 40; ++i) {
    cells.push_back(pool.Alloc());
    static_cast<uint32_t*>(cells.back())[2] = 7;
  }
  for (int i = 39; i >= 11; --i) pool.Free(cells[i]);
  pool.Compact(); // 11 containers > one block's worth of cells: nothing happens
  EXPECT_EQ(pool.GetNumBlocks(), 4);
  pool.Free(cells[10]);
  pool.Free(cells[9]);
  pool.Compact();
  EXPECT_EQ(pool.GetNumBlocks(), 1);
  EXPECT_EQ(pool.GetNumAlloc(), 9);
  // The free list holds only the freed cell of the remaining block.
  EXPECT_EQ(pool.Alloc(), cells[9]);
  pool.Alloc(); // from a new block
  EXPECT_EQ(pool.GetNumBlocks(), 2);
  pool.Clear();
  EXPECT_TRUE(capture.Has("MM201: Destroying MemMngrDataCntnr with 11 allocated Objects !!!"));
}

TEST(MemMngrPool, ExportedFigures) {
  MemMngrDataCntnr& pool = MemMngrDataCntnr::GetPool(0);
  const int used = GetUsedDynObjMem();
  const int alloc = GetAllocDynObjMem();
  std::vector<void*> cells;
  for (int i = 0; i < 1000; ++i) cells.push_back(pool.Alloc());
  EXPECT_EQ(GetUsedDynObjMem() - used, 1000 * 3 / 256);
  EXPECT_EQ(GetAllocDynObjMem() - alloc, 4096);
  for (void* cell : cells) pool.Free(cell);
}

TEST(MemMngrPool, MappedBlocks) {
  vyrtest::Sandbox box;
  ASSERT_TRUE(mmSetTempFileDir(box.Path().c_str(), false));
  mmGetCacheMngr().SetUseFileMapping(true);
  {
    MemMngrRcycl32 pool(10);
    int* obj = static_cast<int*>(pool.Alloc());
    *obj = 42;
    EXPECT_EQ(*obj, 42);
    pool.GetFrstBlock()->mem.FlushAndTrim();
    EXPECT_EQ(*obj, 42);
    pool.Free(obj);
  }
  mmGetCacheMngr().SetUseFileMapping(false);
}

TEST(BitArr, CreateAndFill) {
  BitArr bits;
  bits.Create(0);
  EXPECT_EQ(bits.GetLength(), 0);
  bits.Create(9);
  EXPECT_EQ(bits.GetLength(), 2);
  bits.RmvAll();
  bits.Set(8);
  EXPECT_EQ(bits.GetData()[1], 1);
  EXPECT_TRUE(bits.Get(8));
  EXPECT_FALSE(bits.Get(7));
  bits.SetAll();
  EXPECT_EQ(bits.GetData()[0], 0xFF);
  bits.Clr(3);
  EXPECT_EQ(bits.GetData()[0], 0xF7);
  bits.Destroy();
  EXPECT_EQ(bits.GetData(), nullptr);
  EXPECT_EQ(bits.GetLength(), 0);
}
