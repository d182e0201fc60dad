// ImgLayer: the entry of one raster image layer: the driver that reads its
// file, its pixel data type and scan magnification.
#pragma once

#include "store/model/Layer.h"

class PXLDriver;

class ImgLayer : public Layer {
public:
  explicit ImgLayer(const char* name = "", const DataTmpl* tmpl = nullptr);

  void FromXMLNode(XMLNode* node) override;
  XMLNode* ToXMLNode() const override;
  void CopyAllButChldrn(const DataInst* src) override;

  double GetScanMagn() const { return dScanMagn; }
  void SetScanMagn(double magn) { dScanMagn = magn; }
  int GetPXLDataType() const { return iDataType; }
  void SetPXLDataType(int type) { iDataType = type; }
  DString GetDrvrID() const { return sDrvrID; }
  void SetDrvrID(const DString& id) { sDrvrID = id; }
  void FitGeoInfoTo(const GeoInfo& other) { ChngGeoInfo().FitTo(other); }

  // Channels of a raster file; -1 when it cannot be opened.
  static int GetNumLayer(const DString& path);
  // Fills the entry from a channel of a raster file; with a driver and handle
  // the open file is used and left open.
  static bool ReadData(ImgLayer* layer, const DString& path, int chnl, PXLDriver* drv, void* hFile);
  // The driver id that should replace the stored one; empty: keep it.
  DString GetUpdateDrvrID() const;
  void UpdateDrvrID();

private:
  int32_t iDataType = 2;
  double dScanMagn = 0.0;
  DString sDrvrID;
};
