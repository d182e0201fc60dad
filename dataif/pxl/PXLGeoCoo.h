// PXLGeoCoo: geo-coding of a raster channel: lower-left corner, pixel size, coordinate
// system and unit, and the layout of slices and frames.
#pragma once

class PXLGeoCoo {
public:
  PXLGeoCoo() = default;
  PXLGeoCoo(const PXLGeoCoo& other);
  PXLGeoCoo& operator=(const PXLGeoCoo& other);
  ~PXLGeoCoo();

  void SetGeo(double llx, double lly, double res) {
    dLLX = llx;
    dLLY = lly;
    dRes = res;
  }
  double GetLLX() const { return dLLX; }
  double GetLLY() const { return dLLY; }
  double GetRes() const { return dRes; }

  void SetCSName(const char* name);
  void SetPrjStr(const char* prj);
  const char* GetCSName() const { return pszCSName; }
  const char* GetPrjStr() const { return pszPrjStr; }

  void SetCSUnit(int unit) { iUnit = unit; }
  int GetCSUnit() const { return iUnit; }
  bool IsCSUnitUnknown() const { return iUnit == 0; }
  bool HasUnit() const { return iUnit == 2; }
  bool IsCSUnknown() const;

  void SetSliceInfo(int count, double res, double first) {
    iSliceCount = count;
    dSliceRes = res;
    dLSlice = first;
  }
  int GetSliceCount() const { return iSliceCount; }
  double GetSliceRes() const { return dSliceRes; }
  double GetLSlice() const { return dLSlice; }

  void SetFrameInfo(int count, double res, double first) {
    iFrameCount = count;
    dFrameRes = res;
    dLFrame = first;
  }
  int GetFrameCount() const { return iFrameCount; }
  double GetFrameRes() const { return dFrameRes; }
  double GetLFrame() const { return dLFrame; }

private:
  double dLLX = 0;
  double dLLY = 0;
  double dRes = 1.0;
  char* pszCSName = nullptr;
  char* pszPrjStr = nullptr;
  int iUnit = 0;
  int iSliceCount = 1;
  double dSliceRes = 1.0;
  double dLSlice = 0;
  int iFrameCount = 1;
  double dFrameRes = 1.0;
  double dLFrame = 0;
};
