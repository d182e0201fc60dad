// VyrDespeckle: opens an image as the image layers of a scene through the raster
// drivers, reports each layer's statistics, runs the Lee despeckle filter on one
// layer, adds the filtered file as a new layer and reports it as well.
//   VyrDespeckle <image> [layer] [window] [sigma]
// The filtered file is written beside the image as <name>_Despeckle_Lee_<window>_<sigma>0.tif.
#include "dataif/nvx/NVXMoniker.h"
#include "dataif/pxl/PXLDataTypes.h"
#include "dataif/pxl/PXLDriverMngr.h"
#include "found/cnfg/DInstallDir.h"
#include "found/file/DFile.h"
#include "found/os/DOs.h"
#include "kernel/core/CacheMngr.h"
#include "kernel/core/MemMngr.h"
#include "kernel/layer/PXLChnl.h"
#include "kernel/raster/ImgChnlCntnr.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The image layers of one scene read from a file; no scene XML in this program.
class SceneLayers : public ImgChnlCntnr {
public:
  SceneLayers() : ImgChnlCntnr(nullptr, &mmGetCacheMngr()) {}
  bool ChnlFromXML(XMLNode*, DString&) override { return false; }
  bool UpdateChnlXML(XMLNode*) const override { return false; }
  void UpdtScene(bool) const override {}
};

int Usage() {
  std::fprintf(stderr, "usage: VyrDespeckle <image> [layer] [window] [sigma]\n"
                       "  layer   index of the layer to filter (default 0)\n"
                       "  window  odd window size, 3 or more (default 7)\n"
                       "  sigma   noise level of the filter, above 0 (default 1.0)\n");
  return 2;
}

bool ParseInt(const char* text, int& value) {
  char* end = nullptr;
  long v = std::strtol(text, &end, 10);
  if (!end || *end || end == text || v < -1000000 || v > 1000000) return false;
  value = static_cast<int>(v);
  return true;
}

bool ParseDouble(const char* text, double& value) {
  char* end = nullptr;
  double v = std::strtod(text, &end);
  if (!end || *end || end == text || !std::isfinite(v)) return false;
  value = v;
  return true;
}

void PrintLayer(const ImgChnlCntnr& scene, int index, PXLChnl* layer) {
  const bool ok = layer->CalcStats(false);
  const DString label = layer->GetPhysclFileNameGUI(&scene);
  const char* name = label.GetStr();
  if (!ok) {
    std::printf("%5d  %-34s  statistics failed\n", index, name ? name : "");
    return;
  }
  std::printf("%5d  %-34s  %5d x %-5d  %-8s  %10.3f %10.3f %10.3f %10.3f\n", index, name ? name : "",
              layer->GetSizeX(), layer->GetSizeY(), PXLGetDTName(layer->GetDataType()),
              layer->GetChnlMinValExist(false), layer->GetChnlMaxValExist(false), layer->GetChnlMean(false),
              std::sqrt(std::max(0.0, layer->GetChnlVar(false))));
}

} // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 5) return Usage();
  int index = 0, window = 7;
  double sigma = 1.0;
  if ((argc > 2 && !ParseInt(argv[2], index)) || (argc > 3 && !ParseInt(argv[3], window)) ||
      (argc > 4 && !ParseDouble(argv[4], sigma)))
    return Usage();
  if (window < 3 || window % 2 == 0 || sigma <= 0) return Usage();
  DString image = GetRealPath(argv[1]);
  if (image.IsEmpty()) {
    std::fprintf(stderr, "VyrDespeckle: no such file: %s\n", argv[1]);
    return 1;
  }

  mmSetTempFileDir(GetSysTempDir(), false);
  mmInit();
  DList<DFile> drivers;
  drivers.Add(DFile((GetInstallBinDir(nullptr) + "drivers/pxlplug_gdal.so").GetStr()));
  PXLDriverMngr::Instance()->LoadFromList(drivers);
  if (PXLDriverMngr::Instance()->GetNumPlugins() == 0) {
    std::fprintf(stderr, "VyrDespeckle: the raster driver could not be loaded\n");
    return 1;
  }

  int rc = 0;
  {
    SceneLayers scene;
    NVXMoniker file{DFile(image.GetStr())};
    const int layers = scene.AddAllChnl(&file);
    // The scene takes the size of its largest layer.
    if (layers > 0) scene.SlctMaxSize();
    if (layers < 1 || !scene.InitAccess()) {
      const DString why = scene.GetErrorMsg(true);
      std::fprintf(stderr, "VyrDespeckle: %s cannot be read as an image%s%s\n", image.GetStr(), why.IsEmpty() ? "" : ": ",
                   why.GetStr() ? why.GetStr() : "");
      rc = 1;
    } else if (index < 0 || index >= layers) {
      std::fprintf(stderr, "VyrDespeckle: the image has %d layers; there is no layer %d\n", layers, index);
      rc = 2;
    } else {
      std::printf("Scene %s: %d x %d pixels, %d layers\n\n", image.GetStr(), scene.GetSizeX(), scene.GetSizeY(),
                  layers);
      std::printf("%5s  %-34s  %13s  %-8s  %10s %10s %10s %10s\n", "layer", "name", "size", "type", "min", "max",
                  "mean", "std dev");
      for (int i = 0; i < layers; ++i) PrintLayer(scene, i, scene.GetRstrChnl(i));
      const auto start = std::chrono::steady_clock::now();
      PXLChnl* filtered = scene.AddPreProcChnl(index, 0, sigma, window);
      const double seconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      if (filtered) scene.SlctMaxSize();
      if (!filtered || !scene.InitAccess(filtered)) {
        const DString why = scene.GetErrorMsg(true);
        std::fprintf(stderr, "VyrDespeckle: the Lee filter failed on layer %d%s%s\n", index, why.IsEmpty() ? "" : ": ",
                     why.GetStr() ? why.GetStr() : "");
        rc = 1;
      } else {
        PrintLayer(scene, scene.GetNumChnl() - 1, filtered);
        const double pixels = static_cast<double>(filtered->GetSizeX()) * filtered->GetSizeY();
        std::printf("\nLee filter, window %d, sigma %g: %.2f s, %.1f Mpixel/s\nWritten: %s\n", window, sigma, seconds,
                    pixels / 1e6 / std::max(seconds, 1e-9), filtered->GetFileInfo().GetMoniker().GetStr());
      }
    }
  }
  mmGetCacheMngr().FreeAll();
  PXLDriverMngr::DeleteInstance();
  return rc;
}
