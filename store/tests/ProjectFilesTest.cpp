// Project files: auxiliary paths, the sub-workspace file, project texts in a
// real store, the status setter, TMA internal metadata, the document context,
// and the deletion of external files inside the output root only.
#include "store/model/DataSchm.h"
#include "store/model/Project.h"
#include "store/model/TMAGridLayout.h"

#include "store/datastore/tests/ConnectedStore.h"

#include "found/file/DFile.h"
#include "found/xml/XMLNode.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Counts the annotation batches it is given and writes them.
class CountingStore : public StoreSQLite {
public:
  using StoreSQLite::StoreSQLite;
  bool SetPrjctVerInfoTexts(const char* type, const int64_t* prjctIds, const int64_t* verIds,
                            const QueryClmnStr* texts) override {
    batches.push_back(texts->GetRowCount());
    return StoreSQLite::SetPrjctVerInfoTexts(type, prjctIds, verIds, texts);
  }
  std::vector<int> batches;
};

class ProjectFilesFixture : public ConnectedStore {
protected:
  void SetUp() override {
    ConnectedStore::SetUp();
    Wksp::Instance()->SetPresent(true);
    Wksp::Instance()->SetRoot(Wksp::ROOT_OUTPUT, (dir / "out").c_str());
  }
  std::string Out(const std::string& rel) { return dir / ("out/" + rel); }
  static void Touch(const std::string& path) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path) << "x";
  }
  // A project whose versions 1..current each have the project file; the
  // current version also an export item.
  void AddPrjct(int64_t id, int current, const std::string& file, int itemType, const std::string& itemPath,
                const std::string& driver) {
    std::string i = std::to_string(id);
    Exec("INSERT INTO vyrt_extrn_files (id, filepath) VALUES (" + i + "0,'" + file + "')");
    Exec("INSERT INTO vyrt_extrn_files (id, filepath) VALUES (" + i + "1,'" + itemPath + "')");
    Exec("INSERT INTO vyrt_export_specs (id) VALUES (" + i + ")");
    Exec("INSERT INTO vyrt_export_items (id, export_spec_id, name, type, file_id, driver_id, ruleset_ver_id) VALUES (" +
         i + "," + i + ",'Item'," + std::to_string(itemType) + "," + i + "1,'" + driver + "',1)");
    Exec("INSERT INTO vyrt_projects (id, workspace_id, guid_str, sub_type, full_name_path, curr_ver_id) VALUES (" + i +
         "," + std::to_string(wksp) + ",'G" + i + "','ORIG','P" + i + "'," + i + std::to_string(current) + ")");
    for (int v = 1; v <= current; ++v)
      Exec("INSERT INTO vyrt_project_vers (id, project_id, oper_id, scene_id, file_id, export_spec_id, version) VALUES "
           "(" + i + std::to_string(v) + "," + i + ",1,1," + i + "0," + (v == current ? i : "NULL") + "," +
           std::to_string(v) + ")");
  }
};

} // namespace

TEST_F(ProjectFilesFixture, AnnotationsGoInBatchesOfAThousand) {
  std::string path = dir / "Count.vpj";
  CountingStore counting(path.c_str(), false);
  std::vector<int64_t> prjcts(2500), vers(2500);
  for (int i = 0; i < 2500; ++i) {
    prjcts[i] = i + 1;
    vers[i] = 10000 + i;
  }
  const std::string longText(300, 'c');
  EXPECT_TRUE(Project::StoreAnnot(&counting, prjcts.data(), vers.data(), 2500, longText.c_str()));
  EXPECT_EQ(counting.batches, (std::vector<int>{1000, 1000, 500}));
  EXPECT_EQ(QueryRows(counting.GetSQLite(), "SELECT COUNT(*), MAX(length(value_text)) FROM vyrt_project_info "
                                            "WHERE info_type = 'comments'"),
            std::vector<std::string>{"2500|254"});
  counting.batches.clear();
  EXPECT_TRUE(Project::StoreAnnot(&counting, nullptr, nullptr, 0, "x"));
  EXPECT_TRUE(counting.batches.empty());

  // Through the connection: one pair replaces the text of its version.
  int64_t p = 1, v = 2;
  EXPECT_TRUE(Project::StoreAnnot(&p, &v, 1, "first"));
  EXPECT_TRUE(Project::StoreAnnot(&p, &v, 1, "second"));
  EXPECT_TRUE(Project::StoreSnglPrjctStr(1, "tma_core_info", "3;4"));
  EXPECT_EQ(Rows("SELECT info_type, project_ver_id, value_text FROM vyrt_project_info ORDER BY info_type"),
            (std::vector<std::string>{"comments|2|second", "tma_core_info|NULL|3;4"}));
  StoreConn::Instance()->Disconnect(true);
  EXPECT_FALSE(Project::StoreAnnot(&p, &v, 1, "x"));
  EXPECT_FALSE(Project::StoreSnglPrjctStr(1, "tma_core_info", "x"));
}

