// GDAL raster driver: creating files (directly, through GDAL's in-memory driver, or as
// small JPEG images in the driver's own memory), writing blocks and the output at closing.
#include "drivers/pxlplug_gdal/GdalDriver.h"

#include "found/file/DPath.h"
#include "found/os/DOs.h"

#include <cpl_conv.h>
#include <cpl_error.h>
#include <cpl_string.h>
#include <gdal.h>
#include <ogr_srs_api.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <jpeglib.h>
#include <strings.h>
#include <unordered_map>

namespace {

constexpr int64_t kMemJpegLimit = 20971520; // samples kept in the driver's own memory
constexpr int kJpegMaxSide = 65500;

GDALDataType ToGdalType(int type, int& bytes) {
  bytes = 4;
  switch (type) {
  case 1: bytes = 1; return GDT_Byte;
  case 2: bytes = 2; return GDT_UInt16;
  case 4: bytes = 2; return GDT_Int16;
  case 8: return GDT_UInt32;
  case 16: return GDT_Int32;
  case 32: return GDT_Float32;
  default: bytes = 1; return GDT_Unknown;
  }
}

const GdalFrmt* FindFrmt(const char* id) {
  if (!id) return nullptr;
  for (int i = 0; i < kGdalFrmtCount; ++i)
    if (strcasecmp(GdalFrmtTbl[i].pszId, id) == 0) return &GdalFrmtTbl[i];
  return nullptr;
}

// Whether a file can be written at the path, without touching what is there.
bool CanWriteAt(const char* path) {
  if (PathAccess(path, eAccessExist)) return IsDir(path) == 0 && PathAccess(path, eAccessWrite);
  DString folder = StripFile(DString(path));
  if (folder.IsEmpty()) folder = "./";
  return PathAccess(folder.GetStr(), eAccessWrite) && PathAccess(folder.GetStr(), eAccessSearch);
}

// A new empty file beside the target with a unique name.
std::string TempBeside(const std::string& path) {
  DString folder = StripFile(DString(path.c_str()));
  DString name = StripPath(DString(path.c_str()));
  DString temp = CreateTempFileName(folder.IsEmpty() ? "./" : folder.GetStr(), ("." + name + ".").GetStr());
  return temp.GetStr();
}

// Moves the finished file over the target; on failure the temporary file goes.
bool Commit(GdalFileRec* rec) {
  if (rec->sTempPath.empty()) return true;
  // The unique temporary name was made private; the image is not.
  std::error_code ignored;
  std::filesystem::permissions(rec->sTempPath,
                               std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                   std::filesystem::perms::group_read | std::filesystem::perms::others_read,
                               ignored);
  if (std::rename(rec->sTempPath.c_str(), rec->sPath.c_str()) == 0) return true;
  GdalSetLastError("Can't move '" + rec->sTempPath + "' to '" + rec->sPath + "'");
  std::remove(rec->sTempPath.c_str());
  return false;
}

void Discard(GdalFileRec* rec) {
  if (!rec->sTempPath.empty()) std::remove(rec->sTempPath.c_str());
}

void SetCoordinateSystem(GDALDatasetH ds, const char* csName, int csUnit, const char* prj) {
  if (prj && *prj) {
    GDALSetProjection(ds, prj);
    return;
  }
  if (csUnit != 2 && csUnit != 3) return;
  OGRSpatialReferenceH srs = OSRNewSpatialReference(GDALGetProjectionRef(ds));
  const char* name = csName && *csName ? csName : "unknown";
  if (csUnit == 3) {
    if (OSRSetWellKnownGeogCS(srs, name) != OGRERR_NONE)
      OSRSetGeogCS(srs, name, "unknown", "unknown", SRS_WGS84_SEMIMAJOR, SRS_WGS84_INVFLATTENING, "Greenwich", 0.0,
                   SRS_UA_DEGREE, 1.0);
    OSRSetAttrValue(srs, "GEOGCS", name);
    OSRSetAngularUnits(srs, "degree", 1.0);
  } else {
    OSRSetLocalCS(srs, name);
    OSRSetLinearUnits(srs, "Meter", 1.0);
  }
  char* wkt = nullptr;
  if (OSRExportToWkt(srs, &wkt) == OGRERR_NONE && wkt) GDALSetProjection(ds, wkt);
  CPLFree(wkt);
  OSRDestroySpatialReference(srs);
}

// ---- JPEG through libjpeg ----

struct JpegError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
  char text[JMSG_LENGTH_MAX];
};

