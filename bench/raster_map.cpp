// Block and pixel throughput of the paged raster map against a plain
// contiguous array read and written row by row with memcpy (the baseline,
// "Plain"), and of the in-memory raster map. "Full": the cache holds the whole
// map; "Quarter": pinned scratch pages leave the map a quarter of its pages, so
// that pages go to the temporary file and come back.
#include "kernel/core/CacheMngr.h"
#include "kernel/core/Hndl32.h"
#include "kernel/core/MemMngr.h"
#include "kernel/raster/RstrMap.h"
#include "kernel/raster/RstrMapRam.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kBlock = 256;

enum class Store { Plain, Ram, Full, Quarter };

// The pages the map needs and the cache set-up of a run.
class CacheSetup {
public:
  CacheSetup(Store store, int mapPages) {
    CacheMngr& cache = mmGetCacheMngr();
    cache.FreeAll();
    if (store != Store::Quarter) return;
    // The cache makes new pages only below 32 pages in use while memory is
    // short: pinned pages leave the map a quarter of its own.
    cache.SetMinFreeRAM(1 << 30);
    int keep = std::max(1, mapPages / 4);
    for (int i = keep; i < 32; ++i) {
      ballast.push_back(std::make_unique<TmpPage>());
      ballast.back()->Lock();
    }
  }
  ~CacheSetup() {
    ballast.clear();
    CacheMngr& cache = mmGetCacheMngr();
    cache.SetMinFreeRAM(200);
    cache.FreeAll();
  }

private:
  std::vector<std::unique_ptr<TmpPage>> ballast;
};

template <class T>
T Value(int64_t i) {
  if constexpr (std::is_same_v<T, Hndl32>)
    return Hndl32(reinterpret_cast<void*>(static_cast<uintptr_t>(i)));
  else
    return static_cast<T>(i & 0x7F);
}

// One raster of size x size values in the store of the run.
template <class T>
struct Raster {
  Raster(Store s, int n) : store(s), size(n) {
    if (store == Store::Plain) {
      plain.assign(static_cast<size_t>(n) * n, Value<T>(1));
    } else if (store == Store::Ram) {
      ram.Init(&mmGetCacheMngr(), n, n, nullptr);
      ram.SetAll(Value<T>(1));
    } else {
      paged.Init(&mmGetCacheMngr(), n, n, nullptr);
      paged.SetAll(Value<T>(1));
    }
  }
  int Pages() { return store == Store::Plain || store == Store::Ram ? 0 : paged.GetNumPages(); }

  void GetBlock(int x, int y, T* dst) {
    if (store == Store::Plain) {
      for (int r = 0; r < kBlock; ++r)
        std::memcpy(static_cast<void*>(dst + r * kBlock), &plain[static_cast<size_t>(y + r) * size + x],
                    sizeof(T) * kBlock);
    } else if (store == Store::Ram) {
      ram.GetBlock(x, y, kBlock, kBlock, dst);
    } else {
      paged.GetBlock(x, y, kBlock, kBlock, dst);
    }
  }
  void WriteBlock(int x, int y, const T* src) {
    if (store == Store::Plain) {
      for (int r = 0; r < kBlock; ++r)
        std::memcpy(static_cast<void*>(&plain[static_cast<size_t>(y + r) * size + x]), src + r * kBlock,
                    sizeof(T) * kBlock);
    } else if (store == Store::Ram) {
      ram.WriteBlock(x, y, kBlock, kBlock, src, 0);
    } else {
      paged.WriteBlock(x, y, kBlock, kBlock, src, 0);
    }
  }

  Store store;
  int size;
  std::vector<T> plain;
  RstrMapRam<T> ram;
  RstrMap<T> paged;
};

// Runs one untimed pass (pages made and filled), then the timed passes.
template <class T, class Pass>
void Measure(benchmark::State& state, Store store, int size, Pass pass) {
  Raster<T> raster(store, size);
  CacheSetup setup(store, raster.Pages());
  pass(raster);
  for (auto _ : state) {
    pass(raster);
    benchmark::ClobberMemory();
  }
  double pixels = static_cast<double>(size) * size * static_cast<double>(state.iterations());
  state.counters["MPix/s"] = benchmark::Counter(pixels / 1e6, benchmark::Counter::kIsRate);
}

template <class T>
void BlockRead(benchmark::State& state, Store store, int size) {
  std::vector<T> buf(kBlock * kBlock);
  Measure<T>(state, store, size, [&](Raster<T>& raster) {
    for (int y = 0; y < size; y += kBlock)
      for (int x = 0; x < size; x += kBlock) {
        raster.GetBlock(x, y, buf.data());
        benchmark::DoNotOptimize(buf.data());
      }
  });
}

template <class T>
void BlockWrite(benchmark::State& state, Store store, int size) {
  std::vector<T> buf(kBlock * kBlock);
  for (size_t i = 0; i < buf.size(); ++i) buf[i] = Value<T>(static_cast<int64_t>(i));
  Measure<T>(state, store, size, [&](Raster<T>& raster) {
    for (int y = 0; y < size; y += kBlock)
      for (int x = 0; x < size; x += kBlock) raster.WriteBlock(x, y, buf.data());
  });
}

// Every pixel in row order: the paged map's GetVal and SetVal against indexing
// the array.
template <class T>
void PixelRead(benchmark::State& state, Store store, int size) {
  Measure<T>(state, store, size, [&](Raster<T>& raster) {
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        T v = store == Store::Plain ? raster.plain[static_cast<size_t>(y) * size + x] : raster.paged.GetVal(x, y);
        benchmark::DoNotOptimize(v);
      }
  });
}

template <class T>
void PixelWrite(benchmark::State& state, Store store, int size) {
  T v = Value<T>(5);
  Measure<T>(state, store, size, [&](Raster<T>& raster) {
    if (store == Store::Plain) {
      for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) raster.plain[static_cast<size_t>(y) * size + x] = v;
    } else {
      for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) raster.paged.SetVal(x, y, v);
    }
  });
}

template <class T>
void Register(const std::string& type, int size) {
  const std::pair<Store, const char*> blockStores[] = {
      {Store::Plain, "Plain"}, {Store::Ram, "RstrMapRam"}, {Store::Full, "RstrMapFull"}, {Store::Quarter, "RstrMapQuarter"}};
  // Pixel by pixel in row order with a quarter of the pages, every row of
  // pages would come from the file once per row of pixels: only the full cache.
  const std::pair<Store, const char*> pixelStores[] = {{Store::Plain, "Plain"}, {Store::Full, "RstrMapFull"}};
  auto add = [&](const char* op, void (*fn)(benchmark::State&, Store, int), Store store, const char* name) {
    benchmark::RegisterBenchmark((std::string(op) + "/" + type + "/" + name).c_str(), fn, store, size)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  };
  for (auto [store, name] : blockStores) {
    add("GetBlock", BlockRead<T>, store, name);
    add("WriteBlock", BlockWrite<T>, store, name);
  }
  for (auto [store, name] : pixelStores) {
    add("GetVal", PixelRead<T>, store, name);
    add("SetVal", PixelWrite<T>, store, name);
  }
}

} // namespace

int main(int argc, char** argv) {
  mmInit();
  Register<unsigned char>("uchar8192", 8192);
  Register<float>("float4096", 4096);
  Register<Hndl32>("Hndl32_4096", 4096);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  mmGetCacheMngr().FreeAll();
  mmExit();
  return 0;
}
