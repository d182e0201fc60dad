// PXLDriver: shape, attributes, metadata, geo-coding and statistics of opened files,
// routed to the inner driver, the reader or the own module.
#include "dataif/pxl/PXLAttrKeys.h"
#include "dataif/pxl/PXLDriver.h"
#include "found/report/DError.h"

#include <cmath>
#include <cstring>

namespace {

DString Text(const char* value) { return DString(value ? value : ""); }

} // namespace

bool PXLDriver::IsDblAttrValid(double value) { return std::fabs(value - PXL_DBL_NA) > 1e-6; }

// ---- shape ----

int PXLDriver::GetNumChnlDirect(void* handle) {
  if (!pfnGetNumChnl) return 0;
  CallLock lock(this, handle);
  return pfnGetNumChnl(handle);
}

VMITypes::PXLDataType PXLDriver::GetChnlDataTypeDirect(void* handle, int channel) {
  if (!pfnGetDataType) return VMITypes::PXL_DT_NONE;
  CallLock lock(this, handle);
  return static_cast<VMITypes::PXLDataType>(pfnGetDataType(handle, channel));
}

int PXLDriver::GetChnlSizeXDirect(void* handle, int channel) {
  if (!pfnGetSizeX) return 0;
  CallLock lock(this, handle);
  return pfnGetSizeX(handle, channel);
}

int PXLDriver::GetChnlSizeYDirect(void* handle, int channel) {
  if (!pfnGetSizeY) return 0;
  CallLock lock(this, handle);
  return pfnGetSizeY(handle, channel);
}

int PXLDriver::GetNumChnl(void* handle) {
  if (PXLFile* file = GetHandleInfo(handle, false)) {
    if (file->hInner && file->pInnerDrvr) return file->pInnerDrvr->GetNumChnlDirect(file->hInner);
    if (file->pReader) {
      CallLock lock(file);
      return file->pReader->GetNumChnl();
    }
  }
  return GetNumChnlDirect(handle);
}

VMITypes::PXLDataType PXLDriver::GetChnlDataType(void* handle, int channel) {
  if (PXLFile* file = GetHandleInfo(handle, false)) {
    if (file->hInner && file->pInnerDrvr) return file->pInnerDrvr->GetChnlDataTypeDirect(file->hInner, channel);
    if (file->pReader) {
      CallLock lock(file);
      return file->pReader->GetChnlDataType(channel);
    }
  }
  return GetChnlDataTypeDirect(handle, channel);
}

int PXLDriver::GetChnlSizeX(void* handle, int channel) {
  if (PXLFile* file = GetHandleInfo(handle, false)) {
    if (file->hInner && file->pInnerDrvr) return file->pInnerDrvr->GetChnlSizeXDirect(file->hInner, channel);
    if (file->pReader) {
      CallLock lock(file);
      return file->pReader->GetChnlSizeX(channel);
    }
  }
  return GetChnlSizeXDirect(handle, channel);
}

int PXLDriver::GetChnlSizeY(void* handle, int channel) {
  if (PXLFile* file = GetHandleInfo(handle, false)) {
    if (file->hInner && file->pInnerDrvr) return file->pInnerDrvr->GetChnlSizeYDirect(file->hInner, channel);
    if (file->pReader) {
      CallLock lock(file);
      return file->pReader->GetChnlSizeY(channel);
    }
  }
  return GetChnlSizeYDirect(handle, channel);
}

// ---- attributes ----

DString PXLDriver::GetAttrStringDirect(const char* key, void* handle, int channel) {
  if (!pfnGetAttrString) return DString();
  CallLock lock(this, handle);
  return Text(pfnGetAttrString(key, handle, channel));
}

DString PXLDriver::GetAttrString(const char* key, void* handle, int channel) {
  if (PXLFile* file = GetHandleInfo(handle, false)) {
    if (file->hInner && file->pInnerDrvr) return file->pInnerDrvr->GetAttrStringDirect(key, file->hInner, channel);
    if (file->pReader) {
      DString value;
      CallLock lock(file);
      file->pReader->GetAttrString(key, channel, value);
      return value;
    }
  }
  return GetAttrStringDirect(key, handle, channel);
}

double PXLDriver::GetAttrDblDirect(const char* key, void* handle, int channel) {
  if (!pfnGetAttrDouble) return 0;
  CallLock lock(this, handle);
  IOTimeWrapper timing;
  return pfnGetAttrDouble(key, handle, channel);
}

