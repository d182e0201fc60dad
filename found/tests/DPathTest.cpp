// Path functions: taking apart, putting together, file-name characters, folder creation.
#include "found/file/DPath.h"

#include "found/report/DFileMsgDevice.h"
#include "found/report/Report.h"
#include "testsupport/TestSupport.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct PartCase {
  const char* path;
  const char* expected;
};

void CheckTable(DString (*fn)(const DString&), const char* name, std::initializer_list<PartCase> cases) {
  for (const PartCase& c : cases) EXPECT_EQ(fn(c.path), c.expected) << name << "(\"" << c.path << "\")";
}

} // namespace

TEST(DPath, TakingPathsApart) {
  CheckTable(StripPath, "StripPath",
             {{"/data\\scene.tif", "scene.tif"}, {"scene.tif", "scene.tif"}, {"C:scene.tif", "C:scene.tif"},
              {"/data/", ""}});
  CheckTable(StripFile, "StripFile",
             {{"/data/scene.tif", "/data/"},
              {"/data\\scene.tif", "/data\\"},
              {"/", "/"},
              {"C:", "C:"},
              {"C:scene.tif", "C:scene.tif"},
              {"/scene.tif", "/"}, // the root is a folder
              {"scene.tif", ""},
              {"", ""},
              {"/data/b?c/d", "/data/"}}); // the query is cut before the separator is sought
  // A point in a folder name is no extension.
  CheckTable(StripExtn, "StripExtn",
             {{"/dir.old/file", "/dir.old/file"},
              {"/dir.old/file.tif", "/dir.old/file"},
              {"/data/scene.old.tif", "/data/scene.old"},
              {".tif", ""},
              {"archive.", "archive"},
              {"noextn", "noextn"}});
  CheckTable(GetExtn, "GetExtn",
             {{"/dir.old/file", ""}, {"/dir.old\\file", ""}, {"/dir.old/file.tif", "tif"}, {".tif", "tif"},
              {"archive.", ""}, {"noextn", ""}});
  CheckTable(StripLastDir, "StripLastDir",
             {{"/a/b/", "/a/"},
              {"/a/b", "/a/"},
              {"/a/b//", "/a/b/"}, // only one trailing separator is passed over
              {"/a", "/"},
              {"/", ""},
              {"C:", "C:"},
              {"", ""},
              {"a\\b", "a\\"}});
}

TEST(DPath, AbsoluteAndUNCNames) {
  for (const char* p : {"/x", "\\x", "c:", "C:\\x"}) EXPECT_TRUE(IsAbsolutePath(p)) << p;
  for (const char* p : {"1:\\x", "x/y", "", "./x"}) EXPECT_FALSE(IsAbsolutePath(p)) << p;
  EXPECT_FALSE(IsAbsolutePath(nullptr));
  EXPECT_TRUE(IsUNCName("\\\\server\\share"));
  EXPECT_FALSE(IsUNCName("\\server"));
  EXPECT_FALSE(IsUNCName(""));
}

TEST(DPath, PuttingPathsTogether) {
  EXPECT_EQ(MakePhysPath("/out", "scene", "..tif"), "/out/scene.tif");
  EXPECT_EQ(MakePhysPath("/out/", "scene", "tif"), "/out/scene.tif");
  EXPECT_EQ(MakePhysPath("", "scene", "tif"), "scene.tif");
  EXPECT_EQ(MakePhysPath(nullptr, nullptr, "tif"), "") << "no extension on an empty result";
  EXPECT_EQ(MakePhysPath("/out", "scene", "..."), "/out/scene.");
  EXPECT_EQ(MakePhysPath("/out", nullptr, nullptr), "/out/");

  struct {
    const char* path;
    const char* part;
    const char* expected;
  } appends[] = {{"/out\\/", "x", "/out/x"}, {"", "x", "/x"},       {"/out", nullptr, "/out/"},
                 {"//", "x", "/x"},          {"/out", "/x", "/out//x"}};
  for (const auto& c : appends) {
    DString path(c.path);
    EXPECT_TRUE(AppendPath(path, c.part));
    EXPECT_EQ(path, c.expected) << c.path << " + " << (c.part ? c.part : "(null)");
  }
}

TEST(DPath, StripRootMatchesWholeFolders) {
  struct {
    const char* path;
    const char* root;
    bool ok;
    const char* rest;
  } cases[] = {
      {"/Data/sub/x.tif", "/Data", true, "sub/x.tif"},
      {"/Data/sub/x.tif", "/Data/", true, "sub/x.tif"},
      {"/Data\\sub", "/Data", true, "sub"},
      {"/Data", "/Data", true, ""},
      {"/database/x", "/data", false, "/database/x"}, // no root at a partial name
      {"/Data/sub", "/data", false, "/Data/sub"},     // native paths compare with case
      {"/Data/sub", "/other/", false, "/Data/sub"},
      {"/a", "/a/b", false, "/a"},
  };
  for (const auto& c : cases) {
    DString path(c.path);
    EXPECT_EQ(StripRoot(path, c.root), c.ok) << c.path << " - " << c.root;
    EXPECT_EQ(path, c.rest) << c.path << " - " << c.root;
  }
  DString path("/x");
  EXPECT_FALSE(StripRoot(path, nullptr));
  UpdateLinuxPath(path);
  EXPECT_EQ(path, "/x");
}

