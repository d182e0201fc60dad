// GDAL raster driver: format table, initialisation, opening, channels and data types,
// block reads with palettes, channel statistics and the last error.
#include "drivers/pxlplug_gdal/GdalDriver.h"
#include "found/base/ThreadText.h"

#include "found/cnfg/DInstallDir.h"
#include "found/file/DFile.h"
#include "found/os/DOs.h"

#include <cpl_conv.h>
#include <cpl_error.h>
#include <gdal.h>

#include <algorithm>
#include <cstring>
#include <strings.h>

const GdalFrmt GdalFrmtTbl[] = {
    {"TIF", "Tagged Image Files (Geocoded)", "*.tif", 0x3f, 0x3f, "GTiff", 0, 0, false},
    {"STD_TIF", "Tagged Image Files", "*.tif", 0x3f, 0x3f, "GTiff", 0, 0, false},
    {"INTRN_TIF", "Morvantis Large Data File", "*.tif", 0x3f, 0x3f, "GTiff", 0, 0, false},
    {"IMG", "Erdas Imagine Images", "*.img", 0x3f, 0x3f, "HFA", 1, 1, false},
    {"CEOS", "Arc/Info Binary Grid", "*.*", 0x3f, 0, "AIG", 0, 0, false},
    {"GIF", "Compuserve GIF (tm)", "*.gif", 1, 0, "GIF", 0, 0, false},
    {"JPG", "JPEG JFIF", "*.jpg", 1, 1, "JPEG", 0, 0, true},
    {"JP2", "JPEG2000", "*.jp2", 0x3f, 1, "JP2OpenJPEG", 0, 0, true},
    {"PNG", "Portable Network Graphics", "*.png", 1, 1, "PNG", 0, 0, true},
    {"8BIT_PNG", "Portable Network Graphics (8 bit)", "*.png", 0, 1, "PNG", 0, 0, true},
    {"BMP", "Windows or OS/2 Bitmaps", "*.bmp", 0x3f, 1, "BMP", 0, 0, false},
    {"NTF", "National Imagery Transmission (NITF)", "*.ntf", 0x3f, 0x3f, "NITF", 0, 0, false},
    {"PREVIEW_TIF", "Tagged Image Files (Internal)", "*.tif", 0xFFFFFFFFu, 0xFFFFFFFFu, "GTiff", 0, 0, false},
    {nullptr, nullptr, nullptr, 0, 0, nullptr, 0, 0, false},
};

