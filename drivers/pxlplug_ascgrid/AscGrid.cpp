// ESRI ASCII grid raster driver: single-channel grids with a keyword header and the
// cell values as text, rows from top to bottom; read through an index of row starts.
#include "drivers/pxlplug_ascgrid/AscGrid.h"

#include "dataif/pxl/PXLAttrKeys.h"
#include "found/pxl/PXLTypes.h"

#include <atomic>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#define ASC_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr char kFormatId[] = "ASC";
constexpr char kFormatName[] = "ESRI ASCII GRID Files";
constexpr char kFormatExtn[] = "*.asc";
constexpr unsigned kAllTypes = 0x3f;
constexpr int kMaxToken = 128;

std::atomic<const char*> lastError{nullptr};

void SetError(const char* text) { lastError.store(text); }

bool IsBlank(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Reads the next blank-separated token (at most kMaxToken characters, longer ones
// are cut) and the one blank after it. False at the end of the file.
bool ReadToken(FILE* f, char* token) {
  int c;
  do c = std::getc(f);
  while (c != EOF && IsBlank(c));
  if (c == EOF) return false;
  int n = 0;
  while (c != EOF && !IsBlank(c)) {
    if (n < kMaxToken) token[n++] = static_cast<char>(c);
    c = std::getc(f);
  }
  token[n] = 0;
  return true;
}

// Numbers are read in the C notation whatever the process locale.
template <typename T> bool ParseNumber(const char* text, T& value) {
  if (*text == '+') ++text;
  const char* end = text + std::strlen(text);
  auto [ptr, ec] = std::from_chars(text, end, value);
  return ec == std::errc() && ptr == end;
}

bool ParseDouble(const char* text, double& value) { return ParseNumber(text, value); }

void AppendNumber(std::string& out, double value, int precision) {
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, precision);
  out.append(buf, res.ptr);
}

template <typename T> void AppendInt(std::string& out, T value) {
  char buf[32];
  auto res = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, res.ptr);
}

// Skips n values; returns how many were skipped (fewer at the end of the file).
int SkipValues(FILE* f, int n) {
  int skipped = 0;
  bool inValue = false;
  while (skipped < n) {
    int c = std::getc(f);
    if (c == EOF) {
      if (inValue) ++skipped;
      break;
    }
    if (!IsBlank(c)) inValue = true;
    else if (inValue) {
      inValue = false;
      ++skipped;
    }
  }
  return skipped;
}

bool HasAscExtension(const char* path) {
  const char* name = path;
  for (const char* p = path; *p; ++p)
    if (*p == '/' || *p == '\\') name = p + 1;
  const char* dot = std::strrchr(name, '.');
  return dot && ::strcasecmp(dot, ".asc") == 0;
}

enum HeaderSlot { kCols, kRows, kX, kY, kCell, kNoData, kSlots };

int SlotOfKeyword(const char* word, bool& centre) {
  centre = false;
  static const struct {
    const char* name;
    int slot;
    bool centre;
  } names[] = {{"ncols", kCols, false},     {"nrows", kRows, false},    {"xllcorner", kX, false},
               {"yllcorner", kY, false},    {"xllcenter", kX, true},    {"yllcenter", kY, true},
               {"xllcentre", kX, true},     {"yllcentre", kY, true},    {"cellsize", kCell, false},
               {"nodata_value", kNoData, false}};
  for (const auto& n : names)
    if (::strcasecmp(word, n.name) == 0) {
      centre = n.centre;
      return n.slot;
    }
  return -1;
}

