// GDAL raster driver: overviews (building with progress and a bounded block cache, the
// no-overview markers), attributes and geo-coding of files and channels.
#include "drivers/pxlplug_gdal/GdalDriver.h"
#include "found/base/ThreadText.h"

#include "dataif/pxl/PXLAttrKeys.h"
#include "found/exec/DPrgrsCntr.h"
#include "found/os/DOs.h"

#include <cpl_conv.h>
#include <cpl_error.h>
#include <cpl_string.h>
#include <gdal.h>
#include <ogr_srs_api.h>

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace {

constexpr int kNumFactors = 10;
constexpr int kFactors[kNumFactors] = {2, 4, 8, 16, 32, 64, 128, 256, 512, 1024};
constexpr int kMinOvwSide = 100;
constexpr int64_t kKeepBackKB = 256000;
constexpr int64_t kMaxBuildCache = 1073741824;
constexpr int64_t kFlushCache = 26214400;

// Texts handed out by the attribute calls: one buffer per thread.
std::string& AttrText() {
  static const char key = 0;
  return ThreadText(&key);
}

bool IsDatasetRec(const GdalFileRec* rec) { return rec && rec->bDataset && rec->hDS; }

int ProgressFn(double fraction, const char*, void*) {
  if (!DPrgrsCntr::StepTo(static_cast<int>(fraction * 100))) return 0;
  GIntBig max = GDALGetCacheMax64();
  if (static_cast<double>(GDALGetCacheUsed64()) * 1.2 >= static_cast<double>(max)) {
    GDALSetCacheMax64(kFlushCache);
    GDALSetCacheMax64(max);
  }
  return 1;
}

void RestoreLevel(int level) {
  while (DPrgrsCntr::GetLvl() > level) DPrgrsCntr::DecrLvl();
}

// 0 none, 1 inch, 2 centimetre.
int TiffResUnit(GDALDatasetH ds) {
  const char* unit = GDALGetMetadataItem(ds, "TIFFTAG_RESOLUTIONUNIT", nullptr);
  if (!unit) return 0;
  if (unit[0] == '2') return 1;
  if (unit[0] == '3') return 2;
  return 0;
}

double TiffPixelSize(GDALDatasetH ds) {
  int unit = TiffResUnit(ds);
  if (unit == 0) return PXL_DBL_NA;
  const char* xs = GDALGetMetadataItem(ds, "TIFFTAG_XRESOLUTION", nullptr);
  const char* ys = GDALGetMetadataItem(ds, "TIFFTAG_YRESOLUTION", nullptr);
  double x = xs ? CPLAtof(xs) : 0.0;
  double y = ys ? CPLAtof(ys) : 0.0;
  if (x - y > 1e-6 || x == 0.0 || y == 0.0) return PXL_DBL_NA;
  return unit == 1 ? 0.0254 / x : 0.01 / x;
}

bool HasGeoTransform(GDALDatasetH ds) {
  double t[6];
  CPLErrorReset();
  bool has = GDALGetGeoTransform(ds, t) == CE_None;
  CPLErrorReset();
  return has;
}

// A spatial reference read from a projection text, as a WKT1 tree.
OGRSpatialReferenceH ParseSrs(const char* wkt) {
  if (!wkt || !*wkt) return nullptr;
  OGRSpatialReferenceH srs = OSRNewSpatialReference(nullptr);
  if (OSRSetFromUserInput(srs, wkt) != OGRERR_NONE) {
    OSRDestroySpatialReference(srs);
    return nullptr;
  }
  char* wkt1 = nullptr;
  const char* options[] = {"FORMAT=WKT1", nullptr};
  if (OSRExportToWktEx(srs, &wkt1, options) == OGRERR_NONE && wkt1) {
    OGRSpatialReferenceH again = OSRNewSpatialReference(wkt1);
    if (again) {
      OSRDestroySpatialReference(srs);
      srs = again;
    }
  }
  CPLFree(wkt1);
  return srs;
}

const char* CSName(GdalFileRec* rec) {
  const char* prj = GDALGetProjectionRef(rec->hDS);
  if (!prj || !*prj) {
    if (!HasGeoTransform(rec->hDS) && TiffResUnit(rec->hDS) == 0) return nullptr;
    return (AttrText() = "unknown").c_str();
  }
  std::string name;
  OGRSpatialReferenceH srs = ParseSrs(prj);
  if (srs) {
    auto value = [&](const char* node) -> std::string {
      const char* v = OSRGetAttrValue(srs, node, 0);
      return v ? v : "";
    };
    std::string local = value("LOCAL_CS"), projcs = value("PROJCS"), geogcs = value("GEOGCS");
    std::string projection = value("PROJECTION");
    bool hasLocal = OSRGetAttrValue(srs, "LOCAL_CS", 0) != nullptr;
    if (!OSRGetAttrValue(srs, "PROJECTION", 0)) {
      if (OSRIsGeographic(srs)) projection = "Geographic (lat./long)";
      else if (!hasLocal) projection = "Projection Unknown";
    }
    for (const std::string* part : {&projcs, &projection, &geogcs, &local})
      if (!part->empty()) name += *part + ";";
    if (!name.empty()) name.pop_back();
    OSRDestroySpatialReference(srs);
  }
  if (name.empty()) name = "unknown";
  return (AttrText() = name.substr(0, 1023)).c_str();
}

int CSUnit(GdalFileRec* rec) {
  OGRSpatialReferenceH srs = ParseSrs(GDALGetProjectionRef(rec->hDS));
  if (srs) {
    char* unit = nullptr;
    OSRGetLinearUnits(srs, &unit);
    bool metre = unit && strncasecmp(unit, "met", 3) == 0;
    bool geographic = OSRIsGeographic(srs);
    OSRDestroySpatialReference(srs);
    if (metre) return PXL_CSU_METRE;
    if (geographic) return PXL_CSU_GEOGRAPHIC;
  }
  return TiffResUnit(rec->hDS) != 0 ? PXL_CSU_METRE : PXL_CSU_NONE;
}

double Corner(GdalFileRec* rec, int channel, bool xAxis) {
  if (channel < 0 || channel > GdalNumChnl(rec)) return 0;
  double t[6] = {0, 1, 0, 0, 0, 1};
  CPLErrorReset();
  GDALGetGeoTransform(rec->hDS, t);
  if (CPLGetLastErrorType() == CE_Failure || CPLGetLastErrorType() == CE_Fatal) GdalSetLastErrorFromCPL();
  CPLErrorReset();
  if (xAxis) return t[1] < 0 ? t[0] + GDALGetRasterXSize(rec->hDS) * t[1] : t[0];
  return t[5] < 0 ? t[3] + GDALGetRasterYSize(rec->hDS) * t[5] : t[3];
}

double Resolution(GdalFileRec* rec, int channel) {
  if (channel < 0 || channel > GdalNumChnl(rec)) return 1;
  // Without a geo transform the TIFF pixel size, when the tags give one.
  if (!HasGeoTransform(rec->hDS) && TiffResUnit(rec->hDS) != 0) {
    double size = TiffPixelSize(rec->hDS);
    if (size != PXL_DBL_NA) return size;
  }
  double t[6] = {0, 1, 0, 0, 0, 1};
  GDALGetGeoTransform(rec->hDS, t);
  CPLErrorReset();
  return t[1];
}

double StoredStatistic(GdalFileRec* rec, int channel, int which) {
  GDALRasterBandH band = GdalChnlBand(rec, channel);
  if (!band) return PXL_DBL_NA;
  double v[4];
  CPLErrorReset();
  CPLErr result = GDALGetRasterStatistics(band, FALSE, FALSE, &v[0], &v[1], &v[2], &v[3]);
  CPLErrorReset();
  return result == CE_None ? v[which] : PXL_DBL_NA;
}

} // namespace

