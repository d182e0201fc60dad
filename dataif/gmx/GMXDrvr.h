// GMXDrvr: one loaded vector driver module: binds its GMX_DRVR_ entry points,
// opens and creates vector files, reads and writes geometry objects and writes
// features into a spatial database.
#pragma once

#include "dataif/gmx/GMXTypes.h"
#include "dataif/tbx/TBXTypes.h"
#include "modules/io/DIOPlugin.h"

class NVXMoniker;

class GMXDrvr : public DIOPlugin {
public:
  GMXDrvr();
  ~GMXDrvr() override = default;

  tpfDrvrCreateErrCode Create(const DFile& file, const DString& initArgs, DString& message) override;
  DString GetDriverInfo() override;
  DString GetDriverId() override;
  unsigned GetFrmtCaps(int format, int access) override;
  bool GetTBXFrmtCaps(int format, int access);
  // The table format of the vector format's attribute table; null without one.
  const char* GetCmptTBXFormat(const char* format);

  // Files
  void* OpenFile(const NVXMoniker& moniker, const char* options);
  // A new file and, beside it, its no-cache marker "info/<name>.no_cache".
  void* CreateFile(const char* path, GMXGeomType type, const char* projection);
  void CloseFile(void* handle);
  GMXGeomType GetGeomType(void* handle);
  int GetNumGeomObj(void* handle);
  void GetGeomBBox(void* handle, double* box);
  bool ReadGeomObj(void* handle, GMXGeom* geom, int index);
  void FreeGeomObj(void* handle, GMXGeom* geom);
  int WriteGeomObj(void* handle, GMXGeom* geom);

  // Spatial database
  void* OpenConn(const char* connection);
  void CloseConn(void* conn);
  bool OpenFeatClass(void* conn, DString name, GMXGeomType type, TBXColDef* defs, int count, const char* coordSys,
                     double falseX, double falseY, double xyUnits);
  bool SetWriteFeatGeom(void* conn, GMXGeom* geom);
  bool SetWriteIntColVal(void* conn, int col, int value);
  bool SetWriteDoubleColVal(void* conn, int col, double value);
  bool SetWriteStringColVal(void* conn, int col, DString value);
  bool WriteFeature(void* conn);

  // The marker file that keeps a vector file away from the image server's cache.
  static DString NoCacheMarker(const char* path);

private:
  using FrmtCapsFn = unsigned (*)(int, int);
  using TBXFrmtCapsFn = bool (*)(int, int);
  using OpenFn = void* (*)(const char*, const char*);
  using CloseFn = void (*)(void*);
  using CreateFn = void* (*)(const char*, int, const char*);
  using GeomInfoFn = void (*)(void*, int*, int*, double*);
  using OpenConnFn = void* (*)(const char*);
  using OpenFeatClassFn = bool (*)(void*, DString, int, TBXColDef*, int, const char*, double, double, double);
  using CloseConnFn = void (*)(void*);
  using AttrStringFn = const char* (*)(const char*);
  using WriteGeomFn = int (*)(void*, GMXGeom*);
  using ReadGeomFn = bool (*)(void*, GMXGeom*, int);
  using FreeGeomFn = void (*)(void*, GMXGeom*);
  using SetGeomFn = bool (*)(void*, GMXGeom*);
  using SetIntFn = bool (*)(void*, int, int);
  using SetDblFn = bool (*)(void*, int, double);
  using SetStrFn = bool (*)(void*, int, DString);
  using ConnFn = bool (*)(void*);

  template <class F>
  F Proc(const char* suffix) const {
    return reinterpret_cast<F>(GetProc(suffix));
  }
  DString AttrString(const char* key);

  FrmtCapsFn pfnFrmtCaps = nullptr;
  TBXFrmtCapsFn pfnTBXFrmtCaps = nullptr;
  OpenFn pfnOpen = nullptr;
  CloseFn pfnClose = nullptr;
  CreateFn pfnCreate = nullptr;
  GeomInfoFn pfnGeomInfo = nullptr;
  OpenConnFn pfnOpenConn = nullptr;
  OpenFeatClassFn pfnOpenFeatClass = nullptr;
  CloseConnFn pfnCloseConn = nullptr;
  AttrStringFn pfnAttrString = nullptr;
  WriteGeomFn pfnWriteGeom = nullptr;
  ReadGeomFn pfnReadGeom = nullptr;
  FreeGeomFn pfnFreeGeom = nullptr;
  SetGeomFn pfnSetGeom = nullptr;
  SetIntFn pfnSetInt = nullptr;
  SetDblFn pfnSetDbl = nullptr;
  SetStrFn pfnSetStr = nullptr;
  ConnFn pfnWriteFeature = nullptr;
  LastErrorFn pfnDrvrLastError = nullptr;
};
