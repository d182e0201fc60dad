// StitchInfo: settings of one run that stitches the results of tiles or subsets
// back into their scene, with the element "stitch-info".
#pragma once

#include "found/base/DContainers.h"
#include "found/base/DString.h"

#include <cstdint>

class XMLNode;

class StitchInfo {
public:
  enum EStitchType : int32_t { eStitchTiles = 0, eStitchIntersection = 1, eStitchUnion = 2 };

  // One tile or subset: its project file and its pixel position in the scene.
  struct SubsetInfo {
    DString sFile;
    int32_t iX = 0;
    int32_t iY = 0;
  };

  StitchInfo() = default;

  EStitchType GetStitchType() const { return eType; }
  void SetStitchType(EStitchType type) { eType = type; }
  bool GetIgnoreFailed() const { return bIgnoreFailed; }
  void SetIgnoreFailed(bool ignore) { bIgnoreFailed = ignore; }
  int GetClssID() const { return iClssID; }
  void SetClssID(int id) { iClssID = id; }
  DString GetClssHrchyXML() const { return sClssHrchy; }
  void SetClssHrchyXML(const char* xml) { sClssHrchy = xml ? xml : ""; }
  const DVectorSafe<SubsetInfo>& GetSubsetVctr() const { return vSubsets; }
  DVectorSafe<SubsetInfo>& GetSubsetVctr() { return vSubsets; }
  void SetSubsetVctr(const DVectorSafe<SubsetInfo>& subsets) { vSubsets = subsets; }

  // The element "stitch-info" (the caller owns it); read from node's child of
  // that name or from node itself.
  XMLNode* ToXMLNode() const;
  void FromXMLNode(XMLNode* node);

private:
  EStitchType eType = eStitchTiles;
  bool bIgnoreFailed = false;
  DString sClssHrchy;
  int32_t iClssID = -1;
  DVectorSafe<SubsetInfo> vSubsets;
};
