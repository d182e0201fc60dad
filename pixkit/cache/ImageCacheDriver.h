// ImageCacheDriver: reader of the tiled image cache that the image server writes
// for one raster file: the index folder with its tables, tile lookup, tile decoding
// and block reads at a requested output size.
#pragma once

#include "found/base/DContainers.h"
#include "found/base/DString.h"
#include "found/geom/DGeom.h"
#include "found/pxl/PXLFileReader.h"

#include <cstdint>

class ImageCacheDriver : public PXLFileReader {
public:
  static constexpr int kNumLevels = 10;
  static constexpr int kFileRecSize = 2792;
  static constexpr int kLevelRecSize = 28;
  static constexpr int kTileRecSize = 40;
  static constexpr int kCacheRecSize = 2048;
  static constexpr int kStrAttRecSize = 1156;
  static constexpr int kDblAttRecSize = 144;
  static constexpr int kIntAttRecSize = 136;
  static constexpr int kStatRecSize = 72;
  static constexpr int kMaxChannels = 10000;
  // Largest table, stored tile or decoded tile accepted (bytes).
  static constexpr int64_t kMaxBlockBytes = 256LL * 1024 * 1024;

  struct LevelInfo {
    int iTileWidth;
    int iTileHeight;
    int iFirstTile;
    unsigned char bPresent;
    int iWidth;
    int iHeight;
  };

  struct TileInfo {
    int iId = 0;
    unsigned char iLevel = 255;
    short iChnl = -1;
    int iCacheId = 0;
    int x = 0;
    int y = 0;
    int iWidth = 0;
    int iHeight = 0;
    int64_t iOffset = 0;
    int iSize = 0;
    unsigned char iState = 0;
    unsigned char iCmpr = 0;
  };

  struct StatRec {
    unsigned char bytes[kStatRecSize];
  };

  ImageCacheDriver();
  ImageCacheDriver(const ImageCacheDriver& other);
  ImageCacheDriver& operator=(const ImageCacheDriver& other);
  virtual ~ImageCacheDriver();

  // Index (folder, tables, attributes)
  static bool IsValidIndex(const char* folder);
  bool OpenIndex(const char* folder, bool loadAll);
  bool LoadIndexData();
  bool ReloadFileInfo();
  void CloseIndex() { Reset(); }
  const DString& GetLastError() const { return sLastError; }
  int GetNumChnl() const override { return iNumChnl; }
  VMITypes::PXLDataType GetDataType(int channel);
  int GetSizeX(int channel) const;
  int GetSizeY(int channel) const;
  bool GetAttrString(const char* key, int channel, DString& value) override;
  bool GetAttrInt(const char* key, int channel, int& value) override;
  bool GetAttrDbl(const char* key, int channel, double& value) override;
  int GetCacheState() const { return iCacheState; }
  int GetCacheMode() const { return iCacheMode; }
  int GetNumLevels(int channel) const;

  // Tiles and blocks
  int GetTileId(int level, int channel, int column, int row) const;
  bool ReadBlockRsmpl(int channel, int x, int y, int width, int height, void* buffer, int bufWidth, int bufHeight,
                      int resampling, bool flag) override;
  bool ReadBlockRsmpl2(int channel, int x, int y, int width, int height, void* buffer, int bufWidth, int bufHeight,
                       bool flag) const;
  // A block read at its own size.
  bool ReadBlock(int channel, int x, int y, int width, int height, void* buffer, bool flag) override;
  // Closes the index and deletes the object.
  void Delete() override;

protected:
  bool LoadLevelInfo();
  bool LoadFileAttribites();
  bool LoadTileInfo();
  bool LoadStatistics();
  void ResetIndexPathes();
  const DString& GetIndexFilePath(const char* name) const;
  bool GetCahePath(int cacheId, DString& path) const;
  void SetAccessTime();
  void Reset();
  void ClearTileInfo();
  void SetLastError(const char* text) const;

  bool FindTiles(int level, int x, int y, int width, int height, DPoint& first, DPoint& last) const;
  bool GetTiles(int level, int channel, const DPoint& first, const DPoint& last, DList<TileInfo>& list,
                bool& complete) const;
  bool GetTileInfo(int id, TileInfo& info) const;
  bool ReadTile(const TileInfo& tile, DBuffer<unsigned char>& buffer) const;
  int DecodeTile(const TileInfo& tile, const LevelInfo& level, unsigned char* src, int srcLength,
                 unsigned char* dst, int dstCapacity) const;
  int FindLevel(int channel, double factor) const;

  const LevelInfo* GetLevelInfo(int channel, int level) const;
  // Level for a block read with the horizontal reduction factor; -1 when refused.
  int BlockLevel(int channel, double factor) const;
  // Tiles that cover a block at a level; false when the range cannot be served.
  bool CollectTiles(int level, int channel, int x, int y, int width, int height, DList<TileInfo>& list) const;
  // Checks a block request and finds its level and tiles; false when it cannot be served.
  bool PlanBlock(int channel, int x, int y, int width, int height, const void* buffer, int bufWidth, int bufHeight,
                 int& level, DList<TileInfo>& tiles) const;

  mutable DString sLastError;
  DString sIndexDir;
  DString sPathFile, sPathLevel, sPathTile, sPathCache, sPathStrAtts, sPathDblAtts, sPathIntAtts, sPathStst,
      sPathAccess, sPathSceneGeo;
  mutable DBuffer<unsigned char> bufWork;

  int iCacheState = 0;
  int iNumChnl = 0;
  int iFileValue = 0;
  int iCacheMode = 0;
  DString sFileText1, sFileText2, sFileText3, sFileText4;
  int64_t iFileValue64 = 0;

  DVector<LevelInfo> vLevels{true}; // iNumChnl rows of kNumLevels
  DMap<int, TileInfo*> mTiles;
  DMap<int, DString> mCacheFiles;
  DVector<int> vNumLevels{true};
  DVectorSafe<DMap<DString, double>> vChnlDblAtts;
  DVectorSafe<DMap<DString, int>> vChnlIntAtts;
  DVectorSafe<DMap<DString, DString>> vChnlStrAtts;
  DMap<DString, DString> mFileStrAtts;
  DMap<DString, double> mFileDblAtts;
  DMap<DString, int> mFileIntAtts;
  DVector<int> vSizeX{true};
  DVector<int> vSizeY{true};
  DVector<int> vDataType{true};
  DVectorSafe<DString> vDescr;
  DBuffer<StatRec> bufStats;

private:
  void CopyFrom(const ImageCacheDriver& other);
};
