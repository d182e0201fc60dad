// Small layers and a container for the layer tests: a layer whose pixel value
// is a function of its position, and a container without layer-state reading.
#pragma once

#include "kernel/layer/Chnl.h"
#include "kernel/layer/ChnlCntnr.h"
#include "kernel/layer/PXLChnl.h"

#include <cstring>
#include <functional>

namespace layertest {

class TestChnl : public Chnl {
public:
  explicit TestChnl(ChnlCntnr* cntnr = nullptr, EThemType type = eRstrChnl, CnvrTbl* table = nullptr)
      : Chnl(cntnr, type, table) {}
  TestChnl(const TestChnl& other) = default;
  ~TestChnl() override {
    if (pDeleted) *pDeleted = true;
  }

  int InitSteps() override { return 2; }
  bool InitAccess() override {
    ++iInits;
    return bInitOk;
  }
  void EndAccess() override { ++iEnds; }
  bool RsmplScnBlock(int, int, double, void*, int, int, bool) const override { return false; }
  // Scene block read 1:1 into 8-bit values (64-bit for a thematic layer).
  bool RsmplScnBlock(int x, int y, int width, int height, void* buffer, int targetWidth, int targetHeight,
                     bool) const override {
    ++iReads;
    if (!bReadOk) return false;
    for (int r = 0; r < targetHeight; ++r)
      for (int c = 0; c < targetWidth; ++c) {
        int sx = x + c * width / targetWidth, sy = y + r * height / targetHeight;
        int64_t v = fnValue ? fnValue(sx, sy) : 0;
        if (bThem) static_cast<int64_t*>(buffer)[r * targetWidth + c] = v;
        else static_cast<uint8_t*>(buffer)[r * targetWidth + c] = static_cast<uint8_t>(v);
      }
    return true;
  }
  bool HasNoDataVal(const MapPos& pos) const override { return fnNoData && fnNoData(pos.X(), pos.Y()); }
  CnvrTblEntry* GetEntry(int, int) const override { return nullptr; }
  VMITypes::PXLDataType GetDataType() const override { return eType; }
  bool OpenFile() override { return true; }
  void CloseFile(bool) override { ++iCloses; }
  bool IsThemChnl() const override { return bThem; }

  // Sets the data source text and band.
  void Source(const char* path, int band) {
    NVXMoniker file(DString(path), nullptr);
    SetFile(&file);
    SetFileIndx(band);
  }

  bool* pDeleted = nullptr;
  bool bInitOk = true;
  bool bReadOk = true;
  bool bThem = false;
  VMITypes::PXLDataType eType = VMITypes::PXL_DT_UINT8;
  std::function<int64_t(int, int)> fnValue;
  std::function<bool(int, int)> fnNoData;
  int iInits = 0;
  int iEnds = 0;
  int iCloses = 0;
  mutable int iReads = 0;
};

class TestCntnr : public ChnlCntnr {
public:
  TestCntnr() : ChnlCntnr(nullptr, nullptr) {}
  bool ChnlFromXML(XMLNode*, DString&) override { return false; }
  bool UpdateChnlXML(XMLNode*) const override { return false; }
  void UpdtScene(bool) const override {}
};

// A plane geometry of w x h pixels at (x, y) with resolution r and a name.
inline void SetGeo(PXLGeoPos& g, double x, double y, double r, int w, int h, const char* cs = "UTM 32") {
  g.SetGeo(x, y, r);
  g.SetSize(w, h);
  g.SetCSName(cs);
  g.SetGeoSrc(1);
}

// A raster layer read straight through its driver.
class FileChnl : public PXLChnl {
public:
  explicit FileChnl(ChnlCntnr* cntnr = nullptr) : PXLChnl(cntnr, nullptr, eRstrChnl) {}
  FileChnl(const FileChnl&) = default;
  int InitSteps() override { return 1; }
  bool InitAccess() override { return true; }
  void EndAccess() override {}
};

} // namespace layertest
