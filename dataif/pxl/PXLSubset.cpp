// PXLSubset: the rectangle's geo-coding, the target's creation and the row-by-row copy.
#include "dataif/pxl/PXLSubset.h"

#include "dataif/pxl/PXLDriver.h"
#include "dataif/pxl/PXLDriverMngr.h"

#include <algorithm>
#include <cstdlib>

PXLSubset::PXLSubset(const NVXMoniker& source, const NVXMoniker& target) : mSource(source), mTarget(target) {
  if (!PXLDriverMngr::Instance()->OpenFile(mSource, &pSrcDrvr, &hSource, nullptr, nullptr, nullptr) || !pSrcDrvr ||
      !hSource) {
    pSrcDrvr = nullptr;
    hSource = nullptr;
    return;
  }
  pSrcDrvr->GetChnlGeoCode(hSource, 0, &mGeo);
  eType = pSrcDrvr->GetChnlDataType(hSource, 0);
  iSizeX = pSrcDrvr->GetChnlSizeX(hSource, 0);
  iSizeY = pSrcDrvr->GetChnlSizeY(hSource, 0);
}

PXLSubset::~PXLSubset() {
  if (pTgtDrvr && hTarget) pTgtDrvr->CloseFile(hTarget, true);
  if (pSrcDrvr && hSource) pSrcDrvr->CloseFile(hSource, true);
}

void PXLSubset::OnlyChnl(int channel) { vSlct.push_back(channel); }

int PXLSubset::GetNumChnl() {
  if (HasChnlSlct()) return static_cast<int>(vSlct.size());
  return pSrcDrvr ? pSrcDrvr->GetNumChnl(hSource) : 0;
}

int PXLSubset::GetChnlId(int index) const { return HasChnlSlct() ? vSlct[index] : index; }

void PXLSubset::AdaptGeoCode(int x, int y, int height, PXLGeoCoo& geo) const {
  geo.SetCSName(mGeo.GetCSName());
  geo.SetCSUnit(mGeo.GetCSUnit());
  geo.SetPrjStr(mGeo.GetPrjStr());
  double res = mGeo.GetRes();
  geo.SetGeo(x * res + mGeo.GetLLX(), (iSizeY - y - height) * res + mGeo.GetLLY(), res);
}

void* PXLSubset::AllocLineBffr(int pixels) const {
  int size = PXLDataTypeSize(eType);
  if (size == 0 || pixels <= 0) return nullptr;
  return std::calloc(static_cast<size_t>(pixels), static_cast<size_t>(size));
}

void PXLSubset::FreeLineBffr(void* buffer) const { std::free(buffer); }

bool PXLSubset::CopyBlock(int sourceChnl, int targetChnl, int x, int y, int width, int height) {
  void* line = AllocLineBffr(width);
  if (!line) return false;
  bool ok = true;
  for (int r = 0; r < height && ok; ++r)
    ok = pSrcDrvr->ReadBlock(hSource, sourceChnl, x, y + r, width, 1, line, true, false) &&
         pTgtDrvr->WriteBlock(hTarget, targetChnl, 0, r, width, 1, line);
  FreeLineBffr(line);
  return ok;
}

bool PXLSubset::CreateSubset(int x, int y, int width, int height) {
  if (!pSrcDrvr || !hSource || hTarget) return false;
  if (x < 0 || y < 0 || width <= 0 || height <= 0 || x + width > iSizeX || y + height > iSizeY) return false;
  PXLGeoCoo geo;
  AdaptGeoCode(x, y, height, geo);
  int channels = GetNumChnl();
  DString format = mTarget.GetFrmtExtn();
  format.MakeUpper();
  pTgtDrvr = PXLDriverMngr::Instance()->GetDriver(format.GetStr(), eType, 1);
  if (!pTgtDrvr) return false;
  DString path = mTarget.GetMoniker();
  hTarget = pTgtDrvr->CreateFileA(path.GetStr(), channels, width, height, eType, format.GetStr(), geo.GetLLX(),
                                  geo.GetLLY(), geo.GetRes(), geo.GetCSName(), geo.GetCSUnit(), geo.GetPrjStr(), false);
  if (!hTarget) {
    pTgtDrvr = nullptr;
    return false;
  }
  std::sort(vSlct.begin(), vSlct.end());
  for (int j = 0; j < channels; ++j)
    if (!CopyBlock(GetChnlId(j), j, x, y, width, height)) return false;
  return true;
}
