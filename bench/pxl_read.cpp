// Block-by-block reads of a tiled 3-band 8-bit GeoTIFF of 8192 x 8192: through the raster
// driver manager and the GDAL driver, and through GDAL's RasterIO directly; the
// same bands copied into internal image layers (copy, statistics, page write-back)
// and read whole through driver-backed image layers.
#include "dataif/nvx/NVXMoniker.h"
#include "dataif/pxl/PXLDriverMngr.h"
#include "found/file/DFile.h"
#include "found/os/DOs.h"
#include "kernel/core/CacheMngr.h"
#include "kernel/core/MemMngr.h"
#include "kernel/raster/PXLChnlExtrn.h"
#include "kernel/raster/PXLChnlIntrn.h"

#include <benchmark/benchmark.h>
#include <cpl_conv.h>
#include <gdal.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kSize = 8192;
constexpr int kBlock = 256;
constexpr int kBands = 3;

std::string folder;
std::string imagePath;
double gdalRate = 0;
double pxlRate = 0;
double intrnRate = 0;
double extrnRate = 0;

void MakeImage() {
  folder = CreateTempFileName(nullptr, "pxl_read-").GetStr();
  std::remove(folder.c_str());
  DirCreateAll(folder.c_str());
  imagePath = folder + "/bench.tif";
  GDALAllRegister();
  const char* options[] = {"TILED=YES", "BLOCKXSIZE=256", "BLOCKYSIZE=256", nullptr};
  GDALDatasetH ds = GDALCreate(GDALGetDriverByName("GTiff"), imagePath.c_str(), kSize, kSize, kBands, GDT_Byte,
                               const_cast<char**>(options));
  std::vector<unsigned char> row(static_cast<size_t>(kSize) * kBlock);
  for (int b = 0; b < kBands; ++b)
    for (int y = 0; y < kSize; y += kBlock) {
      for (size_t i = 0; i < row.size(); ++i) row[i] = static_cast<unsigned char>(i * 7 + y + b * 31);
      if (GDALRasterIO(GDALGetRasterBand(ds, b + 1), GF_Write, 0, y, kSize, kBlock, row.data(), kSize, kBlock,
                       GDT_Byte, 0, 0) != CE_None)
        std::fprintf(stderr, "writing the test image failed\n");
    }
  GDALClose(ds);
}

double Megapixels() { return static_cast<double>(kSize) * kSize * kBands / 1e6; }