TEST_F(ProjectFilesFixture, DeletingFilesStaysInsideTheOutputRoot) {
  for (const char* f : {"vpr/P.v2.vpr", "vpr/P.v2.xml", "vpr/P.v21.vpr", "vpr/P.v2", "vpr/Q.v1.vpr", "vpr/Q.v1.xml",
                        "res/P.csv", "res/P.dbf", "dir/a.txt", "dir/sub/b.txt", "res/Q.csv", "res/keep.csv"})
    Touch(Out(f));
  Touch(dir / "outside/P.v2.csv");
  fs::create_symlink(dir / "outside/P.v2.csv", Out("vpr/P.v2.lnk"));

  AddPrjct(1, 2, Out("vpr/P.v2.vpr"), 1, Out("res/P.csv"), "CSV");
  AddPrjct(2, 1, Out("vpr/Q.v1.vpr"), 1, Out("res/Q.csv"), "CSV"); // current version 1: kept
  AddPrjct(3, 2, Out("vpr/../../outside/P.v2.csv"), 4, Out("dir"), "");
  AddPrjct(4, 2, "", 1, Out("res/keep.csv"), "ODBCS");
  AddPrjct(5, 2, "", 4, Out(""), ""); // the output root itself

  Query filter(Query::eObjPrjVerTbl);
  filter.AddFilter(Query::Attr("workspace_id"), Query::eCmpEq, Query::Value(static_cast<long long>(wksp)));
  Project::DeleteExtrnFilesFltr(filter, false);

  auto exists = [&](const std::string& rel) { return fs::exists(fs::symlink_status(Out(rel))); };
  EXPECT_FALSE(exists("vpr/P.v2.vpr"));
  EXPECT_FALSE(exists("vpr/P.v2.xml"));
  EXPECT_TRUE(exists("vpr/P.v21.vpr"));
  EXPECT_TRUE(exists("vpr/P.v2")); // no "." after the name
  EXPECT_TRUE(exists("vpr/P.v2.lnk")) << "a link out of the root is left";
  EXPECT_TRUE(fs::exists(dir / "outside/P.v2.csv"));
  EXPECT_TRUE(exists("vpr/Q.v1.vpr"));
  EXPECT_TRUE(exists("vpr/Q.v1.xml"));
  EXPECT_TRUE(exists("res/Q.csv"));
  EXPECT_FALSE(exists("res/P.csv"));
  EXPECT_TRUE(exists("res/P.dbf")); // companions are for layer files only
  EXPECT_TRUE(exists("res/keep.csv"));
  EXPECT_FALSE(exists("dir/a.txt"));
  EXPECT_FALSE(exists("dir/sub/b.txt"));
  EXPECT_TRUE(exists("dir/sub")); // folders with sub-folders stay
  EXPECT_TRUE(fs::exists(dir / "out"));
}

TEST_F(ProjectFilesFixture, LayerFilesTakeTheirCompanions) {
  for (const char* f : {"map/L.shp", "map/L.dbf", "map/L.shx", "map/L.prj", "map/L.txt", "map/info/L.shp.no_cache"})
    Touch(Out(f));
  ExportItem layer("Layer", ExportItem::eVector, Out("map/L.shp").c_str(), "SHP", nullptr, nullptr);
  layer.DeleteFileA();
  for (const char* f : {"map/L.shp", "map/L.dbf", "map/L.shx", "map/L.prj", "map/info"})
    EXPECT_FALSE(fs::exists(Out(f))) << f;
  EXPECT_TRUE(fs::exists(Out("map/L.txt")));

  // A project deletes what each item of its specification wrote.
  Touch(Out("p/A.v3.vpr"));
  Touch(Out("p/A.v3.tif"));
  Touch(Out("p/A.v30.vpr"));
  Project prjct(DataSchm::Instance()->FindDataTmpl("Scene"));
  prjct.GetExportSpec().AddItem(ExportItem("ProjectFile", ExportItem::eScene, Out("p/A.v3.vpr").c_str(), "VPR_MIN",
                                           nullptr, nullptr));
  prjct.DeleteExtrnFiles();
  EXPECT_FALSE(fs::exists(Out("p/A.v3.vpr")));
  EXPECT_FALSE(fs::exists(Out("p/A.v3.tif")));
  EXPECT_TRUE(fs::exists(Out("p/A.v30.vpr")));

  // Without an output root nothing is deleted.
  Wksp::DeleteInstance();
  Touch(dir / "free/F.v1.vpr");
  ExportItem(nullptr, ExportItem::eScene, (dir / "free/F.v1.vpr").c_str(), "VPR", nullptr, nullptr).DeleteFileA();
  EXPECT_TRUE(fs::exists(dir / "free/F.v1.vpr"));
}

