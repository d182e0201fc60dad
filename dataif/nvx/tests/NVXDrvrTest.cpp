// Browsing driver wrapper and manager with fake version-1 and version-2 drivers:
// binding, the version-1 emulation, attributes, driver exceptions, look-ups,
// opening files and the opened-repository table.
#include "dataif/nvx/NVXDrvr.h"
#include "dataif/nvx/NVXDrvrMngr.h"
#include "dataif/nvx/NVXMoniker.h"
#include "dataif/nvx/tests/NvxTest.h"
#include "found/report/Report.h"
#include "found/tests/MsgCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

namespace {

using nvxtest::Count;
using nvxtest::Drivers;
using nvxtest::Fixture;
using nvxtest::Path;
using nvxtest::Sandbox;

const char* const kTree = "3 /\n1 /a\n512 /a/x\n2 /b\n8 /c\n";

NVXRepository V1Handle() { return reinterpret_cast<NVXRepository>(NVXDrvr::V1_REPOSITORY_HANDLE); }

} // namespace

TEST(NVXDrvr, BindingDecidesVersionAndRefusesIncompleteModules) {
  struct Case {
    const char* module;
    tpfDrvrCreateErrCode result;
    int version;
  } cases[] = {
      {"nvxTree1", eDrvrCreated, 1}, {"nvxTree1NoClone", eDrvrCreated, 1}, {"nvxTree1NoParent", eDrvrNotOfInterface, 1},
      {"nvxTree2", eDrvrCreated, 2}, {"nvxTree2Both", eDrvrCreated, 2},    {"nvxTree2NoName", eDrvrNotOfInterface, 2},
      {"missing", eDrvrNotExist, 0},
  };
  for (const Case& c : cases) {
    NVXDrvr drvr;
    DString message;
    EXPECT_EQ(drvr.Create(DFile(Fixture(c.module).c_str()), DString(), message), c.result) << c.module;
    EXPECT_EQ(drvr.GetVersion(), c.version) << c.module;
  }

  // Bound as version 2, the module's version-1 exports are not used, the common ones included.
  NVXDrvr both;
  DString message;
  ASSERT_EQ(both.Create(DFile(Fixture("nvxTree2Both").c_str()), DString(), message), eDrvrCreated);
  EXPECT_STREQ(both.GetFrmt(0), "TREE");
  EXPECT_EQ(both.GetFrmtIndx("bt", true), 0);
  EXPECT_EQ(both.GetDriverId(), "TREE2B");

  // The manager drops the modules that are not browsing drivers without a record.
  Drivers drivers{"nvxTree1NoParent", "nvxTree2NoName", "nvxTree1"};
  EXPECT_EQ(drivers->GetNumPlugins(), 1);
  DIOPluginMngr::FailItr failures(NVXDrvrMngr::Instance());
  failures.Frst();
  EXPECT_FALSE(failures.Cont());
}

TEST(NVXDrvr, VersionOneSearchReturnsChildrenInOrderThenNull) {
  Sandbox box;
  vyrtest::WriteFile(box / "s.tree", kTree);
  for (const char* module : {"nvxTree1", "nvxTree1NoClone"}) {
    NVXDrvr drvr;
    DString message;
    ASSERT_EQ(drvr.Create(DFile(Fixture(module).c_str()), DString(), message), eDrvrCreated);
    std::string file = box / "s.tree";

    NVXNode* root = nullptr;
    EXPECT_EQ(drvr.OpenRepository(file.c_str(), nullptr), nullptr);
    NVXRepository repo = drvr.OpenRepository(file.c_str(), &root);
    ASSERT_EQ(repo, V1Handle());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(Path(root), file);

    NVXSearch search = drvr.FindFirstChildNode(root, -1);
    ASSERT_NE(search, nullptr);
    std::vector<std::string> found;
    for (;;) {
      NVXNode* current = drvr.GetCurrentChildNode(search);
      NVXNode* next = drvr.FindNextChildNode(search);
      EXPECT_EQ(Path(current), Path(next)) << module;
      drvr.CloseNode(current);
      if (!next) break;
      found.push_back(Path(next));
      drvr.CloseNode(next);
    }
    EXPECT_EQ(found, (std::vector<std::string>{file + "?/a", file + "?/b", file + "?/c"})) << module;
    EXPECT_EQ(drvr.FindNextChildNode(search), nullptr);
    drvr.FindClose(search);

    // The mask selects the kinds.
    search = drvr.FindFirstChildNode(root, 2 | 8);
    NVXNode* first = drvr.FindNextChildNode(search);
    EXPECT_EQ(Path(first), file + "?/b");
    drvr.CloseNode(first);
    drvr.FindClose(search);

    NVXNode* parent = drvr.GetParentNode(root);
    EXPECT_EQ(parent, nullptr);
    drvr.CloseRepository(repo); // a version-1 handle never reaches the driver
    drvr.CloseNode(root);
    EXPECT_EQ(Count(&drvr, "nodes"), 0) << module;
  }
}