TEST(DPath, IllegalFileNameCharacters) {
  EXPECT_EQ(RplcIllgFileChar("a<b>:c", '_'), "a_b__c");
  EXPECT_EQ(RmvIllgFileChar("a?b*c|d"), "abcd");
  EXPECT_EQ(RplcIllgFileChar("a/b\\c:d>e<f|g?h*i\"j", ':'), "a:b:c:d:e:f:g:h:i:j");
  EXPECT_EQ(RplcIllgFileChar(nullptr, '_'), "");
  EXPECT_EQ(RmvIllgFileChar(nullptr), "");
}

TEST(DPath, MkPathCreatesMissingLevels) {
  vyrtest::TempDir tmp;
  DString deep((tmp / "a/b/c").c_str());
  ASSERT_TRUE(MkPath((tmp / "a").c_str(), nullptr, false));
  DString err;
  EXPECT_TRUE(MkPath(deep, &err, true));
  EXPECT_TRUE(err.IsEmpty());
  struct stat st {};
  EXPECT_EQ(stat(deep, &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_TRUE(MkPath(deep + "/", nullptr, false)) << "an existing folder with a trailing separator";
  EXPECT_TRUE(MkPath(DString((tmp / "x\\y").c_str()), nullptr, false)) << "backslashes are separators on input";
  EXPECT_TRUE(MkPath(DString(), nullptr, false));
  EXPECT_TRUE(PathExist(deep));
  EXPECT_TRUE(CanReadPath(deep));
  EXPECT_TRUE(CanWritePath(deep));
  EXPECT_FALSE(PathExist((tmp / "missing").c_str()));
  EXPECT_FALSE(CanWritePath((tmp / "missing").c_str()));
}

TEST(DPath, MkPathFailureGivesTextAndWarning) {
  vyrtest::TempDir tmp;
  vyrtest::WriteFile(tmp / "file", "x");
  std::string log = tmp / "log.txt";
  auto* device = new DFileMsgDevice(log.c_str(), false, 0, true);
  DMsgDevice* old = Report::SetDeviceOut(device);
  DString path((tmp / "file/sub/deeper").c_str());
  DString err;
  EXPECT_FALSE(MkPath(path, &err, true));
  EXPECT_EQ(err, DString::Printf("Access error (errorcode:%d,%d)", ENOTDIR, ENOTDIR));
  EXPECT_FALSE(MkPath((tmp / "file").c_str(), &err, false)) << "a file of that name is no folder";
  Report::SetDeviceOut(old);
  delete device;
  EXPECT_NE(vyrtest::ReadFile(log).find(DString::Printf("Cannot create path '%s' (errorcode:%d,%d).", path.GetStr(),
                                                          ENOTDIR, ENOTDIR)
                                            .GetStr()),
            std::string::npos);
  // Only the warning asked for goes out.
  EXPECT_EQ(vyrtest::ReadFile(log).find("Cannot create path '" + tmp / "file'"), std::string::npos);
}

TEST(DPath, AccessErrorTextMarksFailuresThatMayPass) {
  struct {
    int errnum;
    const char* expected;
  } cases[] = {
      {ENOENT, "Access error (errorcode:2,2)"},
      {EACCES, "Access error (errorcode:13,13)"},
      {EINVAL, "Access error (errorcode:22,22, reschedule)"},
      {ETIMEDOUT, "Access error (errorcode:110,110, reschedule)"},
      {ESTALE, "Access error (errorcode:116,116, reschedule)"},
      {EHOSTUNREACH, "Access error (errorcode:113,113, reschedule)"},
      {ENETDOWN, "Access error (errorcode:100,100, reschedule)"},
  };
  for (const auto& c : cases) EXPECT_EQ(AccessErrorText(c.errnum, c.errnum), c.expected);
}

TEST(DPath, CanWritePathLeavesNoProbeBehind) {
  vyrtest::TempDir tmp;
  std::string dir = tmp / "d";
  ASSERT_TRUE(MkPath(dir.c_str(), nullptr, false));
  vyrtest::WriteFile(dir + "/tmp", "mine");
  EXPECT_TRUE(CanWritePath(dir.c_str()));
  EXPECT_EQ(vyrtest::ReadFile(dir + "/tmp"), "mine") << "a file of the probe's name is left alone";
  if (geteuid() != 0) {
    chmod(dir.c_str(), 0555);
    EXPECT_FALSE(CanWritePath(dir.c_str()));
    chmod(dir.c_str(), 0755);
  }
}
