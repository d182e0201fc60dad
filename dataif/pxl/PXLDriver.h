// PXLDriver: the wrapper of one loaded raster driver module (or a virtual copy that
// stands for a driver of the image server): entry points, identity, settings, the
// table of shared opened files and the typed reads, attributes and creation.
#pragma once

#include "dataif/pxl/PXLDataTypes.h"
#include "dataif/pxl/PXLGeoCoo.h"
#include "found/base/DContainers.h"
#include "found/base/DString.h"
#include "found/os/DMutex.h"
#include "found/pxl/PXLFileReader.h"
#include "modules/io/DIOPlugin.h"

#include <cstdint>
#include <map>

class NVXMoniker;
class PXLDriverMngr;

class PXLDriver : public DIOPlugin {
public:
  enum IPS_USAGE : int { IPS_AUTO = 0, IPS_NEVER = 1, IPS_ALWAYS = 2 };
  enum { EXT_PYR_AUTO = 1, EXT_PYR_ON = 2, EXT_PYR_OFF = 3 };
  enum { CACHE_NONE = 1, CACHE_PYRAMID = 2, CACHE_COMPLETE = 3 };

  // One shared opened file.
  struct PXLFile {
    void* hFile = nullptr;
    void* hInner = nullptr; // the same file opened through the local driver (virtual wrappers)
    DString sPath;          // network form of the path
    DString sOptions;
    PXLFileReader* pReader = nullptr; // owned
    PXLDriver* pInnerDrvr = nullptr;  // not owned
    int iRefCount = 0;                // users, plus one while the table holds its reference
    bool bTableRef = false;           // the table's reference is still counted
    int64_t iReleaseTime = 0;         // 100 ns units since 1601
    // Serialises the calls into the driver for this file: handles are shared between users.
    DMutex mtxCall;

    int Users() const { return iRefCount - (bTableRef ? 1 : 0); }
  };

  // Entry points of the module.
  using RegisterFn = int (*)(int);
  using AttrStrFn = const char* (*)(const char*, void*, int);
  using AttrDblFn = double (*)(const char*, void*, int);
  using AttrIntFn = int (*)(const char*, void*, int);
  using MetaGlblFn = const char* (*)(void*, bool);
  using MetaChnlFn = const char* (*)(void*, int);
  using FrmtCapsFn = unsigned (*)(int, int);
  using TBXCapsFn = bool (*)(int, int);
  using OpenFn = void* (*)(const char*, const char*);
  using CloseFn = void (*)(void*);
  using CreateFn = void* (*)(const char*, int, int, int, int, const char*, double, double, double, const char*, int,
                             const char*, bool);
  using Create2Fn = void* (*)(const char*, int, int, int, int, const char*, double, double, double, const char*,
                              int, const char*, bool, const char*, void*);
  using NumChnlFn = int (*)(void*);
  using ChnlIntFn = int (*)(void*, int);
  using ReadBlockFn = int (*)(void*, int, int, int, int, int, void*, bool);
  using ReadRsmplFn = int (*)(void*, int, int, int, int, int, void*, int, int, bool);
  using Rsmpl3DFn = int (*)(void*, int, int, int, int, int, int, int, int, int, void*, int, int, int, int, int, int,
                            double);
  using WriteBlockFn = int (*)(void*, int, int, int, int, int, const void*);
  using VoidFn = void (*)();
  using AccessFn = int (*)(const char*, int, const char*);
  using OpenExFn = void* (*)(const char*, const char*, char*, int);
  using OpenGMXFn = void* (*)(const char*, const char*, FS_GEOINFO*, const char*, const char*);
  using SrvIdFn = const char* (*)(int);
  using SrvCountFn = int (*)();
  using FindSrvFn = bool (*)(const char*, int, int, char*);
  using StatsFn = int (*)(void*, int, bool, bool, double*, double*, double*, double*);
  using ReqStatsFn = int (*)(const char*, const char*, const char*, const char*, const char*);
  using OverviewFn = int (*)(void*, int, bool);
  using DrvInitFn = bool (*)(const char*);

  // Makers of the cache readers attached to opened files; null: none is made.
  using ZoomCacheFactory = PXLFileReader* (*)(const DString& path, PXLDriver* driver, void* handle);
  using ImageCacheFactory = PXLFileReader* (*)(const DString& indexPath, PXLDriver* localDriver, void* innerHandle);
  static ZoomCacheFactory pfnZoomCacheFactory;
  static ImageCacheFactory pfnImageCacheFactory;
  // Wait before a failed creation is tried again (milliseconds).
  static int iCreateRetryWaitMs;

  PXLDriver();
  ~PXLDriver() override;

