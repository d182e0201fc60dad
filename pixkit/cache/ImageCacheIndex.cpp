// Image cache index: the folder's tables, loading them into memory, attribute queries.
#include "pixkit/cache/ImageCacheDriver.h"

#include "found/file/DFile.h"
#include "found/file/DPath.h"
#include "found/os/DFileOs.h"
#include "found/os/DOs.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

int32_t Int32At(const unsigned char* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// A NUL-terminated text within a fixed-width field; the text ends at the width.
DString TextAt(const unsigned char* p, int width) {
  DString text;
  text.SetString(reinterpret_cast<const char*>(p), static_cast<int>(strnlen(reinterpret_cast<const char*>(p), width)));
  return text;
}

// Length of an open file found by seeking; -1 when it cannot be found.
int64_t StreamLength(FILE* f) {
  if (fseeko(f, 0, SEEK_END) != 0) return -1;
  int64_t length = ftello(f);
  if (fseeko(f, 0, SEEK_SET) != 0) return -1;
  return length;
}

// Reads the whole open file into the buffer; false when it is too large or
// does not arrive in full.
bool ReadAll(FILE* f, int64_t length, DBuffer<unsigned char>& buffer) {
  if (length < 0 || length > ImageCacheDriver::kMaxBlockBytes) return false;
  if (!buffer.SetSize(static_cast<uint64_t>(length))) return false;
  return length == 0 || fread(buffer.pData, 1, static_cast<size_t>(length), f) == static_cast<size_t>(length);
}

const char* const kTableNames[] = {"vfs_tile",  "vfs_cache", "vfs_dbl_atts", "vfs_file", "vfs_int_atts",
                                   "vfs_level", "vfs_str_atts", "vfs_access", "vfs_stst", "vfs_scene_geo"};

} // namespace

ImageCacheDriver::ImageCacheDriver() = default;

ImageCacheDriver::ImageCacheDriver(const ImageCacheDriver& other) : PXLFileReader(other) { CopyFrom(other); }

ImageCacheDriver& ImageCacheDriver::operator=(const ImageCacheDriver& other) {
  if (this != &other) {
    Reset();
    CopyFrom(other);
  }
  return *this;
}

ImageCacheDriver::~ImageCacheDriver() { Reset(); }

void ImageCacheDriver::CopyFrom(const ImageCacheDriver& other) {
  sLastError = other.sLastError;
  sIndexDir = other.sIndexDir;
  ResetIndexPathes();
  iCacheState = other.iCacheState;
  iNumChnl = other.iNumChnl;
  iFileValue = other.iFileValue;
  iCacheMode = other.iCacheMode;
  sFileText1 = other.sFileText1;
  sFileText2 = other.sFileText2;
  sFileText3 = other.sFileText3;
  sFileText4 = other.sFileText4;
  iFileValue64 = other.iFileValue64;
  vLevels = other.vLevels;
  ClearTileInfo();
  for (const auto& [id, tile] : other.mTiles) mTiles[id] = new TileInfo(*tile);
  mCacheFiles = other.mCacheFiles;
  vNumLevels = other.vNumLevels;
  vChnlDblAtts = other.vChnlDblAtts;
  vChnlIntAtts = other.vChnlIntAtts;
  vChnlStrAtts = other.vChnlStrAtts;
  mFileStrAtts = other.mFileStrAtts;
  mFileDblAtts = other.mFileDblAtts;
  mFileIntAtts = other.mFileIntAtts;
  vSizeX = other.vSizeX;
  vSizeY = other.vSizeY;
  vDataType = other.vDataType;
  vDescr = other.vDescr;
  if (other.bufStats.pData && other.bufStats.iSize > 0 && bufStats.SetSize(other.bufStats.iSize))
    std::memcpy(bufStats.pData, other.bufStats.pData, sizeof(StatRec) * other.bufStats.iSize);
}

void ImageCacheDriver::SetLastError(const char* text) const { sLastError = text ? text : ""; }

