// PXLDriver: binding of the raster entry points, identity, capabilities and settings.
#include "dataif/pxl/PXLDriver.h"

#include "dataif/pxl/PXLAttrKeys.h"
#include "dataif/pxl/PXLDriverMngr.h"

#include <cstring>

PXLDriver::ZoomCacheFactory PXLDriver::pfnZoomCacheFactory = nullptr;
int PXLDriver::iCreateRetryWaitMs = 3000;

PXLDriver::PXLDriver() : DIOPlugin("PXL_DRIVER") {}

PXLDriver::~PXLDriver() {
  // The module belongs to the image-server wrapper.
  if (bVirtual) ForgetModule();
  else UnRegister();
  // The manager has closed the files before; what is left is only forgotten.
  for (auto& entry : mOpened) {
    PXLFile* file = entry.second;
    if (file->pReader) file->pReader->Delete();
    delete file;
  }
  mOpened.clear();
}

tpfDrvrCreateErrCode PXLDriver::Create(const DFile& file, const DString& initArgs, DString& message) {
  tpfDrvrCreateErrCode result = DIOPlugin::Create(file, initArgs, message);
  if (result != eDrvrCreated) return result;

  auto bind = [this](auto& fn, const char* suffix) { fn = reinterpret_cast<std::decay_t<decltype(fn)>>(GetProc(suffix)); };
  bind(pfnRegister, "_Register");
  bind(pfnUnRegister, "_UnRegister");
  bind(pfnDrvInit, "_Init");
  bind(pfnGetAttrString, "_GetAttrString");
  bind(pfnGetAttrDouble, "_GetAttrDouble");
  bind(pfnGetAttrInt, "_GetAttrInt");
  bind(pfnGetMetaInfoGlbl, "_GetMetaInfoGlbl");
  bind(pfnGetMetaInfoChnl, "_GetMetaInfoChnl");
  if (!pfnGetAttrString || !pfnGetAttrDouble || !pfnGetAttrInt) return eDrvrNotOfInterface;

  bind(pfnGetFormatCaps, "_GetFormatCaps");
  bind(pfnGetTBXFormatCaps, "_GetTBXFormatCaps");
  if (!pfnFrmtID || !pfnFrmtName || !pfnFrmtExtn || !pfnGetFormatCaps) return eDrvrNotOfInterface;

  bind(pfnOpen, "_Open");
  bind(pfnClose, "_Close");
  bind(pfnCreate, "_Create");
  bind(pfnCreate2, "_Create2");
  if (!pfnClose) return eDrvrNotOfInterface;

  bind(pfnGetNumChnl, "_GetNumChnl");
  bind(pfnCheckFileAccess, "_CheckFileAccess");
  bind(pfnGetDataType, "_GetDataType");
  bind(pfnGetSizeX, "_GetSizeX");
  bind(pfnGetSizeY, "_GetSizeY");
  if (!pfnGetDataType) return eDrvrNotOfInterface;

  bind(pfnReadBlock, "_ReadBlock");
  bind(pfnReadBlockRsmpl, "_ReadBlockRsmpl");
  bind(pfnWriteBlock, "_WriteBlock");
  bind(pfnReadRGBBlockRsmpl, "_ReadRGBBlockRsmpl");
  bind(pfnRsmplBlock3D, "_RsmplBlock3D");
  bind(pfnOpenEx, "_OpenEx");
  bind(pfnOpenGMXRasterFile, "_OpenGMXRasterFile");
  bind(pfnGetServerDriverId, "_GetServerDriverId");
  bind(pfnGetServerDriverCount, "_GetServerDriverCount");
  bind(pfnFindServerDriver, "_FindServerDriver");
  bind(pfnGetChnlStatistics, "_GetChnlStatistics");
  bind(pfnRequestChnlStatistics, "_RequestChnlStatistics");
  bind(pfnBuildOverview, "_BuildOverview");

  if (pfnRegister) {
    IOTimeWrapper timing;
    pfnRegister(0);
  }
  return eDrvrCreated;
}

void PXLDriver::UnRegister() {
  if (!pfnUnRegister) return;
  IOTimeWrapper timing;
  pfnUnRegister(0);
  pfnUnRegister = nullptr;
}

void PXLDriver::Destroy() {
  if (bVirtual) return;
  // Before the module goes: nothing may call into it afterwards.
  UnRegister();
  DIOPlugin::Destroy();
  ClearEntryPoints();
}

void PXLDriver::ClearEntryPoints() {
  pfnRegister = pfnUnRegister = nullptr;
  pfnGetAttrString = nullptr;
  pfnGetAttrDouble = nullptr;
  pfnGetAttrInt = nullptr;
  pfnGetMetaInfoGlbl = nullptr;
  pfnGetMetaInfoChnl = nullptr;
  pfnGetFormatCaps = nullptr;
  pfnGetTBXFormatCaps = nullptr;
  pfnOpen = nullptr;
  pfnClose = nullptr;
  pfnCreate = nullptr;
  pfnCreate2 = nullptr;
  pfnGetNumChnl = nullptr;
  pfnGetDataType = pfnGetSizeX = pfnGetSizeY = nullptr;
  pfnReadBlock = nullptr;
  pfnReadBlockRsmpl = nullptr;
  pfnRsmplBlock3D = nullptr;
  pfnWriteBlock = nullptr;
  pfnReadRGBBlockRsmpl = nullptr;
  pfnCheckFileAccess = nullptr;
  pfnOpenEx = nullptr;
  pfnOpenGMXRasterFile = nullptr;
  pfnGetServerDriverId = nullptr;
  pfnGetServerDriverCount = nullptr;
  pfnFindServerDriver = nullptr;
  pfnGetChnlStatistics = nullptr;
  pfnRequestChnlStatistics = nullptr;
  pfnBuildOverview = nullptr;
  pfnDrvInit = nullptr;
}

