// Node walks and folder scans: order, ignored folders, driver repositories,
// parameters, cancelling, and that every node, search and repository is given back.
#include "dataif/nvx/NVXNodeScan.h"

#include "dataif/nvx/NVXDrvr.h"
#include "dataif/nvx/tests/NvxTest.h"
#include "found/exec/DPrgrsCntr.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nvxtest::Count;
using nvxtest::Drivers;
using nvxtest::Path;
using nvxtest::Sandbox;

// root (3) with a container /g (9) holding two metadata items and a container /g/h
// (1) holding a file node, then a file node /f.
const char* const kTree = "3 /\n9 /g\n512 /g/m1\n1 /g/h\n2 /g/h/f2\n512 /g/m2\n2 /f\n";

std::vector<std::string> Texts(NVXNodeScan& scan) {
  std::vector<std::string> texts;
  for (const NVXMoniker& m : *scan.GetFiles()) texts.push_back(m.GetMoniker().GetStr());
  return texts;
}

std::vector<std::string> Walk(NVXDrvr* drvr, NVXNode* parent, bool recursive, int32_t mask) {
  std::vector<std::string> paths;
  NVXNodeItr walk(drvr, parent, recursive, mask);
  for (walk.Frst(); walk.Crnt(); walk.Next()) paths.push_back(Path(walk.Crnt()));
  return paths;
}

void MkDir(const std::string& path) { fs::create_directories(path); }

std::string cancelAt;
void CancelAtNode(const char* path) {
  if (path && cancelAt == path) DPrgrsCntr::SetCancel(true);
}

} // namespace

TEST(NVXNodeItr, DepthFirstWalkWithBothVersions) {
  Sandbox box;
  std::string file = box / "s.tree";
  vyrtest::WriteFile(file, kTree);
  Drivers drivers{"nvxTree1", "nvxTree1NoClone", "nvxTree2"};
  std::string p = file + "?";
  struct Case {
    bool recursive;
    int32_t mask;
    std::vector<std::string> paths;
  } cases[] = {
      {false, -1, {p + "/g", p + "/f"}},
      {false, 512, {}},
      {true, -1, {p + "/g", p + "/g/m1", p + "/g/h", p + "/g/h/f2", p + "/g/m2", p + "/f"}},
      // Containers come back so that the walk can enter them.
      {true, 2, {p + "/g", p + "/g/h", p + "/g/h/f2", p + "/f"}},
      {true, 512, {p + "/g", p + "/g/m1", p + "/g/h", p + "/g/m2"}},
  };
  for (const char* id : {"TREE1", "TREE1NC", "TREE2"}) {
    NVXDrvr* drvr = drivers.Get(id);
    ASSERT_NE(drvr, nullptr) << id;
    NVXNode* root = nullptr;
    NVXRepository repo = drvr->OpenRepository(file.c_str(), &root);
    ASSERT_NE(root, nullptr) << id;
    // A version-1 driver without clone reopens nodes by path, which forgets the search's mask.
    for (const Case& c : cases)
      if (c.mask == -1 || std::strcmp(id, "TREE1NC") != 0) {
        EXPECT_EQ(Walk(drvr, root, c.recursive, c.mask), c.paths) << id << " " << c.mask;
      }

    // Closing in the middle of a walk gives back the node and every search.
    {
      NVXNodeItr walk(drvr, root, true, -1);
      walk.Frst();
      walk.Next();
      walk.Next();
      EXPECT_EQ(Path(walk.Crnt()), p + "/g/h");
    }
    drvr->CloseNode(root);
    drvr->CloseRepository(repo);
    EXPECT_EQ(Count(drvr, "nodes"), 0) << id;
    if (drvr->GetVersion() == 2) {
      EXPECT_EQ(Count(drvr, "searches"), 0);
    }
  }
}

// A search that yields no node while the walk enters a node: the walk goes on
// with the siblings.
TEST(NVXNodeItr, EmptySearchGoesOnWithTheSiblings) {
  Sandbox box;
  std::string file = box / "s.tree";
  vyrtest::WriteFile(file, "3 /\n1 /hollow\n2 /hollow/x\n2 /z\n");
  Drivers drivers{"nvxTree2"};
  NVXDrvr* drvr = drivers.Get("TREE2");
  NVXNode* root = nullptr;
  NVXRepository repo = drvr->OpenRepository(file.c_str(), &root);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(Walk(drvr, root, true, 2), (std::vector<std::string>{file + "?/hollow", file + "?/z"}));
  drvr->CloseNode(root);
  drvr->CloseRepository(repo);
  EXPECT_EQ(Count(drvr, "searches"), 0);
  EXPECT_EQ(Count(drvr, "nodes"), 0);
}

