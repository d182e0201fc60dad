// PXLChnl: construction, binding to a file or memory, file access, edit mode,
// buffers, the resampling options and export.
#include "kernel/layer/PXLChnl.h"

#include "dataif/nvx/NVXMoniker.h"
#include "dataif/pxl/PXLAttrKeys.h"
#include "dataif/pxl/PXLDataTypes.h"
#include "dataif/pxl/PXLDriver.h"
#include "dataif/pxl/PXLDriverMngr.h"
#include "dataif/pxl/PXLGeoCoo.h"
#include "dataif/tbx/CnvrTbl.h"
#include "dataif/tbx/TBXDrvr.h"
#include "dataif/tbx/TBXDrvrMngr.h"
#include "found/exec/DPrgrsCntr.h"
#include "found/file/DFile.h"
#include "found/os/DOs.h"
#include "kernel/core/CacheMngr.h"
#include "kernel/core/MemMngr.h"
#include "kernel/core/OptnCntnr.h"
#include "kernel/layer/ChnlCntnr.h"
#include "kernel/map/Map.h"
#include "store/model/Project.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>

PXLChnl::PXLChnl(ChnlCntnr* cntnr, CnvrTbl* table, EThemType type) : Chnl(cntnr, type, table) {}

PXLChnl::PXLChnl(const PXLChnl& other)
    : Chnl(other), eDataType(other.eDataType), sDscr(other.sDscr), pDriver(other.pDriver), hFile(other.hFile),
      bEdit(other.bEdit), dMinExist(other.dMinExist), dMaxExist(other.dMaxExist), dSum(other.dSum),
      dSumSqr(other.dSumSqr), bHstgValid(other.bHstgValid), dHstgMin(other.dHstgMin), dHstgMax(other.dHstgMax),
      bStatCalc(other.bStatCalc), bStatAprox(other.bStatAprox), dScanMagn(other.dScanMagn), iPageW(other.iPageW),
      iPageH(other.iPageH), pSrc(other.pSrc) {
  std::memcpy(aHstg, other.aHstg, sizeof aHstg);
}

PXLChnl::~PXLChnl() {
  pDriver = nullptr;
  hFile = nullptr;
}

// ---------------------------------------------------------------- source chain

void PXLChnl::SetChnlIndirect(Chnl* source) {
  Chnl::SetChnlIndirect(source);
  pSrc = dynamic_cast<PXLChnl*>(source);
  if (!pSrc) return;
  eDataType = pSrc->GetDataType();
  if (pSrc != this) sDscr = pSrc->GetChnlDscr();
}

PXLDriver* PXLChnl::GetPXLDrvr() const {
  const PXLChnl* layer = this;
  for (int guard = 0; layer->pSrc && guard < 1024; ++guard) layer = layer->pSrc;
  return layer->pDriver;
}

void* PXLChnl::GetPXLFileH() const {
  const PXLChnl* layer = this;
  for (int guard = 0; layer->pSrc && guard < 1024; ++guard) layer = layer->pSrc;
  return layer->hFile;
}

bool PXLChnl::IsThemChnl() const { return false; }

CnvrTblEntry* PXLChnl::GetEntry(int x, int y) const { return pSrc ? pSrc->GetEntry(x, y) : nullptr; }

void PXLChnl::SetEntry(int, int, CnvrTblEntry*) {}

bool PXLChnl::HasNoDataVal(const MapPos& pos) const {
  if (pSrc) return pSrc->HasNoDataVal(pos);
  if (!IsNoDataValSet()) return false;
  return std::fabs(GetScnPxlD(pos.X(), pos.Y()) - GetNoDataVal().GetVal()) < 1e-6;
}

// ---------------------------------------------------------------- binding

bool PXLChnl::InitFile(const NVXMoniker* file, int band, PXLDriver* driver, void* handle, CacheMngr* cache,
                       bool keepGeo) {
  if (pSrc) return false;
  SetCache(cache);
  SetFile(file);
  SetFileIndx(band);
  pDriver = driver;
  hFile = handle;
  PXLDriver* drv = GetPXLDrvr();
  if (!drv) return false;
  void* h = GetPXLFileH();
  SetSize(drv->GetChnlSizeX(h, band), drv->GetChnlSizeY(h, band));
  if (!keepGeo && !HasFixGeoCode()) {
    PXLGeoCoo coo;
    if (drv->GetChnlGeoCode(h, band, &coo)) SetGeoSrc(1);
    SetGeoCoo(coo);
  }
  eDataType = drv->GetChnlDataType(h, band);
  sDscr = drv->GetChnlDscr(h, band);
  SetFileOptions(drv->GetFileOptions(h).GetStr());
  double magn = drv->GetChnlScanMagn(h, band);
  dScanMagn = PXLDriver::IsDblAttrValid(magn) ? magn : 0;
  return true;
}

