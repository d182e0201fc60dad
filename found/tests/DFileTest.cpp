// DFile: parts of the moniker, changing parts, file-system tests and actions, search.
#include "found/file/DFile.h"

#include "testsupport/TestSupport.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

TEST(DFile, PartsOfTheMoniker) {
  struct {
    const char* moniker;
    const char* name;
    const char* folder;
    const char* bare;
    const char* extn;
  } cases[] = {
      {"/data/scene.old.tif", "scene.old.tif", "/data/", "scene.old", "tif"},
      {"/dir.old/file", "file", "/dir.old/", "file", ""},
      {"/data/archive.", "archive.", "/data/", "archive", ""},
      {".profile", ".profile", "", "", "profile"},
      {"/data/", "", "/data/", "", ""},
      {"", "", "", "", ""},
  };
  for (const auto& c : cases) {
    DFile f(c.moniker);
    EXPECT_EQ(f.GetPhysFileName(), c.name) << c.moniker;
    EXPECT_EQ(f.GetDisplayName(), c.name) << c.moniker;
    EXPECT_EQ(f.GetPhysFilePath(), c.folder) << c.moniker;
    EXPECT_EQ(f.GetFolderMoniker(), c.folder) << c.moniker;
    EXPECT_EQ(f.GetPhysFileNoExtn(), c.bare) << c.moniker;
    EXPECT_EQ(f.GetPhysFileExtn(), c.extn) << c.moniker;
    EXPECT_EQ(f.GetMoniker(), c.moniker);
    EXPECT_EQ(f.GetPhysFile(), c.moniker);
    EXPECT_EQ(f.GetPhysFileAsUNC(), c.moniker);
  }
  EXPECT_EQ(DFile("/data/scene.tif").GetDebugText(), "scene.tif (/data/scene.tif)");
  EXPECT_FALSE(DFile(static_cast<const char*>(nullptr)).IsFile());
  EXPECT_TRUE(DFile("\\\\server\\share\\x").IsUNC());
  EXPECT_EQ(DFile("/out", "scene", ".tif").GetMoniker(), "/out/scene.tif");
  EXPECT_EQ(DFile("/out", "/in/scene.tif").GetMoniker(), "/out/scene.tif") << "the folder of the file is dropped";
  EXPECT_EQ(DFile("/a/b/../c.txt").GetAbsolutePath(), "/a/c.txt");
}

TEST(DFile, CopiesAreIndependent) {
  DFile a("/data/a.tif");
  DFile b(a);
  b.ChngFileExt("png");
  EXPECT_EQ(a.GetMoniker(), "/data/a.tif");
  a = a;
  EXPECT_EQ(a.GetMoniker(), "/data/a.tif");
  a = b;
  EXPECT_EQ(a.GetMoniker(), "/data/a.png");
}

TEST(DFile, ChangingOnePart) {
  struct {
    const char* moniker;
    char op; // e: extension, n: name, d: folder
    const char* arg;
    const char* expected;
  } cases[] = {
      {"/data/scene.old.tif", 'e', "png", "/data/scene.old.png"},
      {"/data/scene.old.tif", 'e', nullptr, "/data/scene.old"},
      {"/data/scene.old.tif", 'e', "", "/data/scene.old"},
      {"/data/scene.tif", 'e', ".png", "/data/scene..png"},
      {"/dir.old/file", 'e', "txt", "/dir.old/file.txt"},
      {"/data/scene.tif", 'n', "result", "/data/result.tif"},
      {"/data/scene.tif", 'n', "result.csv", "/data/result.csv.tif"},
      {"/data/README", 'n', "result", "/data/result"},
      {"/data/scene.tif", 'd', "/out//", "/out/scene.tif"},
      {"/data/scene.tif", 'd', "/out\\", "/out/scene.tif"},
      {"/data/scene.tif", 'd', "", "scene.tif"},
      {"/data/scene.tif", 'd', nullptr, "scene.tif"},
      {"scene.tif", 'd', "/out", "/out/scene.tif"},
  };
  for (const auto& c : cases) {
    DFile f(c.moniker);
    if (c.op == 'e') f.ChngFileExt(c.arg);
    else if (c.op == 'n') f.ChngFileName(c.arg);
    else f.ChngDir(c.arg);
    EXPECT_EQ(f.GetMoniker(), c.expected) << c.moniker << " " << c.op << " " << (c.arg ? c.arg : "(null)");
  }
}

