// GDAL raster driver: the format table, the record behind a file handle and the helpers
// shared by the raster, table and browsing sides of the module.
#pragma once

#include <gdal.h>

#include <cstdint>
#include <string>
#include <vector>

#define GDAL_EXPORT extern "C" __attribute__((visibility("default")))

struct GdalFrmt {
  const char* pszId;
  const char* pszName;
  const char* pszExtn;
  unsigned nCaps0; // readable data types
  unsigned nCaps1; // writable data types
  const char* pszGdalDrvr;
  unsigned char nTBXCaps0;
  unsigned char nTBXCaps1;
  bool bCopyOnClose;
};

extern const GdalFrmt GdalFrmtTbl[];
inline constexpr int kGdalFrmtCount = 13;

struct GdalChnlBuf {
  std::vector<unsigned char> data; // width x height bytes, rows back to back
};

struct GdalFileRec {
  GDALDatasetH hDS = nullptr;
  bool bCopyOnClose = false;
  std::string sGdalDrvr;
  std::string sFrmtId;
  std::string sPath;     // the name given to Open or Create
  std::string sTempPath; // created files: written here and renamed over sPath when complete
  bool bGreyPalette = false;
  std::string sOptions;
  bool bNoOverview = false;
  GDALRasterAttributeTableH hRAT = nullptr;
  bool bOwnRAT = false; // built by InitTable: handed to the band at closing
  int iRow = -1;
  int iCol = 0;
  bool bDataset = true;
  // In-memory JPEG record
  int iChannels = 0;
  int iWidth = 0;
  int iHeight = 0;
  std::vector<GdalChnlBuf> vChnl;
  // Texts handed out for this handle by the table side
  std::string sColName;
  std::string sStrValue;

  GdalFileRec() = default;
  GdalFileRec(const GdalFileRec&) = delete;
  GdalFileRec& operator=(const GdalFileRec&) = delete;
  ~GdalFileRec() {
    if (bOwnRAT && hRAT) GDALDestroyRasterAttributeTable(hRAT);
  }
};

// Last error of the calling thread.
void GdalSetLastError(const std::string& text);
void GdalSetLastErrorFromCPL();
const std::string& GdalGetLastError();

// Number of channels offered (three for a single band with a colour palette).
int GdalNumChnl(const GdalFileRec* rec);
// Band addressed by a channel; null when missing.
GDALRasterBandH GdalChnlBand(const GdalFileRec* rec, int channel);
// PXL data type of a GDAL band type; -1 when not served.
int GdalToPXLType(GDALDataType type);

// Entry points used across the sides of the module.
GDAL_EXPORT void* PXL_DRIVER_Open(const char* path, const char* options);
GDAL_EXPORT void PXL_DRIVER_Close(void* handle);
