// Page cache: start-up settings, new pages against taken pages, release,
// pinning, shut-down; the temporary folder of the memory managers.
#include "kernel/core/CacheMngr.h"
#include "kernel/core/MemExcpt.h"

#include "found/cnfg/DAppData.h"
#include "found/cnfg/DSysCnfg.h"
#include "testsupport/MsgCapture.h"
#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class RecUser : public CacheUser {
public:
  struct Out {
    CachePage* page;
    bool write;
  };
  void PageOut(CachePage* page, bool write) override { outs.push_back({page, write}); }
  std::vector<Out> outs;
};

class CacheTest : public ::testing::Test {
protected:
  vyrtest::Sandbox box;
  vyrtest::MsgCapture capture;
  std::string name = "vyrcache-" + std::to_string(getpid()) + ".cfg";
  CacheMngr& cache = mmGetCacheMngr();
  // Users outlive TearDown, which gives their pages back.
  RecUser a, b, user, other;

  void SetUp() override {
    DAppData::SetSysCnfgFileName(name.c_str());
    DCnfg::Reload();
    mmInit();
    // Heap pages keep these tests off the disk.
    cache.SetUseFileMapping(false);
  }
  void TearDown() override {
    cache.SetMinFreeRAM(200);
    cache.FreeAll();
    cache.SetMaxAlloc(0, 0);
    DCnfg::Reload();
  }
  // A system configuration with the given keys in group "general".
  void SysCnfg(const std::string& keys) {
    fs::create_directories(box / "Morvantis");
    vyrtest::WriteFile(box / ("Morvantis/" + name), "<Lumigrafix><general>" + keys + "</general></Lumigrafix>");
    DCnfg::Reload();
  }
};

} // namespace

TEST_F(CacheTest, StartUpSettings) {
  EXPECT_EQ(mmGetPageSize(), 8388608u);
  EXPECT_EQ(mmGetPageSizeP2(), 23u);
  EXPECT_EQ(mmGetAutoVctrThrshld(), 16777205u);

  struct Case {
    const char* key;
    int threshold;
  } cases[] = {
      {"<key name=\"minimal free RAM threshold\" integer=\"20\"></key>", 51},
      {"<key name=\"minimal free RAM threshold\" integer=\"0\"></key>", 200},
      {"<key name=\"minimal free RAM threshold\" integer=\"-5\"></key>", 200},
      {"", 200},
      {"<key name=\"minimal free RAM threshold\" integer=\"300\"></key>", 300},
  };
  for (const Case& c : cases) {
    SysCnfg(c.key);
    cache.SetMinFreeRAM(200);
    mmInit();
    EXPECT_EQ(cache.GetMinFreeRAM(), c.threshold) << c.key;
  }

  SysCnfg("<key name=\"enable file mapping x64\" boolean=\"false\"></key>");
  mmInit();
  EXPECT_FALSE(cache.GetUseFileMapping());
  SysCnfg("");
  mmInit();
  EXPECT_TRUE(cache.GetUseFileMapping());
}

TEST_F(CacheTest, ReleaseAgainstPageLimit) {
  CachePage* first = cache.GetPage(&user);
  CachePage* second = cache.GetPage(&user);
  EXPECT_EQ(first->GetPageNum(), CachePage::kNewPageNum);
  EXPECT_EQ(cache.GetNumUsedPages(), 2);

  // Limit 0: a page released while another is in use is deleted ...
  cache.ReleasePage(first, true);
  EXPECT_EQ(cache.GetNumUsedPages(), 1);
  EXPECT_EQ(cache.GetNumFreePages(), 0);
  ASSERT_EQ(user.outs.size(), 1u);
  EXPECT_TRUE(user.outs[0].write);
  // ... the last one stays as a free page and is handed out again.
  second->SetPageNum(7);
  cache.ReleasePage(second, false);
  EXPECT_EQ(cache.GetNumUsedPages(), 0);
  EXPECT_EQ(cache.GetNumFreePages(), 1);
  EXPECT_FALSE(user.outs[1].write);
  CachePage* again = cache.GetPage(&other);
  EXPECT_EQ(again, second);
  EXPECT_EQ(again->GetOwner(), &other);
  EXPECT_EQ(again->GetPageNum(), 7u); // a free page keeps its number and bytes
  cache.ReleasePage(again, false);

  // With a limit the released pages are kept.
  cache.SetMaxAlloc(3 * 8192, 0);
  EXPECT_EQ(cache.GetMaxPages(), 3);
  cache.SetMaxAlloc(1, 5);
  EXPECT_EQ(cache.GetMaxPages(), 5);
  CachePage* a = cache.GetPage(&user);
  CachePage* b = cache.GetPage(&user);
  CachePage* c = cache.GetPage(&user);
  cache.ReleasePage(a, false);
  cache.ReleasePage(b, false);
  EXPECT_EQ(cache.GetNumFreePages(), 2);
  EXPECT_EQ(cache.GetAllocKB(), 3 * 8192);

  EXPECT_FALSE(cache.FreePages(3)); // only two to delete
  EXPECT_EQ(cache.GetNumFreePages(), 0);
  cache.ReleasePage(c, false);
  EXPECT_TRUE(cache.FreePages(-1));
  EXPECT_EQ(cache.GetNumFreePages(), 0);

  cache.GetPage(&user);
  FreeCache();
  EXPECT_EQ(cache.GetNumUsedPages(), 0);
  EXPECT_EQ(cache.GetNumFreePages(), 0);
}