TEST(NVXDrvr, VersionOneWithoutCloneEndsSearchWhenPathNoLongerOpens) {
  Sandbox box;
  std::string file = box / "s.tree";
  vyrtest::WriteFile(file, kTree);
  NVXDrvr drvr;
  DString message;
  ASSERT_EQ(drvr.Create(DFile(Fixture("nvxTree1NoClone").c_str()), DString(), message), eDrvrCreated);
  NVXNode* root = nullptr;
  drvr.OpenRepository(file.c_str(), &root);
  NVXSearch search = drvr.FindFirstChildNode(root, -1);
  std::remove(file.c_str());
  NVXNode* first = drvr.FindNextChildNode(search);
  EXPECT_EQ(Path(first), file + "?/a");
  EXPECT_EQ(drvr.FindNextChildNode(search), nullptr);
  drvr.CloseNode(first);
  drvr.FindClose(search);
  drvr.CloseNode(root);
  EXPECT_EQ(Count(&drvr, "nodes"), 0);
  drvr.ClearError();
}

TEST(NVXDrvr, AttributesAndDefaults) {
  Sandbox box;
  vyrtest::WriteFile(box / "s.tree", kTree);
  NVXDrvr v1, v2, empty;
  DString message;
  ASSERT_EQ(v1.Create(DFile(Fixture("nvxTree1").c_str()), DString(), message), eDrvrCreated);
  ASSERT_EQ(v2.Create(DFile(Fixture("nvxTree2").c_str()), DString(), message), eDrvrCreated);

  EXPECT_EQ(v1.GetDriverId(), "TREE1");
  EXPECT_EQ(v1.GetDriverInfo(), "Tree browsing driver TREE1");
  EXPECT_EQ(v1.GetDriverParameterString(), "drvparams");
  EXPECT_EQ(v1.GetDriverPathParams(), "");
  // No integer attribute entry point: the "no value" integer, never mistaken for 1.
  EXPECT_EQ(v1.GetAttrInt("NVX_Filepath_In_Path"), 2147483647);
  EXPECT_EQ(v2.GetAttrInt("NVX_Filepath_In_Path"), 1);
  EXPECT_EQ(v2.GetNodeAttrInt(nullptr, "NVX_Filepath_In_Path"), 2147483647);
  EXPECT_EQ(v1.GetNodeAttr(nullptr, "NVX_Frmt_Ext"), nullptr);

  // An unbound wrapper answers with the defaults.
  EXPECT_EQ(empty.GetDriverId(), "");
  EXPECT_FALSE(empty.CanReadPath("x"));
  EXPECT_EQ(empty.GetAttrInt("x"), 2147483647);
  EXPECT_STREQ(empty.GetLastError(), "");
  NVXNode* none = nullptr;
  EXPECT_EQ(empty.OpenRepository("x", &none), nullptr);

  std::string file = box / "s.tree";
  NVXNode* node = nullptr;
  NVXRepository repo = v2.OpenRepository((file + "?/a/x").c_str(), &node);
  ASSERT_NE(node, nullptr);
  EXPECT_STREQ(v2.GetNodeAttr(node, "NVX_Frmt_Ext"), "tree");
  EXPECT_EQ(v2.GetDriverParameterString(node), "node x");
  EXPECT_STREQ(v2.GetRepositoryPath(repo), (file + "?/a/x").c_str());
  EXPECT_EQ(v2.GetRepositoryDriverId(repo), nullptr); // optional entry point missing
  NVXNode* parent = v2.GetParentNode(node);
  EXPECT_EQ(Path(parent), file + "?/a");
  NVXNode* copy = v2.CloneNode(parent);
  EXPECT_EQ(Path(copy), file + "?/a");
  for (NVXNode* n : {node, parent, copy}) v2.CloseNode(n);
  v2.CloseRepository(repo);
  EXPECT_EQ(Count(&v2, "nodes"), 0);
  EXPECT_EQ(Count(&v2, "repos"), 0);
}