namespace {

std::string& LastErrorText() {
  static const char key = 0;
  return ThreadText(&key);
}

bool HasPalette(const GdalFileRec* rec, GDALRasterBandH band) {
  return rec->hDS && GDALGetRasterCount(rec->hDS) == 1 && GDALGetRasterColorTable(band) != nullptr;
}

// 256 entries mapping an index to one component of its palette colour.
void BuildPaletteTable(GDALRasterBandH band, int channel, unsigned char table[256]) {
  std::memset(table, 0, 256);
  GDALColorTableH colours = GDALGetRasterColorTable(band);
  int count = colours ? GDALGetColorEntryCount(colours) : 0;
  GDALPaletteInterp interp = colours ? GDALGetPaletteInterpretation(colours) : GPI_Gray;
  int used = std::min(count, 256);
  for (int i = 0; i < used; ++i) {
    const GDALColorEntry* entry = GDALGetColorEntry(colours, i);
    if (!entry) continue;
    GDALColorEntry rgb = *entry;
    if (interp != GPI_Gray && interp != GPI_RGB && !GDALGetColorEntryAsRGB(colours, i, &rgb)) rgb = *entry;
    short value = 0;
    switch (channel) {
    case 0: value = rgb.c1; break;
    case 1: value = rgb.c2; break;
    case 2: value = rgb.c3; break;
    case 3: value = rgb.c4; break;
    default: value = 0;
    }
    table[i] = static_cast<unsigned char>(value);
  }
  for (int i = std::max(used, 0); i < 256; ++i) table[i] = channel == 4 ? 255 : static_cast<unsigned char>(i);
}

void MapRows(unsigned char* data, int width, int height, size_t stride, const unsigned char table[256]) {
  for (int r = 0; r < height; ++r) {
    unsigned char* row = data + r * stride;
    for (int c = 0; c < width; ++c) row[c] = table[row[c]];
  }
}

bool EndsWithNoCase(const std::string& text, const char* tail) {
  size_t n = std::strlen(tail);
  return text.size() >= n && strcasecmp(text.c_str() + text.size() - n, tail) == 0;
}

bool UsesPalette(const GdalFileRec* rec, GDALRasterBandH band, bool flag) {
  return flag && HasPalette(rec, band) && GDALGetRasterDataType(band) == GDT_Byte;
}

// Resampled read with a line stride (0: packed rows).
int ReadRsmpl(void* handle, int channel, int x, int y, int width, int height, void* buffer, int bufW, int bufH,
              int stride, bool palette) {
  auto* rec = static_cast<GdalFileRec*>(handle);
  if (!rec || !buffer) return 1;
  if (!rec->bDataset) return 0;
  GDALRasterBandH band = GdalChnlBand(rec, channel);
  if (!band) return 1;
  if (width <= 0 || height <= 0 || bufW <= 0 || bufH <= 0) return 1;
  GDALDataType type = GDALGetRasterDataType(band);
  // A band type that has no pixel data type has no buffer size the caller could know.
  if (GdalToPXLType(type) < 0) {
    GdalSetLastError(std::string("Band type ") + GDALGetDataTypeName(type) + " of '" + rec->sPath + "' is not supported");
    return 1;
  }
  CPLErrorReset();
  if (GDALRasterIO(band, GF_Read, x, y, width, height, buffer, bufW, bufH, type, 0, stride) != CE_None) {
    GdalSetLastErrorFromCPL();
    return 1;
  }
  if (UsesPalette(rec, band, palette)) {
    unsigned char table[256];
    BuildPaletteTable(band, channel, table);
    MapRows(static_cast<unsigned char*>(buffer), bufW, bufH, stride ? static_cast<size_t>(stride) : bufW, table);
  }
  return 0;
}

} // namespace

void GdalSetLastError(const std::string& text) { LastErrorText() = text; }

void GdalSetLastErrorFromCPL() {
  const char* text = CPLGetLastErrorMsg();
  LastErrorText() = text && *text ? text : "GDAL operation failed";
}

const std::string& GdalGetLastError() { return LastErrorText(); }

int GdalToPXLType(GDALDataType type) {
  switch (type) {
  case GDT_Byte: return 1;
  case GDT_UInt16: return 2;
  case GDT_Int16: return 4;
  case GDT_UInt32: return 8;
  case GDT_Int32: return 16;
  case GDT_Float32: return 32;
  case GDT_CInt16: return 16;
  default: return -1;
  }
}

int GdalNumChnl(const GdalFileRec* rec) {
  if (!rec) return 0;
  if (!rec->bDataset) return rec->iChannels;
  if (!rec->hDS) return 0;
  int bands = GDALGetRasterCount(rec->hDS);
  if (bands == 1 && !rec->bGreyPalette) {
    GDALColorTableH colours = GDALGetRasterColorTable(GDALGetRasterBand(rec->hDS, 1));
    if (colours) {
      GDALPaletteInterp interp = GDALGetPaletteInterpretation(colours);
      if (interp == GPI_RGB || interp == GPI_CMYK || interp == GPI_HLS) return 3;
    }
  }
  return bands;
}

GDALRasterBandH GdalChnlBand(const GdalFileRec* rec, int channel) {
  if (!rec || !rec->hDS || channel < 0) return nullptr;
  int bands = GDALGetRasterCount(rec->hDS);
  if (bands <= 0) return nullptr;
  return GDALGetRasterBand(rec->hDS, channel < bands ? channel + 1 : 1);
}

