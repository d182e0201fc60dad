// Temporary page files and mapped temporary files: names gone at once, links
// never followed, direct transfers and their buffered fallback, error texts.
#include "found/os/TmpFile.h"
#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sys/vfs.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr long kTmpfsMagic = 0x01021994;

struct AlignedFree {
  void operator()(void* p) const { std::free(p); }
};
using Block = std::unique_ptr<char, AlignedFree>;
Block AlignedBlock(size_t size, char fill) {
  Block b(static_cast<char*>(std::aligned_alloc(4096, size)));
  std::memset(b.get(), fill, size);
  return b;
}

// A file "keep" at target and a symbolic link "link.tmp" to it; the link's path.
std::string LinkToFile(const vyrtest::TempDir& dir, const std::string& target) {
  vyrtest::WriteFile(target, "keep");
  std::string link = dir / "link.tmp";
  fs::create_symlink(target, link);
  return link;
}

std::string Folder(const std::string& path) { return fs::path(path).parent_path().string() + "/"; }

} // namespace

TEST(TmpFileHndl, SizedUnbufferedFileOnTmpfsRoundTripsItsLastBlock) {
  struct statfs sf {};
  if (::statfs("/dev/shm", &sf) != 0 || static_cast<long>(sf.f_type) != kTmpfsMagic)
    GTEST_SKIP() << "no tmpfs folder at /dev/shm";
  std::string path = "/dev/shm/vyr-tmpfile-" + std::to_string(getpid());
  TmpFileHndl file;
  DString err;
  ASSERT_TRUE(file.CreateSized(path.c_str(), true, 0, 1, &err)) << err.GetStr();
  EXPECT_TRUE(file.IsOpen());
  EXPECT_FALSE(fs::exists(fs::symlink_status(path))) << "the name is removed at once";

  Block out = AlignedBlock(4096, 'v'), in = AlignedBlock(4096, 0);
  int64_t offset = (int64_t(1) << 32) - 4096;
  unsigned done = 0;
  ASSERT_TRUE(file.Seek(static_cast<int>(offset & 0xFFFFFFFF), static_cast<int>(offset >> 32)));
  ASSERT_TRUE(file.Write(out.get(), 4096, &done));
  EXPECT_EQ(done, 4096u);
  ASSERT_TRUE(file.Seek64(offset));
  ASSERT_TRUE(file.Read(in.get(), 4096, &done));
  EXPECT_EQ(done, 4096u);
  EXPECT_EQ(std::memcmp(in.get(), out.get(), 4096), 0);
  // At the end of the file a read gives nothing more.
  ASSERT_TRUE(file.Read(in.get(), 4096, &done));
  EXPECT_EQ(done, 0u);
}

TEST(TmpFileHndl, UnbufferedFileTakesUnalignedTransfersAndTellDoesNotMove) {
  vyrtest::TempDir dir;
  std::string path = dir / "page.tmp";
  TmpFileHndl file;
  ASSERT_TRUE(file.Create(path.c_str(), true, nullptr));
  EXPECT_FALSE(fs::exists(path));
  // An unaligned buffer, offset and length: the file system refuses them directly,
  // the handle carries them out buffered.
  const char text[] = "seven bytes and more";
  unsigned done = 0;
  ASSERT_TRUE(file.Seek(3, 0));
  ASSERT_TRUE(file.Write(text + 1, 7, &done));
  EXPECT_EQ(done, 7u);
  int low = 0, high = 12345; // whatever high holds on entry, the position stays
  ASSERT_TRUE(file.Tell(&low, &high));
  EXPECT_EQ(low, 10);
  EXPECT_EQ(high, 0);
  ASSERT_TRUE(file.Tell(&low, &high));
  EXPECT_EQ(low, 10);
  EXPECT_FALSE(file.Tell(nullptr, &high));
  char back[8] = {0};
  ASSERT_TRUE(file.Seek(3, 0));
  ASSERT_TRUE(file.Read(back, 7, &done));
  EXPECT_STREQ(back, "even by");
  file.Close();
  EXPECT_FALSE(file.IsOpen());
  EXPECT_FALSE(file.Write(text, 1, &done));
}