template <class Read>
void ReadAll(benchmark::State& state, double& rate, Read read) {
  std::vector<unsigned char> buffer(kBlock * kBlock);
  double seconds = 0;
  int64_t passes = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    for (int y = 0; y < kSize; y += kBlock)
      for (int x = 0; x < kSize; x += kBlock)
        for (int b = 0; b < kBands; ++b)
          if (!read(b, x, y, buffer.data())) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(buffer.data());
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ++passes;
  }
  rate = seconds > 0 ? passes * Megapixels() / seconds : 0;
  state.counters["MPix/s"] = benchmark::Counter(Megapixels(), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_GdalRasterIO(benchmark::State& state) {
  GDALDatasetH ds = GDALOpen(imagePath.c_str(), GA_ReadOnly);
  GDALRasterBandH bands[kBands];
  for (int b = 0; b < kBands; ++b) bands[b] = GDALGetRasterBand(ds, b + 1);
  ReadAll(state, gdalRate, [&](int b, int x, int y, void* buffer) {
    return GDALRasterIO(bands[b], GF_Read, x, y, kBlock, kBlock, buffer, kBlock, kBlock, GDT_Byte, 0, 0) == CE_None;
  });
  GDALClose(ds);
}

void BM_PXLDriverMngr(benchmark::State& state) {
  PXLDriverMngr* mngr = PXLDriverMngr::Instance();
  PXLDriver* driver = nullptr;
  void* handle = nullptr;
  if (!mngr->OpenFile(NVXMoniker(DFile(imagePath.c_str())), &driver, &handle, nullptr, nullptr, nullptr)) {
    state.SkipWithError("open failed");
    return;
  }
  ReadAll(state, pxlRate, [&](int b, int x, int y, void* buffer) {
    return driver->ReadBlock(handle, b, x, y, kBlock, kBlock, buffer, false);
  });
  driver->CloseFile(handle, false);
}

// Three layers of a kind, one per band, each with its own reference to the
// open file, mapped 1:1.
template <class Layer, class... Args>
std::vector<std::unique_ptr<Layer>> BindLayers(benchmark::State& state, Args... args) {
  std::vector<std::unique_ptr<Layer>> layers;
  NVXMoniker file{DFile(imagePath.c_str())};
  for (int b = 0; b < kBands; ++b) {
    PXLDriver* driver = nullptr;
    void* handle = nullptr;
    if (!PXLDriverMngr::Instance()->OpenFile(file, &driver, &handle, nullptr, nullptr, nullptr)) {
      state.SkipWithError("open failed");
      break;
    }
    layers.push_back(std::make_unique<Layer>(nullptr, args...));
    layers.back()->InitFile(&file, b, driver, handle, &mmGetCacheMngr(), true);
    layers.back()->SetScnSize(kSize, kSize);
  }
  return layers;
}

// InitAccess of internal layers: the copy into the raster map, the exact
// statistics and the write of the pages to the map's temporary file.
void BM_IntrnInitAccess(benchmark::State& state) {
  auto layers = BindLayers<PXLChnlIntrn<unsigned char>>(state);
  double seconds = 0;
  int64_t passes = 0;
  for (auto _ : state) {
    for (auto& layer : layers) layer->EndAccess();
    auto start = std::chrono::steady_clock::now();
    for (auto& layer : layers)
      if (!layer->InitAccess()) state.SkipWithError("InitAccess failed");
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ++passes;
  }
  intrnRate = seconds > 0 ? passes * Megapixels() / seconds : 0;
  state.counters["MPix/s"] = benchmark::Counter(Megapixels(), benchmark::Counter::kIsIterationInvariantRate);
  layers.clear();
}

// Driver-backed layers read whole in 256 x 256 blocks, each pass from a cold
// tile cache (the tiles are read from the file once per pass).
void BM_ExtrnGetScnBlock(benchmark::State& state) {
  auto layers = BindLayers<PXLChnlExtrn<unsigned char>>(state, true);
  for (auto& layer : layers)
    if (!layer->InitAccess()) state.SkipWithError("InitAccess failed");
  for (auto& layer : layers) layer->InvalidateCache();
  ReadAll(state, extrnRate, [&](int b, int x, int y, void* buffer) {
    bool ok = layers[b]->GetScnBlock(x, y, kBlock, kBlock, buffer, true);
    // The last block of a pass: the next pass starts cold.
    if (x == kSize - kBlock && y == kSize - kBlock) layers[b]->InvalidateCache();
    return ok;
  });
  layers.clear();
}

} // namespace

BENCHMARK(BM_GdalRasterIO)->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_PXLDriverMngr)->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_IntrnInitAccess)->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_ExtrnGetScnBlock)->Unit(benchmark::kMillisecond)->Iterations(6);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  MakeImage();
  // Both readers decode from the same small block cache, so that neither is served from memory alone.
  GDALSetCacheMax64(64 * 1024 * 1024);
  DList<DFile> files;
  files.Add(DFile(VYR_DRIVER_DIR "/pxlplug_gdal.so"));
  PXLDriverMngr::Instance()->LoadFromList(files);
  if (PXLDriverMngr::Instance()->GetNumPlugins() == 0) std::fprintf(stderr, "the GDAL driver did not load\n");
  // The layers' pages and the raster maps' files in the bench's folder.
  mmSetTempFileDir(DString((folder + "/").c_str()), false);
  mmInit();
  // The engine's cache limit for maps of three image layers.
  mmGetCacheMngr().SetMaxAlloc(262144, 2 * kBands + 8);
  benchmark::RunSpecifiedBenchmarks();
  if (gdalRate > 0 && pxlRate > 0)
    std::printf("GDAL RasterIO: %.1f MPix/s, PXLDriverMngr: %.1f MPix/s, interface/GDAL: %.3f (cost %.1f %%)\n",
                gdalRate, pxlRate, pxlRate / gdalRate, (gdalRate / pxlRate - 1) * 100);
  if (gdalRate > 0 && intrnRate > 0 && extrnRate > 0)
    std::printf("Internal layers InitAccess: %.1f MPix/s (GDAL/internal %.2f); driver-backed GetScnBlock: %.1f "
                "MPix/s (GDAL/driver-backed %.2f)\n",
                intrnRate, gdalRate / intrnRate, extrnRate, gdalRate / extrnRate);
  mmGetCacheMngr().FreeAll();
  PXLDriverMngr::DeleteInstance();
  std::remove(imagePath.c_str());
  RemoveDir(folder.c_str());
  benchmark::Shutdown();
  return 0;
}
