// The data tree: schema and templates, nodes and names, handles, folders,
// layers, metadata, scenes and projects with their XML form.
#include "store/model/DataInstHndl.h"
#include "store/model/DataSchm.h"
#include "store/model/Fldr.h"
#include "store/model/ImgLayer.h"
#include "store/model/MetaData.h"
#include "store/model/ObjCache.h"
#include "store/model/Project.h"
#include "store/model/ThmLayer.h"
#include "store/workspace/Wksp.h"

#include "found/report/Report.h"
#include "found/xml/XMLNode.h"
#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>
#include <string>

namespace {

const char kSchema[] = R"(<?xml version="1.0"?>
<scheme name="Test">
  <data name="Folder"/>
  <data name="Project" scene="true"/>
  <data name="Layer" image-layer="1"/>
  <data name="Thematic" thematic-layer="true"/>
  <data name="Meta" scene="true" metadata="true"/>
  <data name="Well"/>
  <data name="TileList"/>
  <data name="Root" root="false"/>
  <data name="Plate" plate="true"><allow-sub name="Well"/><allow-sub name="All"/><allow-sub name="Plate"/></data>
</scheme>
)";

// Every test of this program reads the fixture schema.
class SchemaEnv : public ::testing::Environment {
public:
  void SetUp() override {
    dir = std::make_unique<vyrtest::TempDir>();
    vyrtest::WriteFile(*dir / "testscm.xml", kSchema);
    DataSchm::SetSchmFldr(dir->Path().c_str());
    DataSchm::DeleteInstance();
  }
  void TearDown() override {
    Wksp::DeleteInstance();
    DataSchm::DeleteInstance();
    DataSchm::SetSchmFldr(nullptr);
    dir.reset();
  }
  std::unique_ptr<vyrtest::TempDir> dir;
};
const auto* const env = ::testing::AddGlobalTestEnvironment(new SchemaEnv);

const DataTmpl* Tmpl(const char* name) { return DataSchm::Instance()->FindDataTmpl(name); }

std::string Names(const DVector<const DataTmpl*>& v) {
  std::string out;
  for (const DataTmpl* t : v) out += std::string(t ? t->GetName().GetStr() : "null") + ",";
  return out;
}

// A tree below the workspace root that is removed again at the end of a test.
class TreeTest : public ::testing::Test {
protected:
  void TearDown() override { Wksp::Instance()->RmvAllChld(true); }
  Wksp* root = Wksp::Instance();
};

} // namespace

TEST(DataSchm, TemplatesAndFallbacks) {
  DataSchm* schema = DataSchm::Instance();
  EXPECT_EQ(schema->GetName(), "Test");
  EXPECT_EQ(schema->FindDataTmpl("Nope")->GetName(), "Folder");
  EXPECT_EQ(schema->FindDataTmplIndx("Nope"), -1);
  EXPECT_EQ(schema->FindDataTmplIndx("Well"), 5);
  EXPECT_EQ(Tmpl("Meta")->GetType(), VyrStore::eMetaData);
  EXPECT_EQ(Tmpl("Layer")->GetType(), VyrStore::eImgLayer);
  EXPECT_EQ(Tmpl("Root")->GetType(), VyrStore::eFldr);
  EXPECT_TRUE(Tmpl("Plate")->IsPlate());
  EXPECT_EQ(schema->FindFrstDataTmpl(VyrStore::eScene, nullptr)->GetName(), "Project");
  EXPECT_EQ(schema->GetDataTmpl(schema->GetNumTmpl()), nullptr);

  DVector<const DataTmpl*> subs;
  Tmpl("Plate")->GetSubVec(&subs);
  EXPECT_EQ(Names(subs), "Well,");
  DVector<const DataTmpl*> allowed;
  Tmpl("Plate")->GetAllwSubVec(&allowed);
  EXPECT_EQ(Names(allowed), "Well,Folder,Project,");

  DVector<const DataTmpl*> roots;
  roots.Add(Tmpl("Well"));
  schema->GetAllwRoot(&roots);
  EXPECT_EQ(Names(roots), "Project,Well,");
}

