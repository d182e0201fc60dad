// Export templates (variables, parameter texts of rule sets, updating from a
// rule set, applying to a project), the project paths made through them, and
// the dose-response settings of the workspace.
#include "store/export/ExportTmpl.h"
#include "store/model/DataSchm.h"
#include "store/model/Fldr.h"
#include "store/model/ImgLayer.h"
#include "store/model/Project.h"
#include "store/workspace/DoseSettings.h"
#include "store/workspace/Wksp.h"

#include "found/xml/XMLNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

class ExportTmplFixture : public ::testing::Test {
protected:
  void SetUp() override {
    Wksp* wksp = Wksp::Instance();
    wksp->SetPresent(true);
    wksp->SetName("Lab:1");
    wksp->SetGUID("WG");
    wksp->SetRoot(Wksp::ROOT_OUTPUT, "/out/");
    fldr = wksp->AddChld(new Fldr("F", DataSchm::Instance()->FindDataTmpl("Folder")), true);
    prjct = static_cast<Project*>(fldr->AddChld(new Project(DataSchm::Instance()->FindDataTmpl("Project")), true));
    prjct->SetName("P");
    prjct->SetGuID("PG");
    prjct->SetVersion(3);
    prjct->SetRlstVerID(9);
    for (const char* file : {"/img/a/1.tif", "/img/b/2.tif", "/img/c/3.tif"}) {
      auto* layer = static_cast<ImgLayer*>(prjct->AddChld(new ImgLayer("L"), true));
      layer->SetFilePathDirect(file);
    }
  }
  void TearDown() override { Wksp::DeleteInstance(); }
  static std::string Str(const DString& text) { return text.GetStr(); }

  DataInst* fldr = nullptr;
  Project* prjct = nullptr;
};

} // namespace

