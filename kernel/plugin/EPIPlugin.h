// The plug-in interface: the plug-in object of a module, component descriptions,
// component instances with their parameters, the parameter tree and the icon
// record. Modules derive from these classes; the engine defines their base
// behaviour, so that their type information lives once, in the engine library.
#pragma once

#include "found/base/DContainers.h"
#include "found/base/DString.h"
#include "kernel/facade/VMIDecl.h"
#include "kernel/plugin/DValue.h"
#include "modules/addin/DAddin.h"

class EPICfgControl;
class EPIComponent;
class EPIComponentInfo;
class EPIGroupInfo;
class EPIParamInfo;
class EPIParamNode;

// The exports of a plug-in module (extern "C"): the first three are mandatory.
using EPIGetVersionMajorFn = int (*)();
using EPIGetVersionMinorFn = int (*)();
using EPIGetPluginFn = DAddinBase* (*)();
using EPIInitFn = bool (*)(const char* args);
using EPIFinalizeFn = void (*)();

// Icon of a component or group: a resource id (-1: none) and the library whose
// resources hold it (empty: the default one). The text is not copied.
class EPIIcon {
public:
  EPIIcon() = default;
  explicit EPIIcon(int resId) : iResId(resId) {}
  EPIIcon(int resId, const char* libName) : iResId(resId), pLibName(libName ? libName : "") {}

  int GetResId() const { return iResId; }
  void SetResId(int resId) { iResId = resId; }
  const char* GetLibName() const { return pLibName; }
  void SetLibName(const char* libName) { pLibName = libName ? libName : ""; }

private:
  int iResId = -1;
  const char* pLibName = "";
};

// The one object of a plug-in module.
class EPIPlugin : public DAddinBase {
public:
  ~EPIPlugin() override;
  // Null-terminated; the same list on every call.
  virtual EPIComponentInfo** GetComponentList() const = 0;
  virtual const char* GetName() const = 0;
  // Null-terminated GUIDs of components that count as legacy; null: none.
  virtual const char** GetLegacyGUIDList() const;
  virtual int GetVersionMajor() const = 0;
  virtual int GetVersionMinor() const = 0;
};

// The description of a component: what it is and how to make one.
class EPIComponentInfo {
public:
  enum ECompType : int32_t {
    eCompProcAlgr = 1,   // EPIProcAlgr
    eCompPropDscr = 2,   // EPIPropDscr
    eCompProcDomain = 3, // EPIProcDomain
  };

  virtual ~EPIComponentInfo();
  virtual const char* GetName() const = 0;
  virtual const char* GetVersionGUID() const = 0;
  virtual const char* GetVersionString() const = 0;
  virtual const char* GetAuthorString() const = 0;
  virtual const char* GetDescription() const = 0;
  // Bit 0x20 makes the feature container instantiate a feature automatically.
  virtual unsigned GetGUIStyle() const;
  virtual EPIIcon GetIcon() const;
  // Null when the component has no parameters.
  virtual const EPIParamNode* GetParamTree() const = 0;
  virtual bool IsLayerAutoInst() const;
  virtual const EPIGroupInfo* GetGroupInfo() const = 0;
  virtual ECompType GetComponentType() const = 0;
  // A new instance; the caller gives it back through its Delete.
  virtual EPIComponent* CreateComponent(VMIProject* project) = 0;
  virtual EPIPlugin* GetPlugin() const = 0;
};

// The parameter side of every component.
class EPIParamContainer {
public:
  virtual ~EPIParamContainer();
  // Bracket a series of SetParam calls that restore stored parameters.
  virtual void StartLoading() const;
  virtual void FinishLoading() const;
  virtual const EPIParamNode* GetParamInfoTree() const = 0;
  // False when the value is refused.
  virtual bool SetParam(const char* id, const DValue& value) = 0;
  // False, with the value untouched, when there is no such parameter.
  virtual bool GetParam(const char* id, DValue* value) const = 0;
  virtual bool IsParamEnabled(const char* id) const;
  virtual bool IsParamHidden(const char* id, VMIProcessDomain* domain) const;
  virtual bool CheckValid(DString& message, bool flag) const;
  virtual bool CheckValid(DString& message) const;

