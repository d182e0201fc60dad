// Parameter configuration controls: the description, named by a parameter, of the
// editor that the desktop program shows for it, with the shared instances of the
// controls that have no settings. Controls own nothing.
#pragma once

#include "found/base/DString.h"
#include "kernel/facade/VMIDecl.h"
#include "kernel/plugin/DValue.h"

class EPIParamContainer;

class EPICfgControl {
public:
  enum ControlType : int32_t {
    eCtrlTextField = 1,
    eCtrlCheckBox = 2,
    eCtrlComboChoice = 3,
    eCtrlFeature = 4,
    eCtrlFeatureSet = 5,
    eCtrlFeatureSetSamples = 6,
    eCtrlUnitFeature = 7,
    eCtrlThreshold = 8,
    eCtrlClassFilter = 9,
    eCtrlClassSelector = 10,
    eCtrlLayerSelector = 11,
    eCtrlLayerWeights = 12,
    eCtrlThmAttr = 13,
    // 14 is free
    eCtrlValueVarOrValue = 15,
    eCtrlColorDlg = 16,
    eCtrlFileDlg = 17,
    eCtrlProtOperation = 18,
    eCtrlMapLevelProxy = 19,
    eCtrlCustomDlg = 20,
    eCtrlUnitCombo = 21,
    eCtrlFeatureSetScene = 22,
    eCtrlSelectDir = 23,
    eCtrlMultiLayerSelector = 24,
    eCtrlMultiMapSelector = 25,
    eCtrlComboItems = 26,
    eCtrlScaleSelector = 27,
    eCtrlVarSelector = 28,
    eCtrlLayerNameSelector = 29,
    eCtrlParamSetNameSelector = 30,
    eCtrlWkspFile = 31,
    eCtrlArthExpr = 32,
    eCtrlValueVarOrValueEx = 33,
    eCtrlMetadataItemPath = 34,
    eCtrlMapLevelProxyParam = 35,
    eCtrlRelScaleSelector = 36,
    eCtrlFtrListOrVariable = 37,
  };

  virtual ~EPICfgControl();
  virtual ControlType GetType() const = 0;
};

// Controls without settings: the class and its type code.
#define VYR_CFG_CONTROL(Name)                                                                                          \
  class Name : public EPICfgControl {                                                                                  \
  public:                                                                                                              \
    ControlType GetType() const override;                                                                              \
  }

VYR_CFG_CONTROL(EPICfgControl_TextField);
VYR_CFG_CONTROL(EPICfgControl_CheckBox);
VYR_CFG_CONTROL(EPICfgControl_Feature);
VYR_CFG_CONTROL(EPICfgControl_FeatureSet);
VYR_CFG_CONTROL(EPICfgControl_FeatureSet_Samples);
VYR_CFG_CONTROL(EPICfgControl_UnitFeature);
VYR_CFG_CONTROL(EPICfgControl_Threshold);
VYR_CFG_CONTROL(EPICfgControl_ClassFilter);
VYR_CFG_CONTROL(EPICfgControl_ClassSelector);
VYR_CFG_CONTROL(EPICfgControl_ValueVarOrValue);
VYR_CFG_CONTROL(EPICfgControl_ColorDlg);
VYR_CFG_CONTROL(EPICfgControl_ProtOperation);
VYR_CFG_CONTROL(EPICfgControl_MapLevelProxy);
VYR_CFG_CONTROL(EPICfgControl_FeatureSet_Scene);
VYR_CFG_CONTROL(EPICfgControl_SelectDir);
VYR_CFG_CONTROL(EPICfgMultiMapSelector);
VYR_CFG_CONTROL(EPICfgControl_ComboItems);
VYR_CFG_CONTROL(EPICfgControl_ScaleSelector);
VYR_CFG_CONTROL(EPICfgControl_ParamSetNameSelector);
VYR_CFG_CONTROL(EPICfgControl_ArthExpr);
VYR_CFG_CONTROL(EPICfgControl_RelScaleSelector);

#undef VYR_CFG_CONTROL

// A choice among fixed values.
class EPICfgComboChoice : public EPICfgControl {
public:
  // An entry of a choice list; the list ends with an entry whose text is null.
  struct Choice {
    const char* pText;
    DValue vValue;
  };

  explicit EPICfgComboChoice(const Choice* choices) : pChoices(choices) {}
  ControlType GetType() const override;
  // The choices to show for the component; base: the stored list.
  virtual const Choice* GetChoiceList(const EPIParamContainer* component);
  // Whether a value outside the list may be typed.
  virtual bool AllowEdit() const;

private:
  const Choice* pChoices;
};