GDAL_EXPORT int PXL_DRIVER_BuildOverview(void* handle, int channel, bool statistics) {
  auto* rec = static_cast<GdalFileRec*>(handle);
  if (!IsDatasetRec(rec)) return 0;
  CPLErrorReset();
  int channels = GdalNumChnl(rec);
  int levels = kNumFactors;
  int64_t maxW = 0, maxH = 0;
  for (int i = 0; i < kNumFactors && levels == kNumFactors; ++i) {
    for (int c = 0; c < channels; ++c) {
      GDALRasterBandH band = GdalChnlBand(rec, c);
      if (!band) continue;
      int w = GDALGetRasterBandXSize(band), h = GDALGetRasterBandYSize(band);
      maxW = std::max<int64_t>(maxW, w);
      maxH = std::max<int64_t>(maxH, h);
      if (std::min(w / kFactors[i], h / kFactors[i]) < kMinOvwSide) {
        levels = i - 1;
        break;
      }
    }
  }

  int result = 0;
  if (levels >= 1) {
    std::vector<int> bands;
    if (channel >= 0) {
      int count = GDALGetRasterCount(rec->hDS);
      bands.push_back(channel < count ? channel + 1 : 1);
    }
    int64_t freeKB = std::min(GetFreePhysMemKB(), GetFreeMemKB());
    int64_t limit = std::min({(freeKB - kKeepBackKB) * 1024, maxW * maxH, kMaxBuildCache});
    GIntBig former = GDALGetCacheMax64();
    bool raised = limit > former;
    if (raised) GDALSetCacheMax64(limit);

    int level = DPrgrsCntr::GetLvl();
    DPrgrsCntr::IncrLvl("Building overview", 100);
    CPLErr built = GDALBuildOverviews(rec->hDS, "NEAREST", levels, const_cast<int*>(kFactors),
                                      static_cast<int>(bands.size()), bands.empty() ? nullptr : bands.data(),
                                      ProgressFn, nullptr);
    if (built != CE_None) {
      GdalSetLastErrorFromCPL();
      result = 1;
    }
    if (raised) {
      GDALSetCacheMax64(former);
      GDALFlushCacheBlock();
    }
    RestoreLevel(level);
    if (result) return 1;
  }

  if (statistics) {
    for (int c = 0; c < channels; ++c) {
      GDALRasterBandH band = GdalChnlBand(rec, c);
      if (!band) continue;
      int level = DPrgrsCntr::GetLvl();
      DPrgrsCntr::IncrLvl("Computing channel statistics", 100);
      double min, max, mean, dev;
      GDALComputeRasterStatistics(band, FALSE, &min, &max, &mean, &dev, ProgressFn, nullptr);
      RestoreLevel(level);
    }
  }
  return result;
}

