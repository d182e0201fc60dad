// The thematic raster layer: ids read into a raster map of attribute-table rows,
// reads and writes of rows, the no-data test and the export of ids.
#include "kernel/layer/PXLChnlThem.h"

#include "dataif/pxl/PXLDataTypes.h"
#include "dataif/pxl/PXLDriver.h"
#include "dataif/pxl/PXLDriverMngr.h"
#include "dataif/tbx/CnvrTbl.h"
#include "found/exec/DPrgrsCntr.h"
#include "found/file/DFile.h"
#include "found/os/DOs.h"
#include "kernel/core/MemMngr.h"
#include "kernel/layer/EntryBlock.h"
#include "kernel/layer/ChnlCntnr.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

PXLChnlThem::PXLChnlThem(ChnlCntnr* cntnr, CnvrTbl* table) : PXLChnl(cntnr, nullptr, eRstrChnl) {
  SetCnvrTbl(table);
}

PXLChnlThem::~PXLChnlThem() {
  mRstr.FreeMem();
  CloseFile(true);
}

CacheMngr* PXLChnlThem::MapCache() const {
  if (GetCache()) return GetCache();
  if (GetCntnr() && GetCntnr()->GetCache()) return GetCntnr()->GetCache();
  return &mmGetCacheMngr();
}

// ---------------------------------------------------------------- reading the data

template <class T>
void PXLChnlThem::LookUp(const void* ids, size_t count, const CnvrTbl* table, CnvrTblEntry** entries) {
  const T* values = static_cast<const T*>(ids);
  for (size_t i = 0; i < count; ++i)
    entries[i] = table ? table->GetEntryFromID(static_cast<int32_t>(values[i])) : nullptr;
}

bool PXLChnlThem::InitAccess() {
  if (!OpenFile()) return false;
  mRstr.FreeMem();
  if (PXLDriver* driver = GetPXLDrvr()) SetDataType(driver->GetChnlDataType(GetPXLFileH(), GetFileIndx()));
  return ReadDataIntrn();
}

bool PXLChnlThem::ReadDataIntrn() {
  const int width = GetScnSX(), height = GetScnSY();
  if (!mRstr.Init(MapCache(), width, height, nullptr)) return false;
  void (*lookUp)(const void*, size_t, const CnvrTbl*, CnvrTblEntry**);
  switch (GetDataType()) {
  case VMITypes::PXL_DT_UINT8: lookUp = &LookUp<uint8_t>; break;
  case VMITypes::PXL_DT_UINT16: lookUp = &LookUp<uint16_t>; break;
  case VMITypes::PXL_DT_INT16: lookUp = &LookUp<int16_t>; break;
  case VMITypes::PXL_DT_UINT32: lookUp = &LookUp<uint32_t>; break;
  case VMITypes::PXL_DT_INT32: lookUp = &LookUp<int32_t>; break;
  default: mRstr.FreeMem(); return false; // floating-point ids are not supported
  }
  if (!OpenFile()) {
    mRstr.FreeMem();
    return false;
  }
  if (width <= 0 || height <= 0) return true;
  const int bytes = PXLDataTypeSize(GetDataType());
  const int rows = std::max(1, std::min(height, 5242880 / width / bytes));
  void* ids = AllocBuffer(width, rows);
  std::vector<CnvrTblEntry*> entries(static_cast<size_t>(width) * rows);
  bool ok = ids != nullptr;
  const CnvrTbl* table = GetCnvrTbl();
  for (int row = 0; ok && row < height; row += rows) {
    int n = std::min(rows, height - row);
    if (!PXLChnl::GetScnBlock(0, row, width, n, ids, false)) {
      ok = false;
      break;
    }
    lookUp(ids, static_cast<size_t>(width) * n, table, entries.data());
    mRstr.WriteBlock(0, row, width, n, entries.data(), 0);
    if (!DPrgrsCntr::Step(n)) ok = false; // cancelled
  }
  FreeBuffer(ids);
  // A map that was not filled completely is not kept as data.
  if (!ok) mRstr.FreeMem();
  return ok;
}

bool PXLChnlThem::InitAccessNoFile() {
  if (!mRstr.Init(MapCache(), GetScnSX(), GetScnSY(), nullptr)) return false;
  mRstr.SetAll(nullptr);
  return true;
}

void PXLChnlThem::EndAccess() {
  mRstr.FreeMem();
  CloseFile(true);
}

void PXLChnlThem::InvalidateCache() {
  if (GetPXLFileH()) mRstr.FreeMem();
}

RstrMap<CnvrTblEntry*>* PXLChnlThem::Data() const {
  if (!mRstr.IsInit() && !const_cast<PXLChnlThem*>(this)->ReadDataIntrn()) return nullptr;
  return &mRstr;
}

