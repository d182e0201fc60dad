// The plug-in interface's own behaviour: parameter look-up and collection, the
// defaulting GetParam, full feature names, control type codes and groups.
#include "kernel/plugin/EPICfgControl.h"
#include "kernel/plugin/EPIGroup.h"
#include "kernel/plugin/EPIPlugin.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

class Param : public EPIParamInfo {
public:
  Param(const char* id, DValue::EDataType type) : pId(id), eType(type) {}
  const char* GetId() override { return pId; }
  const char* GetName() override { return pId; }
  const char* GetDescription() override { return ""; }
  DValue::EDataType GetValueType() override { return eType; }
  EPICfgControl* GetControlConfig() override { return &glblCfgTextField; }

private:
  const char* pId;
  DValue::EDataType eType;
};

class Node : public EPIParamNode {
public:
  Node(EPIParamInfo** params, const EPIParamNode** children) : pParams(params), pChildren(children) {}
  const char* GetName() const override { return "node"; }
  const EPIParamNode** GetChildren() const override { return pChildren; }
  EPIParamInfo** GetParams() const override { return pParams; }

private:
  EPIParamInfo** pParams;
  const EPIParamNode** pChildren;
};

// root(a) -> child1 -> grand(deep, dup); root -> child2(dup)
struct Tree {
  Param a{"a", DValue::eInt}, deep{"deep", DValue::eString}, dup1{"dup", DValue::eDouble}, dup2{"dup", DValue::eInt};
  EPIParamInfo* rootParams[2] = {&a, nullptr};
  EPIParamInfo* grandParams[3] = {&deep, &dup1, nullptr};
  EPIParamInfo* child2Params[2] = {&dup2, nullptr};
  Node grand{grandParams, nullptr};
  const EPIParamNode* child1Children[2] = {&grand, nullptr};
  Node child1{nullptr, child1Children};
  Node child2{child2Params, nullptr};
  const EPIParamNode* rootChildren[3] = {&child1, &child2, nullptr};
  Node root{rootParams, rootChildren};
};

class Info : public EPIComponentInfo {
public:
  Info(const char* name, ECompType type, const EPIParamNode* tree) : pName(name), eType(type), pTree(tree) {}
  const char* GetName() const override { return pName; }
  const char* GetVersionGUID() const override { return "00000000-0000-0000-0000-000000000000"; }
  const char* GetVersionString() const override { return ""; }
  const char* GetAuthorString() const override { return ""; }
  const char* GetDescription() const override { return ""; }
  const EPIParamNode* GetParamTree() const override { return pTree; }
  const EPIGroupInfo* GetGroupInfo() const override { return nullptr; }
  ECompType GetComponentType() const override { return eType; }
  EPIComponent* CreateComponent(VMIProject*) override { return nullptr; }
  EPIPlugin* GetPlugin() const override { return nullptr; }

private:
  const char* pName;
  ECompType eType;
  const EPIParamNode* pTree;
};

// A feature with one parameter "level" of value 4.
class Feature : public EPIPropDscr {
public:
  Feature(EPIComponentInfo* info, const char* shortName) : pInfo(info), sShort(shortName) {}
  void Delete() override {}
  EPIComponentInfo* GetInfo() const override { return pInfo; }
  bool SetParam(const char*, const DValue&) override { return false; }
  bool GetParam(const char* id, DValue* value) const override {
    if (DString(id) != "level") return false;
    *value = DValue(4);
    return true;
  }
  DString GetShortName() const override { return sShort; }
  const DCnvrtInfo& GetCnvrtInfo() const override { return cnvrt; }
  DValue GetMinRange() const override { return DValue(); }
  DValue GetMaxRange() const override { return DValue(); }
  bool Calc(VMIPropDscrContext*, DValue*) override { return false; }

private:
  EPIComponentInfo* pInfo;
  DString sShort;
  DCnvrtInfo cnvrt;
};

std::vector<std::string> Ids(const ParamInfoCllctr& collected) {
  std::vector<std::string> ids;
  for (auto it = collected.GetItr(); it.Cont(); it.Next()) ids.push_back((*it)->GetId());
  return ids;
}

} // namespace

