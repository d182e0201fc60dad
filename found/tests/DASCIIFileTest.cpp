// DASCIIFile and DExistingASCIIFile: loading, change detection, writing, copies.
#include "found/file/DASCIIFile.h"

#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

TEST(DASCIIFile, MissingFiles) {
  vyrtest::TempDir tmp;
  std::string path = tmp / "missing.txt";
  DExistingASCIIFile existing(path.c_str());
  EXPECT_EQ(existing.GetStr(), nullptr);
  EXPECT_FALSE(existing.Load());
  EXPECT_FALSE(existing.HasChanged());
  EXPECT_FALSE(DFile(path.c_str()).Exist()) << "an existing-file object creates nothing";

  DASCIIFile created(path.c_str());
  ASSERT_NE(created.GetStr(), nullptr);
  EXPECT_STREQ(created.GetStr(), "");
  EXPECT_TRUE(DFile(path.c_str()).Exist()) << "the plain object creates the empty file";
}

TEST(DASCIIFile, ReloadsOnlyWhenTheFileChanges) {
  vyrtest::TempDir tmp;
  std::string path = tmp / "a.txt";
  vyrtest::WriteFile(path, "first\r\nline\n");
  DASCIIFile file(path.c_str());
  const char* first = file.GetStr();
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first, "first\r\nline\n") << "read byte for byte";
  EXPECT_EQ(file.GetStr(), first) << "no change, no reload";
  EXPECT_FALSE(file.HasChanged());

  vyrtest::WriteFile(path, "second");
  EXPECT_STREQ(file.GetStr(), "second");

  // A file replaced by renaming another over it is a change as well.
  vyrtest::WriteFile(tmp / "new.txt", "third!");
  ASSERT_EQ(rename((tmp / "new.txt").c_str(), path.c_str()), 0);
  EXPECT_STREQ(static_cast<const char*>(file), "third!");
}

TEST(DASCIIFile, WritingReplacesTheFile) {
  vyrtest::TempDir tmp;
  std::string path = tmp / "w.txt";
  vyrtest::WriteFile(path, "old contents");
  chmod(path.c_str(), 0640);
  DASCIIFile file(path.c_str());
  file.SetContent("new text");
  EXPECT_TRUE(file.Write());
  EXPECT_EQ(vyrtest::ReadFile(path), "new text");
  EXPECT_FALSE(file.HasChanged()) << "the written state is recorded";
  EXPECT_STREQ(file.GetStr(), "new text");
  struct stat st {};
  stat(path.c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0640u) << "permissions survive the replacement";

  EXPECT_TRUE(file.Write(DFile((tmp / "copy.txt").c_str())));
  EXPECT_EQ(vyrtest::ReadFile(tmp / "copy.txt"), "new text");
  EXPECT_TRUE(file.Write(DString((tmp / "copy2.txt").c_str())));
  EXPECT_EQ(vyrtest::ReadFile(tmp / "copy2.txt"), "new text");

  DASCIIFile empty(path.c_str());
  empty.SetContent("");
  EXPECT_TRUE(empty.Write()) << "no content writes nothing";
  EXPECT_EQ(vyrtest::ReadFile(path), "new text");

  // A write that cannot happen leaves the old file.
  DASCIIFile blocked((tmp / "none/x.txt").c_str());
  blocked.SetContent("x");
  EXPECT_FALSE(blocked.Write());
  file.SetContent("lost");
  EXPECT_FALSE(file.Write(DFile((tmp / "none/y.txt").c_str())));
}

TEST(DASCIIFile, CopiesTakeThePathOnly) {
  vyrtest::TempDir tmp;
  std::string a = tmp / "a.txt", b = tmp / "b.txt";
  vyrtest::WriteFile(a, "alpha");
  vyrtest::WriteFile(b, "beta");
  DASCIIFile source(a.c_str());
  ASSERT_STREQ(source.GetStr(), "alpha");
  DASCIIFile copy(source);
  EXPECT_EQ(copy.GetMoniker(), source.GetMoniker());
  vyrtest::WriteFile(a, "alpha2");
  EXPECT_STREQ(copy.GetStr(), "alpha2") << "the copy loads on its first use";

  DASCIIFile other(b.c_str());
  ASSERT_STREQ(other.GetStr(), "beta");
  other = source;
  EXPECT_EQ(std::string(other.GetMoniker()), a);
  EXPECT_STREQ(other.GetStr(), "alpha2");
  other = other;
  EXPECT_STREQ(other.GetStr(), "alpha2");

  DExistingASCIIFile existing(a.c_str());
  DExistingASCIIFile existingCopy(existing);
  EXPECT_STREQ(existingCopy.GetStr(), "alpha2");
  existing.Cleanup();
  existing.Refresh();
  EXPECT_STREQ(existing.GetStr(), "alpha2");
}