  // Binding, identity, settings
  tpfDrvrCreateErrCode Create(const DFile& file, const DString& initArgs, DString& message) override;
  void Destroy() override;
  DString GetDriverInfo() override;
  unsigned GetFrmtCaps(int format, int selector) override;
  DString GetDriverId() override;
  bool Copy(const PXLDriver* source, bool isVirtual, const char* realId);
  bool GetTBXFrmtCaps(int format, int selector);
  const char* GetCmptTBXFormat(const char* format);
  bool Init(const char* args);
  int GetServerDriverCount();
  const char* GetServerDriverId(int index);
  DString FindVirtualDriver(const char* format, VMITypes::PXLDataType type, int selector);
  int CheckFileAccess(const char* path, int mode);
  void SetExtImgPyramidMode(int mode) { iExtPyrMode = mode; }
  int GetExtImgPyramidMode() const { return iExtPyrMode; }
  bool IsVirtual() const { return bVirtual; }
  bool IsIPSDriver() const { return pfnGetServerDriverCount != nullptr; }
  bool HasIntrnlRsmpl() const { return pfnReadBlockRsmpl != nullptr; }
  IPS_USAGE GetIPSUsage() const { return eIPSUsage; }
  void SetIPSUsage(IPS_USAGE usage) { eIPSUsage = usage; }
  int GetCacheExtent() const { return iCacheExtent; }
  void SetCacheExtent(int extent) { iCacheExtent = extent; }
  bool GetForceIPSOverview() const { return bForceOvw; }
  void SetForceIPSOverview(bool force) { bForceOvw = force; }
  // The manager that owns the wrapper; null: the process-wide manager when it exists.
  void SetMngr(PXLDriverMngr* mngr) { pMngr = mngr; }
  PXLDriverMngr* GetMngr() const;

  // Opened files
  PXLFile* GetHandleInfo(void* handle, bool addRef);
  void AddOpenedFile(PXLFile* file);
  void RemoveOpenedFile(PXLFile* file);
  void* GetOpenedFile(const DString& path, const DString& options, bool unused);
  void AddOpenedFile(void* handle, const char* path, const char* options, bool noPyramids);
  void* OpenFileDirect(const char* path, const char* options);
  void CloseFileDirect(void* handle);
  void* OpenFile(const NVXMoniker& file, const char* options, bool noPyramids);
  void* OpenFileFS(const NVXMoniker& file, const char* options, PXLDriver** driver);
  void* OpenGMXRasterFile(const NVXMoniker& vectorFile, const char* vectorDrvrId, const char* attrFile,
                          const char* tableDrvrId, FS_GEOINFO* geo, const char* text, const char* options);
  void CloseFile(void* handle, bool keep);
  int CleanOpenedFiles(bool all);
  int GetNumOpenedFiles();
  bool UseExtImagePyramids(void* handle, int channel);

  // Shape of an opened file
  int GetNumChnl(void* handle);
  VMITypes::PXLDataType GetChnlDataType(void* handle, int channel);
  int GetChnlSizeX(void* handle, int channel);
  int GetChnlSizeY(void* handle, int channel);
  int GetNumChnlDirect(void* handle);
  VMITypes::PXLDataType GetChnlDataTypeDirect(void* handle, int channel);
  int GetChnlSizeXDirect(void* handle, int channel);
  int GetChnlSizeYDirect(void* handle, int channel);

  // Attributes, geo-coding, statistics
  static bool IsDblAttrValid(double value);
  DString GetAttrString(const char* key, void* handle, int channel);
  DString GetAttrStringDirect(const char* key, void* handle, int channel);
  int GetAttrInt(const char* key, void* handle, int channel);
  int GetAttrIntDirect(const char* key, void* handle, int channel);
  double GetAttrDbl(const char* key, void* handle, int channel);
  double GetAttrDblDirect(const char* key, void* handle, int channel);
  DString GetFileOptions(void* handle);
  DString GetMetaDrvrID(void* handle);
  DString GetChnlDscr(void* handle, int channel);
  DString GetChnlAttr(void* handle, int channel);
  double GetChnlScanMagn(void* handle, int channel);
  DString GetMetaInfoGlbl(void* handle, bool flag);
  DString GetMetaInfoChnl(void* handle, int channel);
  bool GetChnlGeoCode(void* handle, int channel, PXLGeoCoo* geo);
  bool GetChnl3DCode(void* handle, int channel, PXLGeoCoo* geo);
  bool GetChnlStatistics(void* handle, int channel, bool approx, bool compute, double* min, double* max,
                         double* mean, double* stdDev);
  bool RequestChnlStatistics(const char* a, const char* b, const char* c, const char* d, const char* e);

