// PXLChnlThemExtrn<int64>: id-to-row conversion of block reads, rows at pixels,
// the no-data test, and ids written back from rows.
#include "kernel/layer/PXLChnlThemExtrn.h"

#include "dataif/pxl/PXLDriver.h"
#include "dataif/tbx/CnvrTbl.h"
#include "kernel/layer/EntryBlock.h"

#include <cstring>

namespace {

template <class Id>
void IdsToRows(void* buffer, size_t count, const CnvrTbl* table) {
  auto* bytes = static_cast<unsigned char*>(buffer);
  // Word i starts at or after id i, and the ids after i are read already.
  for (size_t i = count; i-- > 0;) {
    Id id;
    std::memcpy(&id, bytes + i * sizeof(Id), sizeof(Id));
    CnvrTblEntry* entry = table ? table->GetEntryFromID(static_cast<int32_t>(id)) : nullptr;
    std::memcpy(bytes + i * sizeof(int64_t), &entry, sizeof entry);
  }
}

} // namespace

PXLChnlThemExtrn<int64_t>::PXLChnlThemExtrn(ChnlCntnr* cntnr, CnvrTbl* table) : PXLChnlExtrn<int64_t>(cntnr, false) {
  SetCnvrTbl(table);
}

PXLChnlThemExtrn<int64_t>::~PXLChnlThemExtrn() = default;

bool PXLChnlThemExtrn<int64_t>::DoCnvrBuf(void* buffer, size_t count) const {
  const CnvrTbl* table = GetCnvrTbl();
  switch (GetDataType()) {
  case VMITypes::PXL_DT_UINT8: IdsToRows<uint8_t>(buffer, count, table); return true;
  case VMITypes::PXL_DT_UINT16: IdsToRows<uint16_t>(buffer, count, table); return true;
  case VMITypes::PXL_DT_INT16: IdsToRows<int16_t>(buffer, count, table); return true;
  case VMITypes::PXL_DT_UINT32: IdsToRows<uint32_t>(buffer, count, table); return true;
  case VMITypes::PXL_DT_INT32: IdsToRows<int32_t>(buffer, count, table); return true;
  default: return false;
  }
}

bool PXLChnlThemExtrn<int64_t>::GetImgBlock(int x, int y, int width, int height, void* buffer, bool /*flag*/) const {
  if (!PXLChnl::GetImgBlock(x, y, width, height, buffer, false)) return false;
  return !buffer || DoCnvrBuf(buffer, static_cast<size_t>(std::max(0, width)) * std::max(0, height));
}

bool PXLChnlThemExtrn<int64_t>::RsmplImgBlock(double x, double y, double width, double height, void* buffer,
                                              int targetWidth, int targetHeight, bool flag) const {
  // An unscaled read goes through GetImgBlock, which converts already.
  if (width == targetWidth && height == targetHeight)
    return PXLChnl::RsmplImgBlock(x, y, width, height, buffer, targetWidth, targetHeight, flag);
  if (!PXLChnl::RsmplImgBlock(x, y, width, height, buffer, targetWidth, targetHeight, flag)) return false;
  return !buffer ||
         DoCnvrBuf(buffer, static_cast<size_t>(std::max(0, targetWidth)) * std::max(0, targetHeight));
}

CnvrTblEntry* PXLChnlThemExtrn<int64_t>::GetEntry(int x, int y) const {
  if (x < 0 || y < 0 || x >= GetScnSX() || y >= GetScnSY()) return nullptr;
  return reinterpret_cast<CnvrTblEntry*>(GetPixel(x, y));
}

void PXLChnlThemExtrn<int64_t>::SetEntry(int x, int y, CnvrTblEntry* entry) {
  if (x < 0 || y < 0 || x >= GetScnSX() || y >= GetScnSY()) return;
  SetPixel(x, y, reinterpret_cast<int64_t>(entry));
}

bool PXLChnlThemExtrn<int64_t>::HasNoDataVal(const MapPos& pos) const {
  if (!IsNoDataValSet()) return false;
  return IsNoDataEntry(GetNoDataVal(), GetEntry(pos.X(), pos.Y()));
}

bool PXLChnlThemExtrn<int64_t>::WriteRows(PXLDriver* driver, void* handle, int x, int y, int width, int height,
                                          const int64_t* tile) {
  const int bytes = PXLDataTypeSize(GetDataType());
  if (bytes == 0) return false;
  std::vector<unsigned char> ids(static_cast<size_t>(width) * height * bytes);
  for (int row = 0; row < height; ++row) {
    int badId = 0;
    const auto* rows = reinterpret_cast<CnvrTblEntry* const*>(tile + static_cast<size_t>(row) * GetTileSizeX());
    if (!StoreEntryIds(rows, static_cast<size_t>(width), ids.data() + static_cast<size_t>(row) * width * bytes,
                       GetDataType(), badId))
      return false;
  }
  return driver->WriteBlock(handle, GetFileIndx(), x, y, width, height, ids.data());
}

bool PXLChnlThemExtrn<int64_t>::ExportFile(const DFile& file, const char* format, const DFile& tableFile,
                                           const char* tableFormat, DString& error, bool adopt) {
  return ExportEntryIds(file, format, tableFile, tableFormat, error, adopt);
}