// A driver that throws while opening: the open fails, the error text names the
// file, and the process goes on with or without a user interface.
TEST(NVXDrvr, DriverExceptionFailsTheOpenWithOrWithoutGUI) {
  Sandbox box;
  std::string file = box / "throw.tree";
  vyrtest::WriteFile(file, kTree);
  std::string text = "NVXDrvr::OpenNode: a serios error occured while attempting to access file " + file;
  for (bool gui : {true, false}) {
    for (const char* module : {"nvxTree1", "nvxTree2"}) {
      Drivers drivers{module};
      NVXDrvr* drvr = NVXDrvrMngr::Instance()->GetDrvr(module == std::string("nvxTree1") ? "TREE1" : "TREE2");
      ASSERT_NE(drvr, nullptr);
      Report::SetHasGUI(gui);
      MsgCapture capture;
      NVXNode* node = reinterpret_cast<NVXNode*>(1);
      EXPECT_EQ(drvr->OpenRepository(file.c_str(), &node), nullptr);
      EXPECT_EQ(node, nullptr);
      EXPECT_EQ(drvr->GetErrorMsg(true), text.c_str()) << module;
      EXPECT_EQ(capture.warnings, gui ? std::vector<std::string>{text} : std::vector<std::string>{}) << module;

      // Through the manager the error object receives the driver's text after its own.
      DError error;
      NVXDrvr* used = nullptr;
      EXPECT_EQ(NVXDrvrMngr::Instance()->OpenFile(file.c_str(), &used, &node, nullptr, &error), nullptr);
      EXPECT_EQ(used, nullptr);
      EXPECT_EQ(error.GetErrorMsg(true),
                ("NVX::OpenFile : Can't open '" + file + "'.\nNo valid NVX Driver found.\n" + text).c_str());
      Report::SetHasGUI(false);
    }
  }
}

TEST(NVXDrvrMngr, LookUps) {
  Sandbox box;
  vyrtest::WriteFile(box / "s.tree", kTree);
  vyrtest::WriteFile(box / "s.bt", kTree);
  Drivers drivers{"nvxTree1", "nvxTree2", "nvxTree2Both"};
  ASSERT_EQ(drivers->GetNumPlugins(), 3);
  EXPECT_EQ(drivers->GetConfigRootTag(), "LoadOrder/NVX");
  EXPECT_STREQ(drivers->GetCnfgFrmtTypeName(), "DisplayNVXFormats");

  NVXDrvr* tree1 = drivers.Get("TREE1");
  NVXDrvr* both = drivers.Get("TREE2B");
  ASSERT_NE(tree1, nullptr);
  ASSERT_NE(both, nullptr);
  EXPECT_EQ(drivers.Get("tree1"), nullptr);
  EXPECT_EQ(drivers.Get(""), nullptr);
  EXPECT_EQ(drivers.Get(nullptr), nullptr);

  EXPECT_EQ(drivers->FindDriver((box / "s.tree").c_str()), tree1);
  EXPECT_EQ(drivers->FindDriver((box / "s.bt").c_str()), both);
  EXPECT_EQ(drivers->FindDriver((box / "none.tree").c_str()), nullptr);
  // The workspace input-folder variable is cut off before asking the drivers.
  EXPECT_EQ(drivers->FindDriver(("{:Wksp.InputFolder.2}" + (box / "s.tree")).c_str()), tree1);
  EXPECT_EQ(drivers->FindDriver(("{:Wksp.InputFolder" + (box / "s.tree")).c_str()), nullptr);

  EXPECT_EQ(drivers->FindDriverByFrmt("TREE"), tree1);
  EXPECT_EQ(drivers->FindDriverByFrmt("tree"), nullptr);
  EXPECT_EQ(drivers->FindDriverByFrmt(""), nullptr);

  // Equal (name, pattern) entries: the first driver's stays; different ones all stay.
  DList<DFileFrmt*> list;
  drivers->BuildFrmtList(&list, 0, 0xFFFFFFFFu, nullptr);
  std::vector<std::string> formats;
  DListItr<DFileFrmt*> it(&list);
  for (it.Frst(); it.Cont(); it.Next()) {
    formats.push_back(std::string((*it)->GetName().GetStr()) + "|" + (*it)->GetExtn().GetStr());
    delete *it;
  }
  EXPECT_EQ(formats, (std::vector<std::string>{"Tree file|*.tree", "B-tree file|*.bt"}));
}

