// Engine memory: appends and sequential walks of a file-backed vector against
// std::vector, and recycling-pool allocation against malloc/free.
#include "kernel/core/FileVctr.h"
#include "kernel/core/MemMngrPool.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kElems = 100000000;
constexpr int kPairs = 10000000;
constexpr int kBatch = 1000;
constexpr int kObjSize = 40;

FileVctrTyped<int64_t>& Vctr() {
  static bool started = mmInit();
  static FileVctrTyped<int64_t> vctr;
  (void)started;
  return vctr;
}

std::vector<int64_t>& StdVctr() {
  static std::vector<int64_t> vctr;
  return vctr;
}

void SetBytes(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kElems * sizeof(int64_t));
}

void BM_FileVctrAppend(benchmark::State& state) {
  FileVctrTyped<int64_t>& vctr = Vctr();
  for (auto _ : state) {
    vctr.Init(0);
    for (int i = 0; i < kElems; ++i) vctr.Add(i);
  }
  SetBytes(state);
}

void BM_StdVectorAppend(benchmark::State& state) {
  std::vector<int64_t>& vctr = StdVctr();
  for (auto _ : state) {
    vctr = std::vector<int64_t>();
    for (int i = 0; i < kElems; ++i) vctr.push_back(i);
    benchmark::DoNotOptimize(vctr.data());
  }
  SetBytes(state);
}

void BM_FileVctrWalkPageItr(benchmark::State& state) {
  FileVctrTyped<int64_t>& vctr = Vctr();
  for (auto _ : state) {
    int64_t sum = 0;
    FileVctrTyped<int64_t>::PageItr it(&vctr);
    int i = 0;
    for (it.Frst(); it.Cont() && i < vctr.GetSize(); it.Next(), ++i) sum += it.Get();
    benchmark::DoNotOptimize(sum);
  }
  SetBytes(state);
}

void BM_FileVctrWalkGetElemPtr(benchmark::State& state) {
  FileVctrTyped<int64_t>& vctr = Vctr();
  for (auto _ : state) {
    int64_t sum = 0;
    const int n = vctr.GetSize();
    for (int i = 0; i < n; ++i) sum += *vctr.GetElemPtr(i);
    benchmark::DoNotOptimize(sum);
  }
  SetBytes(state);
}

void BM_StdVectorWalk(benchmark::State& state) {
  const std::vector<int64_t>& vctr = StdVctr();
  for (auto _ : state) {
    int64_t sum = 0;
    for (int64_t v : vctr) sum += v;
    benchmark::DoNotOptimize(sum);
  }
  SetBytes(state);
}

// ns per Alloc/Free pair: the inverted rate of kPairs * 1e-9 items per second.
void SetNsPerPair(benchmark::State& state) {
  state.counters["ns/pair"] = benchmark::Counter(kPairs * 1e-9, benchmark::Counter::kIsIterationInvariantRate |
                                                                     benchmark::Counter::kInvert);
}

void BM_Rcycl32AllocFree(benchmark::State& state) {
  MemMngrRcycl32 pool(kObjSize);
  std::vector<void*> objs(kBatch);
  for (auto _ : state) {
    for (int r = 0; r < kPairs / kBatch; ++r) {
      for (void*& obj : objs) obj = pool.Alloc();
      benchmark::DoNotOptimize(objs.data());
      for (void* obj : objs) pool.Free(obj);
    }
  }
  SetNsPerPair(state);
}

void BM_MallocFree(benchmark::State& state) {
  std::vector<void*> objs(kBatch);
  for (auto _ : state) {
    for (int r = 0; r < kPairs / kBatch; ++r) {
      for (void*& obj : objs) obj = std::malloc(kObjSize);
      benchmark::DoNotOptimize(objs.data());
      for (void* obj : objs) std::free(obj);
    }
  }
  SetNsPerPair(state);
}

} // namespace

BENCHMARK(BM_FileVctrAppend)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_StdVectorAppend)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FileVctrWalkPageItr)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FileVctrWalkGetElemPtr)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_StdVectorWalk)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Rcycl32AllocFree)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MallocFree)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