void JpegExit(j_common_ptr info) {
  auto* err = reinterpret_cast<JpegError*>(info->err);
  info->err->format_message(info, err->text);
  std::longjmp(err->jump, 1);
}

bool WriteJpeg(GdalFileRec* rec, FILE* out) {
  jpeg_compress_struct info;
  JpegError err;
  std::memset(&info, 0, sizeof info);
  err.text[0] = 0;
  info.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = JpegExit;
  std::vector<unsigned char> row(static_cast<size_t>(rec->iWidth) * rec->iChannels);
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&info);
    GdalSetLastError(std::string("JPEG compression of '") + rec->sPath + "' failed: " + err.text);
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, out);
  info.image_width = static_cast<JDIMENSION>(rec->iWidth);
  info.image_height = static_cast<JDIMENSION>(rec->iHeight);
  info.input_components = rec->iChannels;
  info.in_color_space = rec->iChannels == 1 ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 75, TRUE);
  jpeg_start_compress(&info, TRUE);
  for (int y = 0; y < rec->iHeight; ++y) {
    size_t offset = static_cast<size_t>(y) * rec->iWidth;
    for (int c = 0; c < rec->iChannels; ++c) {
      const unsigned char* src = rec->vChnl[c].data.data() + offset;
      for (int x = 0; x < rec->iWidth; ++x) row[static_cast<size_t>(x) * rec->iChannels + c] = src[x];
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return true;
}

void CloseMemJpeg(GdalFileRec* rec) {
  if (rec->sPath.empty() || rec->iChannels <= 0 || rec->iWidth <= 0 || rec->iHeight <= 0) return;
  rec->sTempPath = TempBeside(rec->sPath);
  FILE* out = rec->sTempPath.empty() ? nullptr : std::fopen(rec->sTempPath.c_str(), "wb");
  if (!out) {
    GdalSetLastError("Cannot create file '" + rec->sPath + "'");
    Discard(rec);
    return;
  }
  bool ok = WriteJpeg(rec, out);
  if (std::fclose(out) != 0 && ok) {
    GdalSetLastError("Can't write '" + rec->sPath + "'");
    ok = false;
  }
  if (ok) Commit(rec);
  else Discard(rec);
}

// ---- 8BIT_PNG: one band with a colour table ----

GDALDatasetH ToPaletteImage(GdalFileRec* rec) {
  GDALDatasetH src = rec->hDS;
  int bands = GDALGetRasterCount(src);
  if (bands != 3 && bands != 4) return nullptr;
  int width = GDALGetRasterXSize(src);
  int height = GDALGetRasterYSize(src);
  GDALDriverH mem = GDALGetDriverByName("MEM");
  if (!mem) {
    GdalSetLastError("could not find in-memory driver");
    return nullptr;
  }
  GDALDatasetH out = GDALCreate(mem, rec->sPath.c_str(), width, height, 1, GDT_Byte, nullptr);
  if (!out) {
    GdalSetLastErrorFromCPL();
    return nullptr;
  }
  const char* prj = GDALGetProjectionRef(src);
  if (prj && *prj) GDALSetProjection(out, prj);
  double transform[6];
  if (GDALGetGeoTransform(src, transform) == CE_None) GDALSetGeoTransform(out, transform);

  GDALColorTableH colours = GDALCreateColorTable(GPI_RGB);
  std::vector<std::vector<unsigned char>> rows(bands, std::vector<unsigned char>(width));
  std::vector<unsigned char> indices(width);
  std::unordered_map<uint32_t, int> known;
  bool ok = true;
  for (int y = 0; y < height && ok; ++y) {
    for (int b = 0; b < bands && ok; ++b)
      ok = GDALRasterIO(GDALGetRasterBand(src, b + 1), GF_Read, 0, y, width, 1, rows[b].data(), width, 1, GDT_Byte, 0,
                        0) == CE_None;
    if (!ok) {
      GdalSetLastErrorFromCPL();
      break;
    }
    for (int x = 0; x < width; ++x) {
      uint32_t key = rows[0][x] | (rows[1][x] << 8) | (static_cast<uint32_t>(rows[2][x]) << 16);
      if (bands == 4) key |= static_cast<uint32_t>(rows[3][x]) << 24;
      auto found = known.find(key);
      int index;
      if (found != known.end()) index = found->second;
      else {
        index = static_cast<int>(known.size());
        if (index >= 256) {
          GdalSetLastError("Image '" + rec->sPath + "' has more than 256 colours: can't write it as 8BIT_PNG");
          ok = false;
          break;
        }
        known.emplace(key, index);
        GDALColorEntry entry{rows[0][x], rows[1][x], rows[2][x], static_cast<short>(bands == 4 ? rows[3][x] : 255)};
        GDALSetColorEntry(colours, index, &entry);
      }
      indices[x] = static_cast<unsigned char>(index);
    }
    if (ok && GDALRasterIO(GDALGetRasterBand(out, 1), GF_Write, 0, y, width, 1, indices.data(), width, 1, GDT_Byte,
                           0, 0) != CE_None) {
      GdalSetLastErrorFromCPL();
      ok = false;
    }
  }
  if (ok) GDALSetRasterColorTable(GDALGetRasterBand(out, 1), colours);
  GDALDestroyColorTable(colours);
  if (!ok) {
    GDALClose(out);
    return nullptr;
  }
  return out;
}

bool CopyAtClose(GdalFileRec* rec) {
  GDALDriverH driver = GDALGetDriverByName(rec->sGdalDrvr.c_str());
  if (!driver) {
    GdalSetLastError("No driver found for format '" + rec->sGdalDrvr + "'");
    return false;
  }
  GDALDatasetH source = rec->hDS;
  GDALDatasetH converted = nullptr;
  if (rec->sFrmtId == "8BIT_PNG") {
    converted = ToPaletteImage(rec);
    if (!converted) {
      if (GdalGetLastError().empty()) GdalSetLastError("Image '" + rec->sPath + "' needs 3 or 4 channels for 8BIT_PNG");
      return false;
    }
    source = converted;
  }
  rec->sTempPath = TempBeside(rec->sPath);
  bool ok = !rec->sTempPath.empty();
  if (!ok) GdalSetLastError("Cannot create file '" + rec->sPath + "'");
  if (ok) {
    CPLErrorReset();
    GDALDatasetH copy = GDALCreateCopy(driver, rec->sTempPath.c_str(), source, TRUE, nullptr, nullptr, nullptr);
    if (copy) GDALClose(copy);
    ok = copy && CPLGetLastErrorType() != CE_Failure && CPLGetLastErrorType() != CE_Fatal;
    if (!ok) GdalSetLastErrorFromCPL();
  }
  if (converted) GDALClose(converted);
  if (ok) ok = Commit(rec);
  else Discard(rec);
  return ok;
}

} // namespace