// Reads the keyword/value pairs up to the first cell value, by keyword; a keyword
// that is not known takes the meaning of its position. The stream is left at the
// first cell value.
bool ReadHeader(AscGridRec& rec) {
  FILE* f = rec.pStream;
  double values[kSlots] = {};
  bool have[kSlots] = {};
  bool centre[kSlots] = {};
  char word[kMaxToken + 1];
  char number[kMaxToken + 1];
  for (int pair = 0;; ++pair) {
    int64_t before = ftello(f);
    if (!ReadToken(f, word)) break;
    unsigned char first = static_cast<unsigned char>(word[0]);
    if (!std::isalpha(first) || ::strcasecmp(word, "nan") == 0 || ::strcasecmp(word, "inf") == 0) {
      // The first cell value: the header ends before it.
      if (fseeko(f, before, SEEK_SET) != 0) return false;
      break;
    }
    if (pair >= 32 || !ReadToken(f, number)) return false;
    bool isCentre = false;
    int slot = SlotOfKeyword(word, isCentre);
    if (slot < 0) {
      if (pair >= kSlots || have[pair]) continue; // an extra keyword of another program
      slot = pair;
    }
    if (!ParseDouble(number, values[slot])) return false;
    have[slot] = true;
    centre[slot] = isCentre;
  }
  for (int slot : {kCols, kRows, kX, kY, kCell})
    if (!have[slot]) return false;
  double cols = values[kCols], rows = values[kRows];
  if (cols != std::floor(cols) || rows != std::floor(rows) || cols < 1 || rows < 1 || cols > 2147483647.0 ||
      rows > 2147483647.0)
    return false;
  if (!std::isfinite(values[kCell]) || !std::isfinite(values[kX]) || !std::isfinite(values[kY])) return false;
  rec.iCols = static_cast<int>(cols);
  rec.iRows = static_cast<int>(rows);
  rec.dCellSize = values[kCell];
  // Centre keywords give the middle of the lower-left cell.
  rec.dLLX = values[kX] - (centre[kX] ? rec.dCellSize / 2 : 0);
  rec.dLLY = values[kY] - (centre[kY] ? rec.dCellSize / 2 : 0);
  if (have[kNoData]) {
    double nodata = values[kNoData];
    if (nodata >= -2147483648.0 && nodata <= 2147483647.0) rec.iNoData = static_cast<int>(nodata);
  }
  return true;
}

void FreeRec(AscGridRec* rec) {
  if (!rec) return;
  if (rec->pStream) std::fclose(rec->pStream);
  if (!rec->sTempPath.empty()) std::remove(rec->sTempPath.c_str());
  delete rec;
}

// Positions the stream at the first value of row r, recording row starts on the way.
bool MoveToRow(AscGridRec& rec, int r) {
  FILE* f = rec.pStream;
  if (r <= rec.iKnownRows) return fseeko(f, rec.vRowStart[r], SEEK_SET) == 0;
  if (fseeko(f, rec.vRowStart[rec.iKnownRows], SEEK_SET) != 0) return false;
  while (rec.iKnownRows < r) {
    if (SkipValues(f, rec.iCols) != rec.iCols) return false;
    rec.vRowStart[++rec.iKnownRows] = ftello(f);
  }
  return true;
}

template <typename T> int ReadRows(AscGridRec& rec, int x, int y, int width, int height, T* out) {
  char token[kMaxToken + 1];
  for (int r = y; r < y + height; ++r) {
    if (!MoveToRow(rec, r) || SkipValues(rec.pStream, x) != x) {
      SetError("Error reading block from file");
      return 2;
    }
    T* row = out ? out + static_cast<size_t>(r - y) * width : nullptr;
    for (int i = 0; i < width; ++i) {
      T value{};
      if (!ReadToken(rec.pStream, token) || !ParseNumber(token, value)) {
        SetError("Error reading block from file");
        return 2;
      }
      if (row) row[i] = value;
    }
    if (x + width == rec.iCols && r + 1 == rec.iKnownRows + 1 && r + 1 <= rec.iRows)
      rec.vRowStart[++rec.iKnownRows] = ftello(rec.pStream);
  }
  return 0;
}

template <typename T> void AppendRow(std::string& line, const void* data, int count) {
  const T* values = static_cast<const T*>(data);
  for (int i = 0; i < count; ++i) {
    if constexpr (std::is_same_v<T, float>) AppendNumber(line, values[i], 9);
    else AppendInt(line, values[i]);
    line += ' ';
  }
}

