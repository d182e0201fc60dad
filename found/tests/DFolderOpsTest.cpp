// Folder operations: unique names, recursive removal and copies that never follow links.
#include "found/file/DFolderOps.h"

#include "found/cnfg/DInstallDir.h"
#include "found/exec/DPrgrsCntr.h"
#include "found/os/DOs.h"
#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

TEST(DFolderOps, CreateUnqFileNameCountsUpTheBareName) {
  vyrtest::TempDir dir;
  DString folder(dir.Path().c_str());
  EXPECT_EQ(CreateUnqFileName(folder, "report.txt"), "report.txt");
  for (const char* name : {"report.txt", "report1.txt", "report2.txt"}) vyrtest::WriteFile(dir / name, "x");
  EXPECT_EQ(CreateUnqFileName(folder, "report.txt"), "report3.txt");
  EXPECT_EQ(CreateUnqFileName(folder + "/", "report.txt"), "report3.txt");
  vyrtest::WriteFile(dir / "notes", "x");
  EXPECT_EQ(CreateUnqFileName(folder, "notes"), "notes1");
}

TEST(DFolderOps, RmDirRcrsvRemovesLinksButNotWhatTheyPointTo) {
  vyrtest::TempDir dir;
  fs::path outside = fs::path(dir.Path()) / "outside";
  fs::create_directories(outside / "keep");
  vyrtest::WriteFile((outside / "keep.txt").string(), "precious");

  fs::path tree = fs::path(dir.Path()) / "tree";
  fs::create_directories(tree / "a" / "b");
  vyrtest::WriteFile((tree / "a" / "b" / "f.txt").string(), "x");
  vyrtest::WriteFile((tree / "g.txt").string(), "x");
  fs::create_directory_symlink(outside, tree / "a" / "dirlink");
  fs::create_symlink(outside / "keep.txt", tree / "filelink");
  fs::create_directory_symlink(tree, tree / "a" / "loop");

  RmDirRcrsv(tree.c_str());
  EXPECT_FALSE(fs::exists(fs::symlink_status(tree)));
  EXPECT_TRUE(fs::exists(outside / "keep"));
  EXPECT_EQ(vyrtest::ReadFile((outside / "keep.txt").string()), "precious");

  // A link given as the folder itself: only the link goes.
  fs::path link = fs::path(dir.Path()) / "link";
  fs::create_directory_symlink(outside, link);
  RmDirRcrsv(link.c_str());
  EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
  EXPECT_TRUE(fs::exists(outside / "keep.txt"));

  // The same link named with a trailing separator or a "." is still only the link.
  for (const char* spelling : {"/", "//", "/.", "/./"}) {
    std::error_code ec;
    fs::create_directory_symlink(outside, link, ec);
    RmDirRcrsv((link.string() + spelling).c_str());
    EXPECT_FALSE(fs::exists(fs::symlink_status(link))) << spelling;
    EXPECT_TRUE(fs::exists(outside / "keep.txt")) << spelling;
    EXPECT_TRUE(fs::exists(outside / "keep")) << spelling;
  }

  RmDirRcrsv(nullptr);
  RmDirRcrsv("");
}

TEST(DFolderOps, CopyDirCopiesSubFolderFilesAndLinksAsLinks) {
  vyrtest::TempDir dir;
  fs::path root(dir.Path());
  fs::path outside = root / "outside";
  fs::create_directories(outside);
  vyrtest::WriteFile((outside / "big.bin").string(), "outside data");

  fs::path from = root / "from";
  fs::create_directories(from / "sub" / "deeper");
  vyrtest::WriteFile((from / "top.txt").string(), "top");
  vyrtest::WriteFile((from / "sub" / "mid.txt").string(), "mid");
  vyrtest::WriteFile((from / "sub" / "deeper" / "low.txt").string(), "low");
  fs::create_directory_symlink(outside, from / "sub" / "out");

  fs::path to = root / "to";
  ASSERT_TRUE(CopyDir(from.c_str(), to.c_str(), true, true));
  EXPECT_EQ(vyrtest::ReadFile((to / "top.txt").string()), "top");
  EXPECT_EQ(vyrtest::ReadFile((to / "sub" / "mid.txt").string()), "mid");
  EXPECT_EQ(vyrtest::ReadFile((to / "sub" / "deeper" / "low.txt").string()), "low");
  EXPECT_TRUE(fs::is_symlink(to / "sub" / "out"));
  EXPECT_EQ(fs::read_symlink(to / "sub" / "out"), outside);
  EXPECT_NE(DPrgrsCntr::GetInfo(nullptr).Find("Copying '"), -1);

  // An existing target: false, nothing copied.
  fs::path existing = root / "existing";
  fs::create_directories(existing);
  EXPECT_FALSE(CopyDir(from.c_str(), existing.c_str(), true, true));
  EXPECT_TRUE(fs::is_empty(existing));

  // Not recursive: the files of the folder only; without copyFiles: folders only.
  fs::path flat = root / "flat";
  ASSERT_TRUE(CopyDir(from.c_str(), flat.c_str(), false, true));
  EXPECT_TRUE(fs::exists(flat / "top.txt"));
  EXPECT_FALSE(fs::exists(flat / "sub"));
  fs::path shape = root / "shape";
  ASSERT_TRUE(CopyDir(from.c_str(), shape.c_str(), true, false));
  EXPECT_TRUE(fs::is_directory(shape / "sub" / "deeper"));
  EXPECT_FALSE(fs::exists(shape / "top.txt"));

  // A target inside the source is not copied into itself.
  fs::path inner = from / "copy";
  ASSERT_TRUE(CopyDir(from.c_str(), inner.c_str(), true, true));
  EXPECT_TRUE(fs::exists(inner / "sub" / "deeper" / "low.txt"));
  EXPECT_FALSE(fs::exists(inner / "copy"));

  EXPECT_FALSE(CopyDir(nullptr, to.c_str(), true, true));
  EXPECT_FALSE(CopyDir(from.c_str(), "", true, true));
}

