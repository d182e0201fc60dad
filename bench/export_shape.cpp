// Shape-file export of 100,000 polygons (32-vertex outer ring, every tenth with an
// 8-vertex hole) and ten doubles each: through the vector and table managers and
// gmxplug_shape, and through OGR's own "ESRI Shapefile" writer. OGR reads both back.
#include "dataif/gmx/GMXDrvrMngr.h"
#include "dataif/tbx/TBXDrvrMngr.h"
#include "dataif/tbx/TBXFile.h"
#include "found/file/DFile.h"
#include "found/os/DOs.h"

#include <benchmark/benchmark.h>
#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kObjects = 100000;
constexpr int kOuter = 32;
constexpr int kHole = 8;
constexpr int kValues = 10;

std::string folder;

struct Rate {
  double seconds = 0;
  int64_t passes = 0;
  double bytes = 0;
  double PerSecond() const { return seconds > 0 ? passes * kObjects / seconds : 0; }
  double MBPerSecond() const { return seconds > 0 ? passes * bytes / 1e6 / seconds : 0; }
};
Rate driverRate, ogrRate;

// The objects, in the open form the vector interface hands over: rings without a
// closing vertex, the outline counter-clockwise, the hole clockwise.
struct Objects {
  std::vector<std::vector<double>> x, y;
  std::vector<std::vector<int>> starts;
  std::vector<double> values; // kValues per object
  Objects() {
    x.resize(kObjects);
    y.resize(kObjects);
    starts.resize(kObjects);
    values.resize(static_cast<size_t>(kObjects) * kValues);
    for (int i = 0; i < kObjects; ++i) {
      double cx = (i % 1000) * 10.0, cy = (i / 1000) * 10.0;
      starts[i].push_back(0);
      for (int v = 0; v < kOuter; ++v) {
        double a = 2 * M_PI * v / kOuter;
        x[i].push_back(cx + 4 * std::cos(a));
        y[i].push_back(cy + 4 * std::sin(a));
      }
      if (i % 10 == 0) {
        starts[i].push_back(kOuter);
        for (int v = 0; v < kHole; ++v) {
          double a = -2 * M_PI * v / kHole;
          x[i].push_back(cx + std::cos(a));
          y[i].push_back(cy + std::sin(a));
        }
      }
      for (int k = 0; k < kValues; ++k) values[static_cast<size_t>(i) * kValues + k] = i * 0.001 + k * 17.25;
    }
  }
};

const Objects& Data() {
  static Objects objects;
  return objects;
}

double FilesBytes(const std::string& base) {
  double total = 0;
  for (const char* ext : {".shp", ".shx", ".dbf"}) total += static_cast<double>(GetFileSize64((base + ext).c_str()));
  return total;
}

// OGR's count of the features in the file.
int64_t OgrCount(const std::string& path) {
  GDALDataset* ds = GDALDataset::Open(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY);
  if (!ds) return -1;
  int64_t count = ds->GetLayer(0)->GetFeatureCount();
  GDALClose(ds);
  return count;
}

