// GDAL raster driver as a table driver: the raster attribute table of a band, read and
// written through the handles of the raster side.
#include "drivers/pxlplug_gdal/GdalDriver.h"

#include "dataif/tbx/TBXTypes.h"

#include <cpl_error.h>
#include <gdal.h>

#include <cstring>

namespace {

// The handle's table, fetched once from the band first named.
GDALRasterAttributeTableH Table(GdalFileRec* rec, int band) {
  if (!rec || !rec->hDS) return nullptr;
  if (!rec->hRAT) {
    GDALRasterBandH b = GdalChnlBand(rec, band < 0 ? 0 : band);
    if (b) rec->hRAT = GDALGetDefaultRAT(b);
  }
  return rec->hRAT;
}

GdalFileRec* Rec(void* handle) { return static_cast<GdalFileRec*>(handle); }

bool WriteCell(void* handle, double value, int intValue, const char* text, int kind) {
  GdalFileRec* rec = Rec(handle);
  GDALRasterAttributeTableH table = Table(rec, 0);
  if (!table) return false;
  if (kind == 0) GDALRATSetValueAsInt(table, rec->iRow, rec->iCol, intValue);
  else if (kind == 1) GDALRATSetValueAsDouble(table, rec->iRow, rec->iCol, value);
  else GDALRATSetValueAsString(table, rec->iRow, rec->iCol, text ? text : "");
  ++rec->iCol;
  return true;
}

// Colour cells are fractions; GDAL shows the colour columns of some formats (Imagine)
// as integers 0 to 255, which are taken as they are.
int ReadColour(void* handle, int row, int column, int band) {
  GDALRasterAttributeTableH table = Table(Rec(handle), band);
  if (!table) return 0;
  if (GDALRATGetTypeOfCol(table, column) == GFT_Integer) return GDALRATGetValueAsInt(table, row, column);
  return static_cast<int>(GDALRATGetValueAsDouble(table, row, column) * 255);
}

bool WriteColour(void* handle, int value) {
  GdalFileRec* rec = Rec(handle);
  GDALRasterAttributeTableH table = Table(rec, 0);
  if (table && GDALRATGetTypeOfCol(table, rec->iCol) == GFT_Integer) return WriteCell(handle, 0, value, nullptr, 0);
  return WriteCell(handle, value / 255.0, 0, nullptr, 1);
}

} // namespace

GDAL_EXPORT bool TBX_DRVR_Init(const char*) {
  CPLSetErrorHandler(CPLQuietErrorHandler);
  GDALAllRegister();
  return true;
}

GDAL_EXPORT const char* TBX_DRVR_GetFormatID(int index) { return index == 0 ? "IMG" : nullptr; }
GDAL_EXPORT const char* TBX_DRVR_GetFormatName(int index) { return index == 0 ? "Erdas Imagine Images" : nullptr; }
GDAL_EXPORT const char* TBX_DRVR_GetFormatExtn(int index) { return index == 0 ? "*.img" : nullptr; }

GDAL_EXPORT int TBX_DRVR_GetFormatCaps(int index, int access) {
  if (index != 0) return 0;
  if (access == 0) return 1;
  if (access == 1) return 1;
  return 0;
}

GDAL_EXPORT const char* TBX_DRVR_GetAttrString(const char* key) {
  if (!key) return nullptr;
  if (std::strcmp(key, "TBX_Drvr_Info") == 0) return "VYR GDAL driver v1.7.2";
  if (std::strcmp(key, "TBX_Drvr_Id") == 0) return "GDAL";
  return nullptr;
}

GDAL_EXPORT void* TBX_DRVR_Open(const char* path, const char* options) { return PXL_DRIVER_Open(path, options); }

GDAL_EXPORT void* TBX_DRVR_Create(const char*, const char*) { return nullptr; }

GDAL_EXPORT void TBX_DRVR_Close(void* handle) {
  GdalFileRec* rec = Rec(handle);
  if (!rec) return;
  // A table the band owns is written by the band itself; a table built here is handed over.
  if (rec->bOwnRAT && rec->hRAT && rec->hDS && GDALGetRasterCount(rec->hDS) > 0)
    GDALSetDefaultRAT(GDALGetRasterBand(rec->hDS, 1), rec->hRAT);
  PXL_DRIVER_Close(handle);
}

GDAL_EXPORT int TBX_DRVR_GetNumRow(void* handle, int band) {
  GDALRasterAttributeTableH table = Table(Rec(handle), band);
  return table ? GDALRATGetRowCount(table) : 0;
}

GDAL_EXPORT int TBX_DRVR_GetNumCol(void* handle, int band) {
  GDALRasterAttributeTableH table = Table(Rec(handle), band);
  return table ? GDALRATGetColumnCount(table) : 0;
}

GDAL_EXPORT const char* TBX_DRVR_GetColName(void* handle, int column, int band) {
  GdalFileRec* rec = Rec(handle);
  GDALRasterAttributeTableH table = Table(rec, band);
  if (!table) return nullptr;
  const char* name = GDALRATGetNameOfCol(table, column);
  rec->sColName = name ? name : "";
  return rec->sColName.c_str();
}