GDAL_EXPORT bool PXL_DRIVER_Init(const char* args) {
  CPLSetErrorHandler(CPLQuietErrorHandler);
  // Only a data folder that is named and exists replaces GDAL's own.
  if (args && *args) {
    DString folder = GetInstallBinDir("pxlplug_gdal.so") + args;
    if (IsDir(folder.GetStr()) == 1) CPLSetConfigOption("GDAL_DATA", folder.GetStr());
  }
  CPLSetConfigOption("GDAL_PAM_ENABLED", "NO");
  return true;
}

GDAL_EXPORT int PXL_DRIVER_Register(int) {
  GDALAllRegister();
  return 1;
}

GDAL_EXPORT int PXL_DRIVER_UnRegister(int) {
  GDALDestroyDriverManager();
  return 1;
}

GDAL_EXPORT const char* PXL_DRIVER_GetFormatID(int index) {
  return index >= 0 && index < kGdalFrmtCount ? GdalFrmtTbl[index].pszId : nullptr;
}

GDAL_EXPORT const char* PXL_DRIVER_GetFormatName(int index) {
  return index >= 0 && index < kGdalFrmtCount ? GdalFrmtTbl[index].pszName : nullptr;
}

GDAL_EXPORT const char* PXL_DRIVER_GetFormatExtn(int index) {
  return index >= 0 && index < kGdalFrmtCount ? GdalFrmtTbl[index].pszExtn : nullptr;
}

GDAL_EXPORT unsigned PXL_DRIVER_GetFormatCaps(int index, int word) {
  if (index < 0 || index >= kGdalFrmtCount) return 0;
  if (word == 0) return GdalFrmtTbl[index].nCaps0;
  if (word == 1) return GdalFrmtTbl[index].nCaps1;
  return 0;
}

GDAL_EXPORT bool PXL_DRIVER_GetTBXFormatCaps(int index, int byte) {
  if (index < 0 || index >= kGdalFrmtCount) return false;
  if (byte == 0) return GdalFrmtTbl[index].nTBXCaps0 != 0;
  if (byte == 1) return GdalFrmtTbl[index].nTBXCaps1 != 0;
  return false;
}

GDAL_EXPORT const char* PXL_DRIVER_GetCmptTBXFormat(const char* format) {
  if (!format) return "";
  return std::strcmp(format, "IMG") == 0 ? "IMG" : nullptr;
}

GDAL_EXPORT const char* PXL_DRIVER_GetLastError() { return GdalGetLastError().c_str(); }

GDAL_EXPORT void* PXL_DRIVER_Open(const char* path, const char* options) {
  if (!path) return nullptr;
  std::string name(path);
  for (const char* tail : {".aux", ".rrd", ".svs", ".vpr", ".ndpi", ".jp2", ".mrxs", ".scn"})
    if (EndsWithNoCase(name, tail)) return nullptr;

  CPLErrorReset();
  GDALDatasetH ds = GDALOpen(path, options && options[0] == 'u' ? GA_Update : GA_ReadOnly);
  if (!ds) {
    const char* text = CPLGetLastErrorMsg();
    GdalSetLastError(text && *text ? text : "GDAL could not open '" + name + "'");
    return nullptr;
  }
  auto* rec = new GdalFileRec;
  rec->hDS = ds;
  rec->sPath = name;
  if (GDALGetRasterCount(ds) == 1) {
    GDALColorTableH colours = GDALGetRasterColorTable(GDALGetRasterBand(ds, 1));
    if (colours) {
      rec->bGreyPalette = GDALGetPaletteInterpretation(colours) != GPI_Gray;
      int count = std::min(GDALGetColorEntryCount(colours), 256);
      for (int i = 0; i < count && rec->bGreyPalette; ++i) {
        const GDALColorEntry* e = GDALGetColorEntry(colours, i);
        if (e && (e->c1 != e->c2 || e->c1 != e->c3)) rec->bGreyPalette = false;
      }
    }
  }
  rec->sOptions = options ? options : "";

  DFile marker(path);
  marker.ChngFileExt("no_ovw");
  if (marker.Exist()) rec->bNoOverview = true;
  else {
    marker.ChngFileName("folder");
    rec->bNoOverview = marker.Exist();
  }
  return rec;
}