bool PXLDriver::Copy(const PXLDriver* source, bool isVirtual, const char* realId) {
  if (!source) return false;
  ShareModule(*source);
  pfnRegister = source->pfnRegister;
  pfnUnRegister = source->pfnUnRegister;
  pfnGetAttrString = source->pfnGetAttrString;
  pfnGetAttrDouble = source->pfnGetAttrDouble;
  pfnGetAttrInt = source->pfnGetAttrInt;
  pfnGetMetaInfoGlbl = source->pfnGetMetaInfoGlbl;
  pfnGetMetaInfoChnl = source->pfnGetMetaInfoChnl;
  pfnGetFormatCaps = source->pfnGetFormatCaps;
  pfnGetTBXFormatCaps = source->pfnGetTBXFormatCaps;
  pfnOpen = source->pfnOpen;
  pfnClose = source->pfnClose;
  pfnCreate = source->pfnCreate;
  pfnCreate2 = source->pfnCreate2;
  pfnGetNumChnl = source->pfnGetNumChnl;
  pfnGetDataType = source->pfnGetDataType;
  pfnGetSizeX = source->pfnGetSizeX;
  pfnGetSizeY = source->pfnGetSizeY;
  pfnReadBlock = source->pfnReadBlock;
  pfnReadBlockRsmpl = source->pfnReadBlockRsmpl;
  pfnRsmplBlock3D = source->pfnRsmplBlock3D;
  pfnWriteBlock = source->pfnWriteBlock;
  pfnReadRGBBlockRsmpl = source->pfnReadRGBBlockRsmpl;
  pfnCheckFileAccess = source->pfnCheckFileAccess;
  pfnOpenEx = source->pfnOpenEx;
  pfnOpenGMXRasterFile = source->pfnOpenGMXRasterFile;
  pfnGetServerDriverId = source->pfnGetServerDriverId;
  pfnGetServerDriverCount = source->pfnGetServerDriverCount;
  pfnFindServerDriver = source->pfnFindServerDriver;
  pfnGetChnlStatistics = source->pfnGetChnlStatistics;
  pfnRequestChnlStatistics = source->pfnRequestChnlStatistics;
  pfnBuildOverview = source->pfnBuildOverview;
  pfnDrvInit = source->pfnDrvInit;
  iExtPyrMode = source->iExtPyrMode;
  bVirtual = isVirtual;
  sRealDrvrId = realId ? realId : "";
  if (bVirtual) {
    // A virtual copy never initialises or cleans up the shared module.
    pfnInit = nullptr;
    pfnCleanUp = nullptr;
  }
  return true;
}

PXLDriverMngr* PXLDriver::GetMngr() const {
  if (pMngr) return pMngr;
  return PXLDriverMngr::HasInstance() ? PXLDriverMngr::Instance() : nullptr;
}

DString PXLDriver::GetDriverId() {
  if (bVirtual) return sRealDrvrId;
  return GetAttrStringDirect(PXL_Drvr_Id, nullptr, 0);
}

DString PXLDriver::GetDriverInfo() { return GetAttrStringDirect(PXL_Drvr_Info, nullptr, 0); }

unsigned PXLDriver::GetFrmtCaps(int format, int selector) {
  if (!pfnFrmtID || !pfnGetFormatCaps || format < 0 || !pfnFrmtID(format)) return 0xFFFFFFFFu;
  IOTimeWrapper timing;
  return pfnGetFormatCaps(format, selector);
}

bool PXLDriver::GetTBXFrmtCaps(int format, int selector) {
  if (!pfnFrmtID || !pfnGetTBXFormatCaps || format < 0 || !pfnFrmtID(format)) return false;
  IOTimeWrapper timing;
  return pfnGetTBXFormatCaps(format, selector);
}

const char* PXLDriver::GetCmptTBXFormat(const char* format) {
  if (!pfnCmptTBXFrmt) return nullptr;
  IOTimeWrapper timing;
  return pfnCmptTBXFrmt(format);
}

bool PXLDriver::Init(const char* args) { return pfnDrvInit ? pfnDrvInit(args) : false; }

int PXLDriver::GetServerDriverCount() { return pfnGetServerDriverCount ? pfnGetServerDriverCount() : 0; }

const char* PXLDriver::GetServerDriverId(int index) {
  return pfnGetServerDriverId ? pfnGetServerDriverId(index) : nullptr;
}

DString PXLDriver::FindVirtualDriver(const char* format, VMITypes::PXLDataType type, int selector) {
  if (!pfnFindServerDriver) return DString();
  char buffer[33] = {};
  if (!pfnFindServerDriver(format, type, selector, buffer)) return DString();
  buffer[32] = 0;
  return DString(buffer);
}

int PXLDriver::CheckFileAccess(const char* path, int mode) {
  if (!pfnCheckFileAccess) return 3;
  DString id = GetDriverId();
  return pfnCheckFileAccess(path, mode, id.GetStr());
}
