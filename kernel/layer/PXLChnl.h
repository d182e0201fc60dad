// PXLChnl: the raster layer: one band of one raster file read in scene
// coordinates through its scene mapping, with resampling, statistics, a
// 256-slot histogram, an edit mode and export to a new raster file. A layer
// with a source layer hands nearly every read and statistic to the source.
#pragma once

#include "found/base/DString.h"
#include "found/pxl/PXLTypes.h"
#include "kernel/layer/Chnl.h"

#include <cstddef>
#include <cstdint>

class CacheMngr;
class NVXMoniker;
class PXLDriver;
class DError;
class PXLExport;

class PXLChnl : public Chnl {
public:
  static constexpr int kHstgNumSlot = 256;
  static constexpr double kNotSet = 1e300;

  PXLChnl(ChnlCntnr* cntnr, CnvrTbl* table, EThemType type);
  // Shares driver and file handle; nothing is opened.
  PXLChnl(const PXLChnl& other);
  PXLChnl& operator=(const PXLChnl&) = delete;
  // Forgets driver and handle; the file is not closed here.
  ~PXLChnl() override;

  // Chnl operations
  bool HasNoDataVal(const MapPos& pos) const override;
  bool RsmplScnBlock(int x, int y, double zoom, void* buffer, int width, int height, bool flag) const override;
  bool RsmplScnBlock(int x, int y, int width, int height, void* buffer, int targetWidth, int targetHeight,
                     bool flag) const override;
  bool RsmplBlock3D(int x, int y, int z, int t, int width, int height, int depth, int frames, void* buffer,
                    int targetWidth, int targetHeight, int targetDepth, int targetFrames, int sliceSX, int sliceSY,
                    double sliceZPix) const override;
  CnvrTblEntry* GetEntry(int x, int y) const override;
  void SetEntry(int x, int y, CnvrTblEntry* entry) override;
  VMITypes::PXLDataType GetDataType() const override { return eDataType; }
  bool OpenFile() override;
  void CloseFile(bool flag) override;
  bool ToFile(const DFile& file, const char* format, const DFile& tableFile, const char* tableFormat, DString& error,
              bool adopt) override;
  bool IsThemChnl() const override;
  // Takes the source's data type and, unless it is this layer, its description.
  void SetChnlIndirect(Chnl* source) override;

  // Binding the data
  virtual bool InitFile(const NVXMoniker* file, int band, PXLDriver* driver, void* handle, CacheMngr* cache,
                        bool keepGeo);
  virtual void InitMem(const char* name, VMITypes::PXLDataType type, PXLGeoPos* geo, CacheMngr* cache);
  virtual bool LoadFile();

  // Edit mode
  virtual bool BeginEdit(DString& error);
  virtual bool EndEdit();
  virtual bool IsInEditMode() const;

  // Pixels and blocks in scene coordinates
  virtual double GetScnPxlD(int x, int y) const;
  virtual bool SetScnPxlD(int x, int y, double value);
  virtual void GetScnPxlRaw(int x, int y, void* value) const;
  virtual bool SetScnPxlRaw(int x, int y, void* value);
  virtual bool CalcStats(bool approxOk);
  virtual bool GetScnBlock(int x, int y, int width, int height, void* buffer, bool flag) const;
  virtual bool RsmplScnBlockRealPxls(int x, int y, double zoom, void* buffer, int width, int height,
                                     bool flag) const;
  // Blocks in layer coordinates
  virtual bool GetImgBlock(int x, int y, int width, int height, void* buffer, bool flag) const;
  virtual bool RsmplImgBlock(double x, double y, double width, double height, void* buffer, int targetWidth,
                             int targetHeight, bool flag) const;
  virtual bool WriteScnBlock(int x, int y, int width, int height, void* buffer, bool flag);
  virtual void InvalidateCache();
  virtual DString GetChnlDscr() const { return sDscr; }
  virtual void SetChnlDscr(const char* text) { sDscr = text ? text : ""; }
  // Nearest-neighbour enlargement of a block in memory (zoom < 1).
  virtual bool ResampleMemBlock(const void* src, int srcWidth, int srcHeight, void* dst, int dstWidth,
                                int dstHeight, double zoom) const;

