// Chnl: the base of every layer of a map: identity and data source, the
// geometry and scene mapping, no-data value, shared attribute table and the
// reference count of layers that others read through.
#pragma once

#include "dataif/nvx/NVXMoniker.h"
#include "found/base/DContainers.h"
#include "found/base/DString.h"
#include "found/pxl/PXLTypes.h"
#include "kernel/layer/PXLChnlMap.h"
#include "kernel/map/MapPos.h"
#include "store/model/NoDataInfo.h"
#include "store/model/VyrStore.h"

#include <cstdint>

class CacheMngr;
class ChnlCntnr;
class CnvrTbl;
class CnvrTblEntry;
class DFile;
class Layer;
class Project;
class TBXDrvr;

class Chnl : public PXLChnlMap {
public:
  enum EThemType : int32_t { eRstrChnl = 0, eVctrChnl = 1, eDfltChnl = 2 };

  Chnl(ChnlCntnr* cntnr, EThemType type, CnvrTbl* table);
  // Shares table, cache and indirect source and takes its own reference on
  // what it shares, so every destruction frees once.
  Chnl(const Chnl& other);
  Chnl& operator=(const Chnl&) = delete;
  ~Chnl() override;

  // Virtual operations, in slot order after those of PXLGeoPos.
  virtual bool HasNoDataVal(const MapPos& pos) const;
  virtual int InitSteps() = 0;
  virtual bool InitAccess() = 0;
  virtual void EndAccess() = 0;
  virtual bool RsmplScnBlock(int x, int y, double zoom, void* buffer, int width, int height, bool flag) const = 0;
  virtual bool RsmplScnBlock(int x, int y, int width, int height, void* buffer, int targetWidth, int targetHeight,
                             bool flag) const = 0;
  virtual bool RsmplBlock3D(int x, int y, int z, int t, int width, int height, int depth, int frames, void* buffer,
                            int targetWidth, int targetHeight, int targetDepth, int targetFrames, int sliceSX,
                            int sliceSY, double sliceZPix) const;
  virtual CnvrTblEntry* GetEntry(int x, int y) const = 0;
  virtual void SetEntry(int x, int y, CnvrTblEntry* entry);
  virtual VMITypes::PXLDataType GetDataType() const = 0;
  virtual bool OpenFile() = 0;
  virtual void CloseFile(bool flag) = 0;
  virtual bool CreateData();
  virtual void SyncWithLayer();
  virtual bool ToFile(const DFile& file, const char* format, const DFile& tableFile, const char* tableFormat,
                      DString& error, bool adopt);
  virtual bool IsThemChnl() const;
  virtual CnvrTbl* GetCnvrTbl() const;
  virtual void SetCnvrTbl(CnvrTbl* table);
  virtual void SetChnlIndirect(Chnl* source);

  // Identity
  ChnlCntnr* GetCntnr() const { return pCntnr; }
  void SetCntnr(ChnlCntnr* cntnr) { pCntnr = cntnr; }
  int GetCntnrIndx() const { return iCntnrIndx; }
  void SetCntnrIndx(int index) { iCntnrIndx = index; }
  EThemType GetThemType() const { return eThemType; }
  bool IsVctrChnl() const { return eThemType == eVctrChnl; }
  bool IsRstrChnl() const { return eThemType == eRstrChnl || eThemType == eDfltChnl; }
  bool IsDfltChnl() const { return eThemType == eDfltChnl; }
  bool IsIndirect() const { return pChnlIndirect != nullptr; }
  Chnl* GetChnlIndirect() const { return pChnlIndirect; }
  bool IsTempChnl() const { return bTemp; }
  void SetTempChnl(bool temp) { bTemp = temp; }

  // Data source
  void SetFile(const NVXMoniker* file);
  NVXMoniker* GetFile() { return &mFile; }
  const NVXMoniker* GetFile() const { return &mFile; }
  const NVXMoniker& GetFileInfo() const { return mFile; }
  int GetFileIndx() const { return iFileIndx; }
  void SetFileIndx(int index) { iFileIndx = index; }
  DString GetFileOptions() const { return sFileOptions; }
  void SetFileOptions(const char* options) { sFileOptions = options ? options : ""; }

  // Scene record kind: 0 none, 4 image layer, 5 thematic layer.
  VyrStore::EDataType GetVyrStoreType() const { return eStoreType; }
  void SetVyrStoreType(VyrStore::EDataType type) { eStoreType = type; }
  // The kind of the record's data template; none without one.
  void SetLayer(const Layer* layer);

  void SetNoDataVal(const NoDataInfo& info) { mNoData = info; }
  NoDataInfo& GetNoDataVal() { return mNoData; }
  const NoDataInfo& GetNoDataVal() const { return mNoData; }
  bool IsNoDataValSet() const { return mNoData.IsSet(); }

  // Reference counting; the last Release deletes the layer.
  int GetNumRef() const { return iNumRef; }
  void AddRef();
  void Release();

  // The layer's record in the map's scene and in the workspace's scene.
  Layer* GetLayer() const;
  Layer* GetWkspLayer() const;
  static Layer* FindLayer(const Project* project, ChnlCntnr* cntnr, const DString& path, int cntnrIndx,
                          int fileIndx, bool image);

  // Loads the attribute table, or shares an equal one loaded before.
  bool LoadAttr(TBXDrvr* driver, void* tableFile, int table, bool genClr);

  // "dir/file [n]" with as many folders as tell the layer from the others.
  DString GetPhysclFileNameGUI(const ChnlCntnr* cntnr) const;
  // "Layer %d" with the 1-based position.
  DString GetDfltChnlName() const;

  // A section of a 3D or 4D scene in one of the view orientations.
  bool RsmplScnBlock3D(int x, int y, int width, int height, void* buffer, int targetWidth, int targetRows,
                       int orientation) const;

  // Thematic no-data test of a pixel's row: with the value -1 the pixels without
  // a row, with any other value (rounded) the pixels whose row has that id.
  static bool IsNoDataEntry(const NoDataInfo& info, const CnvrTblEntry* entry);

  // Bytes of one value of a pixel data type code; 0 for any other code.
  static int GetBytesOfType(int type) { return PXLDataTypeSize(type); }

  // Every layer with a reference, in the order of their first reference.
  static DVector<Chnl*> vChnlCache;
  // Attribute tables loaded through LoadAttr, with the number of users.
  static DMap<CnvrTbl*, int> mapCnvrTblCache;

protected:
  CacheMngr* GetCache() const { return pCache; }
  void SetCache(CacheMngr* cache) { pCache = cache; }

private:
  static Layer* FindLayer(const Project* project, const DString& path, int pos, int fileIndx, bool image);
  Layer* FindSceneLayer(const Project* project) const;
  bool GetFileNameGUI(int levels, DString& name) const;
  // Drops one use of a table; deletes it with its last use.
  static void ReleaseCnvrTbl(CnvrTbl* table);
  // Takes the layer out of the reference list.
  static void RmvFromCache(Chnl* layer);

  ChnlCntnr* pCntnr;
  EThemType eThemType;
  NVXMoniker mFile;
  int32_t iFileIndx = -1;
  DString sFileOptions;
  CnvrTbl* pCnvrTbl;
  CacheMngr* pCache = nullptr;
  NoDataInfo mNoData;
  int32_t iCntnrIndx = -1;
  VyrStore::EDataType eStoreType = VyrStore::eNoType;
  bool bTemp = false;
  int32_t iNumRef = 0;
  Chnl* pChnlIndirect = nullptr;
};
