// Monikers: plain files never ask the drivers, lazy driver look-up, node and
// repository ownership, names, extensions and paths on disk.
#include "dataif/nvx/NVXMoniker.h"

#include "dataif/nvx/NVXDrvr.h"
#include "dataif/nvx/tests/NvxTest.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

using nvxtest::Count;
using nvxtest::Drivers;
using nvxtest::Sandbox;

const char* const kTree = "3 /\n9 /a\n512 /a/x\n2 /b\n";

DString D(const std::string& text) { return DString(text.c_str()); }

} // namespace

TEST(NVXMoniker, PlainFilesAndEmptyMonikersNeverAskTheDrivers) {
  Sandbox box;
  std::string file = box / "s.tree";
  vyrtest::WriteFile(file, kTree);
  Drivers drivers{"nvxTree1"};

  NVXMoniker plain{DFile(file.c_str())};
  EXPECT_EQ(plain.GetDrvr(), nullptr);
  EXPECT_EQ(plain.GetNode(), nullptr);
  EXPECT_TRUE(plain.Exist());
  EXPECT_TRUE(plain.CanRead());

  NVXMoniker empty;
  EXPECT_EQ(empty.GetDrvr(), nullptr);
  EXPECT_FALSE(empty.Exist());
  // Setting the same (empty) text keeps the moniker unresolved-free.
  NVXMoniker fromEmpty(DString(""), nullptr);
  EXPECT_EQ(fromEmpty.GetDrvr(), nullptr);

  // The same file as a text is looked up.
  NVXMoniker looked(D(file), nullptr);
  EXPECT_EQ(looked.GetDrvr(), drivers.Get("TREE1"));

  for (const char* text : {".", "..", "\\", "/"}) {
    NVXMoniker special(DString(text), nullptr);
    EXPECT_EQ(special.GetDrvr(), nullptr) << text;
    EXPECT_EQ(special.GetNode(), nullptr) << text;
  }
}

TEST(NVXMoniker, NamesExtensionsAndPathsOnDisk) {
  Sandbox box;
  std::string file = box / "s.tree";
  vyrtest::WriteFile(file, kTree);
  Drivers drivers{"nvxTree1", "nvxTree2"};

  NVXMoniker phys(DString("/data/scene.tif"), nullptr);
  EXPECT_TRUE(phys.IsPhysFilePath());
  EXPECT_EQ(phys.GetName(), "scene.tif");
  EXPECT_EQ(phys.GetDisplayName(), "scene.tif");
  EXPECT_EQ(phys.GetFrmtExtn(), "tif");
  EXPECT_EQ(phys.GetPathOnDisk(), "/data/scene.tif");
  EXPECT_FALSE(phys.Exist());

  // A node of a version-1 driver: name and extension from the node and the driver.
  NVXMoniker node(D(file + "?/a/x"), nullptr);
  EXPECT_FALSE(node.IsPhysFilePath());
  EXPECT_EQ(node.GetName(), "x");
  EXPECT_EQ(node.GetFrmtExtn(), "tree");
  EXPECT_EQ(node.GetPathOnDisk(), file.c_str());
  EXPECT_TRUE(node.Exist());

  // No node opens: the whole text is the name.
  NVXMoniker missing(D(file + "?/a/none"), nullptr);
  EXPECT_EQ(missing.GetName(), (file + "?/a/none").c_str());
  EXPECT_EQ(missing.GetFrmtExtn(), "");
  EXPECT_FALSE(missing.Exist());

  // A driver that keeps the file before the '?' answers without opening a node.
  NVXDrvr* tree2 = drivers.Get("TREE2");
  NVXMoniker onDisk(D(box / "other.tree?/a/b"), tree2);
  EXPECT_EQ(onDisk.GetPathOnDisk(), (box / "other.tree").c_str());
  EXPECT_EQ(Count(tree2, "repo_opens"), 0);

  struct {
    const char* text;
    bool http;
  } cases[] = {{"http://host/a.tif", true}, {"HTTP://host", true},   {"HtTp://", true},
               {"http:/", false},           {"https://host", false}, {"/http://", false}};
  for (const auto& c : cases) EXPECT_EQ(NVXMoniker(DString(c.text), tree2).IsHttpPath(), c.http) << c.text;
}

TEST(NVXMoniker, OwnsItsNodeAndRepositoryUse) {
  Sandbox box;
  std::string file = box / "s.tree";
  vyrtest::WriteFile(file, kTree);
  Drivers drivers{"nvxTree2"};
  NVXDrvr* drvr = drivers.Get("TREE2");

  NVXMoniker moniker(D(file + "?/a"), nullptr);
  NVXNode* node = moniker.GetNode();
  ASSERT_NE(node, nullptr);
  EXPECT_TRUE(moniker.HasChldrn(512));
  EXPECT_FALSE(moniker.HasChldrn(2));
  EXPECT_EQ(Count(drvr, "searches"), 0);

  // The same text keeps the node; another text gives node and repository back.
  moniker.SetMoniker(D(file + "?/a"));
  EXPECT_EQ(moniker.GetNode(), node);
  moniker.SetMoniker(D(file + "?/b"));
  EXPECT_EQ(Count(drvr, "nodes"), 0);
  EXPECT_EQ(Count(drvr, "repos"), 0);
  ASSERT_NE(moniker.GetNode(), nullptr);
  EXPECT_EQ(moniker.GetName(), "b");

  // A copy takes the node over; the source opens its own when asked.
  node = moniker.GetNode();
  NVXMoniker copy(moniker);
  EXPECT_EQ(copy.GetNode(), node);
  EXPECT_EQ(Count(drvr, "nodes"), 1);
  NVXNode* reopened = moniker.GetNode();
  ASSERT_NE(reopened, nullptr);
  EXPECT_EQ(Count(drvr, "nodes"), 2);

  // Assignment copies text and driver only.
  NVXMoniker assigned;
  assigned = copy;
  EXPECT_EQ(copy.GetNode(), node);
  EXPECT_EQ(assigned.GetMoniker(), copy.GetMoniker());
  EXPECT_EQ(Count(drvr, "nodes"), 2);

  NVXMoniker moved(std::move(copy));
  EXPECT_EQ(moved.GetNode(), node);

  // A driver set by hand replaces the looked-up one and releases what was open.
  moniker.SetDrvr(nullptr);
  EXPECT_EQ(moniker.GetNode(), nullptr);
  EXPECT_EQ(Count(drvr, "nodes"), 1);
}

TEST(NVXMoniker, SearchKeepsAReadableFileAndFailsOtherwise) {
  Sandbox box;
  std::string file = box / "s.tree";
  vyrtest::WriteFile(file, kTree);
  Drivers drivers{"nvxTree1"};

  NVXMoniker readable(D(file), nullptr);
  EXPECT_TRUE(readable.Search("unused"));
  EXPECT_EQ(readable.GetMoniker(), file.c_str());

  NVXMoniker missing(D(box / "nothing-here-9f3.tif"), nullptr);
  EXPECT_FALSE(missing.Search("unused"));
  EXPECT_EQ(missing.GetMoniker(), (box / "nothing-here-9f3.tif").c_str());

  // A node moniker answers whether its node exists.
  NVXMoniker node(D(file + "?/b"), nullptr);
  EXPECT_TRUE(node.Search(nullptr));
  NVXMoniker none(D(file + "?/z"), nullptr);
  EXPECT_FALSE(none.Search(nullptr));
}