GDAL_EXPORT void* PXL_DRIVER_Create(const char* path, int channels, int width, int height, int type,
                                    const char* format, double llx, double lly, double res, const char* csName,
                                    int csUnit, const char* prj, bool) {
  CPLErrorReset();
  if (!path) return nullptr;
  bool jpg = format && strcasecmp(format, "jpg") == 0;
  // libjpeg's limit holds for the in-memory record as well.
  if (jpg && (width > kJpegMaxSide || height > kJpegMaxSide)) {
    GdalSetLastError(std::string(CPLSPrintf("Image size (%dx%d) is too large for %s format.", width, height, format)));
    return nullptr;
  }
  if (!CanWriteAt(path)) {
    GdalSetLastError(std::string("Cannot create file '") + path + "'");
    return nullptr;
  }
  if (width <= 0 || height <= 0 || channels <= 0) {
    GdalSetLastError(std::string(CPLSPrintf("Invalid image size (%dx%d, %d channels) for '%s'", width, height,
                                            channels, path)));
    return nullptr;
  }

  if (jpg && type == 1 && (channels == 1 || channels == 3) &&
      static_cast<int64_t>(channels) * width * height < kMemJpegLimit) {
    auto* rec = new GdalFileRec;
    rec->bDataset = false;
    rec->sPath = path;
    rec->sFrmtId = format;
    rec->iChannels = channels;
    rec->iWidth = width;
    rec->iHeight = height;
    rec->vChnl.resize(channels);
    for (auto& c : rec->vChnl) c.data.assign(static_cast<size_t>(width) * height, 0);
    return rec;
  }

  const GdalFrmt* frmt = FindFrmt(format);
  if (!frmt) return nullptr;
  const char* drvName = frmt->bCopyOnClose ? "MEM" : frmt->pszGdalDrvr;
  GDALDriverH driver = GDALGetDriverByName(drvName);
  if (!driver) {
    GdalSetLastError(std::string("No driver found for format '") + frmt->pszGdalDrvr + "'");
    return nullptr;
  }

  int bytes = 1;
  GDALDataType gtype = ToGdalType(type, bytes);
  std::string id = frmt->pszId;
  if (id == "PREVIEW_TIF" && (gtype == GDT_UInt32 || gtype == GDT_Int32 || gtype == GDT_Float32)) gtype = GDT_CInt16;
  CPLStringList options;
  if (id == "STD_TIF") {
    options.AddString("INTERLEAVE=PIXEL");
    options.AddString("PROFILE=BASELINE");
  } else if (id == "INTRN_TIF" || id == "PREVIEW_TIF") {
    if (static_cast<int64_t>(bytes) * width * height >= (int64_t(1) << 31)) options.AddString("BIGTIFF=YES");
    options.AddString("TILED=YES");
    options.AddString("COMPRESS=DEFLATE");
    options.AddString("ZLEVEL=6");
    options.AddString("INTERLEAVE=BAND");
  }

  auto* rec = new GdalFileRec;
  rec->sPath = path;
  rec->bCopyOnClose = frmt->bCopyOnClose;
  rec->sGdalDrvr = frmt->pszGdalDrvr;
  rec->sFrmtId = format;
  std::string target = path;
  if (!frmt->bCopyOnClose) {
    rec->sTempPath = TempBeside(path);
    if (rec->sTempPath.empty()) {
      GdalSetLastError(std::string("Cannot create file '") + path + "'");
      delete rec;
      return nullptr;
    }
    target = rec->sTempPath;
  }
  CPLErrorReset();
  rec->hDS = GDALCreate(driver, target.c_str(), width, height, channels, gtype, options.List());
  if (!rec->hDS) {
    GdalSetLastErrorFromCPL();
    Discard(rec);
    delete rec;
    return nullptr;
  }
  SetCoordinateSystem(rec->hDS, csName, csUnit, prj);
  double transform[6] = {llx, res, 0.0, lly + height * res, 0.0, -res};
  GDALSetGeoTransform(rec->hDS, transform);
  return rec;
}

