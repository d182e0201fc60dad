// The entry points of the HTML table writer: one write-only format; the read
// entries are stubs.
#include "dataif/tbx/TBXTypes.h"
#include "drivers/tbxplug_html/HtmlTblFile.h"

#include <charconv>
#include <string>
#include <cstring>

#define HTML_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

HtmlTblFile* Table(void* handle) { return static_cast<HtmlTblFile*>(handle); }

bool Put(void* handle, std::string_view text) {
  if (!handle) {
    HtmlLastError() = "No table";
    return false;
  }
  return Table(handle)->PutCell(text);
}

} // namespace

HTML_EXPORT const char* TBX_DRVR_GetAttrString(const char* key) {
  if (!key) return nullptr;
  if (std::strcmp(key, "TBX_Drvr_Info") == 0) return "VYR HTML table write driver v0.9";
  if (std::strcmp(key, "TBX_Drvr_Id") == 0) return "HTML_TABLE";
  return nullptr;
}

HTML_EXPORT const char* TBX_DRVR_GetFormatID(int index) { return index == 0 ? "HTML" : nullptr; }
HTML_EXPORT const char* TBX_DRVR_GetFormatName(int index) { return index == 0 ? "HTML-File" : nullptr; }
HTML_EXPORT const char* TBX_DRVR_GetFormatExtn(int index) { return index == 0 ? "*.htm" : nullptr; }
HTML_EXPORT int TBX_DRVR_GetFormatCaps(int index, int access) { return index == 0 && access == 1 ? 1 : 0; }
HTML_EXPORT bool TBX_DRVR_GetTBXFormatCaps(int index, int access) { return index == 0 && access == 1; }
HTML_EXPORT const char* TBX_DRVR_GetLastError() { return HtmlLastError().c_str(); }

HTML_EXPORT void* TBX_DRVR_Create(const char* path, const char* /*options*/) {
  HtmlLastError().clear();
  auto* table = new HtmlTblFile;
  if (table->Create(path)) return table;
  delete table;
  return nullptr;
}

HTML_EXPORT void* TBX_DRVR_Open(const char* /*path*/, const char* /*options*/) { return nullptr; }

HTML_EXPORT void TBX_DRVR_Close(void* handle) {
  HtmlLastError().clear();
  if (HtmlTblFile* table = Table(handle)) {
    table->Finish();
    delete table;
  }
}

HTML_EXPORT void TBX_DRVR_InitTable(void* handle, int rows, int cols) {
  if (HtmlTblFile* table = Table(handle)) {
    table->Clear();
    table->SetNumCol(cols);
    table->AddRows(rows);
  }
}

HTML_EXPORT bool TBX_DRVR_AddCol(void* handle, const TBXColDef* /*def*/) {
  if (!handle) return false;
  Table(handle)->AddCol();
  return true;
}

HTML_EXPORT void TBX_DRVR_AddRow(void* handle) {
  if (HtmlTblFile* table = Table(handle)) table->AddRows(1);
}

HTML_EXPORT bool TBX_DRVR_WriteInt(void* handle, int value) { return Put(handle, std::to_string(value)); }

HTML_EXPORT bool TBX_DRVR_WriteDouble(void* handle, double value) {
  // "%f" in the C locale.
  char text[512];
  auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6).ptr;
  return Put(handle, std::string_view(text, static_cast<size_t>(end - text)));
}

HTML_EXPORT bool TBX_DRVR_WriteString(void* handle, const char* text) { return Put(handle, text ? text : ""); }

HTML_EXPORT const char* TBX_DRVR_GetColName(void*, int, int) { return nullptr; }
HTML_EXPORT int TBX_DRVR_GetColType(void*, int, int) { return 0; }
HTML_EXPORT int TBX_DRVR_ReadInt(void*, int, int, int) { return 0; }
HTML_EXPORT double TBX_DRVR_ReadDouble(void*, int, int, int) { return 0.0; }
HTML_EXPORT const char* TBX_DRVR_ReadString(void*, int, int, int) { return ""; }