GDAL_EXPORT const char* PXL_DRIVER_GetAttrString(const char* key, void* handle, int) {
  if (!key) return nullptr;
  if (std::strcmp(key, PXL_Drvr_Info) == 0) return "VYR GDAL driver v1.8.2";
  if (std::strcmp(key, PXL_Drvr_Id) == 0) return "GDAL";
  if (std::strcmp(key, PXL_Chnl_GC_LowerLeftX) == 0) return PXL_Chnl_GC_LowerLeftX;
  if (std::strcmp(key, PXL_Chnl_GC_LowerLeftY) == 0) return PXL_Chnl_GC_LowerLeftY;
  if (std::strcmp(key, PXL_Chnl_GC_Resolution) == 0) return PXL_Chnl_GC_Resolution;
  auto* rec = static_cast<GdalFileRec*>(handle);
  if (!IsDatasetRec(rec)) return nullptr;
  if (std::strcmp(key, PXL_File_CS_Name) == 0) return CSName(rec);
  if (std::strcmp(key, PXL_File_Prj_Str) == 0) {
    const char* prj = GDALGetProjectionRef(rec->hDS);
    return (AttrText() = std::string(prj ? prj : "").substr(0, 2047)).c_str();
  }
  if (std::strcmp(key, PXL_File_Options) == 0) return rec->sOptions.c_str();
  return nullptr;
}

GDAL_EXPORT int PXL_DRIVER_GetAttrInt(const char* key, void* handle, int channel) {
  if (!key) return PXL_INT_NA;
  if (std::strcmp(key, PXL_ThreadSafe) == 0) return 1;
  auto* rec = static_cast<GdalFileRec*>(handle);
  if (std::strcmp(key, PXL_Has_Overview) == 0) {
    if (!IsDatasetRec(rec) || rec->bNoOverview) return 0;
    if (channel >= 0) {
      GDALRasterBandH band = GdalChnlBand(rec, channel);
      return band && GDALGetOverviewCount(band) > 0 ? 1 : 0;
    }
    int channels = GdalNumChnl(rec);
    for (int c = 0; c < channels; ++c) {
      GDALRasterBandH band = GdalChnlBand(rec, c);
      if (!band || GDALGetOverviewCount(band) <= 0) return 0;
    }
    return 1;
  }
  if (std::strcmp(key, PXL_Can_Build_Overview) == 0) {
    if (!IsDatasetRec(rec) || rec->bNoOverview) return 0;
    GDALDriverH driver = GDALGetDatasetDriver(rec->hDS);
    if (!driver) return 0;
    const char* name = GDALGetDriverShortName(driver);
    for (const char* refused : {"NTIF", "NITF", "ECW"})
      if (name && std::strcmp(name, refused) == 0) return 0;
    return 1;
  }
  if (!IsDatasetRec(rec)) return PXL_INT_NA;
  if (std::strcmp(key, PXL_File_CS_Unit) == 0) return CSUnit(rec);
  return PXL_INT_NA;
}

GDAL_EXPORT double PXL_DRIVER_GetAttrDouble(const char* key, void* handle, int channel) {
  if (!key) return PXL_DBL_NA;
  if (std::strcmp(key, PXL_Drvr_Info) == 0) return 1.82;
  auto* rec = static_cast<GdalFileRec*>(handle);
  if (!IsDatasetRec(rec)) return PXL_DBL_NA;
  if (std::strcmp(key, PXL_Chnl_GC_LowerLeftX) == 0) return Corner(rec, channel, true);
  if (std::strcmp(key, PXL_Chnl_GC_LowerLeftY) == 0) return Corner(rec, channel, false);
  if (std::strcmp(key, PXL_Chnl_GC_Resolution) == 0) return Resolution(rec, channel);
  if (std::strcmp(key, PXL_Chnl_Min) == 0) return StoredStatistic(rec, channel, 0);
  if (std::strcmp(key, PXL_Chnl_Max) == 0) return StoredStatistic(rec, channel, 1);
  if (std::strcmp(key, PXL_Chnl_Mean) == 0) return StoredStatistic(rec, channel, 2);
  if (std::strcmp(key, PXL_Chnl_StdDev) == 0) return StoredStatistic(rec, channel, 3);
  return PXL_DBL_NA;
}
