// IAttrData: the defaults of the attribute table interface.
#include "dataif/tbx/IAttrData.h"

IAttrData::~IAttrData() = default;

bool IAttrData::AddCol(const char* name, TBXColType type) {
  TBXColDef def{name, type, 1, -1, -1};
  return AddCol(&def);
}

IAttrData::EStyle IAttrData::ApplyStyle() {
  EStyle style = m_style;
  m_style = eStyleNone;
  return style;
}
