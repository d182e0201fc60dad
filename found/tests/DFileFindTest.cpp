// DFileFind: wildcard rules, order of results, sub-folders, limits and cancel; DFileFrmt.
#include "found/file/DFileFind.h"
#include "found/file/DFileFrmt.h"

#include "found/exec/DPrgrsCntr.h"
#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// A folder with a.txt, B.txt and s/c.txt.
struct Tree {
  vyrtest::TempDir tmp;
  std::string root;
  Tree() : root(tmp.Path() + "/") {
    vyrtest::WriteFile(root + "a.txt", "a");
    vyrtest::WriteFile(root + "B.txt", "b");
    mkdir((root + "s").c_str(), 0755);
    vyrtest::WriteFile(root + "s/c.txt", "c");
  }
  // Names relative to the root.
  std::vector<std::string> Find(const char* pattern, bool recursive, bool sorted, bool withFolders,
                                bool cancellable = false, int maxCount = 0) const {
    DFileFind find(tmp.Path().c_str(), pattern, recursive, sorted, withFolders, cancellable, maxCount);
    std::vector<std::string> names;
    for (const DFile& f : *find.GetFiles()) {
      std::string m(f.GetMoniker());
      names.push_back(m.compare(0, root.size(), root) == 0 ? m.substr(root.size()) : m);
    }
    return names;
  }
};

using Names = std::vector<std::string>;

} // namespace

TEST(DFileFind, WildcardRules) {
  struct {
    const char* name;
    const char* pattern;
    bool match;
  } cases[] = {
      {"scene.TIF", "*.tif", true}, {"scene.tif", "*.tif", true},   {"README", "*.*", true},
      {"a.b.c", "*.c", true},       {"abc", "a?c", true},           {"ac", "a?c", false},
      {"scene.tiff", "*.tif", false}, {"x.txt", "*", true},         {"README", "READ*.*", true},
      {"scene1.tif", "scene*", true}, {"scene.tif", "s*e*.t?f", true}, {"tif", "*.tif", false},
      // A trailing point stands for "no extension".
      {"README", "*.", true},         {"notes", "notes.", true},      {"a.txt", "*.", false},
      {"README", "READ?E.", true},
  };
  for (const auto& c : cases) EXPECT_EQ(DFileFind::MatchPattern(c.name, c.pattern), c.match) << c.name << " ~ " << c.pattern;
}

TEST(DFileFind, RecursiveSortedGivesSubFoldersFirst) {
  Tree t;
  EXPECT_EQ(t.Find("*", true, true, false), (Names{"s/c.txt", "a.txt", "B.txt"}));
  EXPECT_EQ(t.Find("*", true, true, true), (Names{"s/c.txt", "a.txt", "B.txt", "s"}));
  // Another pattern finds the sub-folder through the second listing.
  EXPECT_EQ(t.Find("*.txt", true, true, false), (Names{"s/c.txt", "a.txt", "B.txt"}));
  EXPECT_EQ(t.Find("*.TXT", false, true, false), (Names{"a.txt", "B.txt"}));
}

TEST(DFileFind, FolderNamedLikeAFile) {
  Tree t;
  mkdir((t.root + "x.txt").c_str(), 0755);
  vyrtest::WriteFile(t.root + "x.txt/d.txt", "d");
  EXPECT_EQ(t.Find("*.txt", true, true, false), (Names{"s/c.txt", "x.txt/d.txt", "a.txt", "B.txt"}));
  EXPECT_EQ(t.Find("*.txt", true, true, true), (Names{"s/c.txt", "x.txt/d.txt", "a.txt", "B.txt", "x.txt"}));
}

TEST(DFileFind, PlainListingHasDotEntries) {
  Tree t;
  EXPECT_EQ(t.Find("*", false, false, true), (Names{".", "..", "a.txt", "B.txt", "s"}));
  EXPECT_EQ(t.Find("*", false, false, false), (Names{"a.txt", "B.txt"}));
}

TEST(DFileFind, MissingFolderAndLimits) {
  Tree t;
  DFileFind missing((t.root + "none").c_str(), "*", true, true, true, false, 0);
  EXPECT_EQ(missing.GetFiles()->GetSize(), 0);

  vyrtest::WriteFile(t.root + "c.txt", "c");
  EXPECT_EQ(t.Find("*", false, true, false, false, 1).size(), 1u);
  EXPECT_EQ(t.Find("*", false, false, true, false, 1), (Names{"."}));
  EXPECT_EQ(t.Find("*", false, true, false, false, 2).size(), 2u);
}

TEST(DFileFind, CancelYieldsNothing) {
  Tree t;
  DPrgrsCntr::SetCancel(true);
  EXPECT_TRUE(t.Find("*", true, true, false, true).empty());
  EXPECT_EQ(t.Find("*", true, true, false, false).size(), 3u) << "only a cancellable search watches the flag";
  DPrgrsCntr::SetCancel(false);
}

TEST(DFileFind, LinksToFoldersAreNotFollowed) {
  Tree t;
  ASSERT_EQ(symlink(t.root.c_str(), (t.root + "s/loop").c_str()), 0);
  EXPECT_EQ(t.Find("*", true, true, false), (Names{"s/c.txt", "a.txt", "B.txt"}));
  EXPECT_EQ(t.Find("*", true, true, true), (Names{"s/c.txt", "s/loop", "a.txt", "B.txt", "s"}));
}

TEST(DFileFrmt, IdentityAndFilterEntries) {
  DFileFrmt tif("TIF", "TIFF images", "*.tif;*.tiff");
  DFileFrmt lower("tif", "TIFF images", "*.tif");
  DFileFrmt renamed("TIF", "Other", "*.tif");
  EXPECT_FALSE(tif.IsEqual(&lower));
  EXPECT_TRUE(tif.IsEqual(&renamed));
  EXPECT_TRUE(tif.IsEqual(renamed));
  EXPECT_FALSE(tif.IsEqual(static_cast<const DFileFrmt*>(nullptr)));
  EXPECT_TRUE(tif.IsEqual("TIF"));
  EXPECT_FALSE(tif.IsEqual(static_cast<const char*>(nullptr)));

  DFileFrmt copy = tif;
  copy.SetName(nullptr);
  EXPECT_EQ(copy.GetName(), "");
  EXPECT_EQ(tif.GetName(), "TIFF images");

  DString filter;
  DFileFrmt("VPR", "Projects", "*.vpr").GetFilter(filter);
  DFileFrmt("ALL", "All files", "*.*").GetFilter(filter);
  DFileFrmt("E", "Empty", nullptr).GetFilter(filter);
  DFileFrmt("S", "Spaced", "*.* ").GetFilter(filter);
  filter += '|';
  EXPECT_EQ(filter, "Projects (*.vpr)|*.vpr|All files|*.*|Empty ()||Spaced (*.* )|*.* ||");

  std::string longName(5000, 'n');
  DString big;
  DFileFrmt("L", longName.c_str(), "*.x").GetFilter(big);
  EXPECT_EQ(big.GetLength(), 5000 + 11) << "no fixed buffer limits an entry";
}