RstrMap<CnvrTblEntry*>* PXLChnlThem::GetRstrData() { return Data(); }

// ---------------------------------------------------------------- entries

CnvrTblEntry* PXLChnlThem::GetEntry(int x, int y) const {
  RstrMap<CnvrTblEntry*>* map = Data();
  if (!map || x < 0 || y < 0 || x >= map->GetSizeX() || y >= map->GetSizeY()) return nullptr;
  return map->GetVal(x, y);
}

void PXLChnlThem::SetEntry(int x, int y, CnvrTblEntry* entry) {
  RstrMap<CnvrTblEntry*>* map = Data();
  if (!map || x < 0 || y < 0 || x >= map->GetSizeX() || y >= map->GetSizeY()) return;
  map->SetVal(x, y, entry);
}

bool PXLChnlThem::HasNoDataVal(const MapPos& pos) const {
  if (!IsNoDataValSet()) return false;
  return IsNoDataEntry(GetNoDataVal(), GetEntry(pos.X(), pos.Y()));
}

// ---------------------------------------------------------------- blocks of entries

bool PXLChnlThem::GetScnBlock(int x, int y, int width, int height, void* buffer, bool flag) const {
  return RsmplScnBlock(x, y, width, height, buffer, width, height, flag);
}

bool PXLChnlThem::RsmplScnBlock(int x, int y, double zoom, void* buffer, int width, int height, bool flag) const {
  if (zoom == 1.0) return GetScnBlock(x, y, width, height, buffer, true);
  return RsmplScnBlock(x, y, std::max(1, NInt(width * zoom)), std::max(1, NInt(height * zoom)), buffer, width, height,
                       flag);
}

bool PXLChnlThem::RsmplScnBlock(int x, int y, int width, int height, void* buffer, int targetWidth,
                                int targetHeight, bool) const {
  auto* out = static_cast<CnvrTblEntry**>(buffer);
  // Without data the ids of the file are no rows: the block stays empty.
  RstrMap<CnvrTblEntry*>* map = Data();
  if (!map) {
    if (out && targetWidth > 0 && targetHeight > 0)
      std::fill(out, out + static_cast<size_t>(targetWidth) * targetHeight, nullptr);
    return false;
  }
  return ReadEntryBlock(*map, x, y, width, height, out, targetWidth, targetHeight);
}

bool PXLChnlThem::WriteScnBlock(int x, int y, int width, int height, void* buffer, bool) {
  if (!mRstr.IsInit() || !buffer) return false;
  // Only the part inside the scene is written.
  int x0 = std::max(0, x), y0 = std::max(0, y);
  int x1 = std::min(mRstr.GetSizeX(), x + width), y1 = std::min(mRstr.GetSizeY(), y + height);
  if (x1 <= x0 || y1 <= y0) return true;
  auto* src = static_cast<CnvrTblEntry**>(buffer) + static_cast<size_t>(y0 - y) * width + (x0 - x);
  mRstr.WriteBlock(x0, y0, x1 - x0, y1 - y0, src, width - (x1 - x0));
  return true;
}

// ---------------------------------------------------------------- export

namespace {

// The id written for a pixel without a row, by file type.
int64_t NoEntryValue(int type) {
  switch (type) {
  case VMITypes::PXL_DT_UINT8: return 255;
  case VMITypes::PXL_DT_UINT16: return 65535;
  case VMITypes::PXL_DT_UINT32: return 0xFFFFFFFFll;
  default: return -1;
  }
}

bool FitsType(int64_t id, int type) {
  switch (type) {
  case VMITypes::PXL_DT_UINT8: return id >= 0 && id <= 255;
  case VMITypes::PXL_DT_UINT16: return id >= 0 && id <= 65535;
  case VMITypes::PXL_DT_INT16: return id >= SHRT_MIN && id <= SHRT_MAX;
  case VMITypes::PXL_DT_UINT32: return id >= 0 && id <= 0xFFFFFFFFll;
  case VMITypes::PXL_DT_INT32: return id >= INT_MIN && id <= INT_MAX;
  default: return false;
  }
}

template <class T>
bool StoreIds(CnvrTblEntry* const* entries, size_t count, void* ids, int type, int& badId) {
  T* out = static_cast<T*>(ids);
  const int64_t none = NoEntryValue(type);
  for (size_t i = 0; i < count; ++i) {
    if (!entries[i]) {
      out[i] = static_cast<T>(none);
      continue;
    }
    int64_t id = entries[i]->GetMaskID();
    // An id the type cannot hold, or that reads back as "no row", is not written.
    if (!FitsType(id, type) || id == none) {
      badId = static_cast<int>(id);
      return false;
    }
    out[i] = static_cast<T>(id);
  }
  return true;
}

} // namespace

