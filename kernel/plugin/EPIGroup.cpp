// Component groups: descriptions, trees and the sorted element walk.
#include "kernel/plugin/EPIGroup.h"

#include "found/base/DNumFunc.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

char* Dup(const char* text) {
  if (!text) return nullptr;
  size_t size = std::strlen(text) + 1;
  char* copy = new char[size];
  std::memcpy(copy, text, size);
  return copy;
}

} // namespace

// ---- EPIGroupInfo ----

EPIGroupInfo::EPIGroupInfo() : pId(Dup("")), pDisplayName(Dup("")) {}

EPIGroupInfo::EPIGroupInfo(const char* id, const char* displayName, int iconId, const char* iconLib)
    : pId(Dup(id ? id : "")), pDisplayName(Dup(displayName ? displayName : "")), icon(iconId, iconLib) {}

EPIGroupInfo::EPIGroupInfo(const char* id, const char* displayName, int iconId, const char* iconLib,
                           const EPIGroupInfo* subGroup)
    : EPIGroupInfo(id, displayName, iconId, iconLib) {
  SetSubGroupInfo(subGroup);
}

EPIGroupInfo::EPIGroupInfo(const EPIGroupInfo& other)
    : pId(Dup(other.pId)), pDisplayName(Dup(other.pDisplayName)), icon(other.icon) {
  SetSubGroupInfo(other.pSubGroup);
}

EPIGroupInfo& EPIGroupInfo::operator=(const EPIGroupInfo& other) {
  if (this == &other) return *this;
  SetId(other.pId);
  SetDisplayName(other.pDisplayName);
  icon = other.icon;
  SetSubGroupInfo(other.pSubGroup);
  return *this;
}

EPIGroupInfo::~EPIGroupInfo() {
  delete[] pId;
  delete[] pDisplayName;
  delete pSubGroup;
}

void EPIGroupInfo::SetId(const char* id) {
  char* copy = Dup(id);
  delete[] pId;
  pId = copy;
}

void EPIGroupInfo::SetDisplayName(const char* displayName) {
  char* copy = Dup(displayName);
  delete[] pDisplayName;
  pDisplayName = copy;
}

void EPIGroupInfo::SetSubGroupInfo(const EPIGroupInfo* subGroup) {
  // The copy comes first: the given chain may hang below this description.
  EPIGroupInfo* copy = subGroup ? new EPIGroupInfo(*subGroup) : nullptr;
  delete pSubGroup;
  pSubGroup = copy;
}

// ---- EPIGroup ----

EPIGroup::EPIGroup(const EPIGroupInfo* info, EPIGroup* parent)
    : pUp(parent), pInfo(info ? new EPIGroupInfo(*info) : nullptr) {
  if (parent) parent->AddSubGroup(this);
}

EPIGroup::~EPIGroup() {
  if (pUp) pUp->RmvSubGroup(this);
  pUp = nullptr;
  while (!vSubGroups.IsEmpty()) delete vSubGroups.Pop();
  delete pInfo;
}

const char* EPIGroup::GetId() const { return pInfo ? pInfo->GetId() : nullptr; }
const char* EPIGroup::GetDisplayName() const { return pInfo ? pInfo->GetDisplayName() : nullptr; }
int EPIGroup::GetIconId() const { return pInfo ? pInfo->GetIcon().GetResId() : -1; }
const char* EPIGroup::GetIconLibName() const { return pInfo ? pInfo->GetIcon().GetLibName() : ""; }

void EPIGroup::RmvSubGroup(EPIGroup* group) { vSubGroups.RmvAt(vSubGroups.Find(group)); }

void EPIGroup::RmvElmt(void* pointer) { vElmts.RmvAt(vElmts.Find(Elmt{pointer, false})); }

bool EPIGroup::IsInGrp(const EPIGroup* group) const {
  for (const EPIGroup* g = this; g; g = g->pUp)
    if (g == group) return true;
  return false;
}

// ---- sorted walk ----

namespace {

struct SortKey {
  EPIGroup::Elmt elmt;
  DString name;
};

DString SortName(const EPIGroup::Elmt& elmt) {
  EPIComponent* component = elmt.GetEPIComponent();
  const EPIComponentInfo* info = component ? component->GetInfo() : nullptr;
  if (!info) return DString();
  switch (info->GetComponentType()) {
  case EPIComponentInfo::eCompPropDscr:
    return static_cast<EPIPropDscr*>(component)->GetShortName();
  case EPIComponentInfo::eCompProcAlgr:
    return static_cast<EPIProcAlgr*>(component)->GetAutoName(nullptr);
  default:
    return DString();
  }
}

} // namespace

EPIGroup::EPIGroupCompSortItr::EPIGroupCompSortItr(const EPIGroup* group) : DVectorItr(&vSorted) {
  if (!group) return;
  std::vector<SortKey> keys;
  for (const Elmt& elmt : group->vElmts) keys.push_back({elmt, elmt.bInfo ? DString() : SortName(elmt)});
  // Descriptions first; components by name in natural order, case-sensitive.
  std::stable_sort(keys.begin(), keys.end(), [](const SortKey& a, const SortKey& b) {
    if (a.elmt.bInfo != b.elmt.bInfo) return a.elmt.bInfo;
    return !a.elmt.bInfo && CmpStrLogical(a.name, b.name, true) < 0;
  });
  for (const SortKey& key : keys) vSorted.Add(key.elmt);
}

EPIGroup::EPIGroupCompSortItr::EPIGroupCompSortItr(const EPIGroupCompSortItr& other)
    : DVectorItr(other), vSorted(other.vSorted) {
  int index = other.Indx();
  SetVctr(&vSorted);
  for (int i = 0; i < index; ++i) Next();
}

EPIGroup::EPIGroupCompSortItr& EPIGroup::EPIGroupCompSortItr::operator=(const EPIGroupCompSortItr& other) {
  if (this == &other) return *this;
  vSorted = other.vSorted;
  SetVctr(&vSorted);
  for (int i = 0; i < other.Indx(); ++i) Next();
  return *this;
}
