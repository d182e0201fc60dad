// Component groups: the group description a component names (a chain from the
// outermost group down to the one that holds it) and the group trees that the
// rule-set containers build for algorithms, features and domains.
#pragma once

#include "found/base/DContainers.h"
#include "kernel/plugin/EPIPlugin.h"

class EPIGroupInfo {
public:
  EPIGroupInfo();
  EPIGroupInfo(const char* id, const char* displayName, int iconId, const char* iconLib);
  EPIGroupInfo(const char* id, const char* displayName, int iconId, const char* iconLib, const EPIGroupInfo* subGroup);
  // Deep copies of texts and chain; a null text stays null.
  EPIGroupInfo(const EPIGroupInfo& other);
  EPIGroupInfo& operator=(const EPIGroupInfo& other);
  ~EPIGroupInfo();

  const char* GetId() const { return pId; }
  const char* GetDisplayName() const { return pDisplayName; }
  const EPIIcon& GetIcon() const { return icon; }
  const EPIGroupInfo* GetSubGroupInfo() const { return pSubGroup; }
  // Store a copy; null leaves the field null.
  void SetId(const char* id);
  void SetDisplayName(const char* displayName);
  // Stores a deep copy of the chain (null: no sub-group).
  void SetSubGroupInfo(const EPIGroupInfo* subGroup);

private:
  char* pId;
  char* pDisplayName;
  EPIIcon icon;
  EPIGroupInfo* pSubGroup = nullptr;
};

class EPIGroup {
public:
  // An element: a component, or a component description (bInfo).
  struct Elmt {
    void* pElmt = nullptr;
    bool bInfo = false;
    bool operator==(const Elmt& other) const { return pElmt == other.pElmt; }
    EPIComponent* GetEPIComponent() const { return bInfo ? nullptr : static_cast<EPIComponent*>(pElmt); }
    EPIComponentInfo* GetEPIComponentInfo() const { return bInfo ? static_cast<EPIComponentInfo*>(pElmt) : nullptr; }
  };

  // Over the sub-groups; a null group gives an empty iteration.
  class EPIGroupItr : public DVectorItr<EPIGroup*> {
  public:
    explicit EPIGroupItr(const EPIGroup* group) : DVectorItr(group ? &group->vSubGroups : nullptr) {}
  };

  // Over the elements in insertion order.
  class EPIGroupCompItr : public DVectorItr<Elmt> {
  public:
    explicit EPIGroupCompItr(const EPIGroup* group) : DVectorItr(group ? &group->vElmts : nullptr) {}
    EPIComponent* GetEPIComponent() const { return Crnt().GetEPIComponent(); }
    EPIComponentInfo* GetEPIComponentInfo() const { return Crnt().GetEPIComponentInfo(); }
  };

  // Over a sorted copy of the elements taken at construction: descriptions first,
  // then features by short name and algorithms by automatic name, in natural order.
  class EPIGroupCompSortItr : public DVectorItr<Elmt> {
  public:
    explicit EPIGroupCompSortItr(const EPIGroup* group);
    EPIGroupCompSortItr(const EPIGroupCompSortItr& other);
    EPIGroupCompSortItr& operator=(const EPIGroupCompSortItr& other);
    EPIComponent* GetEPIComponent() const { return Crnt().GetEPIComponent(); }
    EPIComponentInfo* GetEPIComponentInfo() const { return Crnt().GetEPIComponentInfo(); }

  private:
    DVector<Elmt> vSorted;
  };

  // Copies the description; with a parent the group appends itself to it.
  EPIGroup(const EPIGroupInfo* info, EPIGroup* parent);
  EPIGroup(const EPIGroup&) = delete;
  EPIGroup& operator=(const EPIGroup&) = delete;
  // Leaves the parent, deletes the sub-groups last first; elements stay.
  ~EPIGroup();

  EPIGroup* GetUp() { return pUp; }
  const EPIGroup* GetUp() const { return pUp; }
  const EPIGroupInfo* GetInfo() const { return pInfo; }
  const char* GetId() const;
  const char* GetDisplayName() const;
  int GetIconId() const;
  const char* GetIconLibName() const;

  void AddSubGroup(EPIGroup* group) { vSubGroups.Add(group); }
  void AddComp(EPIComponent* component) { vElmts.Add(Elmt{component, false}); }
  void AddInfo(EPIComponentInfo* info) { vElmts.Add(Elmt{info, true}); }
  // Remove the first entry with that pointer; nothing is deleted.
  void RmvSubGroup(EPIGroup* group);
  void RmvComp(EPIComponent* component) { RmvElmt(component); }
  void RmvInfo(EPIComponentInfo* info) { RmvElmt(info); }
  // True when the group is this one or one of its ancestors.
  bool IsInGrp(const EPIGroup* group) const;

private:
  void RmvElmt(void* pointer);

  EPIGroup* pUp;
  EPIGroupInfo* pInfo;
  DVector<EPIGroup*> vSubGroups;
  DVector<Elmt> vElmts;
};