double PXLDriver::GetAttrDbl(const char* key, void* handle, int channel) {
  if (PXLFile* file = GetHandleInfo(handle, false)) {
    if (file->hInner && file->pInnerDrvr) return file->pInnerDrvr->GetAttrDblDirect(key, file->hInner, channel);
    if (file->pReader) {
      double value = PXL_DBL_NA;
      CallLock lock(file);
      if (!file->pReader->GetAttrDbl(key, channel, value)) value = PXL_DBL_NA;
      return value;
    }
  }
  return GetAttrDblDirect(key, handle, channel);
}

namespace {

// Keys that the wrapper answers from its own settings.
bool WrapperKey(const char* key, PXLDriver& driver, int& value) {
  if (std::strcmp(key, "use_image_server") == 0) {
    value = driver.GetIPSUsage() == PXLDriver::IPS_NEVER ? 0 : 1;
    return true;
  }
  if (std::strcmp(key, "cache_extent") == 0) {
    value = driver.GetCacheExtent();
    return true;
  }
  if (std::strcmp(key, "force_ips_overview") == 0) {
    value = driver.GetForceIPSOverview() ? 1 : 0;
    return true;
  }
  if (driver.GetForceIPSOverview() &&
      (std::strcmp(key, PXL_Has_Overview) == 0 || std::strcmp(key, PXL_Can_Build_Overview) == 0)) {
    value = 0;
    return true;
  }
  return false;
}

} // namespace

int PXLDriver::GetAttrIntDirect(const char* key, void* handle, int channel) {
  if (!key) return 0;
  int value = 0;
  if (WrapperKey(key, *this, value)) return value;
  if (!pfnGetAttrInt) return 0;
  CallLock lock(this, handle);
  IOTimeWrapper timing;
  return pfnGetAttrInt(key, handle, channel);
}

int PXLDriver::GetAttrInt(const char* key, void* handle, int channel) {
  if (!key) return 0;
  int value = 0;
  if (WrapperKey(key, *this, value)) return value;
  PXLFile* file = GetHandleInfo(handle, false);
  if (std::strcmp(key, PXL_File_Ready) == 0) {
    if (!file) return GetAttrIntDirect(key, handle, channel);
    if (file->pReader) {
      CallLock lock(file);
      if (file->pReader->GetAttrInt(key, channel, value)) return value;
    }
  }
  if (file) {
    if (file->hInner && file->pInnerDrvr) return file->pInnerDrvr->GetAttrIntDirect(key, file->hInner, channel);
    if (file->pReader) {
      value = 0;
      CallLock lock(file);
      if (!file->pReader->GetAttrInt(key, channel, value)) value = 0;
      return value;
    }
  }
  return GetAttrIntDirect(key, handle, channel);
}

DString PXLDriver::GetFileOptions(void* handle) { return GetAttrString(PXL_File_Options, handle, 0); }

DString PXLDriver::GetMetaDrvrID(void* handle) { return GetAttrString(PXL_Meta_Drvr_Id, handle, 0); }

DString PXLDriver::GetChnlDscr(void* handle, int channel) { return GetAttrString(PXL_Chnl_Description, handle, channel); }

DString PXLDriver::GetChnlAttr(void* handle, int channel) { return GetAttrString(PXL_Chnl_Attribute, handle, channel); }

double PXLDriver::GetChnlScanMagn(void* handle, int channel) {
  return GetAttrDbl(PXL_Chnl_Magnification, handle, channel);
}

DString PXLDriver::GetMetaInfoGlbl(void* handle, bool flag) {
  if (PXLFile* file = GetHandleInfo(handle, false)) {
    if (file->hInner && file->pInnerDrvr) {
      PXLDriver* inner = file->pInnerDrvr;
      if (!inner->pfnGetMetaInfoGlbl) return DString();
      CallLock lock(inner, file->hInner);
      return Text(inner->pfnGetMetaInfoGlbl(file->hInner, flag));
    }
    if (file->pReader) {
      DString value;
      CallLock lock(file);
      file->pReader->GetMetaInfoGlbl(flag, value);
      return value;
    }
  }
  if (!pfnGetMetaInfoGlbl) return DString();
  CallLock lock(this, handle);
  return Text(pfnGetMetaInfoGlbl(handle, flag));
}

