// Block-by-block reads of a tiled 3-band 8-bit GeoTIFF of 8192 x 8192: through the raster
// driver manager and the GDAL driver, and through GDAL's RasterIO directly.
#include "dataif/nvx/NVXMoniker.h"
#include "dataif/pxl/PXLDriverMngr.h"
#include "found/file/DFile.h"
#include "found/os/DOs.h"

#include <benchmark/benchmark.h>
#include <cpl_conv.h>
#include <gdal.h>

#include <chrono>
#include <cstdio>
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

} // namespace

BENCHMARK(BM_GdalRasterIO)->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_PXLDriverMngr)->Unit(benchmark::kMillisecond)->Iterations(6);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  MakeImage();
  // Both readers decode from the same small block cache, so that neither is served from memory alone.
  GDALSetCacheMax64(64 * 1024 * 1024);
  DList<DFile> files;
  files.Add(DFile(VYR_DRIVER_DIR "/pxlplug_gdal.so"));
  PXLDriverMngr::Instance()->LoadFromList(files);
  if (PXLDriverMngr::Instance()->GetNumPlugins() == 0) std::fprintf(stderr, "the GDAL driver did not load\n");
  benchmark::RunSpecifiedBenchmarks();
  if (gdalRate > 0 && pxlRate > 0)
    std::printf("GDAL RasterIO: %.1f MPix/s, PXLDriverMngr: %.1f MPix/s, interface/GDAL: %.3f (cost %.1f %%)\n",
                gdalRate, pxlRate, pxlRate / gdalRate, (gdalRate / pxlRate - 1) * 100);
  PXLDriverMngr::DeleteInstance();
  std::remove(imagePath.c_str());
  RemoveDir(folder.c_str());
  benchmark::Shutdown();
  return 0;
}
