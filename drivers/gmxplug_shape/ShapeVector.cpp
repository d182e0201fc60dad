// gmxplug_shape, vector side: ESRI shape files read and written through shapelib,
// with the projection file made by GDAL's spatial reference.
#include "dataif/gmx/GMXTypes.h"
#include "drivers/gmxplug_shape/ShapeIO.h"
#include "found/file/DPath.h"

#include <ogr_spatialref.h>
#include <cpl_conv.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

const char kFormatId[] = "SHP";

// A shape file of the driver: read through shapelib, or written to a temporary set
// that replaces the target when it is closed without failure.
struct ShpFile {
  SHPHandle shp = nullptr;
  std::unique_ptr<shape::FileSet> files; // null when the file is read
  std::string path;
  bool projection = false;
  // Working arrays of the object being written.
  std::vector<int> starts;
  std::vector<double> x, y, z;
};

int ShapeType(int geometryType) {
  switch (geometryType) {
  case GMX_GEOM_POINT: return SHPT_POINT;
  case GMX_GEOM_LINE: return SHPT_ARC;
  case GMX_GEOM_POLYGON: return SHPT_POLYGON;
  case GMX_GEOM_POINT_Z: return SHPT_POINTZ;
  case GMX_GEOM_LINE_Z: return SHPT_ARCZ;
  case GMX_GEOM_POLYGON_Z: return SHPT_POLYGONZ;
  default: return SHPT_NULL;
  }
}

GMXGeomType GeometryType(int shapeType) {
  switch (shapeType) {
  case SHPT_POINT: return GMX_GEOM_POINT;
  case SHPT_ARC: return GMX_GEOM_LINE;
  case SHPT_POLYGON: return GMX_GEOM_POLYGON;
  case SHPT_POINTZ: return GMX_GEOM_POINT_Z;
  case SHPT_ARCZ: return GMX_GEOM_LINE_Z;
  case SHPT_POLYGONZ: return GMX_GEOM_POLYGON_Z;
  default: return GMX_GEOM_NONE;
  }
}

// shapelib allocates what the index header claims (gigabytes for a few bytes) and
// only then finds the index too short to open; such an index is refused first.
bool IndexShorterThanItsHeader(const char* path) {
  const std::string base = StripExtn(DString(path)).GetStr();
  for (const char* extension : {".shx", ".SHX"}) {
    std::FILE* f = std::fopen((base + extension).c_str(), "rb");
    if (!f) continue;
    unsigned char header[28];
    bool shorter = false;
    if (std::fread(header, 1, sizeof(header), f) == sizeof(header) && std::fseek(f, 0, SEEK_END) == 0) {
      // The file length, big-endian, in 16-bit words.
      const uint64_t claimed =
          2 * ((uint64_t{header[24]} << 24) | (uint64_t{header[25]} << 16) | (uint64_t{header[26]} << 8) | header[27]);
      const long size = std::ftell(f);
      shorter = size >= 0 && claimed > static_cast<uint64_t>(size);
    }
    std::fclose(f);
    return shorter;
  }
  return false;
}

template <class T> T* CopyOf(const T* from, int count) {
  if (!from || count <= 0) return nullptr;
  T* to = static_cast<T*>(std::malloc(sizeof(T) * static_cast<size_t>(count)));
  if (to) std::memcpy(to, from, sizeof(T) * static_cast<size_t>(count));
  return to;
}

// The ESRI form of a well-known text; empty when GDAL cannot read it.
std::string EsriWkt(const char* wkt) {
  OGRSpatialReference srs;
  if (srs.importFromWkt(wkt) != OGRERR_NONE || srs.morphToESRI() != OGRERR_NONE) return std::string();
  char* text = nullptr;
  std::string result;
  if (srs.exportToWkt(&text) == OGRERR_NONE && text) result = text;
  CPLFree(text);
  return result;
}

// Checks the record's counts and part starts against its arrays: every part
// holds at least one vertex, the first starts at 0, and they ascend.
bool RecordIsSound(const GMXGeom& geom, bool parts) {
  if (geom.iNumPoints < 1 || !geom.pdX || !geom.pdY) return false;
  if (!parts) return true;
  if (geom.iNumParts < 1 || !geom.piPartStart || geom.piPartStart[0] != 0) return false;
  for (int i = 1; i < geom.iNumParts; ++i)
    if (geom.piPartStart[i] <= geom.piPartStart[i - 1] || geom.piPartStart[i] >= geom.iNumPoints) return false;
  return true;
}