void ImageCacheDriver::ResetIndexPathes() {
  DString* paths[] = {&sPathTile,  &sPathCache,   &sPathDblAtts, &sPathFile, &sPathIntAtts,
                      &sPathLevel, &sPathStrAtts, &sPathAccess,  &sPathStst, &sPathSceneGeo};
  for (int i = 0; i < 10; ++i) {
    *paths[i] = DString();
    if (sIndexDir.IsEmpty()) continue;
    DString path(sIndexDir);
    AppendPath(path, kTableNames[i]);
    *paths[i] = path;
  }
}

const DString& ImageCacheDriver::GetIndexFilePath(const char* name) const {
  static const DString empty;
  if (!name) return empty;
  const DString* paths[] = {&sPathTile,  &sPathCache,   &sPathDblAtts, &sPathFile, &sPathIntAtts,
                            &sPathLevel, &sPathStrAtts, &sPathAccess,  &sPathStst, &sPathSceneGeo};
  for (int i = 0; i < 10; ++i)
    if (std::strcmp(name, kTableNames[i]) == 0) return *paths[i];
  return empty;
}

bool ImageCacheDriver::GetCahePath(int cacheId, DString& path) const {
  if (cacheId < 0) return false;
  auto it = mCacheFiles.find(cacheId);
  path = it == mCacheFiles.end() ? DString() : it->second;
  return !path.IsEmpty();
}

void ImageCacheDriver::SetAccessTime() {
  if (sPathAccess.IsEmpty()) return;
  FILE* f = CreateFileNoFollow(sPathAccess);
  if (!f) return;
  int32_t zero = 0;
  fwrite(&zero, 4, 1, f);
  fclose(f);
}

void ImageCacheDriver::ClearTileInfo() {
  for (auto& entry : mTiles) delete entry.second;
  mTiles.RmvAll();
}

void ImageCacheDriver::Reset() {
  ClearTileInfo();
  iCacheState = 0;
  iNumChnl = 0;
  iCacheMode = 0;
  iFileValue = 0;
  iFileValue64 = 0;
  vNumLevels.RmvAll();
  mCacheFiles.RmvAll();
  mFileStrAtts.RmvAll();
  mFileDblAtts.RmvAll();
  mFileIntAtts.RmvAll();
  vSizeX.RmvAll();
  vSizeY.RmvAll();
  vDataType.RmvAll();
  vDescr.RmvAll();
  vChnlDblAtts.RmvAll();
  vChnlIntAtts.RmvAll();
  vChnlStrAtts.RmvAll();
  bufStats.SetSize(0);
  ResetIndexPathes();
}

bool ImageCacheDriver::IsValidIndex(const char* folder) {
  if (!folder || !*folder || !PathExist(folder)) return false;
  for (const char* name : {"vfs_file", "vfs_int_atts", "vfs_level", "vfs_tile"}) {
    DString path(folder);
    AppendPath(path, name);
    if (!DFile(path).CanRead()) return false;
  }
  return true;
}

bool ImageCacheDriver::OpenIndex(const char* folder, bool loadAll) {
  Reset();
  if (IsValidIndex(folder)) {
    sIndexDir = folder;
    ResetIndexPathes();
    if (ReloadFileInfo()) {
      if (!loadAll) return true;
      if (LoadLevelInfo() && LoadFileAttribites() && LoadTileInfo()) {
        LoadStatistics();
        return true;
      }
    }
  }
  sIndexDir = DString();
  ResetIndexPathes();
  return false;
}

bool ImageCacheDriver::LoadIndexData() {
  bool ok = LoadLevelInfo();
  if (ok) ok = LoadFileAttribites();
  if (ok) ok = LoadTileInfo();
  LoadStatistics();
  return ok;
}