  // Statistics
  virtual bool IsStatCalc(bool approxOk) const { return bStatCalc && (approxOk || !bStatAprox); }
  virtual bool IsStatAprox() const { return bStatAprox; }
  virtual double GetChnlMinValExist(bool approxOk);
  virtual double GetChnlMaxValExist(bool approxOk);
  virtual double GetChnlSum(bool approxOk);
  virtual double GetChnlSumSqr(bool approxOk);
  virtual void ResetStats();
  virtual double GetChnlMean(bool approxOk);
  virtual double GetChnlVar(bool approxOk);

  // The driver and handle of the last layer of the source chain.
  PXLDriver* GetPXLDrvr() const;
  void* GetPXLFileH() const;
  // Replaces driver and handle without opening or closing anything.
  void UpdateFileAccess(PXLDriver* driver, void* handle) {
    pDriver = driver;
    hFile = handle;
  }
  // The source layer as a raster layer.
  PXLChnl* GetChnlIndirect() const { return pSrc; }

  // Zero-filled blocks of width x height pixels of a type; null for a type
  // without pixel size or when memory cannot be had after the cache gave up pages.
  static void* AllocBuffer(int width, int height, VMITypes::PXLDataType type);
  void* AllocBuffer(int width, int height) const { return AllocBuffer(width, height, eDataType); }
  static void* AllocBytes(size_t bytes);
  static void FreeBuffer(void* buffer);

  double GetChnlMinVal() const;
  double GetChnlMaxVal() const;
  double GetChnlRange() const { return GetChnlMaxVal() - GetChnlMinVal(); }
  double GetChnlRangeExist(bool approxOk) { return GetChnlMaxValExist(approxOk) - GetChnlMinValExist(approxOk); }
  void SetChnlRangeExist(double min, double max) {
    dMinExist = min;
    dMaxExist = max;
  }
  void AddChnlSum(double v) {
    dSum += v;
    dSumSqr += v * v;
  }
  bool HasPosValOnly();
  double GetScanMagn() const { return dScanMagn; }
  void SetScanMagn(double magn) { dScanMagn = magn; }

  // Histogram: 256 slots over [lower, upper].
  static int GetHstgNumSlot() { return kHstgNumSlot; }
  const int32_t* GetHstg() const { return aHstg; }
  int GetHstgNumHits(int slot) const { return slot >= 0 && slot < kHstgNumSlot ? aHstg[slot] : 0; }
  void SetHstgtSlotVal(int slot, int count) {
    if (slot >= 0 && slot < kHstgNumSlot) aHstg[slot] = count;
  }
  bool IsHstgAvail() const { return bHstgValid; }
  double GetHstgMinVal() const { return dHstgMin; }
  double GetHstgMaxVal() const { return dHstgMax; }
  bool IsHstgRangeInit() const { return dHstgMax < kNotSet && dHstgMin > -kNotSet && dHstgMax - dHstgMin > 0; }
  double GetHstgSlotSize() const { return (dHstgMax - dHstgMin + 1) / kHstgNumSlot; }
  double GetHstgSlotVal(int slot) const { return dHstgMin + slot * GetHstgSlotSize(); }
  int GetHstgSlot(double v) const { return static_cast<int>((v - dHstgMin) / GetHstgSlotSize()); }
  void GetDfltHstgRange(double& lower, double& upper);
  void SetDfltHstgRange();
  void SetHstgMinVal(double* v);
  void SetHstgMaxVal(const double* v);
  // Counts the scene's pixels into the slots; false (histogram invalid) after a
  // failed read or a cancel.
  bool RecalcHstg();

  // Resampling options (global options, group "Project Settings").
  static unsigned GetResamplOptns();
  static void SetResamplOptns(unsigned mask, unsigned values);
  static void SetResamplOptnsToDflt();
  static bool UseLgcyRsmpl();
  static int GetLgcyRsmpl();
  static void SetLgcyRsmpl(int entry);