DString PXLDriver::GetMetaInfoChnl(void* handle, int channel) {
  if (PXLFile* file = GetHandleInfo(handle, false)) {
    if (file->hInner && file->pInnerDrvr) {
      PXLDriver* inner = file->pInnerDrvr;
      if (!inner->pfnGetMetaInfoChnl) return DString();
      CallLock lock(inner, file->hInner);
      return Text(inner->pfnGetMetaInfoChnl(file->hInner, channel));
    }
    if (file->pReader) {
      DString value;
      CallLock lock(file);
      file->pReader->GetMetaInfoChnl(channel, value);
      return value;
    }
  }
  if (!pfnGetMetaInfoChnl) return DString();
  CallLock lock(this, handle);
  return Text(pfnGetMetaInfoChnl(handle, channel));
}

// ---- geo-coding ----

bool PXLDriver::GetChnl3DCode(void* handle, int channel, PXLGeoCoo* geo) {
  if (!geo) return false;
  IOTimeWrapper timing;
  int slices = GetAttrInt(PXL_Chnl_GC_SliceCount, handle, channel);
  double sliceRes = GetAttrDbl(PXL_Chnl_GC_SliceResolution, handle, channel);
  double firstSlice = GetAttrDbl(PXL_Chnl_GC_LeftSlice, handle, channel);
  geo->SetSliceInfo(slices == PXL_INT_NA ? 1 : slices, IsDblAttrValid(sliceRes) ? sliceRes : 1,
                    IsDblAttrValid(firstSlice) ? firstSlice : 0);
  int frames = GetAttrInt(PXL_Chnl_GC_FrameCount, handle, channel);
  double frameRes = GetAttrDbl(PXL_Chnl_GC_FrameResolution, handle, channel);
  double firstFrame = GetAttrDbl(PXL_Chnl_GC_LeftFrame, handle, channel);
  geo->SetFrameInfo(frames == PXL_INT_NA ? 1 : frames, IsDblAttrValid(frameRes) ? frameRes : 1,
                    IsDblAttrValid(firstFrame) ? firstFrame : 0);
  return true;
}

bool PXLDriver::GetChnlGeoCode(void* handle, int channel, PXLGeoCoo* geo) {
  if (!geo) return false;
  IOTimeWrapper timing;
  GetChnl3DCode(handle, channel, geo);
  DString name = GetAttrString(PXL_File_CS_Name, handle, channel);
  if (name.IsEmpty()) return false;
  geo->SetCSUnit(GetAttrInt(PXL_File_CS_Unit, handle, channel));
  geo->SetCSName(name.GetStr());
  geo->SetPrjStr(GetAttrString(PXL_File_Prj_Str, handle, channel).GetStr());
  double llx = GetAttrDbl(PXL_Chnl_GC_LowerLeftX, handle, channel);
  double lly = GetAttrDbl(PXL_Chnl_GC_LowerLeftY, handle, channel);
  double res = PXL_DBL_NA;
  try {
    res = GetAttrDbl(PXL_Chnl_GC_Resolution, handle, channel);
  } catch (DException* e) {
    e->Delete();
  } catch (...) {
  }
  geo->SetGeo(IsDblAttrValid(llx) ? llx : 0, IsDblAttrValid(lly) ? lly : 0, IsDblAttrValid(res) ? res : 1);
  return true;
}

// ---- statistics ----

bool PXLDriver::GetChnlStatistics(void* handle, int channel, bool approx, bool compute, double* min, double* max,
                                  double* mean, double* stdDev) {
  if (PXLFile* file = GetHandleInfo(handle, false)) {
    PXLDriver* inner = file->pInnerDrvr;
    if (file->hInner && inner && inner->pfnGetChnlStatistics) {
      CallLock lock(inner, file->hInner);
      return inner->pfnGetChnlStatistics(file->hInner, channel, approx, compute, min, max, mean, stdDev) == 0;
    }
    if (file->pReader) {
      CallLock lock(file);
      return file->pReader->GetChnlStatistics(channel, approx, compute, min, max, mean, stdDev);
    }
  }
  if (!pfnGetChnlStatistics) return false;
  CallLock lock(this, handle);
  IOTimeWrapper timing;
  return pfnGetChnlStatistics(handle, channel, approx, compute, min, max, mean, stdDev) == 0;
}

bool PXLDriver::RequestChnlStatistics(const char* a, const char* b, const char* c, const char* d, const char* e) {
  return pfnRequestChnlStatistics && pfnRequestChnlStatistics(a, b, c, d, e) == 0;
}
