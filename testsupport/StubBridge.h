// A GUI bridge for the tests (header only: the programs that use it link the
// engine): it counts the raster file requests and, when given a path, points
// the moniker there and answers true; every other request is declined.
#pragma once

#include "dataif/nvx/NVXMoniker.h"
#include "kernel/core/GUIBridge.h"

#include <string>

namespace vyrtest {

class StubBridge : public GUIBridge {
public:
  StubBridge() = default;
  explicit StubBridge(std::string rasterPath) : sRasterPath(std::move(rasterPath)) {}
  StubBridge(const StubBridge&) = default;
  StubBridge& operator=(const StubBridge&) = default;

  bool LocateRasterFile(DIOPluginMngr* mngr, NVXMoniker* file, ImgLayer*) override {
    ++iRasterCalls;
    pLastMngr = mngr;
    if (sRasterPath.empty()) return false;
    file->SetMoniker(sRasterPath.c_str());
    return true;
  }
  bool LocateVectorFile(DIOPluginMngr*, NVXMoniker*, DataInst*) override { return false; }
  bool LocateTableFile(NVXMoniker*, DataInst*) override { return false; }
  bool LocateMetaDataFile(MetaData*) override { return false; }
  bool RslvChnlProxyCnflct(void*, int, int) override { return false; }
  bool SlctProcFile(DFile*) override { return false; }
  bool SlctSceneRect(Scene*, int32_t*) override { return false; }
  bool EditAttrTbl(DVectorSafe<ColInfo>*) override { return false; }
  bool ConfirmOpenLargeImg(void*) override { return true; }

  std::string sRasterPath;
  int iRasterCalls = 0;
  DIOPluginMngr* pLastMngr = nullptr;
};

} // namespace vyrtest
