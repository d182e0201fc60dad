// Image-cache indexes and tiles: ImageCacheDriver opening an index folder whose
// tables and tile file are outside bytes (raw, zlib and JPEG tiles), then block
// reads at the image's own size and reduced.
#include "fuzz/FuzzSupport.h"

#include "pixkit/cache/ImageCacheDriver.h"

#include <cstring>
#include <filesystem>
#include <vector>

namespace {

// The index tables in the order of the input's parts; vfs_cache is written here
// and names the tile file inside the folder.
const char* const kFiles[] = {"vfs_file",     "vfs_level",    "vfs_tile",     "tiles.dat",
                              "vfs_int_atts", "vfs_str_atts", "vfs_dbl_atts", "vfs_stst"};
std::string gFolder;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vyrfuzz::Setup();
  gFolder = vyrfuzz::Folder() + "/cache";
  std::filesystem::create_directories(gFolder);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> parts = vyrfuzz::Parts(data, size, std::size(kFiles));
  for (size_t i = 0; i < std::size(kFiles); ++i) {
    std::string path = gFolder + "/" + kFiles[i];
    if (i < parts.size()) {
      vyrfuzz::WriteInput(("cache/" + std::string(kFiles[i])).c_str(),
                          reinterpret_cast<const uint8_t*>(parts[i].data()), parts[i].size());
    } else {
      std::error_code ignored;
      std::filesystem::remove(path, ignored);
    }
  }
  std::string cacheTable(2048, '\0');
  std::string tiles = gFolder + "/tiles.dat";
  std::memcpy(cacheTable.data(), tiles.data(), tiles.size());
  vyrfuzz::WriteInput("cache/vfs_cache", reinterpret_cast<const uint8_t*>(cacheTable.data()), cacheTable.size());

  ImageCacheDriver cache;
  if (!cache.OpenIndex(gFolder.c_str(), true)) return 0;
  const int kBlock = 64;
  std::vector<unsigned char> buffer(static_cast<size_t>(kBlock) * kBlock * 4);
  int channels = cache.GetNumChnl();
  for (int c = 0; c < channels && c < 4; ++c) {
    cache.GetDataType(c);
    int sizeX = cache.GetSizeX(c), sizeY = cache.GetSizeY(c);
    cache.GetNumLevels(c);
    DString text;
    int number;
    double value;
    cache.GetAttrString("DESCR", c, text);
    cache.GetAttrInt("SX", c, number);
    cache.GetAttrDbl("RES", c, value);
    const int at[][2] = {{0, 0}, {sizeX - kBlock / 2, sizeY - kBlock / 2}, {sizeX, sizeY}};
    for (const auto& p : at) cache.ReadBlock(c, p[0], p[1], kBlock, kBlock, buffer.data(), false);
    cache.ReadBlockRsmpl(c, 0, 0, sizeX, sizeY, buffer.data(), kBlock, kBlock, 0, false);
    cache.ReadBlockRsmpl2(c, 0, 0, sizeX / 2 + 1, sizeY / 2 + 1, buffer.data(), kBlock / 2, kBlock / 2, false);
  }
  cache.CloseIndex();
  return 0;
}
