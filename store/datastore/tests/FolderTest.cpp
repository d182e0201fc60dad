// Folder rows, moved project paths, project locks and metadata conversions
// written to and read from a real store.
#include "store/datastore/StoreConn.h"
#include "store/datastore/StoreSQLite.h"
#include "store/model/DataSchm.h"
#include "store/model/Fldr.h"
#include "store/model/MetaData.h"
#include "store/model/Project.h"
#include "store/workspace/Wksp.h"

#include "store/datastore/tests/StoreBackend.h"

#include "found/os/DOs.h"
#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Rows_t = std::vector<std::string>;

class FolderFixture : public storetest::StoreSuite {
protected:
  void SetUp() override {
    StoreSuite::SetUp();
    store = db.store;
    wksp = db.wksp;
    other = db.other;
  }
  void AddPrjctRow(int64_t id, int64_t wkspId, const std::string& path) {
    Exec("INSERT INTO vyrt_projects (id, workspace_id, guid_str, sub_type, full_name_path) VALUES (" + Id(id) + "," +
         Id(wkspId) + ",'G" + Id(id) + "','ORIG','" + path + "')");
  }
  Rows_t Paths(int64_t wkspId) {
    return Rows("SELECT full_name_path FROM vyrt_projects WHERE workspace_id = " + Id(wkspId) + " ORDER BY id");
  }

  StoreSQL* store = nullptr;
  int64_t wksp = 0;
  int64_t other = 0;
};

} // namespace

TEST_P(FolderFixture, InsertedFoldersTakeTheKeysOfTheirOwnRows) {
  DataTmpl well(nullptr);
  well.SetName("Well");
  Fldr top("top");
  auto* plate = static_cast<Fldr*>(top.AddChld(new Fldr("Plate")));
  auto* a1 = static_cast<Fldr*>(plate->AddChld(new Fldr("A1", &well)));
  a1->SetControlFlag(Fldr::CF_NEG_CONTROL);
  a1->SetWellX(3);
  auto* clash = static_cast<Fldr*>(plate->AddChld(new Fldr("A1")));
  auto* a2 = static_cast<Fldr*>(plate->AddChld(new Fldr("A2")));
  DVector<Fldr*> batch;
  for (Fldr* f : {plate, a1, clash, a2}) batch.Add(f);

  // The second "A1" below the same parent breaks the unique index.
  EXPECT_FALSE(store->InsertFldrs(batch));
  ASSERT_NE(plate->GetDataTmpl(), nullptr);
  const std::string dflt = plate->GetDataTmpl()->GetName().GetStr();
  EXPECT_EQ(clash->GetObjID(), 0);
  ASSERT_GT(a2->GetObjID(), 0);
  EXPECT_EQ(Rows("SELECT id, workspace_id, parent_id, name, folder_type, control_flag, params_xml IS NULL FROM "
                 "vyrt_folders ORDER BY id"),
            (Rows_t{Id(plate->GetObjID()) + "|" + Id(wksp) + "|NULL|Plate|" + dflt + "|0|0",
                    Id(a1->GetObjID()) + "|" + Id(wksp) + "|" + Id(plate->GetObjID()) + "|A1|Well|2|0",
                    Id(a2->GetObjID()) + "|" + Id(wksp) + "|" + Id(plate->GetObjID()) + "|A2|" + dflt + "|0|0"}));
  Fldr back;
  back.ParamsFromXML(Rows("SELECT params_xml FROM vyrt_folders WHERE id = " + Id(a1->GetObjID()))[0].c_str());
  EXPECT_EQ(back.GetWellX(), 3);
  EXPECT_TRUE(store->InsertFldrs(DVector<Fldr*>()));
}

TEST_P(FolderFixture, UpdatedFoldersCutNamesAndKeepRootParentsNull) {
  Fldr top("top");
  auto* a = static_cast<Fldr*>(top.AddChld(new Fldr("A")));
  auto* b = static_cast<Fldr*>(a->AddChld(new Fldr("B")));
  DVector<Fldr*> batch;
  batch.Add(a);
  batch.Add(b);
  ASSERT_TRUE(store->InsertFldrs(batch)) << Error();

  // B moves to the top with a long name; A gets a control flag.
  a->RmvChld(b);
  top.AddChld(b);
  b->SetName(std::string(800, 'n').c_str());
  a->SetControlFlag(Fldr::CF_INACTIVE);
  batch.Add(nullptr);
  EXPECT_TRUE(store->UpdateFldrs(batch)) << Error();
  EXPECT_EQ(Rows("SELECT parent_id, length(name), control_flag FROM vyrt_folders ORDER BY id"),
            (Rows_t{"NULL|1|3", "NULL|749|0"}));

  a->SetName("A2");
  b->SetParent(a);
  store->UpdateFldr(b);
  store->UpdateFldr(nullptr);
  EXPECT_EQ(Rows("SELECT name, parent_id FROM vyrt_folders ORDER BY id"),
            (Rows_t{"A|NULL", std::string(749, 'n') + "|" + Id(a->GetObjID())}));
}