TEST_F(ProjectFilesFixture, PathsSubWorkspaceAndStatus) {
  Project prjct(DataSchm::Instance()->FindDataTmpl("Scene"));
  prjct.SetGuID("{G}");
  EXPECT_STREQ(prjct.GetTMASlideShpPath().GetStr(), (Out("aux_images/tmacores_{G}.shp")).c_str());
  EXPECT_STREQ(prjct.GetTMAMetadataPath().GetStr(), (Out("aux_images/tma_md_{G}.xml")).c_str());
  EXPECT_STREQ(Wksp::GetAuxImgRoot("").GetStr(), "/aux_images/");
  EXPECT_STREQ(Wksp::GetAuxImgRoot("/ws//").GetStr(), "/ws/aux_images/");
  EXPECT_STREQ(prjct.GetProjectFilePath().GetStr(), "");
  prjct.GetExportSpec().AddItem(
      ExportItem("ProjectFile", ExportItem::eScene, Out("vpr/P.v1.vpr").c_str(), "VPR_MIN", nullptr, nullptr));
  EXPECT_STREQ(prjct.GetProjectFilePath().GetStr(), Out("vpr/P.v1.vpr").c_str());

  // The sub-workspace file is written only through an enabled item.
  DString err;
  EXPECT_TRUE(prjct.SaveSubWksp(err, false));
  ASSERT_NE(prjct.MakeSubFldr("tiles", nullptr), nullptr);
  ExportItem sub("SubWorkspace", ExportItem::eWorkspc, Out("sub/P.vsp").c_str(), "", nullptr, nullptr);
  sub.Enable(false);
  prjct.GetExportSpec().AddItem(sub);
  EXPECT_STREQ(prjct.GetSubWkspFilePath().GetStr(), "");
  EXPECT_TRUE(prjct.SaveSubWksp(err, false));
  EXPECT_FALSE(fs::exists(Out("sub")));
  prjct.GetExportSpec().FindItem("SubWorkspace")->Enable(true);
  ASSERT_TRUE(prjct.SaveSubWksp(err, false)) << err.GetStr();
  XMLNode saved;
  ASSERT_TRUE(saved.Load(DFile(Out("sub/P.vsp").c_str()), nullptr));
  EXPECT_NE(saved.GetChldNode("data-inst", true), nullptr);
  Touch(dir / "blocker");
  prjct.GetExportSpec().FindItem("SubWorkspace")->SetPath((dir / "blocker/P.vsp").c_str());
  EXPECT_FALSE(prjct.SaveSubWksp(err, false));
  EXPECT_EQ(std::string(err.GetStr()).rfind("Can't create path '", 0), 0u) << err.GetStr();

  // A change of status starts a new version; the same status does not.
  prjct.SetVerID(7);
  int version = prjct.GetVersion();
  prjct.SetElapsedTime(5);
  prjct.SetStatus(EJobDone, 99, EAnalyse);
  EXPECT_EQ(prjct.GetVerID(), 0);
  EXPECT_EQ(prjct.GetVersion(), version + 1);
  EXPECT_EQ(prjct.GetJStimeStmp(), 99);
  EXPECT_EQ(prjct.GetElapsedTime(false), -1);
  prjct.SetVerID(8);
  prjct.SetStatus(EJobDone, 0, EAnalyse);
  EXPECT_EQ(prjct.GetVerID(), 8);
  EXPECT_EQ(prjct.GetJStimeStmp(), 99);
  EXPECT_TRUE(prjct.GetGridStamp().IsEmpty()); // a store is connected
  prjct.SetStatus(EEdited, 0, ENone);
  prjct.SetStatus(EEdited, 0, ENone);
  EXPECT_EQ(prjct.GetVersion(), version + 3);
  StoreConn::Instance()->Disconnect(true);
  prjct.SetStatus(EEdited, 0, ENone);
  EXPECT_FALSE(prjct.GetGridStamp().IsEmpty());
}

