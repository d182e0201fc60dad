// Layer: what image and thematic layer entries share: name (alias), file path,
// channel index, geo information, no-data settings and the fitted mark.
#pragma once

#include "found/base/DString.h"
#include "store/model/DataInst.h"
#include "store/model/GeoInfo.h"
#include "store/model/NoDataInfo.h"

class Layer : public DataInst {
public:
  Layer(const char* name, const DataTmpl* tmpl);

  void FromXMLNode(XMLNode* node) override;
  XMLNode* ToXMLNode() const override;
  void CopyAllButChldrn(const DataInst* src) override;
  const DString& GetName() const override { return sName; }
  void SetName(const char* name) override { sName = name ? name : ""; }
  // The stored path with its input-folder variable resolved.
  DString GetFilePath() const override;
  // Stores a path inside a workspace input folder with that folder's variable.
  void SetFilePath(const char* path, bool clean) override;
  void SetFilePathDirect(const char* path) override { sFilePath = path ? path : ""; }
  const DString& GetFilePathDirect() const override { return sFilePath; }

  int GetChnlIndx() const { return iChnl; }
  void SetChnlIndx(int chnl) { iChnl = chnl; }
  bool IsInit() const { return iChnl >= 0; }
  bool GetFitted() const { return bFitted; }
  void SetFitted(bool fitted) { bFitted = fitted; }
  const GeoInfo& GetGeoInfo() const { return geoInfo; }
  GeoInfo& ChngGeoInfo() { return geoInfo; }
  void SetGeoInfo(const GeoInfo& geo) { geoInfo = geo; }
  void ResetGeoInfoToPxl(bool resetZT) { geoInfo.ResetToPxl(resetZT); }
  const NoDataInfo& GetNoDataInfo() const { return noData; }
  void SetNoDataInfo(const NoDataInfo& info) { noData = info; }

private:
  DString sName;
  DString sFilePath;
  int32_t iChnl = -1;
  GeoInfo geoInfo;
  NoDataInfo noData;
  bool bFitted = false;
};
