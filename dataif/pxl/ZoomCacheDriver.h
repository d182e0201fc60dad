// ZoomCacheDriver: reader of an opened raster file that serves reduced reads from a
// pyramid of tiles in a "_zoom_cache" folder beside the image, built on demand.
#pragma once

#include "dataif/pxl/PXLDriver.h"
#include "found/base/DString.h"
#include "found/pxl/PXLFileReader.h"

#include <string>
#include <utility>
#include <vector>

class ZoomCacheDriver final : public PXLFileReader {
public:
  static constexpr int kTileWidth = 800;
  static constexpr int kTileHeight = 600;
  static constexpr int kMaxLevel = 5;
  static constexpr int kMaxOpenTiles = 100;

  // The tile driver: a copy of the loaded "GDAL" driver that leaves its module alone.
  class PXLDriverExt : public PXLDriver {
  public:
    using ReadExtFn = int (*)(void*, int, int, int, int, int, void*, int, int, int, bool);
    PXLDriverExt() = default;
    ~PXLDriverExt() override;
    void Destroy() override {}
    ReadExtFn pfnReadBlockRsmplExt = nullptr;
  };

  // Null when the path, the driver or the handle is missing.
  static PXLFileReader* Create(const DString& path, PXLDriver* driver, void* handle);

  bool ReadBlockRsmpl(int channel, int x, int y, int width, int height, void* buffer, int bufWidth, int bufHeight,
                      int resampling, bool flag) override;
  bool ReadBlock(int channel, int x, int y, int width, int height, void* buffer, bool flag) override;
  void Delete() override;
  int GetNumChnl() const override;
  VMITypes::PXLDataType GetChnlDataType(int channel) override;
  int GetChnlSizeX(int channel) override;
  int GetChnlSizeY(int channel) override;
  bool GetAttrString(const char* key, int channel, DString& value) override;
  bool GetAttrInt(const char* key, int channel, int& value) override;
  bool GetAttrDbl(const char* key, int channel, double& value) override;

  // Path of a tile of a level (exposed for the tests and the cache count).
  DString GetTilePath(int level, int x, int y) const;
  int GetNumOpenTiles() const { return static_cast<int>(vOpen.size()); }
  // The level a reduced read is served from.
  static int ChooseLevel(int& x, int& y, int& width, int& height, int bufWidth, int bufHeight);

private:
  ZoomCacheDriver(const DString& path, PXLDriver* driver, void* handle);
  ~ZoomCacheDriver();

  bool LevelRead(int channel, int count, int x, int y, int w, int h, unsigned char* buffer, int bufW, int bufH,
                 int level, int resampling, bool flag);
  bool ReadLevel0(int channel, int count, int x, int y, int w, int h, unsigned char* buffer, int bufW, int bufH,
                  int resampling, bool flag);
  void* TileAccess(int level, int x, int y, int resampling, bool flag);
  void* TileOpen(const DString& path);
  void* TileCreate(const DString& path, int channels, int width, int height, VMITypes::PXLDataType type,
                   const char* format);
  PXLDriverExt* GetTileDriver();
  void GiveBack(size_t count);
  int PixelSize();
  const char* TileFormat();

  void* hFile;
  PXLDriver* pDriver;
  DString sFolder;
  DString sName;
  DString sPath;
  PXLDriverExt* pTileDrvr = nullptr;
  std::vector<std::pair<std::string, void*>> vOpen; // least recently used first
};