TEST_P(FolderFixture, RemovedFoldersLeaveTheWorkspaceUnderTheirOwnId) {
  Exec("INSERT INTO vyrt_folders (id, workspace_id, name) VALUES (42, " + Id(wksp) + ", 'Plates'), (43, " + Id(wksp) +
       ", 'Kept')");
  DVector<int64_t> ids;
  ids.Add(42);
  ids.Add(0);
  store->RemoveFldrs(&ids);
  store->RemoveFldrs(nullptr);
  EXPECT_EQ(Rows("SELECT id, workspace_id, name FROM vyrt_folders ORDER BY id"),
            (Rows_t{"42|NULL|Plates|42", "43|" + Id(wksp) + "|Kept"}));
  // The name is free again.
  Exec("INSERT INTO vyrt_folders (workspace_id, name) VALUES (" + Id(wksp) + ", 'Plates')");
}

TEST_P(FolderFixture, RenamedPathsMatchTheOldPathLiterally) {
  struct Case {
    const char* from;
    const char* to;
    Rows_t paths;  // the open workspace's paths before
    Rows_t after;
  };
  const Case cases[] = {
      {"A/B", "A/C", {"A/B", "A/B/x", "A/BB", "a/b/y", "A/B/x/y"}, {"A/C", "A/C/x", "A/BB", "a/b/y", "A/C/x/y"}},
      {"W*", "V", {"W*", "W*/p", "Wx/p", "W"}, {"V", "V/p", "Wx/p", "W"}},
      {"a_%", "b", {"a_%/p", "ab%/p", "a_x/p"}, {"b/p", "ab%/p", "a_x/p"}},
      {"[?]", "q", {"[?]/p", "?/p", "[x]/p"}, {"q/p", "?/p", "[x]/p"}},
      {"Ä/ü", "ö", {"Ä/ü/é", "Ä/üx"}, {"ö/é", "Ä/üx"}},
      {"P", "Q'; DROP TABLE vyrt_projects; --", {"P/x"}, {"Q'; DROP TABLE vyrt_projects; --/x"}},
  };
  int64_t id = 1;
  for (const Case& c : cases) {
    Exec("DELETE FROM vyrt_projects");
    for (const std::string& path : c.paths) AddPrjctRow(id++, wksp, path);
    AddPrjctRow(id++, other, c.from);
    store->RenamePrjctPaths(c.from, c.to);
    EXPECT_FALSE(store->IsError()) << Error();
    EXPECT_EQ(Paths(wksp), c.after) << c.from;
    EXPECT_EQ(Paths(other), Rows_t{c.from}) << c.from;
  }
  store->RenamePrjctPaths(nullptr, "x");
  store->RenamePrjctPaths("", "x");
  EXPECT_EQ(Paths(other), Rows_t{"P"});
}

TEST_P(FolderFixture, RenamingStoredNodesMovesStoredPaths) {
  Fldr top("top");
  auto* scans = static_cast<Fldr*>(top.AddChld(new Fldr("Scans")));
  auto* prjct = static_cast<Project*>(scans->AddChld(new Project(static_cast<const DataTmpl*>(nullptr))));
  prjct->SetName("P1");
  DVector<Fldr*> batch;
  batch.Add(scans);
  ASSERT_TRUE(store->InsertFldrs(batch)) << Error();
  AddPrjctRow(1, wksp, "Scans/P1");
  AddPrjctRow(2, wksp, "Scans/P1/tile");
  AddPrjctRow(3, wksp, "Scansx/P1");
  prjct->SetObjID(1);

  scans->Rename("Slides", nullptr);
  EXPECT_EQ(Paths(wksp), (Rows_t{"Slides/P1", "Slides/P1/tile", "Scansx/P1"}));
  EXPECT_EQ(Rows("SELECT name FROM vyrt_folders"), Rows_t{"Slides"});

  prjct->Rename("P2");
  EXPECT_EQ(Paths(wksp), (Rows_t{"Slides/P2", "Slides/P2/tile", "Scansx/P1"}));

  // Unstored nodes and unchanged names write nothing.
  auto* inner = static_cast<Fldr*>(top.AddChld(new Fldr("Scansx")));
  inner->Rename("Other", nullptr);
  scans->Rename("Slides", nullptr);
  EXPECT_EQ(Paths(wksp), (Rows_t{"Slides/P2", "Slides/P2/tile", "Scansx/P1"}));
}