TEST(DFile, FileSystemTests) {
  vyrtest::TempDir tmp;
  vyrtest::WriteFile(tmp / "a.txt", "hello");
  DFile file((tmp / "a.txt").c_str());
  DFile folder((tmp.Path() + "/").c_str());
  DFile missing((tmp / "missing.txt").c_str());

  EXPECT_TRUE(file.Exist());
  EXPECT_TRUE(DFile(tmp.Path().c_str()).Exist());
  EXPECT_FALSE(folder.Exist()) << "a trailing separator never exists";
  EXPECT_FALSE(missing.Exist());

  EXPECT_TRUE(file.CanRead());
  EXPECT_TRUE(folder.CanRead());
  EXPECT_FALSE(DFile(tmp.Path().c_str()).CanRead()) << "a folder is no readable file";
  EXPECT_FALSE(missing.CanRead());
  DString err;
  EXPECT_TRUE(file.CanReadRetry(&err));
  EXPECT_TRUE(err.IsEmpty());
  EXPECT_FALSE(missing.CanReadRetry(&err));
  EXPECT_EQ(err, "File not found or not accessible. (errorcode:2,2, reschedule)");

  EXPECT_TRUE(file.CanWrite());
  EXPECT_TRUE(folder.CanWrite());
  EXPECT_TRUE(missing.CanWrite());
  EXPECT_FALSE(missing.Exist()) << "the write test creates nothing";
  EXPECT_FALSE(DFile((tmp / "no/such.txt").c_str()).CanWrite());
  EXPECT_EQ(vyrtest::ReadFile(tmp / "a.txt"), "hello");

  EXPECT_EQ(file.GetFileSize(), 5);
  EXPECT_EQ(missing.GetFileSize(), 0);
  DFileAttrData attr;
  ASSERT_TRUE(file.GetAttr(attr));
  EXPECT_EQ(attr.nFileSize, 5u);
  EXPECT_FALSE(attr.dwFileAttributes & eFileAttrDirectory);
  EXPECT_FALSE(missing.GetAttr(attr));
}

TEST(DFile, ReadOnlyState) {
  vyrtest::TempDir tmp;
  vyrtest::WriteFile(tmp / "r.txt", "x");
  DFile file((tmp / "r.txt").c_str());
  ASSERT_TRUE(file.SetAttr(eFileAttrReadOnly));
  struct stat st {};
  stat(file.GetMoniker(), &st);
  EXPECT_EQ(st.st_mode & 0222, 0u);
  if (geteuid() != 0) {
    EXPECT_FALSE(file.CanWrite());
  }
  file.RemoveReadOnly();
  if (geteuid() == 0) file.SetAttr(eFileAttrNormal); // root may write anyway
  stat(file.GetMoniker(), &st);
  EXPECT_NE(st.st_mode & S_IWUSR, 0u);
  EXPECT_TRUE(file.CanWrite());
}

TEST(DFile, EqualityByNameAndByContents) {
  DFile upper("/A.TXT");
  DFile lower("/a.txt");
  EXPECT_FALSE(upper.IsEqual(&lower)) << "native paths compare with case";
  EXPECT_TRUE(lower.IsEqual(&lower));
  DFile dotted("/dir/../a.txt");
  EXPECT_FALSE(lower.IsEqual(&dotted)) << "paths are not resolved";
  EXPECT_FALSE(lower.IsEqual(nullptr));

  vyrtest::TempDir tmp;
  vyrtest::WriteFile(tmp / "e1", "");
  vyrtest::WriteFile(tmp / "e2", "");
  vyrtest::WriteFile(tmp / "big1", std::string(40000, 'a') + "b");
  vyrtest::WriteFile(tmp / "big2", std::string(40000, 'a') + "c");
  vyrtest::WriteFile(tmp / "big3", std::string(40000, 'a') + "b");
  vyrtest::WriteFile(tmp / "short", "abc");
  DFile e1((tmp / "e1").c_str()), e2((tmp / "e2").c_str());
  DFile b1((tmp / "big1").c_str()), b2((tmp / "big2").c_str()), b3((tmp / "big3").c_str());
  DFile shortFile((tmp / "short").c_str()), missing((tmp / "none").c_str());
  EXPECT_TRUE(e1.IsEqualByContents(&e2));
  EXPECT_TRUE(b1.IsEqualByContents(&b3));
  EXPECT_FALSE(b1.IsEqualByContents(&b2));
  EXPECT_FALSE(b1.IsEqualByContents(&shortFile));
  EXPECT_FALSE(b1.IsEqualByContents(&missing));
  EXPECT_FALSE(missing.IsEqualByContents(&missing));
  EXPECT_FALSE(b1.IsEqualByContents(nullptr));

  EXPECT_TRUE(shortFile.IsBeginWith("ab", 0));
  EXPECT_TRUE(shortFile.IsBeginWith("abX", 2));
  EXPECT_FALSE(shortFile.IsBeginWith("abcde", 0)) << "five characters on a three-byte file";
  EXPECT_FALSE(missing.IsBeginWith("a", 0));
}