bool ImageCacheDriver::ReloadFileInfo() {
  if (sPathFile.IsEmpty()) return false;
  FILE* f = std::fopen(sPathFile, "rb");
  if (!f || !bufWork.SetSize(kFileRecSize)) {
    SetLastError(DString::Printf("ERROR: Cannot open file %s. Code=%d.", sPathFile.GetStr(), static_cast<int>(GetLastErr())));
    if (f) std::fclose(f);
    return false;
  }
  // The part of a record beyond the end of a short file reads as zero.
  unsigned char* rec = bufWork.pData;
  std::memset(rec, 0, kFileRecSize);
  size_t got = fread(rec, 1, kFileRecSize, f);
  std::fclose(f);
  if (got < 1) return false;
  int channels = Int32At(rec + 2052);
  if (channels < 0 || channels > kMaxChannels) {
    SetLastError(DString::Printf("ERROR: Invalid channel count %d in %s.", channels, sPathFile.GetStr()));
    return false;
  }
  iCacheState = Int32At(rec + 2048);
  iNumChnl = channels;
  iFileValue = Int32At(rec + 2056);
  iCacheMode = Int32At(rec + 2060);
  int version = Int32At(rec + 2064);
  sFileText1 = TextAt(rec, 2048);
  sFileText2 = TextAt(rec + 2068, 100);
  sFileText3 = TextAt(rec + 2168, 512);
  sFileText4 = TextAt(rec + 2680, 104);
  iFileValue64 = 0;
  if (version >= 3) std::memcpy(&iFileValue64, rec + 2784, 8);
  return true;
}

bool ImageCacheDriver::LoadLevelInfo() {
  if (iNumChnl < 1) return false;
  vNumLevels.SetSize(iNumChnl);
  vLevels.RmvAll();
  vLevels.SetSize(iNumChnl * kNumLevels);
  std::memset(static_cast<void*>(vLevels.GetData()), 0, sizeof(LevelInfo) * vLevels.GetSize());
  FILE* f = std::fopen(sPathLevel, "rb");
  bool ok = false;
  if (!f) {
    SetLastError(DString::Printf("ERROR: Cannot open file %s", sPathLevel.GetStr()));
  } else {
    ok = ReadAll(f, StreamLength(f), bufWork);
    int64_t length = ok ? static_cast<int64_t>(bufWork.iSize) : 0;
    std::fclose(f);
    for (int64_t at = 0; ok && at + kLevelRecSize <= length; at += kLevelRecSize) {
      const unsigned char* rec = bufWork.pData + at;
      int level = Int32At(rec), channel = Int32At(rec + 4);
      LevelInfo info{Int32At(rec + 8), Int32At(rec + 12), Int32At(rec + 24), 1, Int32At(rec + 16), Int32At(rec + 20)};
      // Records outside the table or with negative sizes are skipped.
      if (level < 0 || level >= kNumLevels || channel < 0 || channel >= iNumChnl) continue;
      if (info.iTileWidth < 0 || info.iTileHeight < 0 || info.iWidth < 0 || info.iHeight < 0 || info.iFirstTile < 0)
        continue;
      vLevels[channel * kNumLevels + level] = info;
    }
  }
  if (!ok) {
    SetLastError(DString::Printf("Cannot extract level information from index.\n Error: %d,", static_cast<int>(GetLastErr())));
    return false;
  }
  for (int c = 0; c < iNumChnl; ++c)
    for (int level = kNumLevels - 1; level >= 0; --level)
      if (vLevels[c * kNumLevels + level].bPresent) {
        vNumLevels[c] = level + 1;
        break;
      }
  return true;
}

