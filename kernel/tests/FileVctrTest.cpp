// File-backed vectors: layout and growth of the temporary file, paging out and
// back in through the cache, the page iterator and the file-memory counters.
#include "kernel/core/FileVctr.h"
#include "kernel/core/MemExcpt.h"

#include "found/cnfg/DSysCnfg.h"
#include "testsupport/MsgCapture.h"
#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class FileVctrTest : public ::testing::Test {
protected:
  vyrtest::Sandbox box;
  vyrtest::MsgCapture capture;
  CacheMngr& cache = mmGetCacheMngr();

  void SetUp() override {
    DCnfg::Reload();
    ASSERT_TRUE(mmSetTempFileDir(box.Path().c_str(), false));
    mmInit();
  }
  void TearDown() override {
    cache.SetMinFreeRAM(200);
    cache.FreeAll();
  }

  // Sizes of the open temporary files of this process in the sandbox (their
  // names are gone, so they are found through the descriptors).
  std::vector<int64_t> OpenTempFileSizes() {
    std::vector<int64_t> sizes;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
      std::error_code ec;
      fs::path target = fs::read_symlink(entry.path(), ec);
      if (ec || target.string().rfind(box.Path() + "/vmt", 0) != 0) continue;
      struct stat st {};
      if (::stat(entry.path().c_str(), &st) == 0) sizes.push_back(st.st_size);
    }
    return sizes;
  }
};

} // namespace

TEST_F(FileVctrTest, GrowthLaysOutTheFile) {
  FileVctr empty;
  ASSERT_TRUE(empty.Init(0, 4));
  EXPECT_EQ(empty.GetCapacity(), 0);
  EXPECT_FALSE(empty.HasFile());
  EXPECT_TRUE(OpenTempFileSizes().empty());

  const int before = FileVctr::GetAllocFileMem();
  FileVctr vctr;
  ASSERT_TRUE(vctr.Init(0, 8));
  ASSERT_TRUE(vctr.Grow(10));
  EXPECT_EQ(vctr.GetCapacity(), 16);
  EXPECT_EQ(vctr.GetNumPages(), 1);
  EXPECT_EQ(OpenTempFileSizes(), std::vector<int64_t>{8388608});
  ASSERT_TRUE(vctr.Grow(17));
  EXPECT_EQ(vctr.GetCapacity(), 32);
  EXPECT_EQ(vctr.GetNumPages(), 1);
  EXPECT_EQ(OpenTempFileSizes(), std::vector<int64_t>{8388608});
  EXPECT_EQ(vctr.GetSize(), 0);
  // The file's name is gone at once.
  for (const auto& entry : fs::directory_iterator(box.Path()))
    EXPECT_NE(entry.path().filename().string().rfind("vmt", 0), 0u);

  // Counters: 8 bytes x 2^20 elements = 8192 KB laid out, back after Clear; the peak stays.
  ASSERT_TRUE(vctr.Grow(1 << 20));
  EXPECT_EQ(vctr.GetNumPages(), 1);
  ASSERT_TRUE(vctr.Grow((1 << 20) + 1));
  EXPECT_EQ(vctr.GetNumPages(), 2);
  EXPECT_EQ(FileVctr::GetAllocFileMem() - before, 16384);
  vctr.Clear();
  EXPECT_EQ(FileVctr::GetAllocFileMem(), before);
  EXPECT_GE(FileVctr::GetMaxFileMem(), before + 16384);
  EXPECT_TRUE(OpenTempFileSizes().empty());
}

TEST_F(FileVctrTest, ValuesSurvivePagingOut) {
  const int n = 3000000;
  FileVctrTyped<int64_t> vctr;
  ASSERT_TRUE(vctr.Init(0));
  for (int i = 0; i < n; ++i) vctr.Add(int64_t{i} * 7 - 5);
  EXPECT_EQ(vctr.GetSize(), n);
  EXPECT_EQ(vctr.GetCapacity(), 4194304);
  EXPECT_EQ(vctr.GetNumPages(), 4);
  cache.FreeAll();
  EXPECT_EQ(cache.GetNumUsedPages(), 0);
  for (int i = 0; i < n; ++i) {
    if (*vctr.GetElemPtr(i) != int64_t{i} * 7 - 5) {
      ADD_FAILURE() << "element " << i;
      break;
    }
  }
  // Pages grown after the file was made read back as zeros until written.
  ASSERT_TRUE(vctr.Grow(n * 2));
  EXPECT_EQ(*vctr.GetElemPtr(n * 2 - 1), 0);
}

TEST_F(FileVctrTest, ElementsNeverStraddlePages) {
  struct Triple {
    int32_t a, b, c;
  };
  FileVctrTyped<Triple> vctr;
  ASSERT_TRUE(vctr.Init(700000));
  const int perPage = vctr.GetElemPerPage();
  EXPECT_EQ(perPage, 8388608 / 12);
  auto* first = reinterpret_cast<uint8_t*>(vctr.GetElemPtr(0));
  auto* last = reinterpret_cast<uint8_t*>(vctr.GetElemPtr(perPage - 1));
  auto* next = reinterpret_cast<uint8_t*>(vctr.GetElemPtr(perPage));
  EXPECT_EQ(last - first, static_cast<ptrdiff_t>(perPage - 1) * 12);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(next) % 4096, 0u); // start of the next page
}

TEST_F(FileVctrTest, PageWalkReadsBackPagesTakenMidway) {
  const int n = 2500000;
  std::vector<int64_t> source(n);
  for (int i = 0; i < n; ++i) source[i] = int64_t{i} * 3 + 1;
  FileVctrTyped<int64_t> vctr;
  ASSERT_TRUE(vctr.InitCopy(source.data(), n));
  EXPECT_EQ(vctr.GetSize(), n);

  FileVctrTyped<int64_t>::PageItr it(&vctr);
  int i = 0;
  for (it.Frst(); it.Cont() && i < n; it.Next(), ++i) {
    if (i == n / 2) {
      // The cache takes every page but the pinned one away, writing them out.
      cache.FreeAll();
      EXPECT_EQ(cache.GetNumUsedPages(), 1);
    }
    if (it.Get() != source[i]) {
      ADD_FAILURE() << "element " << i;
      break;
    }
  }
  EXPECT_EQ(i, n);
  it.End();
  EXPECT_EQ(cache.GetNumPinnedPages(), 0);

  // A second walk over pages that are not in memory reuses the one held page.
  cache.FreeAll();
  FileVctrTyped<int64_t>::PageItr again(&vctr);
  int64_t sum = 0;
  i = 0;
  for (again.Frst(); again.Cont() && i < n; again.Next(), ++i) sum += again.Get();
  EXPECT_EQ(cache.GetNumUsedPages(), 1);
  EXPECT_EQ(sum, int64_t{n} * (n - 1) / 2 * 3 + n);

  FileVctr copyNothing;
  ASSERT_TRUE(copyNothing.InitCopy(nullptr, 100, 8));
  EXPECT_EQ(copyNothing.GetCapacity(), 100);
  EXPECT_TRUE(copyNothing.HasFile());
}

TEST_F(FileVctrTest, UnbufferedHeapPages) {
  // Heap pages must suit direct transfers as well as mapped ones.
  cache.SetUseFileMapping(false);
  FileVctrTyped<int32_t> vctr;
  ASSERT_TRUE(vctr.Init(0));
  for (int i = 0; i < 3000000; ++i) vctr.Add(i);
  cache.FreeAll();
  EXPECT_EQ(*vctr.GetElemPtr(2999999), 2999999);
  EXPECT_EQ(*vctr.GetElemPtr(5), 5);
}
