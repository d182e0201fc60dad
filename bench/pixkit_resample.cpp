// Nearest-neighbour reduction of large planes against memcpy of the same destination bytes.
#include "pixkit/prim/PixPrim.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

template <class T>
void ReduceNN(benchmark::State& state, int srcSize, int dstSize) {
  std::vector<T> src(static_cast<size_t>(srcSize) * srcSize);
  for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<T>(i * 2654435761u);
  std::vector<T> dst(static_cast<size_t>(dstSize) * dstSize);
  for (auto _ : state) {
    pixprim::ResizeNN<T>(src.data(), srcSize * sizeof(T), 0, 0, srcSize, srcSize, dst.data(), dstSize * sizeof(T),
                         dstSize, dstSize);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.counters["MPix/s"] = benchmark::Counter(static_cast<double>(dstSize) * dstSize / 1e6,
                                                benchmark::Counter::kIsIterationInvariantRate);
}

void CopyBytes(benchmark::State& state, size_t pixels, size_t bytesPerPixel) {
  std::vector<char> src(pixels * bytesPerPixel, 1);
  std::vector<char> dst(pixels * bytesPerPixel);
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), src.size());
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.counters["MPix/s"] =
      benchmark::Counter(static_cast<double>(pixels) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Reduce8u_8192_to_1024(benchmark::State& s) { ReduceNN<uint8_t>(s, 8192, 1024); }
void BM_Memcpy8u_1024x1024(benchmark::State& s) { CopyBytes(s, 1024 * 1024, 1); }
void BM_Reduce16u_4096_to_2048(benchmark::State& s) { ReduceNN<uint16_t>(s, 4096, 2048); }
void BM_Memcpy16u_2048x2048(benchmark::State& s) { CopyBytes(s, 2048 * 2048, 2); }
// A factor that is not a whole number goes through the column table.
void BM_Reduce8u_8192_to_1000(benchmark::State& s) { ReduceNN<uint8_t>(s, 8192, 1000); }

} // namespace

BENCHMARK(BM_Reduce8u_8192_to_1024)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Memcpy8u_1024x1024)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Reduce16u_4096_to_2048)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Memcpy16u_2048x2048)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Reduce8u_8192_to_1000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
