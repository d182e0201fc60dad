// The vector layer's own members and the indirect vector layer's forwarding.
#include "kernel/layer/GMXChnl.h"

#include "dataif/gmx/GMXDrvr.h"
#include "dataif/gmx/GMXDrvrMngr.h"
#include "kernel/layer/EntryBlock.h"

#include <algorithm>
#include <cstring>

GMXChnl::GMXChnl(ChnlCntnr* cntnr, CnvrTbl* table) : Chnl(cntnr, eVctrChnl, table) {}

GMXChnl::~GMXChnl() {
  mRstr.FreeMem();
  CloseFile(true);
  // The vector container is deleted here once vector layers make one.
  pVctrCntnr = nullptr;
}

bool GMXChnl::HasNoDataVal(const MapPos& pos) const {
  if (!IsNoDataValSet()) return false;
  return IsNoDataEntry(GetNoDataVal(), GetEntry(pos.X(), pos.Y()));
}

bool GMXChnl::OpenFile() {
  if (hFile) return true;
  DString options = GetFileOptions();
  if (pDriver) {
    hFile = pDriver->OpenFile(GetFileInfo(), options.GetStr());
  } else {
    GMXDrvr* driver = nullptr;
    void* handle = nullptr;
    if (GMXDrvrMngr::Instance()->OpenFile(GetFileInfo(), &driver, &handle, options.GetStr(), nullptr, nullptr)) {
      pDriver = driver;
      hFile = handle;
    }
  }
  // A driver that could not open the file is no success.
  return pDriver && hFile;
}

void GMXChnl::CloseFile(bool) {
  if (hFile && pDriver) pDriver->CloseFile(hFile);
  hFile = nullptr;
}

bool GMXChnl::InitAccess() {
  if (!OpenFile()) return false;
  CloseFile(true);
  mRstr.FreeMem();
  // The features are read into the vector container once vector layers make one.
  return pVctrCntnr != nullptr;
}

void GMXChnl::EndAccess() {
  mRstr.FreeMem();
  CloseFile(true);
}

CnvrTblEntry* GMXChnl::GetEntry(int x, int y) const {
  if (!mRstr.IsInit() || x < 0 || y < 0 || x >= mRstr.GetSizeX() || y >= mRstr.GetSizeY()) return nullptr;
  return mRstr.GetVal(x, y);
}

bool GMXChnl::RsmplScnBlock(int x, int y, double zoom, void* buffer, int width, int height, bool flag) const {
  if (zoom == 1.0) return RsmplScnBlock(x, y, width, height, buffer, width, height, flag);
  int w = std::max(1, static_cast<int>(width * zoom + 0.5)), h = std::max(1, static_cast<int>(height * zoom + 0.5));
  return RsmplScnBlock(x, y, w, h, buffer, width, height, flag);
}

bool GMXChnl::RsmplScnBlock(int x, int y, int width, int height, void* buffer, int targetWidth, int targetHeight,
                            bool) const {
  return ReadEntryBlock(mRstr, x, y, width, height, static_cast<CnvrTblEntry**>(buffer), targetWidth, targetHeight);
}

// ---------------------------------------------------------------- indirect

GMXChnlIndirect::GMXChnlIndirect(ChnlCntnr* cntnr, GMXChnl* read) : GMXChnl(cntnr, nullptr) {
  SetChnlIndirect(read);
}

bool GMXChnlIndirect::HasNoDataVal(const MapPos& pos) const {
  GMXChnl* read = GetChnlIndirect();
  return read ? read->HasNoDataVal(pos) : false;
}
int GMXChnlIndirect::InitSteps() { return GetChnlIndirect() ? GetChnlIndirect()->InitSteps() : 1; }
bool GMXChnlIndirect::InitAccess() { return GetChnlIndirect() && GetChnlIndirect()->InitAccess(); }
void GMXChnlIndirect::EndAccess() {
  if (GMXChnl* read = GetChnlIndirect()) read->EndAccess();
}
bool GMXChnlIndirect::RsmplScnBlock(int x, int y, double zoom, void* buffer, int width, int height,
                                    bool flag) const {
  GMXChnl* read = GetChnlIndirect();
  return read ? read->RsmplScnBlock(x, y, zoom, buffer, width, height, flag)
              : GMXChnl::RsmplScnBlock(x, y, zoom, buffer, width, height, flag);
}
bool GMXChnlIndirect::RsmplScnBlock(int x, int y, int width, int height, void* buffer, int targetWidth,
                                    int targetHeight, bool flag) const {
  GMXChnl* read = GetChnlIndirect();
  return read ? read->RsmplScnBlock(x, y, width, height, buffer, targetWidth, targetHeight, flag)
              : GMXChnl::RsmplScnBlock(x, y, width, height, buffer, targetWidth, targetHeight, flag);
}
CnvrTblEntry* GMXChnlIndirect::GetEntry(int x, int y) const {
  GMXChnl* read = GetChnlIndirect();
  return read ? read->GetEntry(x, y) : nullptr;
}
VMITypes::PXLDataType GMXChnlIndirect::GetDataType() const {
  return GetChnlIndirect() ? GetChnlIndirect()->GetDataType() : GMXChnl::GetDataType();
}
bool GMXChnlIndirect::OpenFile() { return GetChnlIndirect() && GetChnlIndirect()->OpenFile(); }
void GMXChnlIndirect::CloseFile(bool flag) {
  if (GMXChnl* read = GetChnlIndirect()) read->CloseFile(flag);
}
bool GMXChnlIndirect::ToFile(const DFile& file, const char* format, const DFile& tableFile, const char* tableFormat,
                             DString& error, bool adopt) {
  GMXChnl* read = GetChnlIndirect();
  return read && read->ToFile(file, format, tableFile, tableFormat, error, adopt);
}
bool GMXChnlIndirect::IsThemChnl() const { return GetChnlIndirect() ? GetChnlIndirect()->IsThemChnl() : true; }
CnvrTbl* GMXChnlIndirect::GetCnvrTbl() const {
  return GetChnlIndirect() ? GetChnlIndirect()->GetCnvrTbl() : GMXChnl::GetCnvrTbl();
}
GMXGeomType GMXChnlIndirect::GetGeomType() const {
  return GetChnlIndirect() ? GetChnlIndirect()->GetGeomType() : GMXChnl::GetGeomType();
}
VctrCntnr* GMXChnlIndirect::GetVctrCntnr() { return GetChnlIndirect() ? GetChnlIndirect()->GetVctrCntnr() : nullptr; }
const VctrCntnr* GMXChnlIndirect::GetVctrCntnr() const {
  const GMXChnl* read = GetChnlIndirect();
  return read ? read->GetVctrCntnr() : nullptr;
}
bool GMXChnlIndirect::HasRasterData() const { return GetChnlIndirect() && GetChnlIndirect()->HasRasterData(); }
bool GMXChnlIndirect::WriteScnBlock(int, int, int, int, void*, bool) { return false; }
