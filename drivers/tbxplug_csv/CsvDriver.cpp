// The entry points of the CSV table driver: formats, opening and creating files,
// and forwarding to their file objects.
#include "drivers/tbxplug_csv/CsvFileIO.h"

#include <cstring>

#define CSV_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

struct CsvFormat {
  const char* id;
  const char* name;
  const char* extn;
  bool tableRead;
};

const CsvFormat kFormats[] = {
    {"CSV", "CSV-File", "*.csv", true},
    {"TXT", "Text-File", "*.txt", false},
    {"TCSV", "CSV-File (Transposed)", "*.tcsv", false},
};
constexpr int kNumFormats = static_cast<int>(sizeof kFormats / sizeof kFormats[0]);

const CsvFormat* Format(int index) { return index >= 0 && index < kNumFormats ? &kFormats[index] : nullptr; }

ICsvFileIO* File(void* handle) { return static_cast<ICsvFileIO*>(handle); }

// A cell's file object positioned at the cell; null when there is none.
ICsvFileIO* AtCell(void* handle, int row, int col) {
  ICsvFileIO* file = File(handle);
  return file && file->Seek(row, col) ? file : nullptr;
}

bool NullHandle() {
  CsvLastError() = "No table";
  return false;
}

} // namespace

CSV_EXPORT const char* TBX_DRVR_GetAttrString(const char* key) {
  if (!key) return nullptr;
  if (std::strcmp(key, "TBX_Drvr_Info") == 0) return "VYR CSV driver v1.3";
  if (std::strcmp(key, "TBX_Drvr_Id") == 0) return "CSV";
  return nullptr;
}

CSV_EXPORT const char* TBX_DRVR_GetFormatID(int index) { return Format(index) ? Format(index)->id : nullptr; }
CSV_EXPORT const char* TBX_DRVR_GetFormatName(int index) { return Format(index) ? Format(index)->name : nullptr; }
CSV_EXPORT const char* TBX_DRVR_GetFormatExtn(int index) { return Format(index) ? Format(index)->extn : nullptr; }

CSV_EXPORT int TBX_DRVR_GetFormatCaps(int index, int access) {
  return Format(index) && access >= 0 && access <= 2 ? 1 : 0;
}

CSV_EXPORT bool TBX_DRVR_GetTBXFormatCaps(int index, int access) {
  const CsvFormat* format = Format(index);
  if (!format) return false;
  return access == 1 || (access == 0 && format->tableRead);
}

CSV_EXPORT const char* TBX_DRVR_GetLastError() { return CsvLastError().c_str(); }

CSV_EXPORT void* TBX_DRVR_Open(const char* path, const char* options) {
  CsvLastError().clear();
  bool append = options && std::strstr(options, "-a");
  bool noLock = options && std::strstr(options, "-nolock");
  ICsvFileIO* file = MakeCsvFileIO(path, append ? 1 : 0, noLock);
  if (append ? file->OpenWrite(true) : file->OpenRead()) return file;
  // Destroying it reports what it recorded.
  delete file;
  return nullptr;
}

CSV_EXPORT void* TBX_DRVR_Create(const char* path, const char* /*options*/) {
  CsvLastError().clear();
  ICsvFileIO* file = MakeCsvFileIO(path, 1, false);
  if (file->OpenWrite(false)) return file;
  delete file;
  return nullptr;
}

CSV_EXPORT void TBX_DRVR_Close(void* handle) {
  CsvLastError().clear();
  if (ICsvFileIO* file = File(handle)) {
    file->Close();
    delete file;
  }
}

CSV_EXPORT void TBX_DRVR_InitTable(void* handle, int rows, int cols) {
  if (ICsvFileIO* file = File(handle)) file->InitTable(rows, cols);
}

CSV_EXPORT int TBX_DRVR_GetNumRow(void* handle, int) { return handle ? File(handle)->GetNumRow() : 0; }
CSV_EXPORT int TBX_DRVR_GetNumCol(void* handle, int) { return handle ? File(handle)->GetNumCol() : 0; }
CSV_EXPORT bool TBX_DRVR_IsRowValid(void* handle, int row, int) { return handle && File(handle)->IsRowValid(row); }

CSV_EXPORT const char* TBX_DRVR_GetColName(void* handle, int col, int) {
  return handle ? File(handle)->GetColName(col).GetStr() : nullptr;
}

CSV_EXPORT int TBX_DRVR_GetColType(void* handle, int col, int) { return handle ? File(handle)->GetColType(col) : 0; }

CSV_EXPORT bool TBX_DRVR_AddCol(void* handle, const TBXColDef* def) {
  if (!handle) return NullHandle();
  if (!def) {
    CsvLastError() = "No column definition";
    return false;
  }
  return File(handle)->AddCol(def->pszName ? def->pszName : "", def->eType);
}

CSV_EXPORT void TBX_DRVR_AddRow(void* handle) {
  if (ICsvFileIO* file = File(handle)) file->AddRow();
}

CSV_EXPORT int TBX_DRVR_ReadInt(void* handle, int row, int col, int) {
  ICsvFileIO* file = AtCell(handle, row, col);
  return file ? file->ReadInt() : 0;
}

CSV_EXPORT double TBX_DRVR_ReadDouble(void* handle, int row, int col, int) {
  ICsvFileIO* file = AtCell(handle, row, col);
  return file ? file->ReadDouble() : 0.0;
}

CSV_EXPORT const char* TBX_DRVR_ReadString(void* handle, int row, int col, int) {
  ICsvFileIO* file = AtCell(handle, row, col);
  return file ? file->ReadString() : nullptr;
}

CSV_EXPORT bool TBX_DRVR_WriteInt(void* handle, int value) { return handle ? File(handle)->WriteInt(value) : NullHandle(); }

CSV_EXPORT bool TBX_DRVR_WriteDouble(void* handle, double value) {
  return handle ? File(handle)->WriteDouble(value) : NullHandle();
}

CSV_EXPORT bool TBX_DRVR_WriteString(void* handle, const char* text) {
  return handle ? File(handle)->WriteString(text ? text : "") : NullHandle();
}