TEST(PluginInterface, FindParamSearchesDepthFirst) {
  Tree tree;
  EXPECT_EQ(tree.root.FindParam("deep"), &tree.deep);
  EXPECT_EQ(tree.root.FindParam("dup"), &tree.dup1);
  EXPECT_EQ(tree.root.FindParam("a"), &tree.a);
  EXPECT_EQ(tree.root.FindParam("none"), nullptr);
  EXPECT_EQ(tree.root.FindParam(nullptr), nullptr);
  EXPECT_EQ(Node(nullptr, nullptr).FindParam("a"), nullptr);
}

TEST(PluginInterface, ParamInfoCllctrOrderAndFilter) {
  Tree tree;
  EXPECT_EQ(Ids(ParamInfoCllctr(&tree.root)), (std::vector<std::string>{"a", "deep", "dup", "dup"}));
  ParamInfoCllctr ints(&tree.root, DValue::eInt);
  ASSERT_EQ(ints.GetSize(), 2);
  EXPECT_EQ(ints.GetParams()[1], &tree.dup2);

  Info info("Layer", EPIComponentInfo::eCompPropDscr, &tree.root);
  EXPECT_EQ(ParamInfoCllctr(&info, DValue::eString).GetSize(), 1);
  EXPECT_EQ(ParamInfoCllctr(static_cast<const EPIComponentInfo*>(nullptr)).GetSize(), 0);
}

TEST(PluginInterface, DefaultingGetParamAndInstanceTree) {
  Tree tree;
  Info info("Layer", EPIComponentInfo::eCompPropDscr, &tree.root);
  Feature feature(&info, "Mean");
  const EPIParamContainer& params = feature;
  EXPECT_TRUE(params.GetParam("level", DValue("x")) == 4);
  EXPECT_TRUE(params.GetParam("other", DValue("x")) == "x");
  EXPECT_EQ(feature.GetParamInfoTree(), &tree.root);
  EXPECT_EQ(Feature(nullptr, "Mean").GetParamInfoTree(), nullptr);
  EXPECT_EQ(Feature(nullptr, "Mean").GetGroupInfo(), nullptr);

  DString message("kept");
  EXPECT_TRUE(params.CheckValid(message, true));
  EXPECT_EQ(message, "kept");
  EXPECT_TRUE(params.IsParamEnabled("level"));
  EXPECT_FALSE(params.IsParamHidden("level", nullptr));
}

TEST(PluginInterface, FullNameOfFeatures) {
  Tree tree;
  Node bare(nullptr, nullptr);
  Info layer("Layer", EPIComponentInfo::eCompPropDscr, &tree.root);
  Info unnamed("", EPIComponentInfo::eCompPropDscr, &tree.root);
  Info noParams("Layer", EPIComponentInfo::eCompPropDscr, &bare);
  Info noTree("Layer", EPIComponentInfo::eCompPropDscr, nullptr);
  const struct {
    EPIComponentInfo* info;
    const char* shortName;
    const char* expected;
  } cases[] = {
      {&layer, "Mean", "Layer Mean"},
      {&layer, "Mean of Layer 1", "Mean of Layer 1"},
      {&layer, "", "Layer "},
      {&unnamed, "Mean", "Mean"},
      {&noParams, "Mean", "Mean"},
      {&noTree, "Mean", "Mean"},
      {nullptr, "Mean", "Mean"},
  };
  for (const auto& c : cases) EXPECT_EQ(Feature(c.info, c.shortName).GetFullName(), c.expected) << c.shortName;
}

namespace {

struct ThmAttr : EPICfgThmAttr {
  VMIChannelName* GetThmLayer(const EPIParamContainer*) const override { return nullptr; }
};
struct CustomDlg : EPICfgCustomDlg {
  bool EditValue(const EPIParamContainer*, DValue&, DString&) override { return false; }
};
struct UnitCombo : EPICfgUnitCombo {
  int GetUnitDim(const EPIParamContainer*) override { return -1; }
  int GetDfltUnit(const EPIParamContainer*) override { return 0; }
};
struct MetadataPath : EPICfgMetadataItemPath {
  VMIProject* GetProject(const EPIParamContainer*) override { return nullptr; }
  DString GetSrcName(const EPIParamContainer*) override { return DString(); }
};

} // namespace