bool ImageCacheDriver::LoadFileAttribites() {
  if (iNumChnl < 1) return false;
  vChnlDblAtts.RmvAll();
  vChnlIntAtts.RmvAll();
  vChnlStrAtts.RmvAll();
  vChnlDblAtts.SetSize(iNumChnl);
  vChnlIntAtts.SetSize(iNumChnl);
  vChnlStrAtts.SetSize(iNumChnl);

  struct Table {
    const DString* path;
    int recSize;
  };
  const Table tables[] = {{&sPathStrAtts, kStrAttRecSize}, {&sPathDblAtts, kDblAttRecSize}, {&sPathIntAtts, kIntAttRecSize}};
  for (int t = 0; t < 3; ++t) {
    FILE* f = std::fopen(*tables[t].path, "rb");
    if (!f) {
      SetLastError(DString::Printf("ERROR: Cannot open file %s. Code=%d.", tables[t].path->GetStr(), static_cast<int>(GetLastErr())));
      continue;
    }
    int64_t length = StreamLength(f);
    if (length < tables[t].recSize) {
      std::fclose(f);
      continue;
    }
    bool ok = ReadAll(f, length, bufWork);
    std::fclose(f);
    if (!ok) {
      if (t == 0) return false;
      continue;
    }
    for (int64_t at = 0; at + tables[t].recSize <= length; at += tables[t].recSize) {
      const unsigned char* rec = bufWork.pData + at;
      DString key = TextAt(rec, 128);
      int channel = Int32At(rec + 128);
      if (channel >= iNumChnl) continue;
      if (t == 0) {
        DString value = TextAt(rec + 132, 1024);
        (channel < 0 ? mFileStrAtts : vChnlStrAtts[channel])[key] = value;
      } else if (t == 1) {
        double value;
        std::memcpy(&value, rec + 136, 8);
        (channel < 0 ? mFileDblAtts : vChnlDblAtts[channel])[key] = value;
      } else {
        int value = Int32At(rec + 132);
        (channel < 0 ? mFileIntAtts : vChnlIntAtts[channel])[key] = value;
      }
    }
  }

  vSizeX.RmvAll();
  vSizeY.RmvAll();
  vDataType.RmvAll();
  vSizeX.SetSize(iNumChnl);
  vSizeY.SetSize(iNumChnl);
  vDataType.SetSize(iNumChnl);
  vDescr.RmvAll();
  vDescr.SetSize(iNumChnl);
  for (int c = 0; c < iNumChnl; ++c) {
    const auto& ints = vChnlIntAtts[c];
    vSizeX[c] = ints.FindValue(DString("SX"));
    vSizeY[c] = ints.FindValue(DString("SY"));
    vDataType[c] = ints.FindValue(DString("DT"));
    vDescr[c] = vChnlStrAtts[c].FindValue(DString("DESCR"));
  }
  SetAccessTime();
  return true;
}

bool ImageCacheDriver::LoadTileInfo() {
  FILE* f = std::fopen(sPathTile, "rb");
  if (!f) {
    SetLastError(DString::Printf("ERROR: Cannot open file %s. Code=%d.", sPathTile.GetStr(), static_cast<int>(GetLastErr())));
    return false;
  }
  if (!bufWork.SetSize(kTileRecSize)) {
    std::fclose(f);
    return false;
  }
  ClearTileInfo();
  unsigned char* rec = bufWork.pData;
  for (int id = 0; id < INT32_MAX && fread(rec, 1, kTileRecSize, f) == static_cast<size_t>(kTileRecSize); ++id) {
    unsigned char state = rec[32];
    if (state < 2) continue;
    TileInfo tile;
    tile.iId = id;
    std::memcpy(&tile.iOffset, rec, 8);
    int16_t channel;
    std::memcpy(&channel, rec + 8, 2);
    tile.iChnl = channel;
    tile.iCacheId = Int32At(rec + 12);
    tile.iSize = Int32At(rec + 16);
    tile.iLevel = rec[20];
    tile.iState = state;
    tile.iCmpr = rec[33];
    int column = Int32At(rec + 24), row = Int32At(rec + 28);
    // A tile that the level table cannot place is skipped.
    const LevelInfo* level = GetLevelInfo(channel, tile.iLevel);
    if (!level || !level->bPresent || level->iTileWidth <= 0 || level->iTileHeight <= 0 || column < 0 || row < 0)
      continue;
    int64_t x = static_cast<int64_t>(column) * level->iTileWidth;
    int64_t y = static_cast<int64_t>(row) * level->iTileHeight;
    if (x >= level->iWidth || y >= level->iHeight) continue;
    tile.x = static_cast<int>(x);
    tile.y = static_cast<int>(y);
    tile.iWidth = static_cast<int>(std::min<int64_t>(level->iTileWidth, level->iWidth - x));
    tile.iHeight = static_cast<int>(std::min<int64_t>(level->iTileHeight, level->iHeight - y));
    auto& slot = mTiles[id];
    delete slot;
    slot = new TileInfo(tile);
  }
  std::fclose(f);

  f = std::fopen(sPathCache, "rb");
  if (!f) return false;
  if (!bufWork.SetSize(kCacheRecSize)) {
    std::fclose(f);
    return false;
  }
  mCacheFiles.RmvAll();
  rec = bufWork.pData;
  for (int id = 0; id < INT32_MAX && fread(rec, 1, kCacheRecSize, f) == static_cast<size_t>(kCacheRecSize); ++id) {
    DString path = TextAt(rec, kCacheRecSize);
    path.Replace('\\', '/');
    mCacheFiles[id] = path;
  }
  std::fclose(f);

  // A cache file that has moved is looked for in the index folder.
  for (auto& entry : mCacheFiles) {
    if (entry.second.IsEmpty()) continue;
    DFile file(entry.second);
    if (file.Exist()) continue;
    file.ChngDir(sIndexDir);
    if (file.Exist()) entry.second = file.GetPhysFile();
  }
  return true;
}