TEST(DFile, ActionsOnTheFileSystem) {
  vyrtest::TempDir tmp;
  vyrtest::WriteFile(tmp / "src.txt", "data");
  vyrtest::WriteFile(tmp / "dst.txt", "old contents");
  DFile src((tmp / "src.txt").c_str());
  DFile dst((tmp / "dst.txt").c_str());
  EXPECT_TRUE(dst.CopyFrom(src));
  EXPECT_EQ(vyrtest::ReadFile(tmp / "dst.txt"), "data");
  EXPECT_FALSE(dst.CopyFrom(DFile((tmp / "none").c_str())));
  EXPECT_EQ(vyrtest::ReadFile(tmp / "dst.txt"), "data") << "a failed copy keeps the target";

  DFile deep((tmp / "x/y/z.txt").c_str());
  DString err;
  EXPECT_TRUE(deep.MkPhysPath(&err, false));
  struct stat st {};
  EXPECT_EQ(stat((tmp / "x/y").c_str(), &st), 0);
  EXPECT_FALSE(deep.Exist()) << "only the folders are made";

  EXPECT_TRUE(dst.Delete());
  EXPECT_FALSE(dst.Exist());
  EXPECT_FALSE(dst.Delete());
  EXPECT_FALSE(DFile().Delete());
}

TEST(DFile, SearchInFolderLists) {
  vyrtest::TempDir tmp;
  for (const char* d : {"a", "b", "c"}) mkdir((tmp / d).c_str(), 0755);
  std::string a = tmp / "a", b = tmp / "b", c = tmp / "c";
  vyrtest::WriteFile(c + "/f.txt", "x");
  DFile wanted("f.txt");
  DFile found;
  EXPECT_FALSE(wanted.Search(nullptr, nullptr));

  // A semicolon anywhere ahead wins over a nearer comma.
  std::string list = a + "," + b + ";" + c;
  EXPECT_TRUE(wanted.Search(&found, list.c_str()));
  EXPECT_EQ(std::string(found.GetMoniker()), c + "/f.txt");

  list = a + "," + b;
  EXPECT_FALSE(wanted.Search(&found, list.c_str()));
  EXPECT_EQ(std::string(found.GetMoniker()), b + "/f.txt") << "the last candidate stays";

  list = a + " " + c + "/";
  EXPECT_TRUE(wanted.Search(&found, list.c_str()));
  EXPECT_EQ(std::string(found.GetMoniker()), c + "/f.txt");

  // The list "<tmp>/a,b;<tmp>/c" names the folders "a,b" and "c".
  std::string comma = tmp / "a,b";
  mkdir(comma.c_str(), 0755);
  vyrtest::WriteFile(comma + "/f.txt", "y");
  list = comma + ";" + c;
  EXPECT_TRUE(wanted.Search(&found, list.c_str()));
  EXPECT_EQ(std::string(found.GetMoniker()), comma + "/f.txt");

  // Readable where it is named: found takes it as it is.
  DFile direct((c + "/f.txt").c_str());
  EXPECT_TRUE(direct.Search(&found, a.c_str()));
  EXPECT_EQ(std::string(found.GetMoniker()), c + "/f.txt");

  // "." is the current folder; a reference may be its own result.
  char cwd[4096];
  ASSERT_TRUE(getcwd(cwd, sizeof cwd));
  ASSERT_TRUE(DFile::ChDir(c.c_str()));
  DFile self((a + "/f.txt").c_str());
  EXPECT_TRUE(self.Search(&self, nullptr));
  EXPECT_EQ(std::string(self.GetMoniker()), c + "/f.txt");
  EXPECT_TRUE(DFile::ChDir(cwd));
  EXPECT_FALSE(DFile::ChDir((tmp / "none").c_str()));
}