bool StoreEntryIds(CnvrTblEntry* const* entries, size_t count, void* ids, int type, int& badId) {
  switch (type) {
  case VMITypes::PXL_DT_UINT8: return StoreIds<uint8_t>(entries, count, ids, type, badId);
  case VMITypes::PXL_DT_UINT16: return StoreIds<uint16_t>(entries, count, ids, type, badId);
  case VMITypes::PXL_DT_INT16: return StoreIds<int16_t>(entries, count, ids, type, badId);
  case VMITypes::PXL_DT_UINT32: return StoreIds<uint32_t>(entries, count, ids, type, badId);
  case VMITypes::PXL_DT_INT32: return StoreIds<int32_t>(entries, count, ids, type, badId);
  default: badId = 0; return false;
  }
}

bool PXLChnlThem::ToFile(const DFile& file, const char* format, const DFile& tableFile, const char* tableFormat,
                         DString& error, bool adopt) {
  return ExportEntryIds(file, format, tableFile, tableFormat, error, adopt);
}

bool PXLChnl::ExportEntryIds(const DFile& file, const char* format, const DFile& tableFile, const char* tableFormat,
                             DString& error, bool adopt) {
  const VMITypes::PXLDataType type = GetDataType();
  if (PXLDataTypeSize(type) == 0 || type == VMITypes::PXL_DT_FLOAT32) {
    error = DString::Printf("Thematic layers of type %s cannot be exported.", PXLGetDTName(type));
    return false;
  }
  PXLDriver* probe = PXLDriverMngr::Instance()->GetDriver(format, VMITypes::PXL_DT_UINT8, 1);
  if (!probe) {
    error = DString::Printf("No plugin-driver for format '%s' found.", format ? format : "");
    return false;
  }
  // The raster file of the layer's type; the attribute table beside it.
  PXLDriver* driver = PXLDriverMngr::Instance()->GetDriver(format, type, 1);
  DString path = file.GetPhysFile();
  const int width = GetSizeX(), height = GetSizeY();
  // Written beside the target and renamed over it when complete.
  errno = 0;
  FileBeside out(path.GetStr());
  void* handle = nullptr;
  if (driver && !out.Path().IsEmpty()) {
    DString csName = GetCSName();
    handle = driver->CreateFileA(out.Path().GetStr(), 1, width, height, type, format, GetGeoLLX(), GetGeoLLY(), GetGeoRes(),
                                 csName.GetStr(), GetCSUnit(), GetScenePrjStr().GetStr(), true);
  }
  if (!handle) {
    DString text = driver ? DString(driver->GetLastError() ? driver->GetLastError() : "")
                          : DString::Printf("Export format %s for %s not supported by PXL plugin-drivers.",
                                            format ? format : "", PXLGetDTName(type));
    error = ExportError("Can't create file", path, text.GetStr(), errno);
    return false;
  }
  const int rows = std::max(1, 5242880 / std::max(1, width));
  std::vector<CnvrTblEntry*> entries(static_cast<size_t>(rows) * std::max(0, width));
  void* ids = AllocBuffer(std::max(0, width), rows);
  bool ok = ids != nullptr;
  if (!ok) error = DString::Printf("Can't export file '%s': not enough memory.", path.GetStr());
  for (int row = 0; ok && row < height; row += rows) {
    int n = std::min(rows, height - row);
    if (!GetScnBlock(0, row, width, n, entries.data(), true)) {
      error = DString::Printf("Error reading layer data for %s.", path.GetStr());
      ok = false;
      break;
    }
    int badId = 0;
    if (!StoreEntryIds(entries.data(), static_cast<size_t>(width) * n, ids, type, badId)) {
      error = DString::Printf("Id %d cannot be written to %s: a %s file cannot hold it apart from \"no entry\".",
                              badId, path.GetStr(), PXLGetDTName(type));
      ok = false;
      break;
    }
    errno = 0;
    if (!driver->WriteBlock(handle, 0, 0, row, width, n, ids)) {
      error = ExportError("Error writing data to", path, probe->GetLastError(), errno);
      ok = false;
    }
  }
  FreeBuffer(ids);
  if (ok && !WriteCnvrTbl(tableFile, tableFormat, error)) ok = false;
  driver->CloseFile(handle, true);
  if (ok && !out.Commit()) {
    error = ExportError("Error writing data to", path, probe->GetLastError(), errno);
    ok = false;
  }
  if (adopt && ok) {
    NVXMoniker moniker(file);
    SetFile(&moniker);
  }
  return ok;
}
