// GMXChnl: a thematic vector layer that takes part in the analysis as a raster:
// every scene pixel holds the attribute-table row of the feature covering it.
// GMXChnlIndirect: a layer of another map that reads an existing vector layer.
// Reading the features and rasterising them come with the vector layers.
#pragma once

#include "dataif/gmx/GMXTypes.h"
#include "kernel/layer/Chnl.h"
#include "kernel/raster/RstrMap.h"

class GMXDrvr;
class VctrCntnr;

class GMXChnl : public Chnl {
public:
  GMXChnl(ChnlCntnr* cntnr, CnvrTbl* table);
  // Holds a raster map and a vector container that are not shared: not copyable.
  GMXChnl(const GMXChnl&) = delete;
  GMXChnl& operator=(const GMXChnl&) = delete;
  ~GMXChnl() override;

  bool HasNoDataVal(const MapPos& pos) const override;
  int InitSteps() override { return 1; }
  // Opens the file; false while no features can be read into a vector container.
  bool InitAccess() override;
  void EndAccess() override;
  // Read from the raster map; without a rasterised map the buffer is zeroed and false.
  bool RsmplScnBlock(int x, int y, double zoom, void* buffer, int width, int height, bool flag) const override;
  bool RsmplScnBlock(int x, int y, int width, int height, void* buffer, int targetWidth, int targetHeight,
                     bool flag) const override;
  // The row at (x, y); null while the layer is not rasterised.
  CnvrTblEntry* GetEntry(int x, int y) const override;
  VMITypes::PXLDataType GetDataType() const override { return VMITypes::PXL_DT_UINT32; }
  bool OpenFile() override;
  void CloseFile(bool flag) override;
  bool IsThemChnl() const override { return true; }
  virtual GMXGeomType GetGeomType() const { return eGeomType; }
  virtual VctrCntnr* GetVctrCntnr() { return pVctrCntnr; }
  virtual const VctrCntnr* GetVctrCntnr() const { return pVctrCntnr; }
  virtual bool HasRasterData() const { return mRstr.IsInit(); }

  GMXDrvr* GetGMXDrvr() const { return pDriver; }
  void* GetGMXFileH() const { return hFile; }
  int GetLineWidth() const { return iLineWidth; }
  void SetLineWidth(int width) { iLineWidth = width; }
  bool GetNoDiagNghb() const { return bNoDiagNghb; }
  void SetNoDiagNghb(bool on) { bNoDiagNghb = on; }
  int GetRstrPointSize() const { return iPntSize; }
  void SetRstrPointSize(int size) { iPntSize = size; }
  // Releases the raster map so that the layer is rasterised anew.
  void InvalidateRasterization() { mRstr.FreeMem(); }

protected:
  mutable RstrMap<CnvrTblEntry*> mRstr;

private:
  GMXGeomType eGeomType = GMX_GEOM_NONE;
  GMXDrvr* pDriver = nullptr;
  void* hFile = nullptr;
  VctrCntnr* pVctrCntnr = nullptr;
  int iLineWidth = 1;
  bool bNoDiagNghb = true;
  int iPntSize = 1;
};

class GMXChnlIndirect : public GMXChnl {
public:
  GMXChnlIndirect(ChnlCntnr* cntnr, GMXChnl* read);
  ~GMXChnlIndirect() override = default;

  GMXChnl* GetChnlIndirect() const { return static_cast<GMXChnl*>(Chnl::GetChnlIndirect()); }

  bool HasNoDataVal(const MapPos& pos) const override;
  int InitSteps() override;
  bool InitAccess() override;
  void EndAccess() override;
  bool RsmplScnBlock(int x, int y, double zoom, void* buffer, int width, int height, bool flag) const override;
  bool RsmplScnBlock(int x, int y, int width, int height, void* buffer, int targetWidth, int targetHeight,
                     bool flag) const override;
  CnvrTblEntry* GetEntry(int x, int y) const override;
  // Read-only.
  void SetEntry(int, int, CnvrTblEntry*) override {}
  VMITypes::PXLDataType GetDataType() const override;
  bool OpenFile() override;
  void CloseFile(bool flag) override;
  bool ToFile(const DFile& file, const char* format, const DFile& tableFile, const char* tableFormat, DString& error,
              bool adopt) override;
  bool IsThemChnl() const override;
  CnvrTbl* GetCnvrTbl() const override;
  GMXGeomType GetGeomType() const override;
  VctrCntnr* GetVctrCntnr() override;
  const VctrCntnr* GetVctrCntnr() const override;
  bool HasRasterData() const override;
  // Read-only: false.
  virtual bool WriteScnBlock(int x, int y, int width, int height, void* buffer, bool flag);
};
