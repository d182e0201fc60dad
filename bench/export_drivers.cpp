// Exporting 1,000,000 object rows (an integer id and 10 doubles) as CSV: through
// TBXFile on the "CSV" table driver, and with a plain loop that formats the same
// cells with "%.11g" and writes them with fwrite.
#include "dataif/tbx/TBXDrvrMngr.h"
#include "dataif/tbx/TBXFile.h"
#include "found/file/DFile.h"
#include "found/os/DOs.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace {

constexpr int kRows = 1000000;
constexpr int kValues = 10;

std::string folder;
double driverSeconds = 0, plainSeconds = 0;
int64_t driverBytes = 0, plainBytes = 0;

// The feature values of a row: varied magnitudes and digit counts.
double Value(int row, int k) { return (row + 1) * (0.173 + k) / (k + 3.0) + k * 1e-4; }

int64_t CountLines(const std::string& path) {
  int64_t lines = 0;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buf[1 << 16];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
      for (size_t i = 0; i < n; ++i) lines += buf[i] == '\n';
    std::fclose(f);
  }
  return lines + 1; // no line break after the last row
}

template <class Write>
void Export(benchmark::State& state, const char* name, double& seconds, int64_t& bytes, Write write) {
  std::string path = folder + "/" + name;
  int64_t passes = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    if (!write(path)) state.SkipWithError("writing failed");
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ++passes;
  }
  seconds /= static_cast<double>(passes);
  bytes = GetFileSize64(path.c_str());
  if (CountLines(path) != kRows + 1) state.SkipWithError("wrong number of lines");
  state.counters["rows/s"] = benchmark::Counter(kRows, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["MB/s"] =
      benchmark::Counter(static_cast<double>(bytes) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
  std::remove(path.c_str());
}

bool WriteThroughDriver(const std::string& path) {
  TBXFile out(DFile(path.c_str()), "CSV", eFrmtAccessWrite, nullptr, nullptr);
  if (out.IsError()) return false;
  out.InitTable(kRows, kValues + 1);
  bool ok = out.AddCol("id", eTBXColInt);
  for (int k = 0; k < kValues; ++k) ok = out.AddCol(("Feature " + std::to_string(k)).c_str(), eTBXColDouble) && ok;
  for (int row = 0; row < kRows; ++row) {
    out.AddRow();
    ok = out.WriteInt(row + 1) && ok;
    for (int k = 0; k < kValues; ++k) ok = out.WriteDouble(Value(row, k)) && ok;
  }
  return out.Close() && ok;
}

bool WritePlain(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fputs("id", f) >= 0;
  for (int k = 0; k < kValues; ++k) ok = std::fprintf(f, ",Feature %d", k) > 0 && ok;
  char cell[64];
  for (int row = 0; row < kRows; ++row) {
    int n = std::snprintf(cell, sizeof cell, "\r\n%d", row + 1);
    ok = std::fwrite(cell, 1, static_cast<size_t>(n), f) == static_cast<size_t>(n) && ok;
    for (int k = 0; k < kValues; ++k) {
      n = std::snprintf(cell, sizeof cell, ",%.11g", Value(row, k));
      ok = std::fwrite(cell, 1, static_cast<size_t>(n), f) == static_cast<size_t>(n) && ok;
    }
  }
  return std::fclose(f) == 0 && ok;
}

void BM_PlainFwrite(benchmark::State& state) { Export(state, "plain.csv", plainSeconds, plainBytes, WritePlain); }

void BM_CsvDriver(benchmark::State& state) {
  Export(state, "driver.csv", driverSeconds, driverBytes, WriteThroughDriver);
}

} // namespace

BENCHMARK(BM_PlainFwrite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CsvDriver)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  folder = CreateTempFileName(nullptr, "export_drivers-").GetStr();
  std::remove(folder.c_str());
  DirCreateAll(folder.c_str());
  DList<DFile> files;
  files.Add(DFile(VYR_DRIVER_DIR "/tbxplug_csv.so"));
  TBXDrvrMngr::Instance()->LoadFromList(files);
  if (!TBXDrvrMngr::Instance()->GetDrvr("CSV")) std::fprintf(stderr, "the CSV driver did not load\n");
  benchmark::RunSpecifiedBenchmarks();
  if (driverSeconds > 0 && plainSeconds > 0)
    std::printf("CSV export of %d rows: plain fwrite %.0f rows/s (%.1f MB/s), CSV driver %.0f rows/s (%.1f MB/s); "
                "driver/plain time: %.3f (same bytes: %s)\n",
                kRows, kRows / plainSeconds, plainBytes / plainSeconds / 1e6, kRows / driverSeconds,
                driverBytes / driverSeconds / 1e6, driverSeconds / plainSeconds,
                driverBytes == plainBytes ? "yes" : "no");
  TBXDrvrMngr::DeleteInstance();
  RemoveDir(folder.c_str());
  benchmark::Shutdown();
  return 0;
}