TEST(DataSchm, MissingSceneTemplateIsTerminating) {
  vyrtest::TempDir dir;
  vyrtest::WriteFile(dir / "brokenscm.xml",
                     R"(<scheme><data name="Folder"/><data name="L" image-layer="1"/>)"
                     R"(<data name="T" thematic-layer="1"/></scheme>)");
  DataSchm::SetSchmFldr(dir.Path().c_str());
  Report::EErrorExitType before = Report::GetExitType();
  Report::SetExitType(Report::eErrorExitThrow);
  std::string message;
  try {
    DataSchm broken;
  } catch (const CtiticalExcpt& e) {
    message = e.GetMessage().GetStr();
  }
  Report::SetExitType(before);
  DataSchm::SetSchmFldr(static_cast<const vyrtest::TempDir&>(*static_cast<const SchemaEnv*>(env)->dir).Path().c_str());
  EXPECT_NE(message.find("Failed to load Default Scheme Definition. Unable to open or create projects."),
            std::string::npos);
}

TEST(DataSchm, FirstTemplateOfANameWinsAcrossFiles) {
  vyrtest::TempDir dir;
  vyrtest::WriteFile(dir / "a_scm.xml", std::string(kSchema));
  vyrtest::WriteFile(dir / "b_scm.xml", R"(<scheme name="B"><data name="Well" plate="1"/></scheme>)");
  DataSchm::SetSchmFldr(dir.Path().c_str());
  DataSchm schema;
  DataSchm::SetSchmFldr(static_cast<const SchemaEnv*>(env)->dir->Path().c_str());
  EXPECT_EQ(schema.GetName(), "B");
  EXPECT_FALSE(schema.FindDataTmpl("Well")->IsPlate());
}

TEST_F(TreeTest, FactoryMakesTheClassOfTheType) {
  DataTmpl tmpl(DataSchm::Instance());
  const struct {
    VyrStore::EDataType type;
    const char* cls;
  } cases[] = {{VyrStore::eNoType, "Fldr"},      {VyrStore::eRootFldr, "Fldr"}, {VyrStore::eFldr, "Fldr"},
               {static_cast<VyrStore::EDataType>(7), "Fldr"}, {VyrStore::eScene, "Project"},
               {VyrStore::eImgLayer, "ImgLayer"}, {VyrStore::eThmLayer, "ThmLayer"}, {VyrStore::eMetaData, "MetaData"}};
  for (const auto& c : cases) {
    tmpl.SetType(c.type);
    std::unique_ptr<DataInst> node(VyrStore::CreateDataInst(&tmpl));
    std::string cls = dynamic_cast<Project*>(node.get())    ? "Project"
                      : dynamic_cast<ImgLayer*>(node.get()) ? "ImgLayer"
                      : dynamic_cast<ThmLayer*>(node.get()) ? "ThmLayer"
                      : dynamic_cast<MetaData*>(node.get()) ? "MetaData"
                      : dynamic_cast<Fldr*>(node.get())     ? "Fldr"
                                                            : "?";
    EXPECT_EQ(cls, c.cls) << c.type;
    EXPECT_EQ(node->GetDataTmpl(), &tmpl);
  }
  EXPECT_EQ(VyrStore::CreateDataInst(nullptr), nullptr);
  EXPECT_STREQ(VyrStore::GetStateStr(static_cast<VyrStore::EState>(3)), "State Unknown");
}