  // Rounding of bounds outward to powers of two and of ten (0 stays 0).
  static double RoundPow2Lower(double v);
  static double RoundPow2Upper(double v);
  static double RoundPow10Lower(double v);
  static double RoundPow10Upper(double v);
  // A bound snapped to a power of two away from zero (powers of two and 0 stay).
  static double SnapHstgBound(double v);
  // Nearest integer, halves away from zero.
  static int NInt(double v) { return static_cast<int>(v >= 0 ? v + 0.5 : v - 0.5); }

protected:
  // The layer's own statistic fields.
  struct Stats {
    double dMin = kNotSet;
    double dMax = -kNotSet;
    double dSum = 0;
    double dSumSqr = 0;
    bool bCalc = false;
    bool bAprox = false;
  };
  Stats OwnStats() const { return {dMinExist, dMaxExist, dSum, dSumSqr, bStatCalc, bStatAprox}; }
  void SetOwnStats(const Stats& stats) {
    dMinExist = stats.dMin;
    dMaxExist = stats.dMax;
    dSum = stats.dSum;
    dSumSqr = stats.dSumSqr;
    bStatCalc = stats.bCalc;
    bStatAprox = stats.bAprox;
  }
  // Bytes of one pixel of scene reads: entry pointers for thematic layers.
  int GetScnPxlBytes() const;
  int GetPageWidth() const { return iPageW; }
  int GetPageHeight() const { return iPageH; }
  void SetPageSize(int width, int height) {
    iPageW = width;
    iPageH = height;
  }
  void SetDataType(VMITypes::PXLDataType type) { eDataType = type; }
  void SetStatCalc(bool calculated, bool approximate) {
    bStatCalc = calculated;
    bStatAprox = approximate;
  }
  void SetEditMode(bool on) { bEdit = on; }
  // The scene rectangle cut at the scene tile borders, each piece read by itself.
  bool ReadTiles(int x, int y, int width, int height, void* buffer, int targetWidth, int targetHeight,
                 bool flag) const;
  // The projection text of the map's scene; empty without one.
  DString GetScenePrjStr() const;
  // Export messages: "<what> <path>: <driver text> (last error e, 0)", or without a
  // driver text "<what> <path> (last error e, 0)."; e is the C run time's error number.
  static DString ExportError(const char* what, const DString& path, const char* driverText, int err);
  // Export of a thematic layer whose scene reads give attribute-table rows: the
  // rows' ids as a raster of the layer's type, and the attribute table.
  bool ExportEntryIds(const DFile& file, const char* format, const DFile& tableFile, const char* tableFormat,
                      DString& error, bool adopt);
  // Writes the attribute table, when the layer has one, as a table file.
  bool WriteCnvrTbl(const DFile& tableFile, const char* tableFormat, DString& error);
  static bool RsmplImgBlockOutOfImg(PXLDriver* driver, void* handle, int band, unsigned options, int type,
                                    unsigned char fill, int sizeX, int sizeY, double x, double y, double width,
                                    double height, void* buffer, int targetWidth, int targetHeight, bool flag);

private:
  template <class T>
  void CountHstg(const void* strip, size_t count, double lower, double slotSize);

  VMITypes::PXLDataType eDataType = VMITypes::PXL_DT_NONE;
  DString sDscr;
  PXLDriver* pDriver = nullptr;
  void* hFile = nullptr;
  bool bEdit = false;
  double dMinExist = kNotSet;
  double dMaxExist = -kNotSet;
  double dSum = 0;
  double dSumSqr = 0;
  bool bHstgValid = false;
  int32_t aHstg[kHstgNumSlot] = {};
  double dHstgMin = kNotSet;
  double dHstgMax = -kNotSet;
  bool bStatCalc = false;
  bool bStatAprox = false;
  double dScanMagn = 0;
  int32_t iPageW = 0;
  int32_t iPageH = 0;
  PXLChnl* pSrc = nullptr; // the source layer as a raster layer
};

// Raster export of the old interface: does nothing.
bool PXLSaveRstrChnl(PXLDriver* driver, void* handle, int band, const PXLGeoPos* geo, const PXLExport* exp,
                     DError* error);
