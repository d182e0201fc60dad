// Error texts and network names of paths on mounted network file systems.
#include "found/sys/DOsHelpers.h"

#include "found/file/DFile.h"
#include "found/os/DNetPath.h"
#include "found/os/DOs.h"
#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

TEST(DOsHelpers, ErrorTextsWithAndWithoutCode) {
  DString plain = GetLastErrorAsMsg(2, false);
  EXPECT_FALSE(plain.IsEmpty());
  EXPECT_EQ(GetLastErrorAsMsg(2, true), DString::Printf("%s (error code=2)", plain.GetStr()));
  EXPECT_EQ(GetLastErrorAsMsg(99999, true), "");
  EXPECT_EQ(GetLastErrorAsMsg(4000, false), "");
}

TEST(DNetPath, MountsTableGivesNetworkNames) {
  vyrtest::TempDir dir;
  std::string mounts = dir / "mounts";
  vyrtest::WriteFile(mounts,
                     "/dev/sda1 / ext4 rw 0 0\n"
                     "//srv/share /mnt/share cifs rw 0 0\n"
                     "nas:/export/data /mnt/nfs nfs4 rw 0 0\n"
                     "//srv/My\\040Docs /mnt/my\\040docs cifs rw 0 0\n"
                     "tmpfs /mnt/share/local tmpfs rw 0 0\n");
  struct Case {
    const char* path;
    bool found;
    const char* expected;
  } cases[] = {
      {"/mnt/share/a/b.tif", true, "//srv/share/a/b.tif"},
      {"/mnt/share/", true, "//srv/share"},
      {"/mnt/share", true, "//srv/share"},
      {"/mnt/shared/x", false, ""}, // the mount point must end at a separator
      {"/mnt/nfs/img", true, "//nas/export/data/img"},
      {"/mnt/my docs/f", true, "//srv/My Docs/f"},
      {"/mnt/share/local/x", false, ""}, // the innermost mount is local
      {"/home/user", false, ""},
      {"relative/path", false, ""},
  };
  for (const Case& c : cases) {
    DString result("unchanged");
    EXPECT_EQ(GetNetworkPathName(c.path, result, mounts.c_str()), c.found) << c.path;
    if (c.found) EXPECT_EQ(result, c.expected) << c.path;
    else EXPECT_EQ(result, "unchanged") << c.path;
  }
}

TEST(DOsHelpers, UNCNamesOfPaths) {
  DString unc("//server/share/x");
  EXPECT_TRUE(GetUNCName(unc));
  EXPECT_EQ(unc, "//server/share/x");
  DString backslashed("\\\\server\\share");
  EXPECT_TRUE(GetUNCName(backslashed));
  EXPECT_EQ(backslashed, "\\\\server\\share");

  vyrtest::TempDir dir; // a local folder
  DString local(dir.Path().c_str());
  EXPECT_FALSE(GetUNCName(local));
  EXPECT_EQ(local, dir.Path().c_str());
  DFile file(dir.Path().c_str());
  EXPECT_FALSE(file.ConvUNC());
  EXPECT_EQ(file.GetMoniker(), dir.Path().c_str());

  DString drive("C:\\data\\scene.tif");
  ForceUNCPath(drive);
  EXPECT_EQ(drive, "//" + GetHostName() + "/C$/data/scene.tif");
  DString relative("data/scene.tif");
  ForceUNCPath(relative);
  EXPECT_EQ(relative, "data/scene.tif");
  ForceUNCPath(local);
  EXPECT_EQ(local, dir.Path().c_str());
}