// Copies the record's rings into the file's working arrays, each closed by a
// copy of its first vertex unless it is closed already.
void CloseRings(ShpFile& file, const GMXGeom& geom) {
  file.starts.clear();
  file.x.clear();
  file.y.clear();
  file.z.clear();
  for (int part = 0; part < geom.iNumParts; ++part) {
    int from = geom.piPartStart[part];
    int to = part + 1 < geom.iNumParts ? geom.piPartStart[part + 1] : geom.iNumPoints;
    file.starts.push_back(static_cast<int>(file.x.size()));
    for (int v = from; v < to; ++v) {
      file.x.push_back(geom.pdX[v]);
      file.y.push_back(geom.pdY[v]);
      file.z.push_back(geom.pdZ ? geom.pdZ[v] : 0.0);
    }
    bool closed = to - from > 1 && geom.pdX[to - 1] == geom.pdX[from] && geom.pdY[to - 1] == geom.pdY[from] &&
                  (!geom.pdZ || geom.pdZ[to - 1] == geom.pdZ[from]);
    if (!closed) {
      file.x.push_back(geom.pdX[from]);
      file.y.push_back(geom.pdY[from]);
      file.z.push_back(geom.pdZ ? geom.pdZ[from] : 0.0);
    }
  }
}

int Fail(const std::string& text) {
  shape::SetLastError(text);
  return -1;
}

} // namespace

SHAPE_EXPORT const char* GMX_DRVR_GetAttrString(const char* key) {
  if (!key) return nullptr;
  if (std::strcmp(key, "GMX_Drvr_Info") == 0) return "VYR ShapeLib driver v1.1";
  if (std::strcmp(key, "GMX_Drvr_Id") == 0) return "SHAPE";
  return nullptr;
}

SHAPE_EXPORT const char* GMX_DRVR_GetFormatID(int index) { return index == 0 ? kFormatId : nullptr; }

SHAPE_EXPORT const char* GMX_DRVR_GetFormatName(int index) { return index == 0 ? "Shapefile" : nullptr; }

SHAPE_EXPORT const char* GMX_DRVR_GetFormatExtn(int index) { return index == 0 ? "*.shp" : nullptr; }

SHAPE_EXPORT unsigned GMX_DRVR_GetFormatCaps(int index, int kind) {
  return index == 0 && (kind == 0 || kind == 1) ? 1u : 0u;
}

SHAPE_EXPORT bool GMX_DRVR_GetTBXFormatCaps(int /*index*/, int /*kind*/) { return false; }

SHAPE_EXPORT const char* GMX_DRVR_GetCmptTBXFormat(const char* format) {
  if (!format) return "";
  return strcasecmp(format, kFormatId) == 0 ? "DBF" : nullptr;
}

SHAPE_EXPORT const char* GMX_DRVR_GetLastError() { return shape::LastError(); }

SHAPE_EXPORT void GMX_DRVR_CleanUp() {}

SHAPE_EXPORT void* GMX_DRVR_Open(const char* path, const char* /*options*/) {
  if (!path) return nullptr;
  SHPHandle shp = IndexShorterThanItsHeader(path) ? nullptr : SHPOpenLL(path, "rb", shape::Hooks());
  if (!shp) {
    shape::SetLastError(std::string("Can't open shape file '") + path + "'");
    return nullptr;
  }
  auto* file = new ShpFile;
  file->shp = shp;
  file->path = path;
  return file;
}

// Closes the file; a written file then replaces the target, unless a write
// failed. The thread's last error is empty afterwards when all went well.
SHAPE_EXPORT void GMX_DRVR_Close(void* handle) {
  auto* file = static_cast<ShpFile*>(handle);
  if (!file) return;
  shape::SetLastError("");
  {
    shape::HookScope scope(file->files.get());
    SHPClose(file->shp);
  }
  // A projection left from an earlier file would misplace the new one.
  if (file->files && file->files->Commit({".prj", ".shx", ".shp"}) && !file->projection)
    std::remove(file->files->TargetName(".prj").c_str());
  delete file;
}

SHAPE_EXPORT void GMX_DRVR_GetGeomInfo(void* handle, int* count, int* type, double* box) {
  auto* file = static_cast<ShpFile*>(handle);
  if (!file || !count || !type || !box) return;
  int entities = 0, shapeType = 0;
  double minBound[4] = {0, 0, 0, 0}, maxBound[4] = {0, 0, 0, 0};
  SHPGetInfo(file->shp, &entities, &shapeType, minBound, maxBound);
  *count = entities;
  *type = GeometryType(shapeType);
  box[0] = minBound[0];
  box[1] = minBound[1];
  box[2] = maxBound[0];
  box[3] = maxBound[1];
}