template <class Export> void Run(benchmark::State& state, Rate& rate, const std::string& base, Export write) {
  const Objects& data = Data();
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    if (!write(data)) state.SkipWithError("export failed");
    rate.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    rate.passes++;
  }
  rate.bytes = FilesBytes(base);
  int64_t count = OgrCount(base + ".shp");
  if (count != kObjects) state.SkipWithError("OGR reads a different number of features");
  state.counters["polygons/s"] = benchmark::Counter(kObjects, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["MB/s"] = benchmark::Counter(rate.bytes / 1e6, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["read_back"] = static_cast<double>(count);
}

void BM_ShapeDriverExport(benchmark::State& state) {
  std::string base = folder + "/driver";
  GMXDrvr* vector = GMXDrvrMngr::Instance()->GetDrvr("SHP", GMX_ACCESS_WRITE);
  if (!vector) {
    state.SkipWithError("no shape driver");
    return;
  }
  Run(state, driverRate, base, [&](const Objects& data) {
    void* shapes = vector->CreateFile((base + ".shp").c_str(), GMX_GEOM_POLYGON, "");
    TBXFile table(DFile((base + ".dbf").c_str()), vector->GetCmptTBXFormat("SHP"), eFrmtAccessWrite, vector, nullptr);
    if (!shapes || table.IsError()) return false;
    table.InitTable(kObjects, kValues + 1);
    table.AddCol(DString("id"), eTBXColInt);
    for (int k = 0; k < kValues; ++k) table.AddCol(DString::Printf("value %d", k), eTBXColDouble);
    bool ok = true;
    for (int i = 0; i < kObjects && ok; ++i) {
      GMXGeom geom;
      InitGMXGeom(&geom);
      geom.iObjNum = i + 1;
      geom.eType = GMX_GEOM_POLYGON;
      geom.iNumParts = static_cast<int>(data.starts[i].size());
      geom.iNumPoints = static_cast<int>(data.x[i].size());
      geom.piPartStart = const_cast<int*>(data.starts[i].data());
      geom.pdX = const_cast<double*>(data.x[i].data());
      geom.pdY = const_cast<double*>(data.y[i].data());
      ok = vector->WriteGeomObj(shapes, &geom) == i;
      table.AddRow();
      ok = ok && table.WriteInt(i + 1);
      for (int k = 0; k < kValues; ++k) ok = ok && table.WriteDouble(data.values[static_cast<size_t>(i) * kValues + k]);
    }
    vector->CloseFile(shapes);
    return ok;
  });
}

void BM_OgrShapefileExport(benchmark::State& state) {
  std::string base = folder + "/ogr";
  GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("ESRI Shapefile");
  Run(state, ogrRate, base, [&](const Objects& data) {
    GDALDataset* ds = driver->Create((base + ".shp").c_str(), 0, 0, 0, GDT_Unknown, nullptr);
    if (!ds) return false;
    OGRLayer* layer = ds->CreateLayer("ogr", nullptr, wkbPolygon, nullptr);
    OGRFieldDefn id("id", OFTInteger);
    id.SetWidth(32);
    layer->CreateField(&id);
    for (int k = 0; k < kValues; ++k) {
      OGRFieldDefn field(("value_" + std::to_string(k)).c_str(), OFTReal);
      field.SetWidth(32);
      field.SetPrecision(16);
      layer->CreateField(&field);
    }
    bool ok = true;
    for (int i = 0; i < kObjects && ok; ++i) {
      OGRFeature feature(layer->GetLayerDefn());
      feature.SetField(0, i + 1);
      for (int k = 0; k < kValues; ++k) feature.SetField(k + 1, data.values[static_cast<size_t>(i) * kValues + k]);
      auto* polygon = new OGRPolygon;
      size_t parts = data.starts[i].size();
      for (size_t p = 0; p < parts; ++p) {
        auto* ring = new OGRLinearRing;
        size_t from = static_cast<size_t>(data.starts[i][p]);
        size_t to = p + 1 < parts ? static_cast<size_t>(data.starts[i][p + 1]) : data.x[i].size();
        ring->setNumPoints(static_cast<int>(to - from + 1), FALSE);
        for (size_t v = from; v < to; ++v) ring->setPoint(static_cast<int>(v - from), data.x[i][v], data.y[i][v]);
        ring->setPoint(static_cast<int>(to - from), data.x[i][from], data.y[i][from]);
        polygon->addRingDirectly(ring);
      }
      feature.SetGeometryDirectly(polygon);
      ok = layer->CreateFeature(&feature) == OGRERR_NONE;
    }
    GDALClose(ds);
    return ok;
  });
}

} // namespace

BENCHMARK(BM_OgrShapefileExport)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ShapeDriverExport)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  folder = CreateTempFileName(nullptr, "export_shape-").GetStr();
  std::remove(folder.c_str());
  DirCreateAll(folder.c_str());
  GDALAllRegister();
  DList<DFile> files;
  files.Add(DFile(VYR_DRIVER_DIR "/gmxplug_shape.so"));
  GMXDrvrMngr::Instance()->LoadFromList(files);
  TBXDrvrMngr::Instance()->LoadFromList(files);
  Data();
  benchmark::RunSpecifiedBenchmarks();
  if (driverRate.PerSecond() > 0 && ogrRate.PerSecond() > 0)
    std::printf("OGR ESRI Shapefile: %.0f polygons/s, %.1f MB/s; gmxplug_shape: %.0f polygons/s, %.1f MB/s; "
                "time driver/OGR: %.3f\n",
                ogrRate.PerSecond(), ogrRate.MBPerSecond(), driverRate.PerSecond(), driverRate.MBPerSecond(),
                ogrRate.PerSecond() / driverRate.PerSecond());
  GMXDrvrMngr::DeleteInstance();
  for (const char* name : {"driver", "ogr"})
    for (const char* ext : {".shp", ".shx", ".dbf", ".cpg", ".prj"}) std::remove((folder + "/" + name + ext).c_str());
  std::filesystem::remove_all(folder + "/info");
  RemoveDir(folder.c_str());
  benchmark::Shutdown();
  return 0;
}