GDAL_EXPORT int PXL_DRIVER_WriteBlock(void* handle, int channel, int x, int y, int width, int height,
                                      const void* data) {
  auto* rec = static_cast<GdalFileRec*>(handle);
  if (!rec) return 1;
  if (!rec->bDataset) {
    if (channel < 0 || channel >= rec->iChannels || x < 0 || y < 0 || width < 0 || height < 0 || !data ||
        static_cast<int64_t>(x) + width > rec->iWidth || static_cast<int64_t>(y) + height > rec->iHeight)
      return 1;
    auto* dst = rec->vChnl[channel].data.data();
    auto* src = static_cast<const unsigned char*>(data);
    for (int r = 0; r < height; ++r)
      std::memcpy(dst + static_cast<size_t>(y + r) * rec->iWidth + x, src + static_cast<size_t>(r) * width, width);
    return 0;
  }
  CPLErrorReset();
  GDALRasterBandH band = GdalChnlBand(rec, channel);
  if (!band || !data || width < 1 || height < 1 || x < 0 || y < 0 ||
      static_cast<int64_t>(x) + width > GDALGetRasterBandXSize(band) ||
      static_cast<int64_t>(y) + height > GDALGetRasterBandYSize(band))
    return 1;
  GDALDataType type = GDALGetRasterDataType(band);
  if (type == GDT_Unknown) return 1;
  CPLErr result = GDALRasterIO(band, GF_Write, x, y, width, height, const_cast<void*>(data), width, height, type, 0, 0);
  if (result == CE_Failure || result == CE_Fatal || CPLGetLastErrorType() == CE_Failure ||
      CPLGetLastErrorType() == CE_Fatal) {
    GdalSetLastErrorFromCPL();
    return 1;
  }
  return 0;
}

GDAL_EXPORT void PXL_DRIVER_Close(void* handle) {
  auto* rec = static_cast<GdalFileRec*>(handle);
  if (!rec) return;
  CPLErrorReset();
  if (!rec->bDataset) {
    CloseMemJpeg(rec);
  } else if (rec->bCopyOnClose) {
    CopyAtClose(rec);
    if (rec->hDS) GDALClose(rec->hDS);
  } else if (rec->hDS) {
    GDALClose(rec->hDS);
    if (!rec->sTempPath.empty()) {
      if (CPLGetLastErrorType() == CE_Failure || CPLGetLastErrorType() == CE_Fatal) {
        GdalSetLastErrorFromCPL();
        Discard(rec);
      } else {
        Commit(rec);
      }
    }
  }
  delete rec;
}