SHAPE_EXPORT bool GMX_DRVR_ReadGeomObj(void* handle, GMXGeom* geom, int index) {
  auto* file = static_cast<ShpFile*>(handle);
  if (!file || !geom) return false;
  SHPObject* object = SHPReadObject(file->shp, index);
  if (!object) return false;
  geom->iObjNum = object->nShapeId;
  geom->eType = GeometryType(object->nSHPType);
  geom->iNumParts = object->nParts;
  geom->iNumPoints = object->nVertices;
  geom->dMinX = object->dfXMin;
  geom->dMinY = object->dfYMin;
  geom->dMinZ = object->dfZMin;
  geom->dMaxX = object->dfXMax;
  geom->dMaxY = object->dfYMax;
  geom->dMaxZ = object->dfZMax;
  geom->piPartStart = CopyOf(object->panPartStart, object->nParts);
  geom->pdX = CopyOf(object->padfX, object->nVertices);
  geom->pdY = CopyOf(object->padfY, object->nVertices);
  geom->pdZ = CopyOf(object->padfZ, object->nVertices);
  SHPDestroyObject(object);
  return true;
}

SHAPE_EXPORT void GMX_DRVR_FreeGeomObj(void* /*handle*/, GMXGeom* geom) {
  if (!geom) return;
  std::free(geom->piPartStart);
  std::free(geom->pdX);
  std::free(geom->pdY);
  std::free(geom->pdZ);
}

SHAPE_EXPORT void* GMX_DRVR_Create(const char* path, int type, const char* projection) {
  if (!path || !*path) {
    shape::SetLastError("Can't create a shape file without a name");
    return nullptr;
  }
  auto file = std::make_unique<ShpFile>();
  file->files = std::make_unique<shape::FileSet>(path);
  file->path = path;
  if (projection && *projection) {
    std::string esri = EsriWkt(projection);
    if (!esri.empty()) {
      if (!file->files->WriteWhole(".prj", esri)) return nullptr;
      file->projection = true;
    }
  }
  {
    shape::HookScope scope(file->files.get());
    file->shp = SHPCreateLL(file->files->TmpName(".shp").c_str(), ShapeType(type), shape::Hooks());
  }
  if (!file->shp) {
    if (!file->files->Failed()) shape::SetLastError(std::string("Can't create shape file '") + path + "'");
    return nullptr;
  }
  return file.release();
}

SHAPE_EXPORT int GMX_DRVR_WriteGeomObj(void* handle, GMXGeom* geom) {
  auto* file = static_cast<ShpFile*>(handle);
  if (!file || !geom) return Fail("No shape file or no object to write");
  if (!file->files) return Fail("Can't write to shape file '" + file->path + "': it is open for reading");
  if (file->files->Failed()) return Fail(file->files->Failure());

  int shapeType = ShapeType(geom->eType);
  int id = geom->iObjNum >= 1 ? geom->iObjNum : -1;
  bool lines = geom->eType == GMX_GEOM_LINE || geom->eType == GMX_GEOM_LINE_Z;
  bool polygon = geom->eType == GMX_GEOM_POLYGON || geom->eType == GMX_GEOM_POLYGON_Z;
  bool withZ = geom->eType == GMX_GEOM_POINT_Z || geom->eType == GMX_GEOM_LINE_Z || geom->eType == GMX_GEOM_POLYGON_Z;
  if (shapeType == SHPT_NULL) return Fail("Can't write an object of geometry type " + std::to_string(geom->eType));
  if (!RecordIsSound(*geom, lines || polygon))
    return Fail("Object " + std::to_string(geom->iObjNum) + " has no vertices or unsound part starts");

  SHPObject* object = nullptr;
  if (polygon) {
    CloseRings(*file, *geom);
    object = SHPCreateObject(shapeType, id, geom->iNumParts, file->starts.data(), nullptr,
                             static_cast<int>(file->x.size()), file->x.data(), file->y.data(),
                             withZ ? file->z.data() : nullptr, nullptr);
    // Outer rings clockwise, holes counter-clockwise, decided by containment.
    if (object) SHPRewindObject(file->shp, object);
  } else {
    const double* z = withZ ? geom->pdZ : nullptr;
    if (withZ && !z) {
      file->z.assign(static_cast<size_t>(geom->iNumPoints), 0.0);
      z = file->z.data();
    }
    object = SHPCreateObject(shapeType, id, lines ? geom->iNumParts : 0, lines ? geom->piPartStart : nullptr, nullptr,
                             geom->iNumPoints, geom->pdX, geom->pdY, z, nullptr);
  }
  if (!object) return Fail("Out of memory writing to shape file '" + file->path + "'");

  int index = -1;
  {
    shape::HookScope scope(file->files.get());
    index = SHPWriteObject(file->shp, -1, object);
  }
  SHPDestroyObject(object);
  if (file->files->Failed()) return Fail(file->files->Failure());
  if (index < 0) return Fail("Can't write object " + std::to_string(geom->iObjNum) + " to shape file '" + file->path + "'");
  return index;
}
