// The plug-in interface: base behaviour, parameter look-up and collection.
#include "kernel/plugin/EPIPlugin.h"

#include <cstring>

EPIPlugin::~EPIPlugin() = default;
const char** EPIPlugin::GetLegacyGUIDList() const { return nullptr; }

EPIComponentInfo::~EPIComponentInfo() = default;
unsigned EPIComponentInfo::GetGUIStyle() const { return 0; }
EPIIcon EPIComponentInfo::GetIcon() const { return EPIIcon(); }
bool EPIComponentInfo::IsLayerAutoInst() const { return false; }

EPIParamContainer::~EPIParamContainer() = default;
void EPIParamContainer::StartLoading() const {}
void EPIParamContainer::FinishLoading() const {}
bool EPIParamContainer::IsParamEnabled(const char*) const { return true; }
bool EPIParamContainer::IsParamHidden(const char*, VMIProcessDomain*) const { return false; }
bool EPIParamContainer::CheckValid(DString& message, bool) const { return CheckValid(message); }
bool EPIParamContainer::CheckValid(DString&) const { return true; }

DValue EPIParamContainer::GetParam(const char* id, DValue dflt) const {
  GetParam(id, &dflt);
  return dflt;
}

EPIComponent::~EPIComponent() = default;

const EPIParamNode* EPIComponent::GetParamInfoTree() const {
  const EPIComponentInfo* info = GetInfo();
  return info ? info->GetParamTree() : nullptr;
}

const EPIGroupInfo* EPIComponent::GetGroupInfo() {
  const EPIComponentInfo* info = GetInfo();
  return info ? info->GetGroupInfo() : nullptr;
}

void EPIComponent::FromXMLNodeOld(VMIXMLNode*) {}

EPIProcAlgr::~EPIProcAlgr() = default;
bool EPIProcAlgr::IsExecOnce() const { return false; }
VMIPropDscr* EPIProcAlgr::SortDomain(bool*) const { return nullptr; }

EPIPropDscr::~EPIPropDscr() = default;

DString EPIPropDscr::GetFullName() const {
  DString shortName = GetShortName();
  const EPIComponentInfo* info = GetInfo();
  const EPIParamNode* tree = info ? info->GetParamTree() : nullptr;
  if (!tree || !tree->GetParams()) return shortName;
  const char* name = info->GetName();
  if (!name) name = "";
  if (!shortName.IsEmpty() && (!*name || shortName.Find(name) >= 0)) return shortName;
  return DString(name) + " " + shortName;
}

void EPIPropDscr::InitCalcMultiple(VMIMapLevel*) {}
void EPIPropDscr::FinishCalcMultiple(VMIMapLevel*) {}

EPIProcDomain::~EPIProcDomain() = default;

EPIParamNode::~EPIParamNode() = default;

EPIParamInfo* EPIParamNode::FindParam(const char* id) const {
  if (!id) id = "";
  if (EPIParamInfo** params = GetParams()) {
    for (; *params; ++params) {
      const char* own = (*params)->GetId();
      if (std::strcmp(own ? own : "", id) == 0) return *params;
    }
  }
  if (const EPIParamNode** children = GetChildren()) {
    for (; *children; ++children)
      if (EPIParamInfo* found = (*children)->FindParam(id)) return found;
  }
  return nullptr;
}

EPIParamInfo::~EPIParamInfo() = default;

ParamInfoCllctr::ParamInfoCllctr(const EPIParamNode* root, DValue::EDataType filter) : eFilter(filter) {
  Collect(root);
}

ParamInfoCllctr::ParamInfoCllctr(const EPIComponentInfo* info, DValue::EDataType filter) : eFilter(filter) {
  Collect(info ? info->GetParamTree() : nullptr);
}

void ParamInfoCllctr::Collect(const EPIParamNode* node) {
  if (!node) return;
  if (EPIParamInfo** params = node->GetParams()) {
    for (; *params; ++params)
      if (eFilter == DValue::eNull || (*params)->GetValueType() == eFilter) vParams.Add(*params);
  }
  if (const EPIParamNode** children = node->GetChildren()) {
    for (; *children; ++children) Collect(*children);
  }
}