bool IsFloatChar(char c) { return c == '.' || c == 'e' || c == 'E'; }

} // namespace

ASC_EXPORT int PXL_DRIVER_Register(int) { return 0; }

ASC_EXPORT int PXL_DRIVER_SetGeoCode(void*, double, double, double) { return 0; }

ASC_EXPORT const char* PXL_DRIVER_GetCmptTBXFormat(const char*) { return nullptr; }

ASC_EXPORT const char* PXL_DRIVER_GetFormatID(int index) { return index == 0 ? kFormatId : nullptr; }

ASC_EXPORT const char* PXL_DRIVER_GetFormatName(int index) { return index == 0 ? kFormatName : nullptr; }

ASC_EXPORT const char* PXL_DRIVER_GetFormatExtn(int index) { return index == 0 ? kFormatExtn : nullptr; }

ASC_EXPORT unsigned PXL_DRIVER_GetFormatCaps(int index, int word) {
  return index == 0 && (word == 0 || word == 1) ? kAllTypes : 0xFFFFFFFFu;
}

ASC_EXPORT bool PXL_DRIVER_GetTBXFormatCaps(int, int) { return false; }

ASC_EXPORT const char* PXL_DRIVER_GetLastError() { return lastError.load(); }

ASC_EXPORT void* PXL_DRIVER_Open(const char* path, const char* /*options*/) {
  if (!path || !HasAscExtension(path)) return nullptr;
  auto* rec = new AscGridRec;
  rec->sPath = path;
  rec->pStream = std::fopen(path, "rb");
  if (!rec->pStream) {
    SetError("Failed to open file");
    FreeRec(rec);
    return nullptr;
  }
  if (!ReadHeader(*rec)) {
    SetError("Error reading ASCII header");
    FreeRec(rec);
    return nullptr;
  }
  // A corner within the first cell of a unit grid is the grid's origin; corners
  // below 0 are kept.
  if (rec->dCellSize == 1.0) {
    if (rec->dLLX >= 0 && rec->dLLX < 1) rec->dLLX = 0;
    if (rec->dLLY >= 0 && rec->dLLY < 1) rec->dLLY = 0;
  }
  int64_t start = ftello(rec->pStream);

  // Every value takes at least one character and one blank: counts beyond that are refused.
  if (fseeko(rec->pStream, 0, SEEK_END) != 0) {
    SetError("Error reading ASCII header");
    FreeRec(rec);
    return nullptr;
  }
  int64_t remaining = ftello(rec->pStream) - start;
  if (static_cast<double>(rec->iCols) * rec->iRows > static_cast<double>(remaining + 1) / 2) {
    SetError("Error reading ASCII header");
    FreeRec(rec);
    return nullptr;
  }
  rec->vRowStart.assign(static_cast<size_t>(rec->iRows) + 1, 0);
  rec->vRowStart[0] = start;
  rec->iKnownRows = 0;

  // Integer cells unless a decimal point or an exponent occurs.
  fseeko(rec->pStream, start, SEEK_SET);
  rec->iDataType = VMITypes::PXL_DT_INT32;
  char chunk[65536];
  size_t n;
  while (rec->iDataType == VMITypes::PXL_DT_INT32 && (n = std::fread(chunk, 1, sizeof chunk, rec->pStream)) > 0)
    for (size_t i = 0; i < n; ++i)
      if (IsFloatChar(chunk[i])) {
        rec->iDataType = VMITypes::PXL_DT_FLOAT32;
        break;
      }
  fseeko(rec->pStream, start, SEEK_SET);
  return rec;
}

