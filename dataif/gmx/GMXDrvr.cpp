// GMXDrvr: binding a vector driver module and forwarding to its entry points.
#include "dataif/gmx/GMXDrvr.h"

#include "dataif/nvx/NVXMoniker.h"
#include "found/file/DPath.h"
#include "found/os/DOs.h"
#include "found/report/Report.h"

#include <cctype>
#include <cstdio>
#include <exception>

GMXDrvr::GMXDrvr() : DIOPlugin("GMX_DRVR") {}

tpfDrvrCreateErrCode GMXDrvr::Create(const DFile& file, const DString& initArgs, DString& message) {
  tpfDrvrCreateErrCode result = DIOPlugin::Create(file, initArgs, message);
  if (result != eDrvrCreated) return result;

  pfnFrmtCaps = Proc<FrmtCapsFn>("_GetFormatCaps");
  pfnTBXFrmtCaps = Proc<TBXFrmtCapsFn>("_GetTBXFormatCaps");
  if (!pfnFrmtID || !pfnFrmtName || !pfnFrmtExtn || !pfnCmptTBXFrmt || !pfnFrmtCaps || !pfnTBXFrmtCaps)
    return eDrvrNotOfInterface;

  pfnOpen = Proc<OpenFn>("_Open");
  pfnClose = Proc<CloseFn>("_Close");
  pfnCreate = Proc<CreateFn>("_Create");
  pfnGeomInfo = Proc<GeomInfoFn>("_GetGeomInfo");
  if (!pfnClose) return eDrvrNotOfInterface;

  pfnOpenConn = Proc<OpenConnFn>("_OpenConn");
  pfnOpenFeatClass = Proc<OpenFeatClassFn>("_OpenFeatClass");
  pfnCloseConn = Proc<CloseConnFn>("_CloseConn");
  pfnAttrString = Proc<AttrStringFn>("_GetAttrString");
  pfnWriteGeom = Proc<WriteGeomFn>("_WriteGeomObj");
  pfnReadGeom = Proc<ReadGeomFn>("_ReadGeomObj");
  pfnFreeGeom = Proc<FreeGeomFn>("_FreeGeomObj");
  pfnSetGeom = Proc<SetGeomFn>("_SetWriteFeatGeom");
  pfnSetInt = Proc<SetIntFn>("_SetWriteIntColVal");
  pfnSetDbl = Proc<SetDblFn>("_SetWriteDoubleColVal");
  pfnSetStr = Proc<SetStrFn>("_SetWriteStringColVal");
  pfnWriteFeature = Proc<ConnFn>("_WriteFeature");
  pfnDrvrLastError = Proc<LastErrorFn>("_GetLastError");
  return eDrvrCreated;
}

DString GMXDrvr::AttrString(const char* key) {
  const char* text = pfnAttrString ? pfnAttrString(key) : nullptr;
  return DString(text ? text : "");
}

DString GMXDrvr::GetDriverInfo() { return AttrString("GMX_Drvr_Info"); }

DString GMXDrvr::GetDriverId() { return AttrString("GMX_Drvr_Id"); }

unsigned GMXDrvr::GetFrmtCaps(int format, int access) {
  if (!pfnFrmtID || !pfnFrmtCaps || !GetFrmt(format)) return 0;
  return pfnFrmtCaps(format, access);
}

bool GMXDrvr::GetTBXFrmtCaps(int format, int access) {
  if (!pfnFrmtID || !pfnTBXFrmtCaps || !GetFrmt(format)) return false;
  return pfnTBXFrmtCaps(format, access);
}

const char* GMXDrvr::GetCmptTBXFormat(const char* format) {
  if (!pfnCmptTBXFrmt) return nullptr;
  DString upper(format ? format : "");
  upper.ToUpper();
  return pfnCmptTBXFrmt(upper.GetStr());
}

// ---------------------------------------------------------------- files

void* GMXDrvr::OpenFile(const NVXMoniker& moniker, const char* options) {
  DString text = moniker.GetMoniker();
  int query = text.Find('?');
  bool exists = query >= 0 ? NVXMoniker(text.Left(query), nullptr).Exist() : moniker.Exist();
  if (!(moniker.IsHttpPath() || exists) || !pfnOpen || !pfnClose) return nullptr;

  void* handle = nullptr;
  try {
    IOTimeWrapper timing;
    handle = pfnOpen(text.GetStr(), options);
  } catch (...) {
    // The open fails; the process goes on, with or without a user interface.
    handle = nullptr;
    DString message =
        DString::Printf("GMXDriver::OpenFile: a serious error occured while attempting to access file %s", text.GetStr());
    if (Report::bHasGUI) Report::UserWarningNoFormat(message);
    else Report::LogNoFormat(message);
  }
  return handle;
}