bool ImageCacheDriver::LoadStatistics() {
  if (sPathStst.IsEmpty() || iNumChnl < 1) return false;
  FILE* f = std::fopen(sPathStst, "rb");
  if (!f) return false;
  int32_t count = 0;
  bool ok = fread(&count, 4, 1, f) == 1 && count == iNumChnl && bufStats.SetSize(static_cast<uint64_t>(count));
  if (ok) {
    for (int c = 0; c < count; ++c) {
      StatRec& rec = bufStats.pData[c];
      std::memset(rec.bytes, 0, kStatRecSize);
      const int32_t defaults[] = {0, -1, -1, -1, 2048, 2048};
      std::memcpy(rec.bytes, defaults, sizeof defaults);
    }
    ok = fread(bufStats.pData, kStatRecSize, static_cast<size_t>(count), f) == static_cast<size_t>(count);
  }
  std::fclose(f);
  return ok;
}

const ImageCacheDriver::LevelInfo* ImageCacheDriver::GetLevelInfo(int channel, int level) const {
  if (channel < 0 || channel >= iNumChnl || level < 0 || level >= kNumLevels) return nullptr;
  int64_t index = static_cast<int64_t>(channel) * kNumLevels + level;
  if (index >= vLevels.GetSize()) return nullptr;
  return &vLevels.GetAt(static_cast<int>(index));
}

int ImageCacheDriver::GetNumLevels(int channel) const {
  return channel >= 0 && channel < vNumLevels.GetSize() ? vNumLevels.GetAt(channel) : 0;
}

VMITypes::PXLDataType ImageCacheDriver::GetDataType(int channel) {
  if (channel < 0 || channel >= iNumChnl || channel >= vDataType.GetSize()) return VMITypes::PXL_DT_NONE;
  return static_cast<VMITypes::PXLDataType>(vDataType.GetAt(channel));
}

int ImageCacheDriver::GetSizeX(int channel) const {
  return channel >= 0 && channel < iNumChnl && channel < vSizeX.GetSize() ? vSizeX.GetAt(channel) : 0;
}

int ImageCacheDriver::GetSizeY(int channel) const {
  return channel >= 0 && channel < iNumChnl && channel < vSizeY.GetSize() ? vSizeY.GetAt(channel) : 0;
}

namespace {

template <class V, class M>
bool LookUp(const char* key, int channel, int channels, const DVectorSafe<M>& perChannel, const M& file, V& value) {
  if (!key) return false;
  DString name(key);
  if (channel >= 0 && channel < channels && channel < perChannel.GetSize()) {
    auto it = perChannel.GetAt(channel).find(name);
    if (it != perChannel.GetAt(channel).end()) {
      value = it->second;
      return true;
    }
  }
  auto it = file.find(name);
  if (it == file.end()) return false;
  value = it->second;
  return true;
}

} // namespace

bool ImageCacheDriver::GetAttrString(const char* key, int channel, DString& value) {
  return LookUp(key, channel, iNumChnl, vChnlStrAtts, mFileStrAtts, value);
}

bool ImageCacheDriver::GetAttrDbl(const char* key, int channel, double& value) {
  return LookUp(key, channel, iNumChnl, vChnlDblAtts, mFileDblAtts, value);
}

bool ImageCacheDriver::GetAttrInt(const char* key, int channel, int& value) {
  if (!key) return false;
  if (std::strcmp(key, "PXL_File_Ready") == 0) {
    if (iCacheState != 4) {
      ReloadFileInfo();
      if (iCacheState == 4) LoadTileInfo();
    }
    value = iCacheState == 4 ? 1 : 2;
    return true;
  }
  return LookUp(key, channel, iNumChnl, vChnlIntAtts, mFileIntAtts, value);
}

void ImageCacheDriver::Delete() {
  CloseIndex();
  delete this;
}