TEST(TmpFileHndl, RefusesLinksAndReportsThePartsTexts) {
  vyrtest::TempDir dir;
  std::string target = dir / "precious", link = LinkToFile(dir, target);

  const char* sys = std::strerror(ELOOP);
  struct Case {
    const char* path;
    bool sized;
    std::string expected;
  } cases[] = {
      {link.c_str(), false,
       "Failed to create temporary file.\n " + std::string(sys) + " (error code=" + std::to_string(ELOOP) +
           ")\nCheck also available disk space on:" + Folder(link) + "."},
      {link.c_str(), true,
       "Failed to create temporary file.\n " + std::string(sys) + " (error code=" + std::to_string(ELOOP) +
           ")\nCheck also available disk space on:" + Folder(link) + "."},
      {"", false,
       "Failed to create temporary file.\n " + std::string(std::strerror(ENOENT)) + " (error code=" +
           std::to_string(ENOENT) + ")\nCheck also available disk space on temporary path."},
  };
  for (const Case& c : cases) {
    TmpFileHndl file;
    DString err;
    bool ok = c.sized ? file.CreateSized(c.path, false, 4096, 0, &err) : file.Create(c.path, false, &err);
    EXPECT_FALSE(ok) << c.path;
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(std::string(err.GetStr()), c.expected);
    EXPECT_FALSE(file.Create(c.path, false, nullptr)) << "a null error text changes nothing but the text";
  }
  EXPECT_EQ(vyrtest::ReadFile(target), "keep");
  EXPECT_TRUE(fs::is_symlink(link));

  // A size that cannot be a position is refused as a resize; the file stays open.
  TmpFileHndl file;
  DString err;
  std::string path = dir / "neg.tmp";
  EXPECT_FALSE(file.CreateSized(path.c_str(), false, 0, -1, &err));
  EXPECT_TRUE(file.IsOpen());
  EXPECT_EQ(std::string(err.GetStr()).rfind("Failed to resize temporary file.\n ", 0), 0u) << err.GetStr();
}

TEST(TmpFileMap, MappedBlockIsSharedBetweenViewsAndClosesClean) {
  vyrtest::TempDir dir;
  std::string path = dir / "block.tmp";
  TmpFileMap map;
  EXPECT_FALSE(map.IsOpen());
  EXPECT_EQ(map.GetView(), nullptr);
  DString err;
  unsigned page = TmpFileMap::GetGranularity();
  ASSERT_TRUE(map.Create(static_cast<int>(page) + 1, 0, path.c_str(), &err)) << err.GetStr();
  EXPECT_EQ(map.GetSize(), 2 * int64_t(page)) << "the size is rounded up to the granularity";
  EXPECT_FALSE(fs::exists(path));
  EXPECT_EQ(map.GetView(), nullptr);

  auto* all = static_cast<char*>(map.MapAll(&err));
  ASSERT_NE(all, nullptr) << err.GetStr();
  EXPECT_EQ(map.GetView(), all);
  std::memcpy(all + page, "second page", 12);
  auto* view = static_cast<char*>(map.MapView(static_cast<int>(page), 0, static_cast<int>(page), &err));
  ASSERT_NE(view, nullptr) << err.GetStr();
  EXPECT_STREQ(view, "second page");
  std::memcpy(view, "changed", 8);
  EXPECT_STREQ(all + page, "changed");
  EXPECT_EQ(map.GetView(), all) << "a view leaves the whole-file view alone";

  // Offsets off the granularity and views past the end are refused.
  EXPECT_EQ(map.MapView(100, 0, 16, &err), nullptr);
  EXPECT_EQ(std::string(err.GetStr()),
            "Failed to allocate memory. Not enough system resources. (ErrorCode=" + std::to_string(EINVAL) + ")");
  EXPECT_EQ(map.MapView(static_cast<int>(page), 0, static_cast<int>(2 * page), nullptr), nullptr);

  TmpFileMap::UnmapView(view);
  TmpFileMap::UnmapView(nullptr);
  map.Close();
  EXPECT_FALSE(map.IsOpen());
  EXPECT_EQ(map.GetView(), nullptr);
  EXPECT_EQ(map.GetSize(), 0);
  EXPECT_EQ(map.MapAll(nullptr), nullptr);
}

TEST(TmpFileMap, LinkAtTheNameIsRefusedWithTheCode) {
  vyrtest::TempDir dir;
  std::string target = dir / "precious", link = LinkToFile(dir, target);
  TmpFileMap map;
  DString err;
  EXPECT_FALSE(map.Create(4096, 0, link.c_str(), &err));
  EXPECT_FALSE(map.IsOpen());
  EXPECT_EQ(map.GetSize(), 0) << "the map holds nothing after a failed create";
  EXPECT_EQ(std::string(err.GetStr()), "Failed to create temporary file. (ErrorCode=" + std::to_string(ELOOP) +
                                           ")\nCheck available disk space on:" + Folder(link));
  EXPECT_EQ(vyrtest::ReadFile(target), "keep");
}