TEST_F(ExportTmplFixture, ResolvingVariables) {
  ExportTmpl tmpl;
  ExportItem item("Obj:s", ExportItem::eTable, "", "CSV", nullptr, "csv");
  struct {
    const char* text;
    bool withPrjct, withItem;
    const char* result;
  } cases[] = {
      {"{:Workspc.OutputRoot}/{:Project.Name}.v{:Project.Ver}.{:Ext}", true, true, "/out/F.P.v3.csv"},
      {"{:Workspc.Name}|{:Workspc.Guid}|{:Workspc.Dir}|{:Project.Guid}|{:Scene.Name}", true, false,
       "Lab1|WG|/out|PG|P"},
      {"{:Item.Name}{:Ext}", true, false, ""},
      {"{:Item.Name}", false, true, "Objs"},
      {"{:Project.Name}", false, false, "{:Project.Name}"},
      {"{:Scene.Dir}/x", true, false, "/img/a/x"},
      {"{:ImgLayer(3).Dir}|{:ImgLayer(4).Dir}", true, false, "/img/c|{:ImgLayer(4).Dir}"},
      {"{:Workspc.InputRoot}/a", true, true, "{:Workspc.InputRoot}/a"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Str(tmpl.ResolveVars(c.text, c.withPrjct ? prjct : nullptr, c.withItem ? &item : nullptr)), c.result)
        << c.text;
  tmpl.SetSceneDir("");
  EXPECT_EQ(Str(tmpl.ResolveVars("{:Scene.Dir}/x", prjct, nullptr)), "");
}

TEST_F(ExportTmplFixture, ParameterTextsOfRuleSets) {
  struct {
    const char* text;
    const char* name;
    int type;
    const char* driver;
    const char* options;
    const char* path;
  } cases[] = {
      {"Objects|Table|CSV", "Objects", ExportItem::eTable, "CSV", "", ExportTmpl::sFilePerItemPath},
      {"Objects|Table", "Objects", ExportItem::eTable, "CSV", "", ExportTmpl::sFilePerItemPath},
      {"Objects|+Table", "Objects", ExportItem::eTable, "CSV", "merge", ExportTmpl::sFilePerItemPath},
      {"Objects|+Table|CSV", "Objects", ExportItem::eTable, "CSV", "merge", ExportTmpl::sFilePerItemPath},
      {"Map|Raster", "Map", ExportItem::eRaster, "TIF", "", ExportTmpl::sFilePerItemPath},
      {"ExportView|Raster", "ExportView", ExportItem::eRaster, "LPG", "", ExportTmpl::sFilePerItemPath},
      {"Sub|Workspc", "Sub", ExportItem::eWorkspc, "CSV", "", ExportTmpl::sSubWkspPath},
      {"X|Odd|TXT", "X", -1, "TXT", "", ExportTmpl::sFilePerItemPath},
      {"<ExportInfo ExportItem=\"Shapes\" ExportType=\"Vector\" DriverID=\"VAS\" SingleFilePerItem=\"1\" "
       "FeatureName=\"fc\"/>",
       "Shapes", ExportItem::eVector, "VAS", "", "{:ArcSDE.Connect.Dir}/default.vas?fc"},
      {"<ExportInfo ExportItem=\"Dir\" ExportType=\"Table\" DriverID=\"CSV\"/>", "Dir", ExportItem::eTable, "CSV", "",
       ExportTmpl::sFldrPerItemPath},
      {"<ExportInfo ExportItem=\"Own\" DriverID=\"CSV\" ExportPath=\"/fixed/o.csv\"><report/></ExportInfo>", "Own", -1,
       "CSV", "merge", "/fixed/o.csv"},
  };
  for (const auto& c : cases) {
    ExportItem item;
    ASSERT_TRUE(ExportTmpl::ItemFromParamStr(c.text, item)) << c.text;
    EXPECT_EQ(Str(item.GetName()), c.name) << c.text;
    EXPECT_EQ(item.GetType(), c.type) << c.text;
    EXPECT_EQ(Str(item.GetDriver()), c.driver) << c.text;
    EXPECT_EQ(Str(item.GetOptns()), c.options) << c.text;
    EXPECT_EQ(Str(item.GetPathDirect()), c.path) << c.text;
  }
  ExportItem none;
  EXPECT_FALSE(ExportTmpl::ItemFromParamStr("", none));
}

TEST_F(ExportTmplFixture, UpdatingFromARuleSetKeepsTheUsersDriver) {
  auto ruleSet = [](const char* driver, bool withOld) {
    std::string text = "<Process><PrtclOprtnStat/><ExportedItems/><ExportedItems><item name=\"Objects\" "
                       "type=\"Table\" driver=\"" +
                       std::string(driver) + "\" path=\"p\"/></ExportedItems>";
    if (withOld) text += "<item name=\"Old\" type=\"Table\" driver=\"CSV\"/>";
    return text + "</Process>";
  };
  ExportTmpl tmpl;
  tmpl.UpdateExprtTmpl(ruleSet("CSV", true).c_str());
  ASSERT_EQ(tmpl.GetItemCount(), 3);
  EXPECT_EQ(Str(tmpl.GetItem(0)->GetName()), "ProjectFile");
  EXPECT_EQ(Str(tmpl.GetItem(1)->GetName()), "ProtocolStatistics");
  EXPECT_EQ(Str(tmpl.GetItem(1)->GetOptns()), "append");
  ExportItem* objects = tmpl.FindItem("objects");
  ASSERT_NE(objects, nullptr);
  objects->SetTypeDriver(ExportItem::eTable, "TXT");
  tmpl.AddItem(ExportItem("Gone", ExportItem::eTable, "g", "CSV", nullptr, nullptr));

  tmpl.UpdateExprtTmpl(ruleSet("CSV", false).c_str());
  EXPECT_EQ(Str(tmpl.FindItem("Objects")->GetDriver()), "TXT") << "the rule set still asks for CSV";
  EXPECT_FALSE(tmpl.FindItem("Gone")->IsUsed());
  tmpl.UpdateExprtTmpl(ruleSet("TCSV", false).c_str());
  EXPECT_EQ(Str(tmpl.FindItem("Objects")->GetDriver()), "TCSV");
  EXPECT_EQ(Str(tmpl.FindItem("Objects")->GetDriverOrig()), "TCSV");

  // The old form: parameters of active processes only.
  ExportTmpl old;
  old.FindExportItems("<ProcBase bActive=\"1\"><param name=\"strExportItemInfo\" value=\"A|Table\"/></ProcBase>"
                      "<ProcBase bActive=\"0\"><param name=\"strExportItemInfo\" value=\"B|Table\"/></ProcBase>");
  ASSERT_EQ(old.GetItemCount(), 1);
  EXPECT_EQ(Str(old.GetItem(0)->GetName()), "A");
}

TEST_F(ExportTmplFixture, ApplyingToAProjectAndItsPaths) {
  ExportTmpl tmpl;
  tmpl.CreateExportItems(nullptr);
  tmpl.AddItem(ExportItem("In", ExportItem::eTable, "{:Workspc.InputRoot}/x.csv", "CSV", nullptr, nullptr));
  ExportItem off("Off", ExportItem::eTable, "/o.csv", "CSV", nullptr, nullptr);
  off.Enable(false);
  tmpl.AddItem(off);
  ExportSpec& spec = prjct->GetExportSpec();
  ExportItem sub("SubWorkspace", ExportItem::eWorkspc, "/out/s.vsp", "", nullptr, nullptr);
  spec.AddItem(sub);
  tmpl.ApplyTo(&spec, prjct, true);
  ASSERT_EQ(spec.GetItemCount(), 2);
  EXPECT_EQ(Str(spec.GetPrjctFileItem()->GetPath()), "/out/vpr/F.P.v3.vpr");
  EXPECT_EQ(spec.GetPrjctFileItem()->GetVersion(), 3);
  EXPECT_EQ(spec.GetPrjctFileItem()->GetRlstVerID(), 9);
  EXPECT_NE(spec.FindItem("SubWorkspace"), nullptr) << "kept from before";
  tmpl.ApplyTo(&spec, prjct, false);
  EXPECT_NE(spec.FindItem("In"), nullptr);

  spec.SetObjID(42);
  spec.SetPrjctFileID(5);
  tmpl.ApplyItemTo(&spec, prjct, tmpl.GetItem(0));
  EXPECT_EQ(spec.GetObjID(), 42);
  EXPECT_EQ(spec.GetPrjctFileID(), 0);

  EXPECT_EQ(Str(prjct->GetSceneViewSttngFilePath()), "/out/vpr/F.P.vps");
  ASSERT_TRUE(prjct->SetPathDetails("/new", "P1"));
  EXPECT_EQ(Str(prjct->GetName()), "P1");
  EXPECT_EQ(Str(Wksp::Instance()->GetRoot(Wksp::ROOT_OUTPUT)), "/new/");
  ASSERT_EQ(spec.GetItemCount(), 2) << "the project file and the kept sub-workspace";
  EXPECT_EQ(Str(prjct->GetProjectFilePath()), "/new/P1/F.P1.v3.vpr");
  ASSERT_TRUE(prjct->SetOutPath("/else/p.vpr"));
  EXPECT_EQ(Str(spec.GetPrjctFileItem()->GetPath()), "/else/p.vpr");
  EXPECT_FALSE(prjct->UpdateExprtSpec(static_cast<const char*>(nullptr)));
  ASSERT_TRUE(prjct->UpdateExprtSpec("<ExportedItems><item name=\"T\" type=\"Table\" driver=\"CSV\"/></ExportedItems>"));
  EXPECT_EQ(spec.GetItemCount(), 3);
}

TEST_F(ExportTmplFixture, DoseSettingsOfTheWorkspace) {
  Wksp* wksp = Wksp::Instance();
  auto* c3 = new DoseCompound("A", 1);
  c3->SetID(20);
  EXPECT_EQ(wksp->AddDoseCompound(c3)->GetID(), 1);
  wksp->GetDoseCompound(0)->SetID(7);
  EXPECT_EQ(wksp->AddDoseCompound(new DoseCompound("b", 2))->GetID(), 8);
  EXPECT_EQ(wksp->GetDoseCompoundByName("B"), wksp->GetDoseCompound(1));
  EXPECT_EQ(wksp->AddDoseCompound(nullptr), nullptr);
  wksp->AddDoseSettings(new DoseSettings(7, 1, 10, 0));
  wksp->AddDoseSettings(new DoseSettings(8, 1, 11, 0));
  wksp->AddDoseSettings(new DoseSettings(7, 2, 12, 0));
  wksp->DeleteDoseCompound(wksp->GetDoseCompoundByID(7));
  ASSERT_EQ(wksp->GetNumDoseSettings(), 1);
  EXPECT_EQ(wksp->GetDoseSettings(0)->GetFldrID(), 11);
  EXPECT_EQ(wksp->GetNumDoseCompound(), 1);

  DoseDilutionSec a("S", DoseDilutionSec::eUmolL), b("S", DoseDilutionSec::eUmolL);
  a.AddConcVal(1e-6);
  b.AddConcVal(1e-6);
  b.SetID(4);
  EXPECT_TRUE(a.IsEqual(&b));
  b.SetName("s");
  EXPECT_FALSE(a.IsEqual(&b));
  EXPECT_STREQ(a.GetUnitStr(), "µmol/l");
  EXPECT_EQ(a.GetConcVal(-1), 0.0);
  EXPECT_EQ(a.GetConcVal(1), 0.0);
  XMLNode* node = a.ToXMLNode();
  DoseDilutionSec back;
  back.FromXMLNode(node);
  delete node;
  EXPECT_TRUE(back.IsEqual(&a));

  XMLNode fit("DoseSettings");
  fit.AddChld("ActivePoints")->AddChld("Point")->AddAttr("col", 2);
  DoseSettings read;
  read.FromXMLNode(&fit);
  EXPECT_FALSE(read.bActivateCtrlWells);
  EXPECT_TRUE(DoseSettings().bActivateCtrlWells);
  EXPECT_TRUE(std::isinf(read.dXC50));
  ASSERT_EQ(read.vPoints.GetSize(), 1);
  EXPECT_EQ(read.vPoints[0].iRow, -1);
  EXPECT_TRUE(read.vPoints[0].bActive);
  DoseSettings fitted(1, 2, 3, 4), copy;
  fitted.dXC50 = 0.5;
  fitted.vPoints.Add({1, 2, false});
  copy.Copy(&fitted);
  EXPECT_TRUE(copy.IsEqual(&fitted));
  copy.vPoints[0].bActive = true;
  EXPECT_FALSE(copy.IsEqual(&fitted));
}
