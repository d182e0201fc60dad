// Paged raster maps: page geometry, lazy fills, paging through the temporary
// file, block operations across pages, failures of the file, scratch pages.
#include "kernel/core/MemExcpt.h"
#include "kernel/raster/RstrMap.h"
#include "kernel/raster/RstrMapRam.h"
#include "kernel/raster/tests/RstrTestEnv.h"
#include "testsupport/MsgCapture.h"

#include <csignal>
#include <cstring>
#include <random>
#include <string>
#include <sys/resource.h>
#include <vector>

using RstrMapTest = RstrTestEnv;

namespace {

struct Geometry {
  int sizeX, sizeY;
  int pageW, pageH, pages;
};

template <class T>
void ExpectGeometry(CacheMngr* cache, const Geometry& g) {
  RstrMap<T> map;
  ASSERT_TRUE(map.Init(cache, g.sizeX, g.sizeY, nullptr)) << g.sizeX << " x " << g.sizeY;
  EXPECT_EQ(map.GetPageSizeX(), g.pageW) << g.sizeX << " x " << g.sizeY;
  EXPECT_EQ(map.GetPageSizeY(), g.pageH) << g.sizeX << " x " << g.sizeY;
  EXPECT_EQ(map.GetNumPages(), g.pages) << g.sizeX << " x " << g.sizeY;
  EXPECT_EQ(map.GetPagesHeld(), 0);
}

// Counts the pages that go to the temporary file.
template <class T>
class CountingMap : public RstrMap<T> {
public:
  void WritePage(CachePage* page, int pageNo) override {
    ++writes;
    RstrMap<T>::WritePage(page, pageNo);
  }
  int writes = 0;
};

} // namespace

TEST_F(RstrMapTest, PageGeometryFollowsWidthAndValueSize) {
  ASSERT_EQ(mmGetPageSize(), 8388608u);
  ExpectGeometry<unsigned short>(cache, {300, 100000, 512, 8192, 13});
  ExpectGeometry<Hndl32>(cache, {3000, 3000, 1024, 1024, 9});
  ExpectGeometry<CnvrTblEntry*>(cache, {1, 5, 1, 1048576, 1});
  ExpectGeometry<unsigned char>(cache, {300, 10, 512, 16384, 1});
  ExpectGeometry<unsigned char>(cache, {3000, 10, 1024, 8192, 3});
  ExpectGeometry<float>(cache, {1024, 2049, 1024, 2048, 2});
  ExpectGeometry<int>(cache, {1025, 1, 1024, 2048, 2});
  ExpectGeometry<short>(cache, {1, 1, 1, 4194304, 1});
  ExpectGeometry<unsigned int>(cache, {0, 0, 1024, 2048, 0});
}

TEST_F(RstrMapTest, FillsAndFunctionsAreLazy) {
  RstrMap<float> map;
  ASSERT_TRUE(map.Init(cache, 3000, 3000, nullptr));
  EXPECT_EQ(map.GetVal(0, 0), 0.f);
  EXPECT_EQ(map.GetVal(2999, 2999), 0.f);
  EXPECT_EQ(map.GetVal(1500, 2100), 0.f);

  map.SetVal(10, 10, 3.f);
  map.SetVal(2999, 2999, 4.f);
  map.SetAll(7.f);
  for (auto [x, y] : {std::pair{10, 10}, {2999, 2999}, {0, 0}, {2048, 2048}}) EXPECT_EQ(map.GetVal(x, y), 7.f);

  map.SetVal(5, 5, 2.f);
  map.Apply([](float* v) { *v += 1; });
  map.Apply([](float* v) { *v *= 10; });
  EXPECT_EQ(map.GetVal(5, 5), 20.f);  // g(v), not g(f(v))
  EXPECT_EQ(map.GetVal(6, 5), 70.f);
  EXPECT_EQ(map.GetVal(2500, 2500), 70.f);

  map.Apply([](float* v) { *v = -*v; });
  map.SetAll(1.5f);
  EXPECT_EQ(map.GetVal(0, 0), -1.5f); // filled first, then the function
  EXPECT_EQ(map.GetVal(2999, 0), -1.5f);

  map.SetVal(100, 2500, 9.f);
  map.SetVal(2900, 10, 8.f);
  cache->FreeAll();
  EXPECT_EQ(map.GetPagesHeld(), 0);
  EXPECT_EQ(map.GetVal(100, 2500), 9.f);
  EXPECT_EQ(map.GetVal(2900, 10), 8.f);
  EXPECT_EQ(map.GetVal(2900, 11), -1.5f);
}