ASC_EXPORT void* PXL_DRIVER_Create(const char* path, int channels, int width, int height, int type,
                                   const char* /*format*/, double llx, double lly, double resolution,
                                   const char* /*csName*/, int /*csUnit*/, const char* /*prj*/, bool /*flag*/) {
  if (channels != 1) {
    SetError("Cannot create ASCII file with more than one channel");
    return nullptr;
  }
  if (!path || width < 1 || height < 1) {
    SetError("Failed to open file");
    return nullptr;
  }
  auto* rec = new AscGridRec;
  rec->sPath = path;
  // Written beside the target and renamed over it when closed, so an existing file
  // stays whole until the new one is.
  // The temporary name is unique and made here, never an existing file or link.
  std::string temp = rec->sPath + ".XXXXXX";
  int fd = ::mkstemp(temp.data());
  if (fd >= 0) {
    rec->sTempPath = temp;
    ::fchmod(fd, 0644);
    rec->pStream = ::fdopen(fd, "w");
    if (!rec->pStream) ::close(fd);
  }
  if (!rec->pStream) {
    SetError("Failed to open file");
    FreeRec(rec);
    return nullptr;
  }
  rec->bWrite = true;
  rec->dLLX = llx;
  rec->dLLY = lly;
  rec->dCellSize = resolution;
  rec->iDataType = type;
  rec->iCols = width;
  rec->iRows = height;

  std::string header = "ncols\t";
  AppendInt(header, width);
  header += "\nnrows\t";
  AppendInt(header, height);
  header += "\nxllcorner\t";
  AppendNumber(header, llx, 15);
  header += "\nyllcorner\t";
  AppendNumber(header, lly, 15);
  header += "\ncellsize\t";
  AppendNumber(header, resolution, 15);
  header += "\nNODATA_value\t-9999\n";
  if (std::fwrite(header.data(), 1, header.size(), rec->pStream) != header.size()) rec->bWriteFailed = true;
  return rec;
}

ASC_EXPORT void PXL_DRIVER_Close(void* handle) {
  auto* rec = static_cast<AscGridRec*>(handle);
  if (!rec) return;
  if (rec->bWrite) {
    bool ok = std::fflush(rec->pStream) == 0 && !rec->bWriteFailed;
    ok = std::fclose(rec->pStream) == 0 && ok;
    rec->pStream = nullptr;
    if (ok && std::rename(rec->sTempPath.c_str(), rec->sPath.c_str()) == 0) rec->sTempPath.clear();
    else SetError("Failed to write file");
  }
  FreeRec(rec);
}

ASC_EXPORT int PXL_DRIVER_GetNumChnl(void* handle) { return handle ? 1 : 0; }

ASC_EXPORT int PXL_DRIVER_GetDataType(void* handle, int channel) {
  return handle && channel == 0 ? static_cast<AscGridRec*>(handle)->iDataType : -1;
}

ASC_EXPORT int PXL_DRIVER_GetSizeX(void* handle, int channel) {
  return handle && channel == 0 ? static_cast<AscGridRec*>(handle)->iCols : 0;
}

ASC_EXPORT int PXL_DRIVER_GetSizeY(void* handle, int channel) {
  return handle && channel == 0 ? static_cast<AscGridRec*>(handle)->iRows : 0;
}

ASC_EXPORT int PXL_DRIVER_ReadBlock(void* handle, int /*channel*/, int x, int y, int width, int height, void* buffer,
                                    bool /*colourTable*/) {
  auto* rec = static_cast<AscGridRec*>(handle);
  if (!rec || rec->bWrite) {
    SetError("File is not open for reading");
    return 1;
  }
  if (width <= 0 || height <= 0 || x < 0 || y < 0 || x > rec->iCols - width || y > rec->iRows - height) return 1;
  if (rec->iDataType == VMITypes::PXL_DT_INT32) return ReadRows(*rec, x, y, width, height, static_cast<int32_t*>(buffer));
  if (rec->iDataType == VMITypes::PXL_DT_FLOAT32) return ReadRows(*rec, x, y, width, height, static_cast<float*>(buffer));
  SetError("Unknown data type");
  return 3;
}