TEST_P(FolderFixture, ProjectLocksCarryTheOpenWorkspaceAndThisProcess) {
  if (!db.IsSQLite()) {
    // Server stores keep no project locks.
    EXPECT_TRUE(store->LockPrjct(7, "OPEN"));
    DVector<int64_t> ids;
    EXPECT_TRUE(store->GetLockedPrjcts(wksp, &ids, false));
    EXPECT_EQ(ids.GetSize(), 0);
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM vyrt_locks"), Rows_t{"0"});
    return;
  }
  Exec("DELETE FROM vyrt_locks");
  EXPECT_TRUE(store->LockPrjct(7, "OPEN")) << Error();
  EXPECT_TRUE(store->LockPrjct(8, nullptr)) << Error();
  EXPECT_EQ(Rows("SELECT workspace_id, project_id, type, host_name, process_id FROM vyrt_locks ORDER BY project_id"),
            (Rows_t{Id(wksp) + "|7|OPEN|" + GetHostName().GetStr() + "|" + Id(GetCurProcessId()),
                    Id(wksp) + "|8|NULL|" + GetHostName().GetStr() + "|" + Id(GetCurProcessId())}));
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM vyrt_locks WHERE user_name IS NOT NULL"), Rows_t{"2"});
  DVector<int64_t> ids;
  EXPECT_TRUE(store->GetLockedPrjcts(wksp, &ids, true));
  EXPECT_EQ(ids.GetSize(), 0);
  EXPECT_TRUE(store->GetLockedPrjcts(wksp, &ids, false));
  EXPECT_EQ(ids.GetSize(), 2);

  // A stored project of the open workspace locks and unlocks itself.
  Project prjct(static_cast<const DataTmpl*>(nullptr));
  prjct.SetObjID(9);
  EXPECT_TRUE(prjct.LockPrjct("TMA"));
  EXPECT_EQ(Rows("SELECT project_id FROM vyrt_locks WHERE type = 'TMA'"), Rows_t{"9"});
  EXPECT_TRUE(prjct.UnlockPrjct("TMA"));
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM vyrt_locks"), Rows_t{"2"});
}

TEST_P(FolderFixture, MetadataConversionReadOnFirstUse) {
  Exec("INSERT INTO vyrt_import_specs (id) VALUES (1)");
  Exec("INSERT INTO vyrt_extrn_files (id, filepath) VALUES (1, '/m.txt')");
  Exec("INSERT INTO vyrt_md_layers (id, import_spec_id, alias, file_id, conversion) VALUES (5, 1, 'M', 1, "
       "'<conv a=\"1\"/>'), (6, 1, 'N', 1, NULL)");
  MetaData meta;
  meta.SetObjID(5);
  EXPECT_TRUE(store->LoadMetaDataCnvrt(&meta)) << Error();
  EXPECT_EQ(meta.GetMetaDataCnvrt(), "<conv a=\"1\"/>");

  MetaData lazy;
  lazy.SetObjID(6);
  lazy.SetMetaDataCnvrt(MetaData::strNeedLoadFromDB);
  EXPECT_EQ(lazy.GetMetaDataCnvrt(), "");
  MetaData missing;
  missing.SetObjID(77);
  missing.SetMetaDataCnvrt(MetaData::strNeedLoadFromDB);
  EXPECT_FALSE(store->LoadMetaDataCnvrt(&missing));
  EXPECT_EQ(missing.GetMetaDataCnvrt(), "");
  EXPECT_FALSE(store->LoadMetaDataCnvrt(nullptr));

  // Loaded through the open store on first read.
  MetaData stored;
  stored.SetObjID(5);
  stored.SetMetaDataCnvrt(MetaData::strNeedLoadFromDB);
  EXPECT_EQ(stored.GetMetaDataCnvrt(), "<conv a=\"1\"/>");
}

STORE_SUITE_BACKENDS(FolderFixture);