TEST_F(TreeTest, UniqueNamesAndNamePaths) {
  auto* scans = static_cast<Fldr*>(root->AddChld(new Fldr("Scans")));
  for (const char* name : {"Plot", "Plot", "Plot"}) scans->AddChldUnique(new Fldr(name));
  scans->AddChld(new Fldr("Plot(7)"));
  scans->AddChld(new Fldr("Plot(x)"));
  DataInst* eight = scans->AddChldUnique(new Fldr("Plot(7)"));
  DataInst* x1 = scans->AddChldUnique(new Fldr("Plot(x)"));
  DataInst* lower = scans->AddChldUnique(new Fldr("plot"));
  EXPECT_EQ(scans->GetChld(0)->GetName(), "Plot");
  EXPECT_EQ(scans->GetChld(1)->GetName(), "Plot(1)");
  EXPECT_EQ(scans->GetChld(2)->GetName(), "Plot(2)");
  EXPECT_EQ(eight->GetName(), "Plot(8)");
  EXPECT_EQ(x1->GetName(), "Plot(x)(1)");
  EXPECT_EQ(lower->GetName(), "plot");

  DataInst* plate = scans->AddChld(new Fldr("Plate 7"));
  DataInst* slash = plate->AddChld(new Fldr("a/b"));
  EXPECT_EQ(plate->GetFullNamePath(), "Scans/Plate 7");
  EXPECT_EQ(slash->GetFullNamePath(), "Scans/Plate 7/a_b");
  EXPECT_EQ(root->GetFullNamePath(), "");
  EXPECT_EQ(slash->GetRelativeName(scans), "Plate 7.a/b");
  EXPECT_EQ(DataInst::RmvIllgNameChar("a*b'c"), "a\xC2\xB7" "b`c");
  EXPECT_EQ(scans->FindChld("a/b", true), slash);
  EXPECT_EQ(scans->FindChld("a/b", false), nullptr);
  EXPECT_TRUE(slash->FindParent(root));
}

TEST_F(TreeTest, ChildListsIteratorsAndCopies) {
  auto* prjct = static_cast<Project*>(root->AddChld(new Project(Tmpl("Project"))));
  prjct->AddImgLayer()->SetName("L1");
  prjct->AddThmLayer()->SetName("T1");
  prjct->AddImgLayer()->SetName("L2");
  DataInst::ChldItr it(prjct, VyrStore::eImgLayer, false);
  std::string order;
  for (it.Last(); it.Cont(); it.Prev()) order += it->GetName().GetStr();
  EXPECT_EQ(order, "L2L1");

  DataInst* deep = prjct;
  for (int i = 0; i < 5; ++i) deep = deep->AddChld(new Fldr("f"));
  EXPECT_EQ(deep->GetParent()->GetParentPrjct(), prjct); // four levels up
  EXPECT_EQ(deep->GetParentPrjct(), nullptr);            // five levels up

  auto* copyTarget = static_cast<Fldr*>(root->AddChld(new Fldr("target")));
  auto* copy = dynamic_cast<Project*>(prjct->AddCopyTo(copyTarget));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetNumImgLayers(), 2);
  EXPECT_EQ(copy->GetGuID(), prjct->GetGuID());

  ImgLayer* kept = prjct->GetImgLayer(0);
  ImgLayer* second = prjct->GetImgLayer(1);
  prjct->RmvAllChld(VyrStore::eImgLayer, false);
  EXPECT_EQ(prjct->GetNumImgLayers(), 0);
  EXPECT_EQ(prjct->GetNumThmLayers(), 1);
  EXPECT_EQ(kept->GetParent(), prjct);
  delete kept;
  delete second;
}

TEST_F(TreeTest, HandlesResolveThroughTheCache) {
  ObjCache* cache = root->GetCache();
  auto* stored = new Fldr("stored");
  stored->SetObjID(11);
  root->AddChld(stored);
  auto* plain = static_cast<Fldr*>(root->AddChld(new Fldr("plain")));
  EXPECT_EQ(cache->GetFldrByObjID(11), stored);

  DataInstHndl byNode(stored), byId(11, DataInstHndl::eFldrID), ptr(plain);
  EXPECT_EQ(byNode.GetType(), DataInstHndl::eFldrID);
  EXPECT_TRUE(byNode == byId);
  EXPECT_EQ(ptr.GetType(), DataInstHndl::ePtr);
  EXPECT_EQ(ptr.GetPtr(), plain);
  EXPECT_TRUE(DataInstHndl(0, DataInstHndl::ePrjctID).IsNull());
  EXPECT_EQ(DataInstHndl(0, DataInstHndl::ePrjctID).GetType(), DataInstHndl::ePtr);

  Project orphan(5);
  EXPECT_TRUE(orphan.IsReadOnly());
  EXPECT_EQ(DataInstHndl(&orphan).GetType(), DataInstHndl::ePtr);
  // A project that cannot be found resolves to null.
  EXPECT_TRUE(ProjectHndl(int64_t{77}).GetPtr() == nullptr);

  // Ordered by type, then value; never resolved.
  std::set<DataInstHndl> set{DataInstHndl(12, DataInstHndl::eFldrID), byId, ptr, DataInstHndl(3, DataInstHndl::ePrjctID)};
  EXPECT_EQ(set.size(), 4u);
  EXPECT_EQ(set.begin()->GetType(), DataInstHndl::ePtr);
  EXPECT_EQ(std::next(set.begin())->GetType(), DataInstHndl::ePrjctID);

  // A removed folder leaves the index and the modified list.
  stored->SetWellX(3);
  EXPECT_EQ(cache->GetModFldrs().GetSize(), 1);
  stored->SetWellX(4);
  EXPECT_EQ(cache->GetModFldrs().GetSize(), 1);
  ASSERT_TRUE(root->RmvChld(stored));
  EXPECT_EQ(cache->GetFldrByObjID(11), nullptr);
  EXPECT_EQ(cache->GetModFldrs().GetSize(), 0);
  delete stored;
}