TEST(PluginInterface, EveryControlReportsItsCode) {
  const EPICfgComboChoice::Choice none[] = {{nullptr, DValue()}};
  EPICfgComboChoice combo(none);
  EPICfgLayerSelector layer(true, true, false);
  EPICfgLayerWeights weights(EPICfgLayerWeights::eWeight1, false);
  ThmAttr thmAttr;
  EPICfgFileDlg fileByKind(EPICfgFileDlg::eImage, true, false);
  EPICfgFileDlg fileByText("All files (*.*)|*.*||", ".txt", false, true);
  CustomDlg customDlg;
  UnitCombo unitCombo;
  EPICfgMultiLayerSelector multiLayer(true);
  EPICfgMultiMapSelector multiMap;
  EPICfgLayerNameSelector layerName(false);
  EPICfgWkspFile wkspFile("Workspaces|*.dpj||", ".dpj", true);
  EPICfgValueVarOrValueEx varOrValue(EPICfgValueVarOrValueEx::eRegion, true, true, true);
  MetadataPath metadata;
  EPICfgMapLevelProxy_Param levelParam(true, false);
  EPICfgFtrListOrVariable ftrList(true, false);

  const struct {
    const EPICfgControl* control;
    int code;
  } cases[] = {
      {&glblCfgTextField, 1},       {&glblCfgCheckBox, 2},
      {&combo, 3},                  {&glblCfgFeature, 4},
      {&glblCfgFeatureSet, 5},      {&glblCfgFeatureSetSamples, 6},
      {&glblCfgUnitFeature, 7},     {&glblCfgThreshold, 8},
      {&glblCfgClassFilter, 9},     {&glblCfgClassSelector, 10},
      {&layer, 11},                 {&weights, 12},
      {&thmAttr, 13},               {&glblCfgValueVarOrValue, 15},
      {&glblCfgColorDlg, 16},       {&fileByKind, 17},
      {&glblCfgProtOperation, 18},  {&glblCfgMapLevelProxy, 19},
      {&customDlg, 20},             {&unitCombo, 21},
      {&glblCfgFeatureSetScene, 22}, {&glblCfgSelectDir, 23},
      {&multiLayer, 24},            {&multiMap, 25},
      {&glblCfgComboItems, 26},     {&glblCfgScaleSelector, 27},
      {&glblCfgValueVariable, 28},  {&layerName, 29},
      {&glblCfgParamSetNameSelector, 30}, {&wkspFile, 31},
      {&glblCfgArthExpr, 32},       {&varOrValue, 33},
      {&metadata, 34},              {&levelParam, 35},
      {&glblCfgRelScaleSelector, 36}, {&ftrList, 37},
  };
  std::set<int> codes;
  for (const auto& c : cases) {
    EXPECT_EQ(c.control->GetType(), c.code);
    codes.insert(c.control->GetType());
  }
  EXPECT_EQ(codes.size(), 36u);
  EXPECT_EQ(codes.count(14), 0u);
  EXPECT_EQ(*codes.rbegin(), 37);

  EXPECT_EQ(glblCfgValueVariable.GetVarType(), 2);
  EXPECT_EQ(fileByKind.GetDfltExt(), nullptr);
  EXPECT_EQ(fileByKind.GetFilter(), nullptr);
  EXPECT_EQ(fileByText.GetFileType(), EPICfgFileDlg::eOwn);
  EXPECT_STREQ(fileByText.GetDfltExt(), ".txt");
  EXPECT_FALSE(fileByText.GetOpenFile());
  EXPECT_TRUE(fileByText.GetUseVariables());
  EXPECT_FALSE(varOrValue.GetUseActiveMap());
  EXPECT_EQ(combo.GetChoiceList(nullptr)->pText, nullptr);
  EXPECT_FALSE(combo.AllowEdit());
  EXPECT_FALSE(unitCombo.UseNoUnit());
}

// ---- groups ----

