// gmxplug_shape, table side: dBase attribute tables read cell by cell and written
// column definitions first, then row by row through a write cursor.
#include "dataif/tbx/TBXTypes.h"
#include "drivers/gmxplug_shape/ShapeIO.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <strings.h>

namespace {

constexpr int kMaxNumericWidth = 32;
constexpr int kMaxDecimals = 16;
constexpr int kMaxTextWidth = 254;
constexpr size_t kNameLength = 10;

struct DbfTable {
  DBFHandle dbf = nullptr;
  int row = 0;
  int column = 0;
  std::string colName;
  std::unique_ptr<shape::FileSet> files; // null when the table is read
  std::string path;
};

bool Fail(const std::string& text) {
  shape::SetLastError(text);
  return false;
}

// One code point from UTF-8; an invalid byte is skipped and gives -1.
int NextCodePoint(const unsigned char*& at) {
  unsigned lead = *at++;
  if (lead < 0x80) return static_cast<int>(lead);
  int length = lead >= 0xC2 && lead <= 0xDF ? 1 : lead >= 0xE0 && lead <= 0xEF ? 2 : lead >= 0xF0 && lead <= 0xF4 ? 3 : 0;
  if (length == 0) return -1;
  int code = static_cast<int>(lead & (0x3F >> length));
  for (int i = 0; i < length; ++i) {
    if ((at[i] & 0xC0) != 0x80) return -1;
    code = (code << 6) | (at[i] & 0x3F);
  }
  at += length;
  return code;
}

bool NameTaken(DBFHandle dbf, const std::string& name) {
  int count = DBFGetFieldCount(dbf);
  for (int i = 0; i < count; ++i) {
    char existing[XBASE_FLDNAME_LEN_READ + 1] = {};
    DBFGetFieldInfo(dbf, i, existing, nullptr, nullptr);
    if (strcasecmp(existing, name.c_str()) == 0) return true;
  }
  return false;
}

// The dBase field name of a column: code points 0x80 to 0xFF lose 0x80, higher ones
// are dropped, a space becomes '_', and only letters, digits and '_' stay, at most
// ten; an empty name becomes FIELD<column>; a name in use is cut and numbered.
std::string FieldName(DBFHandle dbf, const char* column) {
  std::string name;
  const auto* at = reinterpret_cast<const unsigned char*>(column ? column : "");
  while (*at && name.size() < kNameLength) {
    int code = NextCodePoint(at);
    if (code < 0 || code > 0xFF) continue;
    if (code >= 0x80) code -= 0x80;
    if (code == ' ') code = '_';
    bool keep = (code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9') || code == '_';
    if (keep) name += static_cast<char>(code);
  }
  if (name.empty()) name = "FIELD" + std::to_string(DBFGetFieldCount(dbf) + 1);
  std::string unique = name;
  for (int n = 1; NameTaken(dbf, unique); ++n) {
    std::string suffix = "_" + std::to_string(n);
    unique = name.substr(0, kNameLength - suffix.size()) + suffix;
  }
  return unique;
}

DBFFieldType FieldType(int columnType) {
  switch (columnType) {
  case eTBXColInt: return FTInteger;
  case eTBXColDouble: return FTDouble;
  case eTBXColString: return FTString;
  default: return FTLogical;
  }
}

int ColumnType(DBFFieldType type) {
  switch (type) {
  case FTInteger: return eTBXColInt;
  case FTDouble: return eTBXColDouble;
  default: return eTBXColString;
  }
}

DbfTable* Table(void* handle) { return static_cast<DbfTable*>(handle); }

bool InRange(const DbfTable* table, int row, int column) {
  return table && row >= 0 && row < DBFGetRecordCount(table->dbf) && column >= 0 &&
         column < DBFGetFieldCount(table->dbf);
}

// The cursor's cell made ready for a write: false (and nothing written) without
// a row, past the last field or on a table that is read.
bool CursorCell(DbfTable* table) {
  if (!table) return Fail("No dBase table to write to");
  if (!table->files) return Fail("Can't write to dBase file '" + table->path + "': it is open for reading");
  if (table->files->Failed()) return Fail(table->files->Failure());
  if (table->row < 0) return Fail("Can't write to dBase file '" + table->path + "' before a row is added");
  int fields = DBFGetFieldCount(table->dbf);
  if (table->column >= fields)
    return Fail("Can't write column " + std::to_string(table->column + 1) + " of dBase file '" + table->path +
                "': it has " + std::to_string(fields) + " fields");
  // Rows added without a write exist as empty records.
  shape::HookScope scope(table->files.get());
  for (int record = DBFGetRecordCount(table->dbf); record < table->row; ++record)
    DBFWriteNULLAttribute(table->dbf, record, 0);
  return !table->files->Failed() || Fail(table->files->Failure());
}

// The result of a write into the cursor's cell; the cursor moves on either way.
bool Written(DbfTable* table, bool ok) {
  table->column++;
  if (table->files->Failed()) return Fail(table->files->Failure());
  return ok;
}

std::string FieldNameAt(DbfTable* table, int column) {
  char name[XBASE_FLDNAME_LEN_READ + 1] = {};
  DBFGetFieldInfo(table->dbf, column, name, nullptr, nullptr);
  return name;
}

// A number into a numeric field, formatted in the C locale the way dBase right-aligns it;
// non-finite numbers are NULL, and so are numbers too wide for the field (false).
bool WriteNumber(DbfTable* table, double value) {
  int width = 0, decimals = 0;
  DBFGetFieldInfo(table->dbf, table->column, nullptr, &width, &decimals);
  if (!std::isfinite(value)) return DBFWriteNULLAttribute(table->dbf, table->row, table->column) != 0;
  char digits[400];
  auto result = std::to_chars(digits, digits + sizeof(digits), value, std::chars_format::fixed, decimals);
  int length = result.ec == std::errc() ? static_cast<int>(result.ptr - digits) : width + 1;
  if (length > width) {
    DBFWriteNULLAttribute(table->dbf, table->row, table->column);
    char shortest[64];
    auto end = std::to_chars(shortest, shortest + sizeof(shortest), value).ptr;
    return Fail("The number " + std::string(shortest, end) + " does not fit field '" + FieldNameAt(table, table->column) +
                "' of " + std::to_string(width) + " characters with " + std::to_string(decimals) + " decimals");
  }
  std::string cell(static_cast<size_t>(width - length), ' ');
  cell.append(digits, static_cast<size_t>(length));
  return DBFWriteAttributeDirectly(table->dbf, table->row, table->column, cell.data()) != 0;
}

// A text into a character field, cut at a character boundary to the field's width.
bool WriteText(DbfTable* table, const char* text) {
  std::string value(text ? text : "");
  int width = 0;
  DBFGetFieldInfo(table->dbf, table->column, nullptr, &width, nullptr);
  size_t limit = static_cast<size_t>(std::clamp(width, 0, kMaxTextWidth));
  bool fits = value.size() <= limit || limit == static_cast<size_t>(kMaxTextWidth);
  if (value.size() > limit) {
    size_t cut = limit;
    while (cut > 0 && (static_cast<unsigned char>(value[cut]) & 0xC0) == 0x80) --cut;
    value.resize(cut);
  }
  bool ok = DBFWriteStringAttribute(table->dbf, table->row, table->column, value.c_str()) != 0;
  if (ok && !fits)
    return Fail("The text was cut to the " + std::to_string(limit) + " characters of field '" +
                FieldNameAt(table, table->column) + "'");
  return ok;
}

// A number as the field's type takes it.
bool WriteValue(DbfTable* table, double value, const std::string& asText) {
  shape::HookScope scope(table->files.get());
  switch (DBFGetNativeFieldType(table->dbf, table->column)) {
  case 'N':
  case 'F': return WriteNumber(table, value);
  case 'L':
    if (!std::isfinite(value)) return DBFWriteNULLAttribute(table->dbf, table->row, table->column) != 0;
    return DBFWriteLogicalAttribute(table->dbf, table->row, table->column, value != 0 ? 'T' : 'F') != 0;
  default: return WriteText(table, asText.c_str());
  }
}

std::string Shortest(double value) {
  if (!std::isfinite(value)) return std::string();
  char text[64];
  auto end = std::to_chars(text, text + sizeof(text), value).ptr;
  return std::string(text, end);
}

DbfTable* MakeTable(const char* path, bool create) {
  if (!path || !*path) {
    Fail("No dBase file name");
    return nullptr;
  }
  auto table = std::make_unique<DbfTable>();
  table->path = path;
  if (create) {
    table->files = std::make_unique<shape::FileSet>(path);
    shape::HookScope scope(table->files.get());
    // The code page file beside it makes readers take the texts as UTF-8.
    table->dbf = DBFCreateLL(table->files->TmpName(".dbf").c_str(), "UTF-8", shape::Hooks());
    table->row = -1;
  } else {
    table->dbf = DBFOpenLL(path, "rb", shape::Hooks());
  }
  if (!table->dbf) {
    if (!table->files || !table->files->Failed())
      Fail(std::string(create ? "Can't create dBase file '" : "Can't open dBase file '") + path + "'");
    return nullptr;
  }
  return table.release();
}

} // namespace

SHAPE_EXPORT const char* TBX_DRVR_GetAttrString(const char* key) {
  if (!key) return nullptr;
  if (std::strcmp(key, "TBX_Drvr_Info") == 0) return "VYR DBase driver v1.1";
  if (std::strcmp(key, "TBX_Drvr_Id") == 0) return "DBase";
  return nullptr;
}

SHAPE_EXPORT const char* TBX_DRVR_GetFormatID(int index) { return index == 0 ? "DBF" : nullptr; }

SHAPE_EXPORT const char* TBX_DRVR_GetFormatName(int index) { return index == 0 ? "DBase Database File" : nullptr; }

SHAPE_EXPORT const char* TBX_DRVR_GetFormatExtn(int index) { return index == 0 ? "*.dbf" : nullptr; }

SHAPE_EXPORT int TBX_DRVR_GetFormatCaps(int index, int kind) { return index == 0 && (kind == 0 || kind == 1) ? 1 : 0; }

SHAPE_EXPORT const char* TBX_DRVR_GetLastError() { return shape::LastError(); }

SHAPE_EXPORT void* TBX_DRVR_Open(const char* path, const char* /*options*/) { return MakeTable(path, false); }

SHAPE_EXPORT void* TBX_DRVR_Create(const char* path, const char* /*options*/) { return MakeTable(path, true); }

// Closes the dBase file, then frees the handle; a written table then replaces
// the target, unless a write failed. The thread's last error is empty afterwards
// when all went well.
SHAPE_EXPORT void TBX_DRVR_Close(void* handle) {
  DbfTable* table = Table(handle);
  if (!table) return;
  shape::SetLastError("");
  {
    shape::HookScope scope(table->files.get());
    // The last row added exists even when nothing was written to it.
    if (table->files && table->row >= 0 && DBFGetFieldCount(table->dbf) > 0)
      for (int record = DBFGetRecordCount(table->dbf); record <= table->row; ++record)
        DBFWriteNULLAttribute(table->dbf, record, 0);
    DBFClose(table->dbf);
  }
  if (table->files) table->files->Commit({".cpg", ".dbf"});
  delete table;
}

SHAPE_EXPORT void TBX_DRVR_InitTable(void* /*handle*/, int /*rows*/, int /*columns*/) {}

SHAPE_EXPORT int TBX_DRVR_GetNumRow(void* handle, int /*table*/) {
  return handle ? DBFGetRecordCount(Table(handle)->dbf) : 0;
}

SHAPE_EXPORT int TBX_DRVR_GetNumCol(void* handle, int /*table*/) {
  return handle ? DBFGetFieldCount(Table(handle)->dbf) : 0;
}

SHAPE_EXPORT const char* TBX_DRVR_GetColName(void* handle, int column, int /*table*/) {
  DbfTable* table = Table(handle);
  if (!table) return nullptr;
  table->colName.assign(1024, '\0');
  DBFGetFieldInfo(table->dbf, column, table->colName.data(), nullptr, nullptr);
  return table->colName.c_str();
}

SHAPE_EXPORT int TBX_DRVR_GetColType(void* handle, int column, int /*table*/) {
  DbfTable* table = Table(handle);
  if (!table) return eTBXColNone;
  return ColumnType(DBFGetFieldInfo(table->dbf, column, nullptr, nullptr, nullptr));
}

SHAPE_EXPORT bool TBX_DRVR_AddCol(void* handle, const TBXColDef* def) {
  DbfTable* table = Table(handle);
  if (!table || !def) return Fail("No dBase table or no column to add");
  if (!table->files) return Fail("Can't add a column to dBase file '" + table->path + "': it is open for reading");
  DBFFieldType type = FieldType(def->eType);
  int width = def->nWidth;
  int decimals = def->nPrecision;
  switch (type) {
  case FTInteger:
    width = width >= 1 ? std::min(width, kMaxNumericWidth) : kMaxNumericWidth;
    decimals = 0;
    break;
  case FTDouble:
    width = width >= 1 ? std::min(width, kMaxNumericWidth) : kMaxNumericWidth;
    if (decimals == -1 || decimals > kMaxDecimals) decimals = kMaxDecimals;
    decimals = std::max(std::min(decimals, width - 1), 0);
    break;
  case FTString:
    width = width >= 1 ? std::min(width, kMaxTextWidth) : kMaxTextWidth;
    decimals = 0;
    break;
  default: break;
  }
  std::string name = FieldName(table->dbf, def->pszName);
  shape::HookScope scope(table->files.get());
  if (DBFAddField(table->dbf, name.c_str(), type, width, decimals) < 0)
    return Fail("Can't add field '" + name + "' to dBase file '" + table->path + "'");
  return true;
}

SHAPE_EXPORT void TBX_DRVR_AddRow(void* handle) {
  DbfTable* table = Table(handle);
  if (!table) return;
  table->row++;
  table->column = 0;
}

SHAPE_EXPORT int TBX_DRVR_ReadInt(void* handle, int row, int column, int /*table*/) {
  DbfTable* table = Table(handle);
  return InRange(table, row, column) ? DBFReadIntegerAttribute(table->dbf, row, column) : 0;
}

SHAPE_EXPORT double TBX_DRVR_ReadDouble(void* handle, int row, int column, int /*table*/) {
  DbfTable* table = Table(handle);
  return InRange(table, row, column) ? DBFReadDoubleAttribute(table->dbf, row, column) : 0.0;
}

SHAPE_EXPORT const char* TBX_DRVR_ReadString(void* handle, int row, int column, int /*table*/) {
  DbfTable* table = Table(handle);
  return InRange(table, row, column) ? DBFReadStringAttribute(table->dbf, row, column) : nullptr;
}

SHAPE_EXPORT bool TBX_DRVR_WriteInt(void* handle, int value) {
  DbfTable* table = Table(handle);
  if (!CursorCell(table)) {
    if (table) table->column++;
    return false;
  }
  return Written(table, WriteValue(table, value, std::to_string(value)));
}

SHAPE_EXPORT bool TBX_DRVR_WriteDouble(void* handle, double value) {
  DbfTable* table = Table(handle);
  if (!CursorCell(table)) {
    if (table) table->column++;
    return false;
  }
  return Written(table, WriteValue(table, value, Shortest(value)));
}

SHAPE_EXPORT bool TBX_DRVR_WriteString(void* handle, const char* text) {
  DbfTable* table = Table(handle);
  if (!CursorCell(table)) {
    if (table) table->column++;
    return false;
  }
  bool ok;
  {
    shape::HookScope scope(table->files.get());
    ok = DBFGetNativeFieldType(table->dbf, table->column) == 'C'
             ? WriteText(table, text)
             : DBFWriteStringAttribute(table->dbf, table->row, table->column, text ? text : "") != 0;
  }
  return Written(table, ok);
}