TEST_F(TreeTest, SpecialIdsOfRowlessFolders) {
  ObjCache* cache = root->GetCache();
  auto* top = new Fldr("top");
  top->SetObjID(20);
  root->AddChld(top);
  DataInst* outer = top->AddChld(new Fldr("outer"));
  DataInst* inner = outer->AddChld(new Fldr("inner"));
  auto* prjct = new Project(int64_t{0});
  prjct->SetObjID(300);
  prjct->SetGuID("G-300");
  inner->AddChld(prjct);
  EXPECT_EQ(static_cast<Fldr*>(inner)->GetSpecialID(), 300);
  EXPECT_EQ(static_cast<Fldr*>(outer)->GetSpecialID(), 300);
  EXPECT_EQ(top->GetSpecialID(), 0);
  EXPECT_EQ(cache->GetPrjctByGuID_NoLoad("G-300"), prjct);
  EXPECT_EQ(cache->GetPrjctByObjID_NoLoad(300), prjct);
  ObjCache::PrjctItr it(cache);
  int n = 0;
  for (it.Frst(); it.Cont(); it.Next()) ++n;
  EXPECT_EQ(n, 1);
  ObjCache::AllFldrItr folders(cache);
  folders.Frst();
  ASSERT_TRUE(folders.Cont());
  EXPECT_EQ(*folders, top);
  // Without a store, look-ups by id answer null and record nothing.
  EXPECT_EQ(cache->GetPrjctByObjID(300), nullptr);
  EXPECT_EQ(cache->GetPrjctByGuID("G-300", false), prjct);
}