void PXLChnl::InitMem(const char* name, VMITypes::PXLDataType type, PXLGeoPos* geo, CacheMngr* cache) {
  if (pSrc || !geo) return;
  eDataType = type;
  SetCache(cache);
  SetFileIndx(0);
  pDriver = nullptr;
  hFile = nullptr;
  sDscr = name ? name : "";
  CopyGeo(*geo, false);
  SetScnSize(geo->GetSizeX(), geo->GetSizeY());
}

bool PXLChnl::OpenFile() {
  if (pSrc) return false;
  if (hFile) return true;
  if (!pDriver) {
    PXLDriver* driver = nullptr;
    void* handle = nullptr;
    DString options = GetFileOptions();
    if (PXLDriverMngr::Instance()->OpenFile(GetFileInfo(), &driver, &handle, options.GetStr(), nullptr, nullptr) &&
        driver && handle) {
      pDriver = driver;
      hFile = handle;
      SetFileOptions(driver->GetFileOptions(handle).GetStr());
    }
  } else {
    DString options = GetFileOptions();
    hFile = pDriver->OpenFile(GetFileInfo(), options.GetStr(), false);
  }
  return hFile != nullptr;
}

void PXLChnl::CloseFile(bool flag) {
  if (pSrc) return;
  if (hFile && pDriver) pDriver->CloseFile(hFile, flag);
  hFile = nullptr;
}

bool PXLChnl::LoadFile() {
  if (pSrc || !OpenFile()) return false;
  PXLDriver* driver = GetPXLDrvr();
  if (!driver) return false;
  void* handle = GetPXLFileH();
  int band = GetFileIndx();
  PXLGeoPos scene(*this);
  SetSize(driver->GetChnlSizeX(handle, band), driver->GetChnlSizeY(handle, band));
  PXLGeoCoo coo;
  if (driver->GetChnlGeoCode(handle, band, &coo)) SetGeoSrc(1);
  SetGeoCoo(coo);
  // A fixed geocode counts only against a geo-coded container; without one, or
  // without a fixed geocode, the layer is fitted to the scene.
  bool cntnrGeo = GetCntnr() && GetCntnr()->IsGeoEnbld();
  if (!HasFixGeoCode() || !cntnrGeo) FitTo(scene);
  SetScnGeo(scene);
  eDataType = driver->GetChnlDataType(handle, band);
  bool ok;
  {
    DString caption = DString("Loading ") + GetFileInfo().GetDisplayName();
    DPrgrsCntr level(caption.GetStr(), InitSteps());
    ok = InitAccess();
  }
  CopyGeo(scene, true);
  CloseFile(true);
  pDriver = nullptr;
  return ok;
}

// ---------------------------------------------------------------- edit mode

bool PXLChnl::BeginEdit(DString& error) {
  if (pSrc) return pSrc->BeginEdit(error);
  if (bEdit) {
    error = "layer is already in edit mode";
    return false;
  }
  // The objects' cached statistics of this layer are dropped here once maps hold objects.
  bEdit = true;
  return true;
}

bool PXLChnl::EndEdit() {
  if (pSrc) return pSrc->EndEdit();
  // Dropping the objects' cached statistics and redrawing the views come with
  // the object model and the process tree.
  if (!IsThemChnl()) ResetStats();
  bEdit = false;
  return true;
}

bool PXLChnl::IsInEditMode() const { return pSrc ? pSrc->IsInEditMode() : bEdit; }

// ---------------------------------------------------------------- single pixels

double PXLChnl::GetScnPxlD(int x, int y) const { return pSrc ? pSrc->GetScnPxlD(x, y) : 0.0; }
bool PXLChnl::SetScnPxlD(int, int, double) { return false; }
void PXLChnl::GetScnPxlRaw(int x, int y, void* value) const {
  if (pSrc) pSrc->GetScnPxlRaw(x, y, value);
}
bool PXLChnl::SetScnPxlRaw(int, int, void*) { return false; }
bool PXLChnl::WriteScnBlock(int x, int y, int width, int height, void* buffer, bool flag) {
  return pSrc ? pSrc->WriteScnBlock(x, y, width, height, buffer, flag) : false;
}
void PXLChnl::InvalidateCache() {}

// ---------------------------------------------------------------- buffers

void* PXLChnl::AllocBytes(size_t bytes) {
  if (bytes == 0) bytes = 1;
  void* block = std::calloc(1, bytes);
  if (block) return block;
  mmGetCacheMngr().FreeMinimalMem();
  block = std::calloc(1, bytes);
  if (block) return block;
  mmGetCacheMngr().FreeAll();
  return std::calloc(1, bytes);
}