TEST(NVXDrvrMngr, OpenFileTakesTheFirstDriverThatYieldsANode) {
  Sandbox box;
  std::string file = box / "s.bt";
  vyrtest::WriteFile(file, kTree);
  Drivers drivers{"nvxTree1", "nvxTree2", "nvxTree2Both"};
  NVXDrvr* both = drivers.Get("TREE2B");

  NVXDrvr* used = nullptr;
  NVXNode* node = nullptr;
  DError error;
  NVXRepository repo = drivers->OpenFile((file + "?/a").c_str(), &used, &node, "ignored", &error);
  ASSERT_NE(repo, nullptr);
  EXPECT_EQ(used, both);
  EXPECT_EQ(Path(node), file + "?/a");
  EXPECT_FALSE(error.IsError());
  used->CloseNode(node);
  used->CloseRepository(repo);
  EXPECT_EQ(Count(both, "repos"), 0);
  EXPECT_EQ(drivers->GetOpenedRepositoryCount(), 0);

  // A repository without the asked node counts as failed and is given back.
  used = nullptr;
  EXPECT_EQ(drivers->OpenFile((file + "?/nothing").c_str(), &used, &node, nullptr, &error), nullptr);
  EXPECT_EQ(used, nullptr);
  EXPECT_EQ(node, nullptr);
  EXPECT_EQ(Count(both, "repos"), 0);
  EXPECT_EQ(error.GetErrorMsg(true),
            ("NVX::OpenFile : Can't open '" + file + "?/nothing'.\nNo valid NVX Driver found.").c_str());

  // Without an error object nothing is reported.
  MsgCapture capture;
  EXPECT_EQ(drivers->OpenFile((box / "none.bt").c_str(), &used, &node, nullptr, nullptr), nullptr);
  EXPECT_TRUE(capture.warnings.empty());
  for (const char* id : {"TREE1", "TREE2", "TREE2B"}) drivers.Get(id)->ClearError();
}

TEST(NVXDrvrMngr, OpenedRepositoryTableCountsUsers) {
  Drivers drivers{};
  NVXDrvrMngr* mngr = NVXDrvrMngr::Instance();
  int a = 0, b = 0;
  mngr->AddOpenedRepository("/d/x.tree", "TREE2", &a);
  mngr->AddOpenedRepository("/d/y.tree", nullptr, &b);
  EXPECT_EQ(mngr->GetOpenedRepository("/d/x.tree", "TREE2"), &a);
  EXPECT_EQ(mngr->GetOpenedRepository("/d/x.tree", nullptr), &a); // the path alone
  EXPECT_EQ(mngr->GetOpenedRepository("/d/x.tree", "TREE1"), nullptr);
  EXPECT_EQ(mngr->GetOpenedRepository("/d/X.tree", "TREE2"), nullptr);
  EXPECT_EQ(mngr->GetOpenedRepository("/d/y.tree", ""), &b); // a null id was stored as empty

  EXPECT_FALSE(mngr->RequestRepositoryClose(&a));
  EXPECT_FALSE(mngr->RequestRepositoryClose(&a));
  EXPECT_TRUE(mngr->RequestRepositoryClose(&a));
  EXPECT_TRUE(mngr->RequestRepositoryClose(&a)); // no longer in the table
  EXPECT_EQ(mngr->GetOpenedRepositoryCount(), 1);
  EXPECT_EQ(mngr->GetOpenedRepository("/d/x.tree", nullptr), nullptr);
  EXPECT_FALSE(mngr->RequestRepositoryClose(&b));
  EXPECT_TRUE(mngr->RequestRepositoryClose(&b));
}

TEST(NVXDrvrMngr, TwoMonikersShareOneRepositoryOfAVersionTwoDriver) {
  Sandbox box;
  std::string file = box / "s.tree";
  vyrtest::WriteFile(file, kTree);
  Drivers drivers{"nvxTree2"};
  NVXDrvr* drvr = drivers.Get("TREE2");
  ASSERT_NE(drvr, nullptr);
  std::string text = file + "?/a";
  {
    auto* first = new NVXMoniker(DString(text.c_str()), nullptr);
    NVXMoniker second(DString(text.c_str()), nullptr);
    ASSERT_NE(first->GetNode(), nullptr);
    ASSERT_NE(second.GetNode(), nullptr);
    EXPECT_NE(first->GetNode(), second.GetNode());
    EXPECT_EQ(first->GetDrvr(), drvr);
    EXPECT_EQ(Count(drvr, "repo_opens"), 1);
    EXPECT_EQ(drivers->GetOpenedRepositoryCount(), 1);

    delete first;
    EXPECT_EQ(Count(drvr, "repo_closes"), 0);
  }
  EXPECT_EQ(Count(drvr, "repo_closes"), 1);
  EXPECT_EQ(Count(drvr, "repos"), 0);
  EXPECT_EQ(Count(drvr, "nodes"), 0);
  EXPECT_EQ(drivers->GetOpenedRepositoryCount(), 0);
}