GDAL_EXPORT int TBX_DRVR_GetColType(void* handle, int column, int band) {
  GDALRasterAttributeTableH table = Table(Rec(handle), band);
  if (!table) return 0;
  switch (GDALRATGetTypeOfCol(table, column)) {
  case GFT_Integer: return eTBXColInt;
  case GFT_Real: return eTBXColDouble;
  case GFT_String: return eTBXColString;
  default: return eTBXColNone;
  }
}

GDAL_EXPORT int TBX_DRVR_ReadInt(void* handle, int row, int column, int band) {
  GDALRasterAttributeTableH table = Table(Rec(handle), band);
  return table ? GDALRATGetValueAsInt(table, row, column) : 0;
}

GDAL_EXPORT double TBX_DRVR_ReadDouble(void* handle, int row, int column, int band) {
  GDALRasterAttributeTableH table = Table(Rec(handle), band);
  return table ? GDALRATGetValueAsDouble(table, row, column) : 0.0;
}

GDAL_EXPORT const char* TBX_DRVR_ReadString(void* handle, int row, int column, int band) {
  GdalFileRec* rec = Rec(handle);
  GDALRasterAttributeTableH table = Table(rec, band);
  if (!table) return nullptr;
  const char* value = GDALRATGetValueAsString(table, row, column);
  rec->sStrValue = value ? value : "";
  return rec->sStrValue.c_str();
}

GDAL_EXPORT int TBX_DRVR_ReadRed(void* handle, int row, int column, int band) {
  return ReadColour(handle, row, column, band);
}
GDAL_EXPORT int TBX_DRVR_ReadGreen(void* handle, int row, int column, int band) {
  return ReadColour(handle, row, column, band);
}
GDAL_EXPORT int TBX_DRVR_ReadBlue(void* handle, int row, int column, int band) {
  return ReadColour(handle, row, column, band);
}

GDAL_EXPORT void TBX_DRVR_InitTable(void* handle, int rows, int) {
  GdalFileRec* rec = Rec(handle);
  if (!rec || !rec->hDS || GDALGetRasterCount(rec->hDS) < 1) return;
  GDALRasterBandH band = GDALGetRasterBand(rec->hDS, 1);
  GDALRasterAttributeTableH table = GDALCreateRasterAttributeTable();
  if (rec->bOwnRAT && rec->hRAT) GDALDestroyRasterAttributeTable(rec->hRAT);
  rec->bOwnRAT = table != nullptr;
  rec->hRAT = table ? table : GDALGetDefaultRAT(band);
  if (table && rows > 0) GDALRATSetRowCount(table, rows);
  rec->iRow = -1;
  rec->iCol = 0;
}

GDAL_EXPORT bool TBX_DRVR_AddCol(void* handle, const TBXColDef* column) {
  GDALRasterAttributeTableH table = Table(Rec(handle), 0);
  if (!table || !column || !column->pszName) return false;
  std::string name = column->pszName;
  for (char& c : name)
    if (c == ':') c = '>';
  if (name.size() > 63) {
    for (int pass = 0; pass < 2; ++pass)
      for (size_t at = name.find("  "); at != std::string::npos; at = name.find("  ", at + 1)) name.erase(at, 1);
    if (name.size() > 63) name = "..." + name.substr(name.size() - 60);
  }
  GDALRATFieldType type;
  switch (column->eType) {
  case eTBXColInt: type = GFT_Integer; break;
  case eTBXColDouble: type = GFT_Real; break;
  case eTBXColString: type = GFT_String; break;
  default: return false;
  }
  if (name == "Red" || name == "Green" || name == "Blue") type = GFT_Real;
  return GDALRATCreateColumn(table, name.c_str(), type, GFU_Generic) == CE_None;
}

GDAL_EXPORT void TBX_DRVR_AddRow(void* handle) {
  GdalFileRec* rec = Rec(handle);
  GDALRasterAttributeTableH table = Table(rec, 0);
  if (!table) return;
  ++rec->iRow;
  rec->iCol = 0;
  if (rec->iRow >= GDALRATGetRowCount(table)) GDALRATSetRowCount(table, rec->iRow + 1);
}

GDAL_EXPORT bool TBX_DRVR_WriteInt(void* handle, int value) { return WriteCell(handle, 0, value, nullptr, 0); }
GDAL_EXPORT bool TBX_DRVR_WriteDouble(void* handle, double value) { return WriteCell(handle, value, 0, nullptr, 1); }
GDAL_EXPORT bool TBX_DRVR_WriteString(void* handle, const char* value) { return WriteCell(handle, 0, 0, value, 2); }
GDAL_EXPORT bool TBX_DRVR_WriteRed(void* handle, int value) { return WriteColour(handle, value); }
GDAL_EXPORT bool TBX_DRVR_WriteGreen(void* handle, int value) { return WriteColour(handle, value); }
GDAL_EXPORT bool TBX_DRVR_WriteBlue(void* handle, int value) { return WriteColour(handle, value); }