TEST_F(TreeTest, SubtreeSearchesCollectionsAndMarks) {
  DataInst* fldr = root->AddChld(new Fldr("F", Tmpl("Folder")), true);
  auto* prjct = static_cast<Project*>(fldr->AddChld(new Project(Tmpl("Project")), true));
  prjct->SetName("P");
  DataInst* layer = prjct->AddChld(new ImgLayer("L"), true);
  // A tile inside the project's sub-workspace.
  auto* tile = static_cast<Project*>(prjct->MakeSubFldr("tiles", nullptr)->AddChld(new Project(Tmpl("Project")), true));
  tile->SetGuID("{tile}");
  DataInst* tiles = prjct->GetSubWksp()->GetChld(0);
  Fldr other("O", Tmpl("Folder"));

  EXPECT_EQ(root->FindRcrsv(fldr), root);
  EXPECT_EQ(root->FindRcrsv(layer), prjct);
  EXPECT_EQ(root->FindRcrsv(tile), tiles);
  EXPECT_EQ(root->FindRcrsv(&other), nullptr);
  EXPECT_EQ(root->FindRcrsv(root), nullptr);
  EXPECT_EQ(root->FindRcrsvByPrjctGuID("{tile}"), tile);
  EXPECT_EQ(root->FindRcrsvByPrjctGuID("{TILE}"), nullptr);

  // Collections do not enter the sub-workspace.
  DVector<DataInst*> all;
  root->GetAllChld(&all, VyrStore::eNoType);
  EXPECT_EQ(std::vector<DataInst*>(all.begin(), all.end()), (std::vector<DataInst*>{fldr, prjct, layer}));
  DVector<DataInst*> fldrs;
  root->GetAllChld(&fldrs, VyrStore::eFldr);
  EXPECT_EQ(std::vector<DataInst*>(fldrs.begin(), fldrs.end()), std::vector<DataInst*>{fldr});

  // Marking stops at a node that carries the bit already; unmarking does not.
  const unsigned bit = VyrMarker<DataInst>::RegisterMarker();
  prjct->SetMark(bit);
  root->MarkDataRcrsv(bit);
  EXPECT_TRUE(fldr->GetMark(bit));
  EXPECT_FALSE(layer->GetMark(bit));
  layer->SetMark(bit);
  root->UnMarkDataRcrsv(bit);
  EXPECT_FALSE(root->GetMark(bit) || fldr->GetMark(bit) || prjct->GetMark(bit) || layer->GetMark(bit));
  VyrMarker<DataInst>::UnRegisterMarker(bit);

  // An unstored project lists the projects of its sub-workspace.
  Project::SubPrjctItr subs(prjct);
  ASSERT_EQ(subs.Size(), 1);
  subs.Frst();
  EXPECT_EQ(static_cast<Project*>(*subs), tile);
  Project::SceneItr scenes(prjct, false);
  scenes.Frst();
  EXPECT_FALSE(scenes.Cont());
  Project::SceneItr self(prjct, true);
  int count = 0;
  for (self.Frst(); self.Cont(); self.Next()) ++count;
  EXPECT_EQ(count, prjct->GetNumScenes());
  EXPECT_EQ(Project::SubPrjctItr(tile).Size(), 0);

  // Without a store, deleting the last project of a folder that exists only in
  // memory takes the folder with it.
  EXPECT_TRUE(DataInst::DelDataRcrsv(prjct, false, false));
  EXPECT_EQ(root->GetNumChld(), 0);
}

TEST_F(TreeTest, FolderValuesAndParameters) {
  Fldr fldr("w");
  EXPECT_EQ(fldr.GetControlFlag(), 0);
  EXPECT_EQ(fldr.GetWellX(), -1);
  EXPECT_TRUE(fldr.ParamsToXML().IsEmpty());
  fldr.SetWellX(-5);
  EXPECT_EQ(fldr.GetWellX(), -1);
  fldr.SetDoseInfo(4, 7, 2);
  fldr.SetControlFlag(Fldr::CF_INACTIVE);
  EXPECT_EQ(fldr.GetCmpndID(), -1);
  EXPECT_EQ(fldr.GetDilutionValIdx(), -1);
  fldr.SetWellY(5);
  Fldr back;
  back.ParamsFromXML(fldr.ParamsToXML());
  EXPECT_EQ(back.GetWellY(), 5);
  EXPECT_EQ(back.GetWellX(), -1);
  EXPECT_EQ(back.GetControlFlag(), 0);
}

