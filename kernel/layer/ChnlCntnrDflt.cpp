// The default layer that containers answer for a position outside their list:
// one process-wide layer without data that reads zeros. The raster layers'
// default layer takes this place once it exists.
#include "kernel/layer/ChnlCntnr.h"

#include <cstring>

namespace {

class EmptyChnl : public Chnl {
public:
  EmptyChnl() : Chnl(nullptr, eDfltChnl, nullptr) {}
  int InitSteps() override { return 0; }
  bool InitAccess() override { return true; }
  void EndAccess() override {}
  bool RsmplScnBlock(int, int, double, void* buffer, int width, int height, bool) const override {
    return Zero(buffer, width, height);
  }
  bool RsmplScnBlock(int, int, int, int, void* buffer, int width, int height, bool) const override {
    return Zero(buffer, width, height);
  }
  CnvrTblEntry* GetEntry(int, int) const override { return nullptr; }
  VMITypes::PXLDataType GetDataType() const override { return VMITypes::PXL_DT_UINT8; }
  bool OpenFile() override { return true; }
  void CloseFile(bool) override {}

private:
  static bool Zero(void* buffer, int width, int height) {
    if (buffer && width > 0 && height > 0) std::memset(buffer, 0, size_t(width) * size_t(height));
    return true;
  }
};

} // namespace

Chnl* ChnlCntnr::GetDfltChnl() {
  static EmptyChnl layer;
  return &layer;
}