TEST(PluginInterface, GroupInfoCopiesTheWholeChain) {
  EPIGroupInfo inner("inner", "Inner", 3, "");
  EPIGroupInfo middle("middle", "Middle", -1, "", &inner);
  EPIGroupInfo outer("outer", "Outer", 7, "res", &middle);
  EPIGroupInfo copy(outer);
  ASSERT_NE(copy.GetSubGroupInfo(), nullptr);
  ASSERT_NE(copy.GetSubGroupInfo()->GetSubGroupInfo(), nullptr);
  EXPECT_STREQ(copy.GetSubGroupInfo()->GetSubGroupInfo()->GetId(), "inner");
  EXPECT_EQ(copy.GetIcon().GetResId(), 7);

  copy.SetSubGroupInfo(nullptr);
  copy.SetId(nullptr);
  EXPECT_EQ(copy.GetId(), nullptr);
  EXPECT_STREQ(outer.GetSubGroupInfo()->GetId(), "middle");
  EXPECT_STREQ(outer.GetSubGroupInfo()->GetSubGroupInfo()->GetId(), "inner");
  EXPECT_EQ(EPIGroupInfo(copy).GetId(), nullptr);

  // A chain set from its own sub-group.
  outer.SetSubGroupInfo(outer.GetSubGroupInfo()->GetSubGroupInfo());
  EXPECT_STREQ(outer.GetSubGroupInfo()->GetId(), "inner");

  EPIGroupInfo dflt;
  EXPECT_STREQ(dflt.GetId(), "");
  EXPECT_EQ(dflt.GetIcon().GetResId(), -1);
  EXPECT_STREQ(dflt.GetIcon().GetLibName(), "");
}

namespace {

std::vector<std::string> SubGroupIds(const EPIGroup* group) {
  std::vector<std::string> ids;
  EPIGroup::EPIGroupItr it(group);
  for (it.Frst(); it.Cont(); it.Next()) ids.push_back((*it)->GetId());
  return ids;
}

} // namespace

TEST(PluginInterface, GroupTree) {
  EPIGroupInfo info("root", "Root", -1, "");
  auto* root = new EPIGroup(&info, nullptr);
  EPIGroupInfo one("one", "", -1, ""), two("two", "", -1, ""), three("three", "", -1, ""), deep("deep", "", -1, "");
  auto* first = new EPIGroup(&one, root);
  auto* middle = new EPIGroup(&two, root);
  new EPIGroup(&three, root);
  auto* below = new EPIGroup(&deep, middle);
  EXPECT_EQ(SubGroupIds(root), (std::vector<std::string>{"one", "two", "three"}));
  EXPECT_TRUE(below->IsInGrp(below));
  EXPECT_TRUE(below->IsInGrp(root));
  EXPECT_FALSE(middle->IsInGrp(below));
  EXPECT_FALSE(middle->IsInGrp(first));

  delete middle; // and its sub-group
  EXPECT_EQ(SubGroupIds(root), (std::vector<std::string>{"one", "three"}));
  EXPECT_TRUE(SubGroupIds(nullptr).empty());

  Info description("d", EPIComponentInfo::eCompPropDscr, nullptr);
  Feature f1(&description, "f1"), f2(&description, "f2");
  root->AddComp(&f1);
  root->AddInfo(&description);
  root->AddComp(&f2);
  root->AddComp(&f1);
  root->RmvComp(&f1); // the first entry only
  EPIGroup::EPIGroupCompItr it(root);
  std::vector<const void*> order;
  for (it.Frst(); it.Cont(); it.Next())
    order.push_back(it.GetEPIComponent() ? static_cast<const void*>(it.GetEPIComponent())
                                         : static_cast<const void*>(it.GetEPIComponentInfo()));
  EXPECT_EQ(order, (std::vector<const void*>{&description, &f2, &f1}));
  delete root;
}

TEST(PluginInterface, SortedGroupWalk) {
  Info description("Layer", EPIComponentInfo::eCompPropDscr, nullptr);
  Feature ten(&description, "Feature 10"), nine(&description, "Feature 9");
  EPIGroup group(nullptr, nullptr);
  group.AddComp(&ten);
  group.AddComp(&nine);
  group.AddInfo(&description);

  EPIGroup::EPIGroupCompSortItr sorted(&group);
  group.RmvComp(&nine); // the walk keeps its own copy
  std::vector<std::string> names;
  for (sorted.Frst(); sorted.Cont(); sorted.Next()) {
    if (EPIComponentInfo* info = sorted.GetEPIComponentInfo()) names.push_back(info->GetName());
    else names.push_back(static_cast<EPIPropDscr*>(sorted.GetEPIComponent())->GetShortName().GetStr());
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Layer", "Feature 9", "Feature 10"}));

  sorted.Frst();
  sorted.Next();
  EPIGroup::EPIGroupCompSortItr copy(sorted);
  EXPECT_EQ(copy.Indx(), 1);
  EXPECT_EQ(copy.Size(), 3);
  EXPECT_EQ(copy.GetEPIComponent(), &nine);
  EXPECT_EQ(EPIGroup::EPIGroupCompSortItr(nullptr).Size(), 0);
}
