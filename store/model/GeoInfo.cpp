// GeoInfo: copying, comparison, resets and the "geo-info" element.
#include "store/model/GeoInfo.h"

#include "found/xml/XMLNode.h"

#include <cstring>

namespace {

bool Near(double a, double b) { return std::fabs(a - b) < 1e-23; }

} // namespace

GeoInfo::GeoInfo(double llx, double lly, double res) : dLLX(llx), dLLY(lly), dRes(res), iGeoSrc(2) {}

GeoInfo::GeoInfo(const GeoInfo& other) { *this = other; }

GeoInfo& GeoInfo::operator=(const GeoInfo& other) {
  if (this == &other) return *this;
  dLLX = other.dLLX;
  dLLY = other.dLLY;
  SetGeoRes(other.dRes);
  SetGeoSrc(other.iGeoSrc);
  iSizeX = other.iSizeX;
  iSizeY = other.iSizeY;
  sCSName = other.sCSName;
  eCSType = other.eCSType;
  sPrjStr = other.sPrjStr;
  iSlices = other.iSlices;
  iFrames = other.iFrames;
  dResSlice = other.dResSlice;
  dResFrame = other.dResFrame;
  dLSlice = other.dLSlice;
  dLFrame = other.dLFrame;
  return *this; // the 3D orientation stays the target's
}

bool GeoInfo::operator==(const GeoInfo& other) const {
  return Near(dLLX, other.dLLX) && Near(dLLY, other.dLLY) && Near(dRes, other.dRes) && iGeoSrc == other.iGeoSrc &&
         iSizeX == other.iSizeX && iSizeY == other.iSizeY && sCSName == other.sCSName && eCSType == other.eCSType &&
         sPrjStr == other.sPrjStr && iSlices == other.iSlices && iFrames == other.iFrames &&
         Near(dResSlice, other.dResSlice) && Near(dResFrame, other.dResFrame) && Near(dLSlice, other.dLSlice) &&
         Near(dLFrame, other.dLFrame);
}

void GeoInfo::SetGeoSrcDB(long v) {
  if (v == 1) SetGeoSrc(1);
  else if (v == 2) SetGeoSrc(2);
  else if (v == 3) SetGeoSrc(0);
}

void GeoInfo::ClearGeo(bool all) {
  dLLX = 0.0;
  dLLY = 0.0;
  SetGeoRes(1.0);
  if (all) {
    iSizeX = iSizeY = 0;
    iSlices = iFrames = 1;
    dLSlice = dLFrame = 0.0;
    dResSlice = dResFrame = 1.0;
  }
  SetGeoSrc(0);
  sCSName = "unknown";
  sPrjStr = "";
}

void GeoInfo::ResetToPxl(bool resetZT) {
  double zPix = GetSliceSizeZPix();
  dLLX = 0.0;
  dLLY = 0.0;
  sCSName = "";
  SetGeoRes(1.0);
  SetGeoSrc(0);
  if (resetZT) {
    dResSlice = zPix;
    dLSlice = 0.0;
    dResFrame = 1.0;
    dLFrame = 0.0;
  }
}

void GeoInfo::FitTo(const GeoInfo& other) {
  dLLX = other.dLLX;
  dLLY = other.dLLY;
  // Without an own width there is no resolution to derive: it stays.
  if (iSizeX != 0) SetGeoRes(other.iSizeX * other.dRes / iSizeX);
  iSlices = other.iSlices;
  iFrames = other.iFrames;
}

XMLNode* GeoInfo::ToXMLNode() const {
  auto* node = new XMLNode("geo-info");
  node->AddAttr("lower-left-x", dLLX);
  node->AddAttr("lower-left-y", dLLY);
  node->AddAttr("resolution", dRes);
  node->AddAttr("source", static_cast<int>(iGeoSrc));
  node->AddAttr("size-x", static_cast<int>(iSizeX));
  node->AddAttr("size-y", static_cast<int>(iSizeY));
  node->AddAttr("coordinate-system-name", sCSName.GetStr());
  node->AddAttr("unit-type", static_cast<int>(eCSType));
  node->AddAttr("projection-string", sPrjStr.GetStr());
  node->AddAttr("slice-count", static_cast<int>(iSlices));
  node->AddAttr("shot-count", static_cast<int>(iFrames));
  node->AddAttr("resolution-slice", GetGeoResSlice());
  node->AddAttr("resolution-shot", GetGeoResFrame());
  node->AddAttr("lower-slice", dLSlice);
  node->AddAttr("lower-shot", dLFrame);
  return node;
}

void GeoInfo::FromXMLNode(XMLNode* node) {
  if (!node) return;
  XMLNode* elem = node->GetChldNode("geo-info", false);
  if (!elem) elem = node;
  if (!elem->GetName() || std::strcmp(elem->GetName(), "geo-info") != 0) return;
  // A missing origin or resolution keeps the defaults of a new object: an
  // infinite one would make every conversion meaningless.
  dLLX = elem->GetAttrDbl("lower-left-x", 0.0);
  dLLY = elem->GetAttrDbl("lower-left-y", 0.0);
  SetGeoRes(elem->GetAttrDbl("resolution", 1.0));
  SetGeoSrc(elem->GetAttrInt("source"));
  iSizeY = elem->GetAttrInt("size-y");
  iSizeX = elem->GetAttrInt("size-x");
  eCSType = static_cast<DUnitInfo::ECSType>(elem->GetAttrInt("unit-type", 1));
  if (elem->HasAttr("coordinate-system-name")) sCSName = elem->GetAttrStr("coordinate-system-name");
  if (elem->HasAttr("projection-string")) sPrjStr = elem->GetAttrStr("projection-string");
  iSlices = elem->GetAttrInt("slice-count", 1);
  iFrames = elem->GetAttrInt("shot-count", 1);
  dResSlice = elem->GetAttrDbl("resolution-slice", 1.0);
  dResFrame = elem->GetAttrDbl("resolution-shot", 1.0);
  dLSlice = elem->GetAttrDbl("lower-slice", 0.0);
  dLFrame = elem->GetAttrDbl("lower-shot", 0.0);
  if (iSizeX < 1) iSizeX = 1;
  if (iSizeY < 1) iSizeY = 1;
}
