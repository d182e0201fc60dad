// PXLGeoCoo: the record owns copies of its two texts.
#include "dataif/pxl/PXLGeoCoo.h"

#include <cstdlib>
#include <cstring>

namespace {

// Copies before freeing, so that a record may be given its own text.
void Store(char*& field, const char* text) {
  char* copy = text ? ::strdup(text) : nullptr;
  std::free(field);
  field = copy;
}

} // namespace

PXLGeoCoo::PXLGeoCoo(const PXLGeoCoo& other)
    : dLLX(other.dLLX), dLLY(other.dLLY), dRes(other.dRes), iUnit(other.iUnit), iSliceCount(other.iSliceCount),
      dSliceRes(other.dSliceRes), dLSlice(other.dLSlice), iFrameCount(other.iFrameCount),
      dFrameRes(other.dFrameRes), dLFrame(other.dLFrame) {
  Store(pszCSName, other.pszCSName);
  Store(pszPrjStr, other.pszPrjStr);
}

PXLGeoCoo& PXLGeoCoo::operator=(const PXLGeoCoo& other) {
  if (this == &other) return *this;
  dLLX = other.dLLX;
  dLLY = other.dLLY;
  dRes = other.dRes;
  iUnit = other.iUnit;
  SetSliceInfo(other.iSliceCount, other.dSliceRes, other.dLSlice);
  SetFrameInfo(other.iFrameCount, other.dFrameRes, other.dLFrame);
  Store(pszCSName, other.pszCSName);
  Store(pszPrjStr, other.pszPrjStr);
  return *this;
}

PXLGeoCoo::~PXLGeoCoo() {
  std::free(pszCSName);
  std::free(pszPrjStr);
}

void PXLGeoCoo::SetCSName(const char* name) { Store(pszCSName, name); }

void PXLGeoCoo::SetPrjStr(const char* prj) { Store(pszPrjStr, prj); }

bool PXLGeoCoo::IsCSUnknown() const { return !pszCSName || std::strcmp(pszCSName, "unknown") == 0; }