void* PXLChnl::AllocBuffer(int width, int height, VMITypes::PXLDataType type) {
  int size = PXLDataTypeSize(type);
  // The type comes from a file: an unknown one fails the read that needed the block.
  if (size == 0 || width < 0 || height < 0) return nullptr;
  size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
  if (pixels > std::numeric_limits<size_t>::max() / static_cast<size_t>(size)) return nullptr;
  return AllocBytes(pixels * static_cast<size_t>(size));
}

void PXLChnl::FreeBuffer(void* buffer) { std::free(buffer); }

int PXLChnl::GetScnPxlBytes() const {
  return IsThemChnl() ? static_cast<int>(sizeof(CnvrTblEntry*)) : PXLDataTypeSize(GetDataType());
}

double PXLChnl::GetChnlMinVal() const { return PXLGetDTMinVal(eDataType); }
double PXLChnl::GetChnlMaxVal() const { return PXLGetDTMaxVal(eDataType); }

bool PXLChnl::HasPosValOnly() { return GetChnlMinVal() >= 0 || GetChnlMinValExist(true) >= 0; }

// ---------------------------------------------------------------- resampling options

namespace {

constexpr const char* kPrjSttngs = "Project Settings";
constexpr const char* kRsmplMethod = "Current resampling method";
constexpr const char* kLgcyRsmpl = "Resampling compatibility mode";
constexpr const char* kLgcyEntries[] = {"None", "Up to vZT 1.1"};

// The position of a choice item's value in its entry list; its number when the
// value is no entry.
int ComboEntry(const AOptnItem* item) {
  if (const auto* combo = dynamic_cast<const OptnItemCombo*>(item)) {
    DString value = combo->GetVal();
    int i = 0;
    DListItr<DString> it(&combo->GetComboEntryList());
    for (it.Frst(); it.Cont(); it.Next(), ++i)
      if (it.Crnt() == value) return i;
  }
  return item->GetValInt();
}

DString ComboEntryText(const AOptnItem* item, int entry) {
  if (const auto* combo = dynamic_cast<const OptnItemCombo*>(item)) {
    int i = 0;
    DListItr<DString> it(&combo->GetComboEntryList());
    for (it.Frst(); it.Cont(); it.Next(), ++i)
      if (i == entry) return it.Crnt();
  }
  return DString();
}

AOptnItem* RsmplMethodItem() { return GlblOptns::Instance()->GetOptnItem(kRsmplMethod, kPrjSttngs); }

// Looked up once and kept; a later instance of the global options is looked up again.
AOptnItem* LgcyRsmplItem() {
  static GlblOptns* owner = nullptr;
  static AOptnItem* item = nullptr;
  GlblOptns* options = GlblOptns::Instance();
  if (owner != options || !item) {
    owner = options;
    item = options->GetOptnItem(kLgcyRsmpl, kPrjSttngs);
  }
  return item;
}

void SetComboEntry(AOptnItem* item, int entry) {
  DString text = ComboEntryText(item, entry);
  if (text.IsEmpty()) item->SetExchVal(ExchVal(entry));
  else item->SetExchVal(ExchVal(text.GetStr(), OptnType::eStr));
}

} // namespace

unsigned PXLChnl::GetResamplOptns() {
  AOptnItem* item = RsmplMethodItem();
  if (!item) return 1;
  return ComboEntry(item) == 0 ? 3u : 1u;
}

void PXLChnl::SetResamplOptns(unsigned mask, unsigned values) {
  if (!(mask & 2u)) return;
  AOptnItem* item = RsmplMethodItem();
  if (!item) return;
  int entry = (values & 2u) ? 0 : 1;
  if (ComboEntry(item) != entry) SetComboEntry(item, entry);
}

void PXLChnl::SetResamplOptnsToDflt() {
  AOptnItem* item = RsmplMethodItem();
  if (item && ComboEntry(item) != 0) SetComboEntry(item, 0);
}

bool PXLChnl::UseLgcyRsmpl() { return GetLgcyRsmpl() == 1; }

int PXLChnl::GetLgcyRsmpl() {
  AOptnItem* item = LgcyRsmplItem();
  return item ? ComboEntry(item) : 0;
}

void PXLChnl::SetLgcyRsmpl(int entry) {
  AOptnItem* item = LgcyRsmplItem();
  if (!item || entry < 0 || entry > 1) return;
  item->SetExchVal(ExchVal(kLgcyEntries[entry], OptnType::eStr));
}