  // The parameter's value, or the default when the component does not have it.
  DValue GetParam(const char* id, DValue dflt) const;
};

class EPIComponent : public EPIParamContainer {
public:
  ~EPIComponent() override;
  // The description's parameter tree; null without description.
  const EPIParamNode* GetParamInfoTree() const override;
  // Frees the instance inside its module.
  virtual void Delete() = 0;
  virtual EPIComponentInfo* GetInfo() const = 0;
  virtual const EPIGroupInfo* GetGroupInfo();
  virtual void FromXMLNodeOld(VMIXMLNode* node);
};

class EPIProcAlgr : public EPIComponent {
public:
  ~EPIProcAlgr() override;
  virtual DString GetAutoName(VMIProcess* process) const = 0;
  virtual bool IsExecOnce() const;
  virtual bool AcceptChildProcess() const = 0;
  virtual bool SupportsDomain(int domainType) const = 0;
  // The feature that sorts the domain objects before execution; null: no sorting.
  virtual VMIPropDscr* SortDomain(bool* descending) const;
  virtual bool AlgrInit(VMIProcessContext* context) = 0;
  virtual bool AlgrExecBgn(VMIProcessContext* context) = 0;
  virtual void AlgrExec(VMIProcessContext* context) = 0;
  virtual bool AlgrExecEnd(VMIProcessContext* context) = 0;
  virtual void AlgrDone(VMIProcessContext* context) = 0;
};

class EPIPropDscr : public EPIComponent {
public:
  ~EPIPropDscr() override;
  virtual DString GetShortName() const = 0;
  // The component name, a blank and the short name for a parameterised feature
  // whose short name does not already contain the component name.
  virtual DString GetFullName() const;
  virtual const DCnvrtInfo& GetCnvrtInfo() const = 0;
  virtual DValue GetMinRange() const = 0;
  virtual DValue GetMaxRange() const = 0;
  virtual bool Calc(VMIPropDscrContext* context, DValue* result) = 0;
  virtual void InitCalcMultiple(VMIMapLevel* level);
  virtual void FinishCalcMultiple(VMIMapLevel* level);
};

class EPIProcDomain : public EPIComponent {
public:
  ~EPIProcDomain() override;
  virtual DString GetAutoName(VMIProcess* process) const = 0;
  virtual void Collect(VMIProcessContext* context) = 0;
  virtual int GetType() const = 0;
};

// A node of a parameter tree.
class EPIParamNode {
public:
  virtual ~EPIParamNode();
  virtual const char* GetName() const = 0;
  // Null-terminated; null: no children.
  virtual const EPIParamNode** GetChildren() const = 0;
  // Null-terminated; null: no parameters.
  virtual EPIParamInfo** GetParams() const = 0;

  // The first parameter with that id: own parameters first, then the children
  // depth first; null when there is none.
  EPIParamInfo* FindParam(const char* id) const;
};

// The description of one parameter.
class EPIParamInfo {
public:
  virtual ~EPIParamInfo();
  virtual const char* GetId() = 0;
  virtual const char* GetName() = 0;
  virtual const char* GetDescription() = 0;
  virtual DValue::EDataType GetValueType() = 0;
  virtual EPICfgControl* GetControlConfig() = 0;
};

// The parameter descriptions of a tree in collection order: a node's own
// parameters, then its children depth first; with a type filter other than Null
// only the descriptions of that value type.
class ParamInfoCllctr {
public:
  using Itr = DVectorItr<EPIParamInfo*>;

  explicit ParamInfoCllctr(const EPIParamNode* root, DValue::EDataType filter = DValue::eNull);
  explicit ParamInfoCllctr(const EPIComponentInfo* info, DValue::EDataType filter = DValue::eNull);

  const DVector<EPIParamInfo*>& GetParams() const { return vParams; }
  int GetSize() const { return vParams.GetSize(); }
  Itr GetItr() const { return Itr(&vParams); }

private:
  void Collect(const EPIParamNode* node);

  DValue::EDataType eFilter;
  DVector<EPIParamInfo*> vParams;
};