GDAL_EXPORT int PXL_DRIVER_GetNumChnl(void* handle) { return GdalNumChnl(static_cast<GdalFileRec*>(handle)); }

GDAL_EXPORT int PXL_DRIVER_GetDataType(void* handle, int channel) {
  auto* rec = static_cast<GdalFileRec*>(handle);
  if (!rec || channel < 0 || channel > GdalNumChnl(rec)) return -1;
  if (!rec->bDataset) return 1;
  GDALRasterBandH band = GdalChnlBand(rec, channel);
  return band ? GdalToPXLType(GDALGetRasterDataType(band)) : -1;
}

GDAL_EXPORT int PXL_DRIVER_GetSizeX(void* handle, int channel) {
  auto* rec = static_cast<GdalFileRec*>(handle);
  if (!rec || channel < 0 || channel > GdalNumChnl(rec)) return 0;
  if (!rec->bDataset) return rec->iWidth;
  GDALRasterBandH band = GdalChnlBand(rec, channel);
  return band ? GDALGetRasterBandXSize(band) : 0;
}

GDAL_EXPORT int PXL_DRIVER_GetSizeY(void* handle, int channel) {
  auto* rec = static_cast<GdalFileRec*>(handle);
  if (!rec || channel < 0 || channel > GdalNumChnl(rec)) return 0;
  if (!rec->bDataset) return rec->iHeight;
  GDALRasterBandH band = GdalChnlBand(rec, channel);
  return band ? GDALGetRasterBandYSize(band) : 0;
}

GDAL_EXPORT int PXL_DRIVER_ReadBlockRsmplExt(void* handle, int channel, int x, int y, int width, int height,
                                             void* buffer, int bufW, int bufH, int stride, bool palette) {
  return ReadRsmpl(handle, channel, x, y, width, height, buffer, bufW, bufH, stride, palette);
}

GDAL_EXPORT int PXL_DRIVER_ReadBlockRsmpl(void* handle, int channel, int x, int y, int width, int height,
                                          void* buffer, int bufW, int bufH, bool palette) {
  return ReadRsmpl(handle, channel, x, y, width, height, buffer, bufW, bufH, 0, palette);
}

GDAL_EXPORT int PXL_DRIVER_ReadBlock(void* handle, int channel, int x, int y, int width, int height, void* buffer,
                                     bool palette) {
  auto* rec = static_cast<GdalFileRec*>(handle);
  if (!rec || !buffer || width <= 0 || height <= 0 || x < 0 || y < 0) return 1;
  if (static_cast<int64_t>(x) + width > PXL_DRIVER_GetSizeX(handle, channel) ||
      static_cast<int64_t>(y) + height > PXL_DRIVER_GetSizeY(handle, channel))
    return 1;
  return ReadRsmpl(handle, channel, x, y, width, height, buffer, width, height, 0, palette);
}

GDAL_EXPORT int PXL_DRIVER_GetChnlStatistics(void* handle, int channel, bool approx, bool force, double* min,
                                             double* max, double* mean, double* stdDev) {
  auto* rec = static_cast<GdalFileRec*>(handle);
  if (!rec || !rec->bDataset || !approx) return 1;
  GDALRasterBandH band = GdalChnlBand(rec, channel);
  if (!band) return 1;
  double values[4] = {0, 0, 0, 0};
  if (GDALGetRasterStatistics(band, TRUE, force, &values[0], &values[1], &values[2], &values[3]) != CE_None) return 1;
  if (min) *min = values[0];
  if (max) *max = values[1];
  if (mean) *mean = values[2];
  if (stdDev) *stdDev = values[3];
  return 0;
}