TEST_F(TreeTest, DocumentRoundTrip) {
  const char* doc = R"(<data-inst name="root" type="Folder">
  <data-inst name="Wells" type="Well" control-flag="2" well-x="3" well-y="5"/>
  <data-inst name="P1" type="Project" unit="Degrees" scene-id="GUID-1" status="4" ver="3" remarks="r">
    <geo-info/>
    <DATA-INST name="Red" type="Layer" channel="2" is_fitted="1" raster-data-type="1" magnification="20">
      <geo-info/><NoDataInfo eApplyType="2" dVal="0.5"/>
    </DATA-INST>
    <data-inst name="Shapes" type="Thematic" point-size="3" geom-type="3"><geo-info/>
      <attr-table file="/data/attr.csv" id-column="OID"><alias column="b" name="bee"/><alias column="A" name="ay"/></attr-table>
    </data-inst>
    <data-inst name="Info" type="Meta" path="/data/info.xml" driver="META"><MetaDataConversion rule="x"><c/></MetaDataConversion></data-inst>
    <data-inst name="Odd" type="NoSuchType"/>
  </data-inst>
  <data-inst name="Tiles" type="TileList"/>
  <data-inst name="Tiles" type="TileList"><data-inst name="t" type="Folder"/></data-inst>
</data-inst>)";
  XMLNode in;
  ASSERT_TRUE(in.Load(doc, nullptr));
  auto* top = static_cast<Fldr*>(root->AddChld(new Fldr("x")));
  top->FromXMLNode(&in);
  ASSERT_EQ(top->GetNumChld(), 3);
  auto* wells = dynamic_cast<Fldr*>(top->GetChld(0));
  ASSERT_NE(wells, nullptr);
  EXPECT_EQ(wells->GetControlFlag(), 2);
  EXPECT_EQ(wells->GetWellX(), 3);
  EXPECT_EQ(wells->GetWellY(), 5);
  auto* prjct = dynamic_cast<Project*>(top->GetChld(1));
  ASSERT_NE(prjct, nullptr);
  EXPECT_EQ(prjct->GetUnit(), DUnitInfo::eUnitMeter);
  EXPECT_EQ(prjct->GetVersion(), 3);
  EXPECT_EQ(prjct->GetElapsedTime(false), -1);
  EXPECT_EQ(top->GetChld(2)->GetNumChld(), 1); // the two tile lists merge
  ASSERT_EQ(prjct->GetNumChld(), 4);
  ImgLayer* red = prjct->GetImgLayer(0);
  ASSERT_NE(red, nullptr);
  EXPECT_EQ(red->GetChnlIndx(), 2);
  EXPECT_TRUE(red->GetFitted());
  EXPECT_EQ(red->GetNoDataInfo().GetVal(), 0.5);
  ThmLayer* thm = prjct->GetThmLayer(0);
  ASSERT_NE(thm, nullptr);
  EXPECT_EQ(thm->GetLineWidth(), 0);
  EXPECT_TRUE(thm->GetDiagNghbEnbl());
  EXPECT_EQ(thm->GetAttrAlias("A"), "ay");
  EXPECT_EQ(prjct->GetChld(3)->GetDataTmpl()->GetName(), "Folder");

  std::unique_ptr<XMLNode> out(top->ToXMLNode());
  std::unique_ptr<XMLNode> again(new XMLNode);
  ASSERT_TRUE(again->Load(out->Save().GetStr(), nullptr));
  XMLNode* p = again->GetChldAt(1);
  EXPECT_STREQ(p->GetAttrVal("scene-id"), "GUID-1");
  EXPECT_EQ(p->GetAttrInt("status"), 4);
  EXPECT_STREQ(p->GetAttrVal("unit-pixel-size"), "-1.");
  XMLNode* w = again->GetChldAt(0);
  EXPECT_EQ(w->GetAttrInt("control-flag"), 2);
  EXPECT_EQ(w->GetAttrInt("well-x"), 3);
  XMLNode* layer = p->GetChldNode("data-inst", false);
  EXPECT_EQ(layer->GetAttrInt("channel"), 2);
  EXPECT_EQ(layer->GetAttrInt("is_fitted"), 1);
  EXPECT_EQ(layer->GetChldNode("NoDataInfo", false)->GetAttrInt("eApplyType"), 2);
  XMLNode* table = XMLNode::GetPath("data-inst/attr-table", p, false);
  ASSERT_NE(table, nullptr);
  EXPECT_STREQ(table->GetChldAt(0)->GetAttrVal("column"), "A");
  EXPECT_STREQ(table->GetChldAt(1)->GetAttrVal("column"), "b");
  EXPECT_STREQ(table->GetAttrVal("id-column"), "OID");
  XMLNode* meta = p->GetChldAt(2);
  EXPECT_STREQ(meta->GetAttrVal("name"), "Info");
  ASSERT_NE(meta->GetChldNode("MetaDataConversion", false), nullptr);
  EXPECT_STREQ(meta->GetChldNode("MetaDataConversion", false)->GetAttrVal("rule"), "x");
  EXPECT_STREQ(meta->GetAttrVal("path"), "/data/info.xml");

  // Read back, the document is written the same way again.
  auto* second = static_cast<Fldr*>(root->AddChld(new Fldr("y")));
  second->FromXMLNode(again.get());
  std::unique_ptr<XMLNode> third(second->ToXMLNode());
  EXPECT_EQ(std::string(third->Save().GetStr()), std::string(out->Save().GetStr()));
}