DString GMXDrvr::NoCacheMarker(const char* path) {
  DString file(path ? path : "");
  return StripFile(file) + "info/" + StripPath(file) + ".no_cache";
}

void* GMXDrvr::CreateFile(const char* path, GMXGeomType type, const char* projection) {
  if (!path || !pfnCreate) return nullptr;
  void* handle = nullptr;
  {
    IOTimeWrapper timing;
    handle = pfnCreate(path, type, projection ? projection : "");
  }
  if (!handle) return nullptr;
  DString marker = NoCacheMarker(path);
  MakeDir(StripFile(marker).GetStr()); // an existing folder is fine
  if (FILE* f = std::fopen(marker.GetStr(), "wb")) std::fclose(f);
  return handle;
}

void GMXDrvr::CloseFile(void* handle) {
  if (handle && pfnClose) pfnClose(handle);
}

GMXGeomType GMXDrvr::GetGeomType(void* handle) {
  int count = 0, type = 0;
  double box[4] = {0, 0, 0, 0};
  if (!pfnGeomInfo) return GMX_GEOM_NONE;
  pfnGeomInfo(handle, &count, &type, box);
  return static_cast<GMXGeomType>(type);
}

int GMXDrvr::GetNumGeomObj(void* handle) {
  int count = 0, type = 0;
  double box[4] = {0, 0, 0, 0};
  if (!pfnGeomInfo) return 0;
  pfnGeomInfo(handle, &count, &type, box);
  return count;
}

void GMXDrvr::GetGeomBBox(void* handle, double* out) {
  int count = 0, type = 0;
  double box[4] = {0, 0, 0, 0};
  if (!pfnGeomInfo) return;
  pfnGeomInfo(handle, &count, &type, box);
  if (out)
    for (int i = 0; i < 4; ++i) out[i] = box[i];
}

bool GMXDrvr::ReadGeomObj(void* handle, GMXGeom* geom, int index) {
  return pfnReadGeom ? pfnReadGeom(handle, geom, index) : false;
}

void GMXDrvr::FreeGeomObj(void* handle, GMXGeom* geom) {
  if (pfnFreeGeom) pfnFreeGeom(handle, geom);
}

int GMXDrvr::WriteGeomObj(void* handle, GMXGeom* geom) { return pfnWriteGeom ? pfnWriteGeom(handle, geom) : -1; }

// ---------------------------------------------------------------- spatial database

void* GMXDrvr::OpenConn(const char* connection) {
  if (!connection || !pfnOpenConn) return nullptr;
  return pfnOpenConn(connection);
}

void GMXDrvr::CloseConn(void* conn) {
  if (conn && pfnCloseConn) pfnCloseConn(conn);
}

bool GMXDrvr::OpenFeatClass(void* conn, DString name, GMXGeomType type, TBXColDef* defs, int count,
                            const char* coordSys, double falseX, double falseY, double xyUnits) {
  if (!conn || !pfnOpenFeatClass) return false;
  return pfnOpenFeatClass(conn, name, type, defs, count, coordSys, falseX, falseY, xyUnits);
}

bool GMXDrvr::SetWriteFeatGeom(void* conn, GMXGeom* geom) { return pfnSetGeom ? pfnSetGeom(conn, geom) : false; }

bool GMXDrvr::SetWriteIntColVal(void* conn, int col, int value) {
  return pfnSetInt ? pfnSetInt(conn, col, value) : false;
}

bool GMXDrvr::SetWriteDoubleColVal(void* conn, int col, double value) {
  return pfnSetDbl ? pfnSetDbl(conn, col, value) : false;
}

bool GMXDrvr::SetWriteStringColVal(void* conn, int col, DString value) {
  return pfnSetStr ? pfnSetStr(conn, col, value) : false;
}

bool GMXDrvr::WriteFeature(void* conn) { return pfnWriteFeature ? pfnWriteFeature(conn) : false; }