// An image layer (imageLayers true) or thematic layer.
class EPICfgLayerSelector : public EPICfgControl {
public:
  EPICfgLayerSelector(bool imageLayers, bool second, bool editable)
      : bImgLayers(imageLayers), bSecond(second), bEditable(editable) {}
  ControlType GetType() const override;
  bool GetImgLayers() const { return bImgLayers; }
  bool GetSecondFlag() const { return bSecond; }
  bool GetEditable() const { return bEditable; }

private:
  bool bImgLayers;
  bool bSecond;
  bool bEditable; // a new layer name may be typed
};

class EPICfgLayerWeights : public EPICfgControl {
public:
  enum WeightType : int32_t { eWeight0 = 0, eWeight1 = 1 };
  EPICfgLayerWeights(WeightType weightType, bool imageLayers) : eWeightType(weightType), bImgLayers(imageLayers) {}
  ControlType GetType() const override;
  WeightType GetWeightType() const { return eWeightType; }
  bool GetImgLayers() const { return bImgLayers; }

private:
  WeightType eWeightType;
  bool bImgLayers;
};

// An attribute of a thematic layer that the module names.
class EPICfgThmAttr : public EPICfgControl {
public:
  ControlType GetType() const override;
  // The thematic layer whose attributes are offered, or null.
  virtual VMIChannelName* GetThmLayer(const EPIParamContainer* component) const = 0;
};

class EPICfgFileDlg : public EPICfgControl {
public:
  // -1: the control carries its own extension and filter.
  enum EType : int32_t { eOwn = -1, eImage = 0, eThematic = 1, eThematicAttr = 2, eMetadata = 3 };

  // Filters are pairs of description and pattern, each part followed by "|",
  // the list ended by another "|". The texts are not copied.
  EPICfgFileDlg(const char* filter, const char* dfltExt, bool openFile, bool useVariables)
      : bUseVariables(useVariables), bOpenFile(openFile), pDfltExt(dfltExt), pFilter(filter), eFileType(eOwn) {}
  EPICfgFileDlg(EType fileType, bool openFile, bool useVariables)
      : bUseVariables(useVariables), bOpenFile(openFile), eFileType(fileType) {}
  ControlType GetType() const override;
  bool GetUseVariables() const { return bUseVariables; }
  void SetUseVariables(bool use) { bUseVariables = use; }
  bool GetOpenFile() const { return bOpenFile; }
  const char* GetDfltExt() const { return pDfltExt; }
  const char* GetFilter() const { return pFilter; }
  EType GetFileType() const { return eFileType; }

private:
  bool bUseVariables;
  bool bOpenFile; // true: a file to read; false: a file to write
  const char* pDfltExt = nullptr;
  const char* pFilter = nullptr;
  EType eFileType;
};

// A dialog of the module's own.
class EPICfgCustomDlg : public EPICfgControl {
public:
  ControlType GetType() const override;
  // True when the user accepted; value and text then hold the result.
  virtual bool EditValue(const EPIParamContainer* component, DValue& value, DString& text) = 0;
};

class EPICfgUnitCombo : public EPICfgControl {
public:
  ControlType GetType() const override;
  // Dimension of the units to offer; -1 when there is none.
  virtual int GetUnitDim(const EPIParamContainer* component) = 0;
  // The unit type the editor starts from.
  virtual int GetDfltUnit(const EPIParamContainer* component) = 0;
  virtual bool UseNoUnit() const;
};

class EPICfgMultiLayerSelector : public EPICfgControl {
public:
  explicit EPICfgMultiLayerSelector(bool imageLayers) : bImgLayers(imageLayers) {}
  ControlType GetType() const override;
  bool GetImgLayers() const { return bImgLayers; }

private:
  bool bImgLayers;
};

// A rule-set variable of one kind.
class EPICfgVarSelector : public EPICfgControl {
public:
  enum VarType : int32_t {
    eVarScene = 1,
    eVarObject = 2,
    eVarFeature = 3,
    eVarClass = 4,
    eVarLevel = 5,
    eVarImgLayer = 6,
    eVarThmLayer = 7,
    eVarCoord = 8,
    eVarRegion = 9,
    eVarMapName = 10,
    eVarObjList = 11,
    eVarFtrList = 12,
    eVarMap = 13,
  };
  explicit EPICfgVarSelector(VarType varType) : eVarType(varType) {}
  ControlType GetType() const override;
  VarType GetVarType() const { return eVarType; }

private:
  VarType eVarType;
};

class EPICfgLayerNameSelector : public EPICfgControl {
public:
  explicit EPICfgLayerNameSelector(bool imageLayers) : bImgLayers(imageLayers) {}
  ControlType GetType() const override;
  bool GetImgLayers() const { return bImgLayers; }

private:
  bool bImgLayers;
};