TEST_F(RstrMapTest, OnlyDirtyPagesGoToTheFile) {
  CountingMap<int> map;
  ASSERT_TRUE(map.Init(cache, 2048, 10, nullptr)); // two pages
  EXPECT_EQ(map.GetVal(0, 0), 0);                  // filled: dirty
  EXPECT_TRUE(map.IsDirty(0));
  map.SetVal(1500, 3, 42);
  map.ReleasePages(true);
  EXPECT_EQ(map.writes, 2);
  EXPECT_EQ(map.GetPagesHeld(), 0);

  EXPECT_EQ(map.GetVal(1500, 3), 42); // read back, only read
  EXPECT_EQ(map.GetVal(0, 0), 0);
  map.ReleasePages(true);
  EXPECT_EQ(map.writes, 2);

  // Given back without writing, a change is lost; the file copy comes back.
  map.SetVal(1500, 3, 43);
  map.ReleasePages(false);
  EXPECT_EQ(map.GetVal(1500, 3), 42);
  EXPECT_EQ(map.writes, 2);
}

TEST_F(RstrMapTest, BlockOperationsAcrossPagesMatchTheMemoryMap) {
  // 2100 x 20000 two-byte values: three pages across, five down.
  const int w = 2100, h = 20000;
  RstrMap<unsigned short> paged;
  RstrMapRam<unsigned short> ram;
  ASSERT_TRUE(paged.Init(cache, w, h, nullptr));
  ASSERT_TRUE(ram.Init(cache, w, h, nullptr));
  ram.SetAll(0);
  std::vector<IRstrMap<unsigned short>*> maps = {&paged, &ram};

  std::mt19937 rng(7);
  auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  std::vector<unsigned short> src(3 * 9000);
  for (auto& v : src) v = static_cast<unsigned short>(pick(60000));
  for (int round = 0; round < 60; ++round) {
    int kind = round % 5;
    int bw = kind == 1 ? 1 : 1 + pick(kind == 2 ? 1 : 2000);
    int bh = kind == 2 ? 1 : 1 + pick(9000);
    if (kind == 0) bw = bh = 1;
    if (bw * bh > 3 * 9000) bh = 3 * 9000 / bw;
    int x = pick(w - bw + 1), y = pick(h - bh + 1);
    unsigned short v = static_cast<unsigned short>(round);
    for (auto* m : maps) {
      if (kind == 3)
        m->ReplaceVal(x, y, bw, bh, 0, v);
      else if (round % 2)
        m->SetVal(x, y, bw, bh, v);
      else
        m->WriteBlock(x, y, bw, bh, src.data(), 0);
    }
    if (round % 7 == 0) cache->FreePagesForce(2);
  }
  // A column and a row written with pad values, across page edges.
  unsigned short column[] = {1, 0, 2, 0, 3, 0};
  unsigned short row[] = {4, 5, 6, 7};
  for (auto* m : maps) {
    m->WriteBlock(1023, 8191, 1, 3, column, 1);
    m->WriteBlock(1022, 16383, 4, 1, row, 0);
  }
  std::vector<unsigned short> a(static_cast<size_t>(w) * 64), b(a.size());
  for (int y = 0; y < h; y += 64) {
    int rows = std::min(64, h - y);
    paged.GetBlock(0, y, w, rows, a.data());
    ram.GetBlock(0, y, w, rows, b.data());
    ASSERT_EQ(0, std::memcmp(a.data(), b.data(), sizeof(unsigned short) * w * rows)) << "rows from " << y;
  }
  EXPECT_EQ(paged.GetVal(1023, 8193), 3);
  EXPECT_EQ(paged.GetVal(1024, 16383), 6);
}