TEST(DFolderOps, CopyDirFailsOnAPipeInsteadOfWaitingForAWriter) {
  vyrtest::TempDir dir;
  fs::path from = fs::path(dir.Path()) / "from";
  fs::create_directories(from);
  ASSERT_EQ(::mkfifo((from / "pipe").c_str(), 0600), 0);
  fs::path to = fs::path(dir.Path()) / "to";
  int status = vyrtest::RunInChild([&] {
    ::alarm(10);
    _exit(CopyDir(from.c_str(), to.c_str(), true, true) ? 1 : 0);
  });
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(fs::exists(to / "pipe"));
}

TEST(DFolderOps, MappedDrivePathToUNCLeavesLocalPathsAlone) {
  vyrtest::TempDir dir;
  std::string local = dir.Path() + "/";
  EXPECT_EQ(MappedDrivePathToUNC(local.c_str()), local.c_str());
  EXPECT_EQ(MappedDrivePathToUNC("//server/share/x"), "//server/share/x");
  EXPECT_EQ(MappedDrivePathToUNC("\\\\server\\share"), "\\\\server\\share");
}

TEST(DFolderOps, AbsolutePathsCreateTheFolder) {
  vyrtest::TempDir dir;
  std::string made = dir / "a/b/";
  EXPECT_EQ(GetAbsoluteDirPath(made.c_str()), (dir / "a/b").c_str());
  EXPECT_TRUE(fs::is_directory(made));
  EXPECT_EQ(GetAbsoluteDirPath((dir / "a/./b/../c").c_str()), (dir / "a/c").c_str());

  std::string file = dir / "logs/run.log";
  EXPECT_EQ(GetAbsoluteFilePath(file.c_str()), file.c_str());
  EXPECT_TRUE(fs::is_directory(dir / "logs"));
  EXPECT_FALSE(fs::exists(file)) << "the file itself is not touched";
  // A file in the root folder gets one separator, not a network-style "//".
  EXPECT_EQ(GetAbsoluteFilePath("/vyr_no_such_file.txt"), "/vyr_no_such_file.txt");

  // A relative folder starts in the library's folder.
  DString name = DString::Printf("vyrtest_logs_%d", static_cast<int>(GetCurProcessId()));
  DString expected = GetInstallBinDir(nullptr) + name;
  EXPECT_EQ(GetAbsoluteDirPath(name), expected);
  EXPECT_TRUE(fs::is_directory(expected.GetStr()));
  fs::remove(expected.GetStr());
}

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <stddef.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

namespace {
// In a child: any unlink, unlinkat or rmdir kills the process, so a removal that
// should be refused cannot remove anything.
bool ForbidRemoval() {
  struct sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_unlink, 3, 0),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_unlinkat, 2, 0),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_rmdir, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
  };
  struct sock_fprog prog = {static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &prog) == 0;
}
} // namespace

TEST(DFolderOps, RmDirRcrsvRefusesTheRootFolder) {
  // The guard itself must work, or the check below proves nothing.
  vyrtest::TempDir dir;
  std::string victim = dir / "victim";
  fs::create_directories(victim);
  int guarded = vyrtest::RunInChild([&] {
    if (!ForbidRemoval()) _exit(77);
    RmDirRcrsv(victim.c_str());
  });
  if (guarded == 77) GTEST_SKIP() << "seccomp filters are not available";
  ASSERT_EQ(guarded, 128 + SIGSYS);
  ASSERT_TRUE(fs::exists(victim));

  for (const char* root : {"/", "//", "/.", "/tmp/..", "\\"}) {
    int status = vyrtest::RunInChild([&] {
      if (!ForbidRemoval()) _exit(77);
      RmDirRcrsv(root);
    });
    EXPECT_EQ(status, 0) << root << ": nothing may be removed";
  }
}
