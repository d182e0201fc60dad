// PXLPreProc: derives a new raster file from a raster layer by a pre-processing
// method ("Despeckle Lee"): the target file is created beside the source layer's
// file and filtered row by row; its name is left for the image layer container.
#pragma once

#include "found/base/DContainers.h"
#include "found/base/DString.h"
#include "found/file/DFile.h"
#include "found/report/DError.h"

class ChnlCntnr;
class Map;
class PXLChnl;
class PXLDriver;

class PXLPreProc : public DError {
public:
  PXLPreProc();
  PXLPreProc(const PXLPreProc& other);
  PXLPreProc& operator=(const PXLPreProc& other);
  // Shows a pending error text as a user warning.
  ~PXLPreProc() override;

  // container: the image layer container of the map; its geometry is the target's.
  void Init(PXLChnl* layer, const DString& attrName, ChnlCntnr* container);
  bool Calc(const Map* map, int method, double sigma, int windowSize);
  bool ChckState(int method) const;

  const DFile* GetDataFile() const { return &mDataFile; }
  const char* GetChnlAttr() const { return sAttr.GetStr() ? sAttr.GetStr() : ""; }
  int GetNumMthds() const { return vMthds.GetSize(); }
  DString GetMthdName(int index) const;

  // The target file's name: "<name>_<method, blanks as _>_<window>_<sigma>0.tif"
  // beside the source, sigma as the Windows run time's _gcvt gives it.
  static DString MakeTrgtPath(const DString& sourcePath, const DString& method, double sigma, int windowSize);

private:
  void InitMthdList();
  void AddAttrName(const DString& name);
  bool OpenDspcklTrgtFile(const Map* map, PXLDriver** driver, void** handle, int method, double sigma,
                          int windowSize);
  bool DspcklLee(PXLDriver* driver, void* handle, double sigma, int windowSize);
  void CloseFile(PXLDriver* driver, void* handle);

  PXLChnl* pLayer = nullptr;
  DFile mDataFile;
  DString sAttr;
  ChnlCntnr* pCntnr = nullptr;
  DVectorSafe<DString> vMthds;
};