TEST_F(RstrMapTest, ReplaceMarksEveryVisitedPage) {
  RstrMap<unsigned char> map;
  ASSERT_TRUE(map.Init(cache, 3000, 10, nullptr));
  map.SetVal(5, 5, 1);
  map.ReleasePages(true);
  map.ReplaceVal(0, 0, 3000, 1, 200, 201); // nothing equals 200
  for (int n = 0; n < 3; ++n) EXPECT_TRUE(map.IsDirty(n)) << n;
  map.ReplaceVal(5, 5, 1, 1, 2, 3);
  EXPECT_EQ(map.GetVal(5, 5), 1);
  map.ReplaceVal(5, 5, 1, 1, 1, 3);
  EXPECT_EQ(map.GetVal(5, 5), 3);
}

TEST_F(RstrMapTest, AFileThatCannotBeMadeIsAWarningNotTheEnd) {
  // Run where the file size limit is below one page.
  int status = vyrtest::RunInChild([this] {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    vyrtest::MsgCapture capture;
    RstrMap<int> map;
    DString err;
    if (map.Init(cache, 100, 100, &err)) _exit(1);
    if (std::strncmp(err.GetStr(), "RMX01: ", 7) != 0 || map.IsInit()) _exit(2);
    if (capture.warnings.size() != 1 || capture.warnings[0] != err.GetStr()) _exit(3);
    if (map.Init(cache, 100, 100, nullptr)) _exit(4); // no error text: still only a warning
    if (capture.warnings.size() != 2) _exit(5);
    _exit(0);
  });
  EXPECT_EQ(status, 0);
}

TEST_F(RstrMapTest, AFailedPageWriteRaisesTheMemoryException) {
  int status = vyrtest::RunInChild([this] {
    RstrMap<int> map;
    if (!map.Init(cache, 100, 100, nullptr)) _exit(1);
    map.SetVal(1, 1, 5);
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    try {
      map.ReleasePages(true);
    } catch (const MemExcpt& e) {
      std::string text = e.GetMessage().GetStr();
      if (text.rfind("RMX03: ", 0) != 0 || text.find("vmt") == std::string::npos ||
          text.find("too large") == std::string::npos)
        _exit(3);
      // The page stayed with the map, its change still there.
      if (map.GetVal(1, 1) != 5) _exit(4);
      _exit(0);
    }
    _exit(2);
  });
  EXPECT_EQ(status, 0);
}

TEST_F(RstrMapTest, FreeMemEmptiesAndInitReplaces) {
  RstrMap<int> map;
  map.FreeMem(); // nothing to free
  EXPECT_FALSE(map.IsInit());
  EXPECT_FALSE(map.Init(nullptr, 10, 10, nullptr));
  ASSERT_TRUE(map.Init(cache, 4000, 10, nullptr));
  map.SetVal(3999, 9, 6);
  EXPECT_EQ(cache->GetNumUsedPages(), 1);
  ASSERT_TRUE(map.Init(cache, 10, 10, nullptr));
  EXPECT_EQ(cache->GetNumUsedPages(), 0);
  EXPECT_EQ(map.GetNumPages(), 1);
  EXPECT_EQ(map.GetVal(9, 9), 0);
  map.FreeMem();
  EXPECT_FALSE(map.IsInit());
  EXPECT_EQ(cache->GetNumUsedPages(), 0);
}

TEST_F(RstrMapTest, ScratchPageIsPinnedWhileLocked) {
  {
    TmpPage page;
    EXPECT_EQ(page.GetSize(), 8388608);
    page.Unlock(); // nothing pinned: nothing happens
    auto* bytes = static_cast<unsigned char*>(page.Lock());
    bytes[0] = 17;
    cache->FreeAll(); // a pinned page stays
    EXPECT_EQ(page.GetPage()->GetData()[0], 17);
    page.Unlock();
    cache->FreeAll(); // now it is taken back
    EXPECT_EQ(cache->GetNumUsedPages(), 0);
    page.Lock();
    EXPECT_EQ(cache->GetNumUsedPages(), 1);
  }
  EXPECT_EQ(cache->GetNumUsedPages(), 0);
}