// ---------------------------------------------------------------- export

DString PXLChnl::GetScenePrjStr() const {
  Map* map = GetCntnr() ? GetCntnr()->GetMap() : nullptr;
  Project* scene = map ? map->GetScene() : nullptr;
  return scene ? scene->GetGeoInfoA().GetPrjStr() : DString();
}

DString PXLChnl::ExportError(const char* what, const DString& path, const char* driverText, int err) {
  if (driverText && *driverText)
    return DString::Printf("%s %s: %s (last error %d, %d)", what, path.GetStr(), driverText, err, 0);
  return DString::Printf("%s %s (last error %d, %d).", what, path.GetStr(), err, 0);
}

bool PXLChnl::ToFile(const DFile& file, const char* format, const DFile& tableFile, const char* tableFormat,
                     DString& error, bool adopt) {
  PXLDriver* driver = PXLDriverMngr::Instance()->GetDriver(format, VMITypes::PXL_DT_UINT8, 1);
  if (!driver) {
    error = DString::Printf("No plugin-driver for format '%s' found.", format ? format : "");
    return false;
  }
  DString path = file.GetPhysFile();
  const int width = GetSizeX(), height = GetSizeY();
  // Written beside the target and renamed over it when complete.
  errno = 0;
  FileBeside out(path.GetStr());
  void* handle = nullptr;
  if (!out.Path().IsEmpty() && IsGeoInfo()) {
    DString csName = GetCSName();
    handle = driver->CreateFileA(out.Path().GetStr(), 1, width, height, eDataType, format, GetGeoLLX(), GetGeoLLY(),
                                 GetGeoRes(), csName.GetStr(), GetCSUnit(), GetScenePrjStr().GetStr(), false);
  } else if (!out.Path().IsEmpty()) {
    handle = driver->CreateFileA(out.Path().GetStr(), 1, width, height, eDataType, format, 0, 0, 1.0, "", 1, "", false);
  }
  if (!handle) {
    error = ExportError("Can't create file", path, driver->GetLastError(), errno);
    return false;
  }
  const int rows = std::max(1, 5242880 / std::max(1, width));
  const size_t stripBytes = static_cast<size_t>(rows) * std::max(0, width) * PXLDataTypeSize(eDataType);
  void* strip = std::malloc(std::max<size_t>(1, stripBytes));
  if (!strip) {
    mmGetCacheMngr().FreeAll();
    strip = std::malloc(std::max<size_t>(1, stripBytes));
  }
  if (!strip) {
    driver->CloseFile(handle, true);
    error = DString::Printf("Can't export file '%s': not enough memory.", path.GetStr());
    return false;
  }
  bool ok = true;
  for (int row = 0; row < height && ok; row += rows) {
    int n = std::min(rows, height - row);
    std::memset(strip, 0, stripBytes);
    // A failed read would leave zeros in the file: the export fails instead.
    if (!GetScnBlock(0, row, width, n, strip, true)) {
      error = DString::Printf("Error reading layer data for %s.", path.GetStr());
      ok = false;
      break;
    }
    errno = 0;
    if (!driver->WriteBlock(handle, 0, 0, row, width, n, strip)) {
      error = ExportError("Error writing data to", path, driver->GetLastError(), errno);
      ok = false;
    }
  }
  std::free(strip);
  driver->CloseFile(handle, true);
  if (ok && !out.Commit()) {
    error = ExportError("Error writing data to", path, driver->GetLastError(), errno);
    ok = false;
  }
  if (!ok) return false;

  if (!WriteCnvrTbl(tableFile, tableFormat, error)) return false;
  if (adopt && ok) {
    NVXMoniker moniker(file);
    SetFile(&moniker);
  }
  return ok;
}

bool PXLChnl::WriteCnvrTbl(const DFile& tableFile, const char* tableFormat, DString& error) {
  CnvrTbl* table = GetCnvrTbl();
  if (!table) return true;
  TBXDrvr* driver = TBXDrvrMngr::Instance()->GetDrvr(tableFormat, 1);
  if (!driver) {
    error = DString::Printf("Could not get TBX '%s' driver.", tableFormat ? tableFormat : "");
    return false;
  }
  DString path = tableFile.GetPhysFile();
  void* handle = driver->CreateFile(path.GetStr(), nullptr);
  if (!handle) {
    error = DString::Printf("Could not open file '%s' for writing.", path.GetStr());
    return false;
  }
  table->SaveTBX(driver, handle, false, true);
  driver->CloseFile(handle);
  return true;
}

bool PXLSaveRstrChnl(PXLDriver*, void*, int, const PXLGeoPos*, const PXLExport*, DError*) { return false; }