class EPICfgWkspFile : public EPICfgControl {
public:
  EPICfgWkspFile(const char* filter, const char* dfltExt, bool openFile)
      : pDfltExt(dfltExt), pFilter(filter), bOpenFile(openFile) {}
  ControlType GetType() const override;
  const char* GetDfltExt() const { return pDfltExt; }
  const char* GetFilter() const { return pFilter; }
  bool GetOpenFile() const { return bOpenFile; }

private:
  const char* pDfltExt;
  const char* pFilter;
  bool bOpenFile;
};

// A value of one kind, or a variable of the matching kind.
class EPICfgValueVarOrValueEx : public EPICfgControl {
public:
  enum EVarType : int32_t { eMapName = 0, eRegion = 1, eCoord = 2 };
  EPICfgValueVarOrValueEx(EVarType varType, bool useVars, bool useFromParent, bool allowUnassigned)
      : eVarType(varType), bUseFromParent(useFromParent), bUseVars(useVars), bAllowUnassigned(allowUnassigned) {}
  ControlType GetType() const override;
  EVarType GetVarType() const { return eVarType; }
  bool GetUseFromParent() const { return bUseFromParent; }
  void SetUseFromParent(bool use) { bUseFromParent = use; }
  bool GetUseVars() const { return bUseVars; }
  void SetUseVars(bool use) { bUseVars = use; }
  bool GetAllowUnassigned() const { return bAllowUnassigned; }
  void SetAllowUnassigned(bool allow) { bAllowUnassigned = allow; }
  bool GetUseActiveMap() const { return bUseActiveMap; }
  void SetUseActiveMap(bool use) { bUseActiveMap = use; }

private:
  EVarType eVarType;
  bool bUseFromParent;
  bool bUseVars;
  bool bAllowUnassigned;
  bool bUseActiveMap = false;
};

class EPICfgMetadataItemPath : public EPICfgControl {
public:
  ControlType GetType() const override;
  // The project whose metadata is offered, or null.
  virtual VMIProject* GetProject(const EPIParamContainer* component) = 0;
  virtual DString GetSrcName(const EPIParamContainer* component) = 0;
};

class EPICfgMapLevelProxy_Param : public EPICfgControl {
public:
  EPICfgMapLevelProxy_Param(bool allowNull, bool allowCreate) : bAllowNull(allowNull), bAllowCreate(allowCreate) {}
  ControlType GetType() const override;
  bool GetAllowNull() const { return bAllowNull; }
  bool GetAllowCreate() const { return bAllowCreate; }

private:
  bool bAllowNull;
  bool bAllowCreate;
};

class EPICfgFtrListOrVariable : public EPICfgControl {
public:
  EPICfgFtrListOrVariable(bool sceneFeaturesOnly, bool orderedSelection)
      : bSceneFeaturesOnly(sceneFeaturesOnly), bUseOrderedSlct(orderedSelection) {}
  ControlType GetType() const override;
  bool GetSceneFeaturesOnly() const { return bSceneFeaturesOnly; }
  bool GetUseOrderedSlct() const { return bUseOrderedSlct; }

private:
  bool bSceneFeaturesOnly;
  bool bUseOrderedSlct;
};

// The shared instances, for parameters that need no settings.
extern EPICfgControl_TextField glblCfgTextField;
extern EPICfgControl_CheckBox glblCfgCheckBox;
extern EPICfgControl_Feature glblCfgFeature;
extern EPICfgControl_FeatureSet glblCfgFeatureSet;
extern EPICfgControl_FeatureSet_Samples glblCfgFeatureSetSamples;
extern EPICfgControl_UnitFeature glblCfgUnitFeature;
extern EPICfgControl_Threshold glblCfgThreshold;
extern EPICfgControl_ClassFilter glblCfgClassFilter;
extern EPICfgControl_ClassSelector glblCfgClassSelector;
extern EPICfgControl_ValueVarOrValue glblCfgValueVarOrValue;
extern EPICfgControl_ColorDlg glblCfgColorDlg;
extern EPICfgControl_ProtOperation glblCfgProtOperation;
extern EPICfgControl_MapLevelProxy glblCfgMapLevelProxy;
extern EPICfgControl_FeatureSet_Scene glblCfgFeatureSetScene;
extern EPICfgControl_SelectDir glblCfgSelectDir;
extern EPICfgControl_ComboItems glblCfgComboItems;
extern EPICfgControl_ScaleSelector glblCfgScaleSelector;
extern EPICfgVarSelector glblCfgValueVariable; // object variables
extern EPICfgControl_ParamSetNameSelector glblCfgParamSetNameSelector;
extern EPICfgControl_ArthExpr glblCfgArthExpr;
extern EPICfgControl_RelScaleSelector glblCfgRelScaleSelector;