TEST_F(ProjectFilesFixture, InternalMetadataAndDocumentContext) {
  auto* parent = static_cast<Project*>(
      Wksp::Instance()->AddChld(new Project(DataSchm::Instance()->FindDataTmpl("Scene")), true));
  parent->SetName("P");
  auto* layout = new TMAGridLayout;
  Wksp::Instance()->AddTMAGridLayout(layout);
  ASSERT_GT(layout->GetNumRow(), 1);
  parent->SetTMAGridLayout(layout);
  DataInst* tiles = parent->MakeSubFldr("tiles", nullptr);
  auto* core = static_cast<Project*>(tiles->AddChld(new Project(DataSchm::Instance()->FindDataTmpl("Scene")), true));
  core->SetName("C");
  EXPECT_FALSE(parent->HasTMACores());
  EXPECT_STREQ(core->GetInternalMetadata("TMA_Row").GetStr(), "");
  EXPECT_EQ(core->SaveInternalMetadata(), nullptr);

  TMACoreInfo info;
  info.SetGridRow(1);
  info.SetGridCol(0);
  core->SetTMACoreInfo(&info);
  EXPECT_TRUE(parent->HasTMACores());
  XMLNode* meta = core->SaveInternalMetadata();
  ASSERT_NE(meta, nullptr);
  EXPECT_STREQ(meta->GetAttrStr("TMA_Row").GetStr(), layout->GetRowLabel(1).GetStr());
  EXPECT_STREQ(meta->GetAttrStr("TMA_Col").GetStr(), layout->GetColLabel(0).GetStr());
  EXPECT_STREQ(meta->GetAttrStr("TMA_Type").GetStr(),
               TMAGridLayout::s_LocState[layout->GetLocationState(1, 0)]);
  EXPECT_STREQ(core->GetInternalMetadata("TMA_Type").GetStr(), meta->GetAttrStr("TMA_Type").GetStr());
  EXPECT_STREQ(core->GetInternalMetadata("Other").GetStr(), "");
  EXPECT_STREQ(core->GetInternalMetadata(nullptr).GetStr(), "");

  // Without a workspace the stored element is handed back.
  core->SetTMACoreInfo(nullptr);
  XMLNode stored("internal-metadata");
  stored.AddAttr("TMA_Row", "Z");
  core->LoadInternalMetadata(&stored);
  EXPECT_STREQ(core->GetInternalMetadata("TMA_Row").GetStr(), "Z");
  Wksp::Instance()->SetPresent(false);
  XMLNode* copy = core->SaveInternalMetadata();
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(copy->GetAttrStr("TMA_Row").GetStr(), "Z");
  delete copy;
  delete meta;

  // The context chain: the loaded path, then the projects down to the tile.
  XMLNode doc("doc");
  doc.AddChld("project-path")->AddChld("project")->AddAttr("name", "Outer");
  Project::LoadCntxtInfo(&doc);
  XMLNode out("out");
  out.AddChld("project-path");
  core->SaveCntxtInfo(&out);
  ASSERT_EQ(out.GetChldCount(), 1);
  XMLNode* outer = out.GetChldNode("project-path", false)->GetChldNode("project", false);
  ASSERT_NE(outer, nullptr);
  EXPECT_STREQ(outer->GetAttrStr("name").GetStr(), "Outer");
  XMLNode* p = outer->GetChldNode("project", false);
  ASSERT_NE(p, nullptr);
  EXPECT_STREQ(p->GetAttrStr("name").GetStr(), parent->GetRelativeName(Wksp::Instance()).GetStr());
  XMLNode* c = p->GetChldNode("project", false);
  ASSERT_NE(c, nullptr);
  EXPECT_STREQ(c->GetAttrStr("name").GetStr(), core->GetRelativeName(Wksp::Instance()).GetStr());

  XMLNode empty("doc");
  Project::LoadCntxtInfo(&empty);
  XMLNode none("none");
  Project::SaveCntxtInfo(nullptr, &none);
  EXPECT_EQ(none.GetChldCount(), 0);
  parent->SaveCntxtInfo(&none);
  ASSERT_NE(none.GetChldNode("project-path", false), nullptr);
  EXPECT_STREQ(none.GetChldNode("project-path", false)->GetChldNode("project", false)->GetAttrStr("name").GetStr(), "P");
}