TEST_F(CacheTest, TakesLeastRecentlyUsedPageWhenMemoryIsShort) {
  cache.SetMinFreeRAM(1 << 30); // above any available memory
  std::vector<CachePage*> pages;
  // Below 32 used pages a new page is made whatever the memory.
  for (int i = 0; i < 32; ++i) pages.push_back(cache.GetPage(&a));
  EXPECT_EQ(cache.GetNumUsedPages(), 32);
  EXPECT_TRUE(a.outs.empty());

  CachePage* taken = cache.GetPage(&b);
  EXPECT_EQ(taken, pages[0]);
  EXPECT_EQ(taken->GetOwner(), &b);
  ASSERT_EQ(a.outs.size(), 1u);
  EXPECT_EQ(a.outs[0].page, pages[0]);
  EXPECT_TRUE(a.outs[0].write);
  EXPECT_EQ(cache.GetNumUsedPages(), 32);

  // Pinned pages are never taken: two pins need two unpins.
  cache.LockPage(pages[1]);
  cache.LockPage(pages[1]);
  EXPECT_EQ(cache.GetNumPinnedPages(), 1);
  CachePage* next = cache.GetPage(&b);
  EXPECT_EQ(next, pages[2]);
  cache.UnlockPage(pages[1]);
  cache.UnlockPage(nullptr);
  EXPECT_TRUE(pages[1]->IsPinned());
  cache.UnlockPage(pages[1]);
  EXPECT_FALSE(pages[1]->IsPinned());
  EXPECT_EQ(cache.GetNumPinnedPages(), 0);
  // Unpinned, it is the most recently used page now.
  EXPECT_EQ(cache.GetPage(&b), pages[3]);

  // FreeAll leaves pinned pages with their owners.
  cache.LockPage(pages[5]);
  cache.FreeAll();
  EXPECT_EQ(cache.GetNumUsedPages(), 1);
  EXPECT_EQ(pages[5]->GetOwner(), &a);
  cache.UnlockPage(pages[5]);
}

TEST_F(CacheTest, EveryUsedPagePinnedGivesNewPage) {
  cache.SetMinFreeRAM(1 << 30);
  std::vector<CachePage*> pages;
  for (int i = 0; i < 32; ++i) {
    pages.push_back(cache.GetPage(&a));
    cache.LockPage(pages.back());
  }
  // The new page is also the only one that could be taken to trim memory: it
  // stays with its user.
  CachePage* extra = cache.GetPage(&a);
  EXPECT_EQ(std::count(pages.begin(), pages.end(), extra), 0);
  EXPECT_EQ(extra->GetOwner(), &a);
  EXPECT_EQ(cache.GetNumUsedPages(), 33);
  EXPECT_TRUE(a.outs.empty());
  for (CachePage* page : pages) cache.UnlockPage(page);
}

TEST_F(CacheTest, TrimmingStopsAtThirtyTwoPages) {
  cache.SetMinFreeRAM(0); // plenty of memory: every request makes a page
  cache.SetMaxAlloc(0, 100);
  std::vector<CachePage*> pages;
  for (int i = 0; i < 36; ++i) pages.push_back(cache.GetPage(&a));
  cache.ReleasePage(pages[35], false);
  cache.ReleasePage(pages[34], false);
  a.outs.clear();

  cache.SetMinFreeRAM(1 << 30);
  FreeMinimalMem(); // the free pages first, then the least recently used ones
  EXPECT_EQ(cache.GetNumFreePages(), 0);
  EXPECT_EQ(cache.GetNumUsedPages(), 32);
  ASSERT_EQ(a.outs.size(), 2u);
  EXPECT_EQ(a.outs[0].page, pages[0]);
  EXPECT_TRUE(a.outs[0].write);
  EXPECT_EQ(a.outs[1].page, pages[1]);
}

