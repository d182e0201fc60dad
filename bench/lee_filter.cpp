// The Lee despeckle filter over a 16-bit image of 2048 x 512 with a 7 x 7 window:
// the row filter over a contiguous window buffer, against a naive baseline that
// builds a filter per pixel and fetches every window value through a virtual call.
#include "kernel/layer/CDspcklLee.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kWidth = 2048;
constexpr int kHeight = 512;
constexpr int kWnd = 7;
constexpr double kSigma = 0.5;

double rowRate = 0;
double naiveRate = 0;

std::vector<uint16_t> MakeImage() {
  std::vector<uint16_t> image(static_cast<size_t>(kWidth) * kHeight);
  uint32_t state = 1;
  for (size_t i = 0; i < image.size(); ++i) {
    state = state * 214013 + 2531011;
    // Two flat regions with an edge and multiplicative noise.
    int base = (i % kWidth) < kWidth / 2 ? 400 : 1600;
    image[i] = static_cast<uint16_t>(base + ((state >> 16) & 0xFF));
  }
  return image;
}

void SetMasks(CDspcklLee& filter) {
  filter.MakeFltrVrtcl(3, -1, 1, false);
  filter.MakeFltrHrzntl(3, 1, -1, false);
  filter.MakeFltrDiagUp(3, 1, -1, false);
  filter.MakeFltrDiagDwn(3, -1, 1, false);
}

// The pixel source of the naive baseline.
class PixelSource {
public:
  virtual ~PixelSource() = default;
  virtual double Get(int x, int y) const = 0;
};

class ImageSource : public PixelSource {
public:
  explicit ImageSource(const std::vector<uint16_t>& image) : data(image) {}
  double Get(int x, int y) const override { return data[static_cast<size_t>(y) * kWidth + x]; }

private:
  const std::vector<uint16_t>& data;
};

double Megapixels() { return static_cast<double>(kWidth - kWnd + 1) * (kHeight - kWnd + 1) / 1e6; }

void RowFilter(benchmark::State& state) {
  std::vector<uint16_t> image = MakeImage();
  std::vector<uint16_t> out(kWidth);
  CDspcklLee filter(kWnd, kSigma);
  SetMasks(filter);
  for (auto _ : state) {
    for (int k = 0; k + kWnd <= kHeight; ++k) {
      if (filter.FilterRow(image.data() + static_cast<size_t>(k) * kWidth, kWidth, out.data()) != CDspcklLee::eRowOk)
        state.SkipWithError("filter failed");
      benchmark::DoNotOptimize(out.data());
    }
  }
  state.counters["Mpx/s"] = benchmark::Counter(Megapixels() * state.iterations(), benchmark::Counter::kIsRate);
}

void NaiveLee(benchmark::State& state) {
  std::vector<uint16_t> image = MakeImage();
  std::unique_ptr<PixelSource> source = std::make_unique<ImageSource>(image);
  std::vector<uint16_t> out(kWidth);
  for (auto _ : state) {
    for (int k = 0; k + kWnd <= kHeight; ++k) {
      for (int j = 0; j + kWnd <= kWidth; ++j) {
        auto filter = std::make_unique<CDspcklLee>(kWnd, kSigma);
        SetMasks(*filter);
        for (int l = 0; l < kWnd; ++l)
          for (int m = 0; m < kWnd; ++m) filter->SetMskVal(l * kWnd + m, source->Get(j + m, k + l));
        double mean = 0, value = 0;
        if (!filter->CreateSubMsk(mean) || !filter->DoFltr(mean, value)) state.SkipWithError("filter failed");
        long long whole = static_cast<long long>(value);
        out[j + kWnd / 2] = static_cast<uint16_t>(value - whole > 0.5 ? whole + 1 : whole);
      }
      benchmark::DoNotOptimize(out.data());
    }
  }
  state.counters["Mpx/s"] = benchmark::Counter(Megapixels() * state.iterations(), benchmark::Counter::kIsRate);
}

// Keeps the rates of both runs for the ratio printed at the end.
class RateReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      auto it = run.counters.find("Mpx/s");
      if (it == run.counters.end()) continue;
      if (run.benchmark_name().find("RowFilter") != std::string::npos) rowRate = it->second;
      if (run.benchmark_name().find("NaiveLee") != std::string::npos) naiveRate = it->second;
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

} // namespace

BENCHMARK(RowFilter)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(NaiveLee)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  if (rowRate > 0 && naiveRate > 0)
    std::printf("Lee filter: row filter %.2f Mpx/s, naive baseline %.2f Mpx/s, ratio %.2f\n", rowRate, naiveRate,
                rowRate / naiveRate);
  benchmark::Shutdown();
  return 0;
}