  // Reads
  bool ReadBlock(void* handle, int channel, int x, int y, int width, int height, void* buffer, bool colourTable,
                 bool unused = false);
  bool ReadBlockDirect(void* handle, int channel, int x, int y, int width, int height, void* buffer,
                       bool colourTable, bool unused = false);
  bool ReadBlockRsmpl(void* handle, int channel, double x, double y, double width, double height, void* buffer,
                      int bufW, int bufH, unsigned flags, bool colourTable, bool flag2 = false);
  bool ReadBlockRsmplDrct(void* handle, int channel, int count, double x, double y, double width, double height,
                          void* buffer, int bufW, int bufH, unsigned flags, bool colourTable, bool flag2 = false);
  bool RsmplBlock3D(void* handle, int channel, int x, int y, int z, int t, int w, int h, int d, int f, void* buffer,
                    int o1, int o2, int o3, int o4, int o5, int o6, double zoom);

  // Creating and writing
  void* CreateFileA(const char* path, int channels, int width, int height, VMITypes::PXLDataType type,
                    const char* format, double llx, double lly, double res, const char* csName, int csUnit,
                    const char* prj, bool flag);
  void* CreateFile2(const char* path, int channels, int width, int height, VMITypes::PXLDataType type,
                    const char* format, double llx, double lly, double res, const char* csName, int csUnit,
                    const char* prj, bool flag, const char* text, void* data);
  bool WriteBlock(void* handle, int channel, int x, int y, int width, int height, void* buffer);
  bool BuildOverview(void* handle, int channel, bool statistics);

protected:
  // A copy that shares another wrapper's module forgets the module's unregistration.
  void ForgetUnRegister() { pfnUnRegister = nullptr; }

private:
  // Locks the call mutex of the handle's record for the scope, when the handle has one.
  class CallLock {
  public:
    CallLock(PXLDriver* driver, void* handle);
    explicit CallLock(PXLFile* file);
    ~CallLock();
    CallLock(const CallLock&) = delete;
    CallLock& operator=(const CallLock&) = delete;

  private:
    PXLFile* pFile;
  };

  template <typename T>
  bool RsmplChnl(void* handle, int channel, double x, double y, double w, double h, T* out, int bufW, int bufH,
                 bool nudge, bool colourTable);
  bool ReadBlockRows(void* module, int channel, int x, int y, int width, int height, void* buffer, bool colourTable,
                     int elemSize);
  void ReportOpenException(const NVXMoniker& file);
  void CloseRecord(PXLFile* file);
  void UnRegister();
  void ClearEntryPoints();
  bool IsThreadSafeHandle(void* handle);
  DString ComposeVirtualOptions(const NVXMoniker& file, const char* options, bool& refused);

  RegisterFn pfnRegister = nullptr;
  RegisterFn pfnUnRegister = nullptr;
  AttrStrFn pfnGetAttrString = nullptr;
  AttrDblFn pfnGetAttrDouble = nullptr;
  AttrIntFn pfnGetAttrInt = nullptr;
  MetaGlblFn pfnGetMetaInfoGlbl = nullptr;
  MetaChnlFn pfnGetMetaInfoChnl = nullptr;
  FrmtCapsFn pfnGetFormatCaps = nullptr;
  TBXCapsFn pfnGetTBXFormatCaps = nullptr;
  OpenFn pfnOpen = nullptr;
  CloseFn pfnClose = nullptr;
  CreateFn pfnCreate = nullptr;
  Create2Fn pfnCreate2 = nullptr;
  NumChnlFn pfnGetNumChnl = nullptr;
  ChnlIntFn pfnGetDataType = nullptr;
  ChnlIntFn pfnGetSizeX = nullptr;
  ChnlIntFn pfnGetSizeY = nullptr;
  ReadBlockFn pfnReadBlock = nullptr;
  ReadRsmplFn pfnReadBlockRsmpl = nullptr;
  Rsmpl3DFn pfnRsmplBlock3D = nullptr;
  WriteBlockFn pfnWriteBlock = nullptr;
  VoidFn pfnReadRGBBlockRsmpl = nullptr;
  AccessFn pfnCheckFileAccess = nullptr;
  OpenExFn pfnOpenEx = nullptr;
  OpenGMXFn pfnOpenGMXRasterFile = nullptr;
  SrvIdFn pfnGetServerDriverId = nullptr;
  SrvCountFn pfnGetServerDriverCount = nullptr;
  FindSrvFn pfnFindServerDriver = nullptr;
  StatsFn pfnGetChnlStatistics = nullptr;
  ReqStatsFn pfnRequestChnlStatistics = nullptr;
  OverviewFn pfnBuildOverview = nullptr;
  DrvInitFn pfnDrvInit = nullptr;

  int iExtPyrMode = EXT_PYR_OFF;
  DString sRealDrvrId;
  bool bVirtual = false;
  IPS_USAGE eIPSUsage = IPS_AUTO;
  int iCacheExtent = CACHE_NONE;
  bool bForceOvw = false;
  std::map<void*, PXLFile*> mOpened;
  DMutex mtxOpened;
  PXLDriverMngr* pMngr = nullptr;
};
