// Shape files: the gmxplug_shape driver, loaded through the vector driver manager,
// reading a ".shp" file and its ".shx" index made of outside bytes (two parts):
// type, count and box, then every object with its parts and vertices.
#include "fuzz/FuzzSupport.h"

#include "dataif/gmx/GMXDrvrMngr.h"
#include "dataif/nvx/NVXMoniker.h"

#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vyrfuzz::Setup();
  vyrfuzz::LoadDriver(GMXDrvrMngr::Instance(), "gmxplug_shape.so", "SHAPE");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> parts = vyrfuzz::Parts(data, size, 2);
  std::string shx = parts.size() > 1 ? parts[1] : std::string();
  std::string path = vyrfuzz::WriteInput("in.shp", reinterpret_cast<const uint8_t*>(parts[0].data()), parts[0].size());
  vyrfuzz::WriteInput("in.shx", reinterpret_cast<const uint8_t*>(shx.data()), shx.size());

  GMXDrvr* driver = nullptr;
  void* handle = nullptr;
  if (!GMXDrvrMngr::Instance()->OpenFile(NVXMoniker(DFile(path.c_str())), &driver, &handle, nullptr, nullptr, "SHAPE"))
    return 0;
  double box[4];
  driver->GetGeomType(handle);
  driver->GetGeomBBox(handle, box);
  int count = driver->GetNumGeomObj(handle);
  double sum = 0;
  for (int i = 0; i < count && i < 2000; ++i) {
    GMXGeom geom;
    InitGMXGeom(&geom);
    if (!driver->ReadGeomObj(handle, &geom, i)) continue;
    // Every part start and vertex the record claims is touched.
    for (int p = 0; p < geom.iNumParts && geom.piPartStart; ++p) sum += geom.piPartStart[p];
    for (int v = 0; v < geom.iNumPoints; ++v) {
      if (geom.pdX) sum += geom.pdX[v];
      if (geom.pdY) sum += geom.pdY[v];
      if (geom.pdZ) sum += geom.pdZ[v];
    }
    driver->FreeGeomObj(handle, &geom);
  }
  driver->ReadGeomObj(handle, nullptr, 0);
  driver->CloseFile(handle);
  volatile double keep = sum;
  (void)keep;
  return 0;
}