ASC_EXPORT int PXL_DRIVER_WriteBlock(void* handle, int /*channel*/, int x, int y, int width, int height,
                                     const void* data) {
  auto* rec = static_cast<AscGridRec*>(handle);
  if (!rec || !rec->bWrite) {
    SetError("File is not open for writing");
    return 1;
  }
  if (x != 0 || width != rec->iCols || height != 1 || !data) return 1;
  // Rows are appended: each must be the next one, top row first.
  if (y != rec->iRowsWritten || y >= rec->iRows) {
    SetError("Rows must be written in order from the top");
    return 1;
  }
  std::string line;
  line.reserve(static_cast<size_t>(width) * 8 + 1);
  switch (rec->iDataType) {
  case VMITypes::PXL_DT_UINT8: AppendRow<uint8_t>(line, data, width); break;
  case VMITypes::PXL_DT_UINT16: AppendRow<uint16_t>(line, data, width); break;
  case VMITypes::PXL_DT_INT16: AppendRow<int16_t>(line, data, width); break;
  case VMITypes::PXL_DT_UINT32: AppendRow<uint32_t>(line, data, width); break;
  case VMITypes::PXL_DT_INT32: AppendRow<int32_t>(line, data, width); break;
  case VMITypes::PXL_DT_FLOAT32: AppendRow<float>(line, data, width); break;
  default: return 2;
  }
  line += '\n';
  if (std::fwrite(line.data(), 1, line.size(), rec->pStream) != line.size()) {
    rec->bWriteFailed = true;
    SetError("Failed to write file");
    return 2;
  }
  ++rec->iRowsWritten;
  return 0;
}

ASC_EXPORT const char* PXL_DRIVER_GetAttrString(const char* key, void* handle, int /*channel*/) {
  if (!key) return nullptr;
  if (std::strcmp(key, PXL_Drvr_Info) == 0) return "VYR ESRI ASCII GRID driver v2.1";
  if (std::strcmp(key, PXL_Drvr_Id) == 0) return "ESRI_ASCII";
  if (std::strcmp(key, PXL_File_CS_Name) == 0) {
    auto* rec = static_cast<AscGridRec*>(handle);
    if (!rec) return nullptr;
    bool unitGrid = rec->dCellSize == 1.0 && std::fabs(rec->dLLX) < 1 && std::fabs(rec->dLLY) < 1;
    return unitGrid || rec->dCellSize == 0 ? nullptr : "unknown";
  }
  if (std::strcmp(key, PXL_Chnl_GC_LowerLeftX) == 0) return PXL_Chnl_GC_LowerLeftX;
  if (std::strcmp(key, PXL_Chnl_GC_LowerLeftY) == 0) return PXL_Chnl_GC_LowerLeftY;
  if (std::strcmp(key, PXL_Chnl_GC_Resolution) == 0) return PXL_Chnl_GC_Resolution;
  return nullptr;
}

ASC_EXPORT double PXL_DRIVER_GetAttrDouble(const char* key, void* handle, int /*channel*/) {
  if (!key) return PXL_DBL_NA;
  auto* rec = static_cast<AscGridRec*>(handle);
  if (std::strcmp(key, PXL_Drvr_Info) == 0) return 2.1;
  if (std::strcmp(key, PXL_Chnl_GC_LowerLeftX) == 0) return rec ? rec->dLLX : 0;
  if (std::strcmp(key, PXL_Chnl_GC_LowerLeftY) == 0) return rec ? rec->dLLY : 0;
  if (std::strcmp(key, PXL_Chnl_GC_Resolution) == 0) return rec ? rec->dCellSize : 0;
  return PXL_DBL_NA;
}

ASC_EXPORT int PXL_DRIVER_GetAttrInt(const char* key, void* /*handle*/, int /*channel*/) {
  if (key && std::strcmp(key, PXL_File_CS_Unit) == 0) return PXL_CSU_NONE;
  return PXL_INT_NA;
}
