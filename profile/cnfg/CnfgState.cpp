// CnfgLdr: state queries of algorithms, formats, units, resources, drivers and
// connectors, and the checks handed to the driver managers.
#include "profile/cnfg/CnfgLdr.h"

namespace {

template <class M, class K>
CnfgLdr::FtrState StateOr(const M& map, const K& key, CnfgLdr::FtrState absent) {
  auto found = map.Find(key);
  return found == map.end() ? absent : found->second;
}

bool IsEnabled(CnfgLdr::FtrState state) { return state == CnfgLdr::FtrUnknown || state == CnfgLdr::FtrVisible; }

} // namespace

CnfgLdr::FtrState CnfgLdr::GetAlgState(const DString& id) const { return StateOr(mAlgStates, id, FtrUnknown); }

CnfgLdr::FtrState CnfgLdr::GetFrmtState(const DString& id) const { return StateOr(mFrmtStates, id, FtrVisible); }

CnfgLdr::FtrState CnfgLdr::GetUnitsState(int id) const { return StateOr(mUnitsStates, id, FtrDisabled); }

CnfgLdr::FtrState CnfgLdr::GetCnctrState(const DString& id) const { return StateOr(mCnctrStates, id, FtrUnknown); }

CnfgLdr::FtrState CnfgLdr::GetDrvrState(const DString& id) const { return StateOr(mDrvrStates, id, FtrUnknown); }

CnfgLdr::FtrState CnfgLdr::GetRsrcState(int id) const {
  // These commands are always offered.
  if (id == 59398 || (id >= 59419 && id <= 59423)) return FtrVisible;
  FtrState state = StateOr(mRsrcStates, id, FtrDisabled);
  if (state != FtrSwitchDep) return state;
  DString name = mRsrcSwitches.FindValue(id);
  if (name.IsEmpty()) return FtrVisible;
  return IsSwitchOn(name) ? FtrVisible : FtrHidden;
}

bool CnfgLdr::IsDrvrEnbld(const DString& id) const { return IsEnabled(GetDrvrState(id)); }

bool CnfgLdr::IsCnctrEnbld(const DString& id) const { return IsEnabled(GetCnctrState(id)); }

bool CnfgLdr::CnfgDrvrCheck_Callback(const char* id, const char* /*unused*/) {
  return Instance()->IsDrvrEnbld(DString(id));
}

bool CnfgLdr::CnfgCnctrCheck_Callback(const char* id) { return Instance()->IsCnctrEnbld(DString(id)); }