TEST(NVXNodeScan, PlainFileScanOrderAndIgnoredFolders) {
  Sandbox box;
  std::string root = box / "root";
  for (const char* dir : {"zeta", "Beta", "_zoom_cache", "_Zoom_Cache", "alpha/sub"}) MkDir(root + "/" + dir);
  for (const char* f : {"b.tif", "A.tif", "c.txt", "zeta/z.tif", "Beta/y.tif", "_zoom_cache/q.tif", "_Zoom_Cache/w.tif",
                        "alpha/sub/deep.TIF", "alpha/x.tif"})
    vyrtest::WriteFile(root + "/" + f, "x");

  NVXNodeScan scan;
  scan.AddIgnoreFldr("_zoom_cache");
  EXPECT_TRUE(scan.IsIgnoreFldr("_zoom_cache"));
  EXPECT_FALSE(scan.IsIgnoreFldr("_Zoom_Cache"));
  scan.DoScan(root.c_str(), "*.tif", true, "", 2 | 16 | 32);
  std::vector<std::string> expected = {root + "/A.tif",
                                       root + "/b.tif",
                                       root + "/_Zoom_Cache/w.tif",
                                       root + "/alpha/x.tif",
                                       root + "/alpha/sub/deep.TIF",
                                       root + "/Beta/y.tif",
                                       root + "/zeta/z.tif"};
  EXPECT_EQ(Texts(scan), expected);
  for (const NVXMoniker& m : *scan.GetFiles()) EXPECT_EQ(m.GetDrvr(), nullptr);

  // Not recursive, and results accumulate; an unknown driver id scans plain files.
  scan.DoScan((root + "/zeta").c_str(), "*.tif", false, "NOSUCH", 2);
  expected.push_back(root + "/zeta/z.tif");
  EXPECT_EQ(Texts(scan), expected);

  NVXNodeScan copy(scan);
  EXPECT_EQ(Texts(copy), expected);
}

TEST(NVXNodeScan, DriverScanCollectsMatchingNodes) {
  Sandbox box;
  std::string dir = box / "in";
  MkDir(dir + "/sub");
  MkDir(dir + "/folder.tree");
  vyrtest::WriteFile(dir + "/a.tree", kTree);
  vyrtest::WriteFile(dir + "/b.tree", "2 /\n");
  vyrtest::WriteFile(dir + "/c.tree", "9 /\n2 /f\n"); // the top node does not match
  vyrtest::WriteFile(dir + "/broken.tree", "");       // opens with a file node only
  vyrtest::WriteFile(dir + "/sub/d.tree", "2 /\n");
  vyrtest::WriteFile(dir + "/folder.tree/index", "3 /\n2 /f\n");
  vyrtest::WriteFile(dir + "/folder.tree/inner.tree", "2 /\n");
  Drivers drivers{"nvxTree1", "nvxTree2"};

  for (const char* id : {"TREE1", "TREE2"}) {
    NVXNodeScan scan;
    scan.DoScan(dir.c_str(), "*.tree", true, id, 2 | 512);
    std::string a = dir + "/a.tree";
    std::vector<std::string> expected = {a, a + "?/g/m1", a + "?/g/h/f2", a + "?/g/m2", a + "?/f", dir + "/b.tree",
                                         dir + "/broken.tree", dir + "/c.tree?/f",
                                         // a folder that the driver opens is one repository
                                         dir + "/folder.tree", dir + "/folder.tree?/f", dir + "/sub/d.tree"};
    EXPECT_EQ(Texts(scan), expected) << id;
    NVXDrvr* drvr = drivers.Get(id);
    for (const NVXMoniker& m : *scan.GetFiles()) EXPECT_EQ(m.GetDrvr(), drvr);
    EXPECT_EQ(Count(drvr, "nodes"), 0) << id;
    if (drvr->GetVersion() == 2) {
      EXPECT_EQ(Count(drvr, "repos"), 0);
      EXPECT_EQ(Count(drvr, "searches"), 0);
    }
  }
}

TEST(NVXNodeScan, ParametersAreAskedForAndAppendedOnce) {
  Sandbox box;
  std::string file = box / "f.tree";
  vyrtest::WriteFile(file, "3 /\n2 /x\n");
  Drivers drivers{"nvxTree2"};

  // The driver drops "p=1" from its node paths: the scan appends it.
  NVXNodeScan scan;
  scan.SetParams("p=1");
  scan.DoScan(box.Path().c_str(), "*.tree", false, "TREE2", 2);
  EXPECT_EQ(Texts(scan), (std::vector<std::string>{file + "?p=1", file + "?/x?p=1"}));

  // The driver keeps "keep=1": the node paths are collected unchanged.
  NVXNodeScan kept;
  kept.SetParams("keep=1");
  kept.DoScan(box.Path().c_str(), "*.tree", false, "TREE2", 2);
  EXPECT_EQ(Texts(kept), (std::vector<std::string>{file + "?keep=1", file + "?/x?keep=1"}));
}

TEST(NVXNodeScan, CancelStopsAfterTheCurrentNodeAndGivesEverythingBack) {
  Sandbox box;
  std::string file = box / "a.tree";
  vyrtest::WriteFile(file, "3 /\n2 /x\n2 /y\n2 /z\n");
  vyrtest::WriteFile(box / "b.tree", "2 /\n");
  Drivers drivers{"nvxTree2"};
  NVXDrvr* drvr = drivers.Get("TREE2");
  auto hook = reinterpret_cast<void (*)(void (*)(const char*))>(GetDynLibProc(drvr->GetInstH(), "TREEFIX_OnNode"));
  ASSERT_NE(hook, nullptr);
  cancelAt = file + "?/y";
  hook(CancelAtNode);

  NVXNodeScan scan;
  scan.DoScan(box.Path().c_str(), "*.tree", true, "TREE2", 2);
  hook(nullptr);
  DPrgrsCntr::SetCancel(false);
  EXPECT_EQ(Texts(scan), (std::vector<std::string>{file, file + "?/x", file + "?/y"}));
  EXPECT_EQ(Count(drvr, "nodes"), 0);
  EXPECT_EQ(Count(drvr, "searches"), 0);
  EXPECT_EQ(Count(drvr, "repos"), 0);
}