TEST_F(TreeTest, ProjectDefaultsAndSceneList) {
  XMLNode bare("data-inst");
  bare.AddAttr("type", "Project");
  Project prjct(int64_t{0});
  prjct.FromXMLNode(&bare);
  EXPECT_EQ(prjct.GetGuID(), "-1");
  EXPECT_EQ(prjct.GetElapsedTime(false), -1);
  EXPECT_EQ(prjct.GetNumScenes(), 1);
  EXPECT_EQ(prjct.GetStatusStr(), nullptr);
  EXPECT_FALSE(prjct.IsDeleted());
  Scene* s1 = prjct.AddNewScene();
  Scene* s2 = prjct.AddNewScene();
  Scene* s3 = prjct.AddNewScene();
  EXPECT_FALSE(prjct.RmvScene(&prjct));
  EXPECT_TRUE(prjct.RmvScene(s1));
  EXPECT_EQ(prjct.GetScene(1), s2);
  EXPECT_EQ(prjct.GetScene(2), s3);
  delete s1;
  std::unique_ptr<XMLNode> xml(prjct.ToXMLNode());
  EXPECT_NE(xml->GetChldNode("multi-scene", false), nullptr);
  EXPECT_STREQ(Project::Status(EJobDone).GetID(), "PROCESSED");
  Project::SubType sub;
  sub.SetByID("tile");
  EXPECT_EQ(sub.GetStr(), nullptr);
  Project created(Tmpl("Project"));
  EXPECT_EQ(created.GetStatus(), ECreated);
  EXPECT_EQ(created.GetGuID().GetLength(), 36);
}

TEST(SceneUnits, ConversionsOfAScene) {
  Scene scene(int64_t{0});
  GeoInfo& geo = scene.ChngGeoInfo();
  geo.SetGeoOff(0, 0);
  geo.SetGeoRes(2);
  geo.SetSize(50, 50);
  // H = 50 pixels * r = 2 ... the raster height in pixels is 50; Y0 = 0, r = 2.
  geo.SetSize(100, 100);
  DUnit coor(1, DCnvrtInfo::eCnvrtY2D, DUnitInfo::eUnitCoor);
  DUnit intrn(1, DCnvrtInfo::eCnvrtY2D, DUnitInfo::eUnitIntrnPxl);
  DUnit pxl(1, DCnvrtInfo::eCnvrtY2D, DUnitInfo::eUnitPxl);
  EXPECT_DOUBLE_EQ(scene.CnvrtVal(10, coor, intrn), 94);
  EXPECT_DOUBLE_EQ(scene.CnvrtVal(scene.CnvrtVal(7, pxl, intrn), intrn, pxl), 7);
  scene.SetUnit(DUnitInfo::eUnitMeter);
  scene.SetUnitPxlSize(2);
  DUnit area(2, DCnvrtInfo::eCnvrtSize, DUnitInfo::eUnitMeter);
  EXPECT_DOUBLE_EQ(scene.CnvrtVal(4, area, DUnitInfo::eUnitPxl), 1);
  scene.SetUnit(DUnitInfo::eUnitPxl);
  EXPECT_EQ(scene.GetUnitPxlSizeDrct(), 1);
  EXPECT_EQ(scene.GetFirstImgLayer(), nullptr);
  EXPECT_TRUE(scene.AreLayersResAligned());
}

TEST(DataInstMarker, ThirtyThirdRegistrationIsTerminating) {
  Wksp::Instance();
  std::vector<unsigned> bits;
  for (int i = 0; i < 32; ++i) bits.push_back(VyrMarker<DataInst>::RegisterMarker());
  Report::EErrorExitType before = Report::GetExitType();
  Report::SetExitType(Report::eErrorExitThrow);
  std::string message;
  try {
    VyrMarker<DataInst>::RegisterMarker();
  } catch (const CtiticalExcpt& e) {
    message = e.GetMessage().GetStr();
  }
  Report::SetExitType(before);
  for (auto it = bits.rbegin(); it != bits.rend(); ++it) VyrMarker<DataInst>::UnRegisterMarker(*it);
  EXPECT_NE(message.find("DM01: Maximum number of markers is reached. Marker can't be registered."), std::string::npos);
  EXPECT_EQ(VyrMarker<DataInst>::GetNumRegisteredMarker(), 0);
}
