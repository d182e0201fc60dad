// Parameter configuration controls: type codes, base operations, shared instances.
#include "kernel/plugin/EPICfgControl.h"

EPICfgControl::~EPICfgControl() = default;

#define VYR_CFG_TYPE(Name, Code)                                                                                       \
  EPICfgControl::ControlType Name::GetType() const { return Code; }

VYR_CFG_TYPE(EPICfgControl_TextField, eCtrlTextField)
VYR_CFG_TYPE(EPICfgControl_CheckBox, eCtrlCheckBox)
VYR_CFG_TYPE(EPICfgComboChoice, eCtrlComboChoice)
VYR_CFG_TYPE(EPICfgControl_Feature, eCtrlFeature)
VYR_CFG_TYPE(EPICfgControl_FeatureSet, eCtrlFeatureSet)
VYR_CFG_TYPE(EPICfgControl_FeatureSet_Samples, eCtrlFeatureSetSamples)
VYR_CFG_TYPE(EPICfgControl_UnitFeature, eCtrlUnitFeature)
VYR_CFG_TYPE(EPICfgControl_Threshold, eCtrlThreshold)
VYR_CFG_TYPE(EPICfgControl_ClassFilter, eCtrlClassFilter)
VYR_CFG_TYPE(EPICfgControl_ClassSelector, eCtrlClassSelector)
VYR_CFG_TYPE(EPICfgLayerSelector, eCtrlLayerSelector)
VYR_CFG_TYPE(EPICfgLayerWeights, eCtrlLayerWeights)
VYR_CFG_TYPE(EPICfgThmAttr, eCtrlThmAttr)
VYR_CFG_TYPE(EPICfgControl_ValueVarOrValue, eCtrlValueVarOrValue)
VYR_CFG_TYPE(EPICfgControl_ColorDlg, eCtrlColorDlg)
VYR_CFG_TYPE(EPICfgFileDlg, eCtrlFileDlg)
VYR_CFG_TYPE(EPICfgControl_ProtOperation, eCtrlProtOperation)
VYR_CFG_TYPE(EPICfgControl_MapLevelProxy, eCtrlMapLevelProxy)
VYR_CFG_TYPE(EPICfgCustomDlg, eCtrlCustomDlg)
VYR_CFG_TYPE(EPICfgUnitCombo, eCtrlUnitCombo)
VYR_CFG_TYPE(EPICfgControl_FeatureSet_Scene, eCtrlFeatureSetScene)
VYR_CFG_TYPE(EPICfgControl_SelectDir, eCtrlSelectDir)
VYR_CFG_TYPE(EPICfgMultiLayerSelector, eCtrlMultiLayerSelector)
VYR_CFG_TYPE(EPICfgMultiMapSelector, eCtrlMultiMapSelector)
VYR_CFG_TYPE(EPICfgControl_ComboItems, eCtrlComboItems)
VYR_CFG_TYPE(EPICfgControl_ScaleSelector, eCtrlScaleSelector)
VYR_CFG_TYPE(EPICfgVarSelector, eCtrlVarSelector)
VYR_CFG_TYPE(EPICfgLayerNameSelector, eCtrlLayerNameSelector)
VYR_CFG_TYPE(EPICfgControl_ParamSetNameSelector, eCtrlParamSetNameSelector)
VYR_CFG_TYPE(EPICfgWkspFile, eCtrlWkspFile)
VYR_CFG_TYPE(EPICfgControl_ArthExpr, eCtrlArthExpr)
VYR_CFG_TYPE(EPICfgValueVarOrValueEx, eCtrlValueVarOrValueEx)
VYR_CFG_TYPE(EPICfgMetadataItemPath, eCtrlMetadataItemPath)
VYR_CFG_TYPE(EPICfgMapLevelProxy_Param, eCtrlMapLevelProxyParam)
VYR_CFG_TYPE(EPICfgControl_RelScaleSelector, eCtrlRelScaleSelector)
VYR_CFG_TYPE(EPICfgFtrListOrVariable, eCtrlFtrListOrVariable)

#undef VYR_CFG_TYPE

const EPICfgComboChoice::Choice* EPICfgComboChoice::GetChoiceList(const EPIParamContainer*) { return pChoices; }
bool EPICfgComboChoice::AllowEdit() const { return false; }
bool EPICfgUnitCombo::UseNoUnit() const { return false; }

EPICfgControl_TextField glblCfgTextField;
EPICfgControl_CheckBox glblCfgCheckBox;
EPICfgControl_Feature glblCfgFeature;
EPICfgControl_FeatureSet glblCfgFeatureSet;
EPICfgControl_FeatureSet_Samples glblCfgFeatureSetSamples;
EPICfgControl_UnitFeature glblCfgUnitFeature;
EPICfgControl_Threshold glblCfgThreshold;
EPICfgControl_ClassFilter glblCfgClassFilter;
EPICfgControl_ClassSelector glblCfgClassSelector;
EPICfgControl_ValueVarOrValue glblCfgValueVarOrValue;
EPICfgControl_ColorDlg glblCfgColorDlg;
EPICfgControl_ProtOperation glblCfgProtOperation;
EPICfgControl_MapLevelProxy glblCfgMapLevelProxy;
EPICfgControl_FeatureSet_Scene glblCfgFeatureSetScene;
EPICfgControl_SelectDir glblCfgSelectDir;
EPICfgControl_ComboItems glblCfgComboItems;
EPICfgControl_ScaleSelector glblCfgScaleSelector;
EPICfgVarSelector glblCfgValueVariable(EPICfgVarSelector::eVarObject);
EPICfgControl_ParamSetNameSelector glblCfgParamSetNameSelector;
EPICfgControl_ArthExpr glblCfgArthExpr;
EPICfgControl_RelScaleSelector glblCfgRelScaleSelector;