TEST_F(CacheTest, FreePagesForceWritesUsedPagesBack) {
  cache.SetMaxAlloc(0, 8);
  CachePage* used = cache.GetPage(&a);
  CachePage* spare = cache.GetPage(&a);
  cache.ReleasePage(spare, false);
  a.outs.clear();
  cache.FreePagesForce(5); // the free page, then the used one, then nothing left
  EXPECT_EQ(cache.GetNumFreePages(), 0);
  EXPECT_EQ(cache.GetNumUsedPages(), 0);
  ASSERT_EQ(a.outs.size(), 1u);
  EXPECT_EQ(a.outs[0].page, used);
  EXPECT_TRUE(a.outs[0].write);
}

TEST_F(CacheTest, DestroyWithPageInUse) {
  CachePage* page = cache.GetPage(&a);
  try {
    mmExit();
    FAIL() << "no exception";
  } catch (const MemExcpt& e) {
    EXPECT_STREQ(e.GetMessage(), "CM01: Destroying CacheMngr with used Pages !!!");
  }
  cache.ReleasePage(page, false);
  EXPECT_EQ(cache.GetNumFreePages(), 1);
  EXPECT_NO_THROW(mmExit());
  EXPECT_EQ(cache.GetNumFreePages(), 0);

  // A cache that goes out of scope reports instead of throwing; the page in use
  // stays readable for its owner, the free page goes.
  const int kept = CacheMngr::GetNumKeptPages();
  CachePage* held = nullptr;
  {
    CacheMngr local;
    local.SetMaxAlloc(0, 4);
    held = local.GetPage(&a);
    local.ReleasePage(local.GetPage(&b), false);
    EXPECT_EQ(local.GetNumFreePages(), 1);
  }
  EXPECT_TRUE(capture.Has("CM01: Destroying CacheMngr with used Pages !!!"));
  EXPECT_EQ(CacheMngr::GetNumKeptPages(), kept + 1);
  held->GetData()[mmGetPageSize() - 1] = 7;
  EXPECT_EQ(held->GetData()[mmGetPageSize() - 1], 7);
}

TEST_F(CacheTest, MappedPagesAndBlocks) {
  cache.SetUseFileMapping(true);
  CachePage* page = cache.GetPage(&a);
  page->GetData()[0] = 1;
  page->GetData()[mmGetPageSize() - 1] = 2;
  EXPECT_EQ(page->GetData()[mmGetPageSize() - 1], 2);
  cache.ReleasePage(page, false);
  cache.FreePages(-1);
  // The mapped files are gone with their names.
  for (const auto& entry : fs::directory_iterator(box.Path()))
    EXPECT_NE(entry.path().filename().string().rfind("vmt", 0), 0u) << entry.path();

  MappedMem mem;
  EXPECT_TRUE(mem.Alloc(100, true));
  EXPECT_FALSE(mem.Alloc(100, true)); // already holds memory
  EXPECT_TRUE(mem.IsMapped());
  cache.SetUseFileMapping(false);
  mem.Free(); // released as mapped: the kind is fixed at allocation
  EXPECT_TRUE(mem.Alloc(100, false));
  EXPECT_FALSE(mem.IsMapped());
  EXPECT_EQ(reinterpret_cast<uintptr_t>(mem.GetData()) % 4096, 0u);
}

TEST_F(CacheTest, TempFolder) {
  const std::string cwd = fs::current_path();
  std::string dir = box / "pages";
  fs::create_directories(dir);
  EXPECT_FALSE(mmSetTempFileDir((box / "missing").c_str(), false));
  EXPECT_TRUE(mmSetTempFileDir(dir.c_str(), false));
  EXPECT_EQ(fs::current_path(), cwd);
  EXPECT_STREQ(mmGetTempFileDir(), (dir + "/").c_str());
  DString file = GetMMTempFileName();
  EXPECT_EQ(std::string(file.GetStr()).rfind(dir + "/vmt", 0), 0u);
  EXPECT_TRUE(fs::exists(file.GetStr()));

  // A folder that has gone: warning, system temporary folder, 8 MiB pages.
  fs::remove_all(dir);
  mmInit();
  EXPECT_TRUE(capture.Has("MMS01: Failed to get sector size for directory '" + dir + "/'."));
  EXPECT_STREQ(mmGetTempFileDir(), (box.Path() + "/").c_str());
  EXPECT_EQ(mmGetPageSize(), 8388608u);
}

TEST_F(CacheTest, TempFolderKeptInUserSettings) {
  std::string stored = box / "stored";
  fs::create_directories(stored);
  ASSERT_TRUE(mmSetTempFileDir(stored.c_str(), true));
  EXPECT_STREQ(DUserCnfg("Settings", false, DCnfg::eSttngPrdct).ReadString("tmp", ""), (stored + "/").c_str());
  std::string other = box / "other";
  fs::create_directories(other);
  ASSERT_TRUE(mmSetTempFileDir(other.c_str(), false));
  EXPECT_STREQ(DUserCnfg("Settings", false, DCnfg::eSttngPrdct).ReadString("tmp", ""), (stored + "/").c_str());
}
