// Shape files through the vector manager: identity, ring closing and orientation,
// projection files, points, lines and z, and read-back through ogrinfo and OGR.
#include "drivers/gmxplug_shape/tests/ShapeTest.h"

#include "dataif/nvx/NVXMoniker.h"

#include <ogr_spatialref.h>

#include <cmath>

using namespace shapetest;

namespace {

const char kUtm32[] = "EPSG:32632";

std::string WktOf(const char* definition) {
  OGRSpatialReference srs;
  EXPECT_EQ(srs.SetFromUserInput(definition), OGRERR_NONE);
  char* text = nullptr;
  srs.exportToWkt(&text);
  std::string wkt = text ? text : "";
  CPLFree(text);
  return wkt;
}

// Twice the signed area of the ring from..to (closed): positive counter-clockwise.
double SignedArea(const GMXGeom& g, int from, int to) {
  double sum = 0;
  for (int i = from; i + 1 < to; ++i) sum += g.pdX[i] * g.pdY[i + 1] - g.pdX[i + 1] * g.pdY[i];
  return sum;
}

using Ring = std::vector<std::pair<double, double>>;
const Ring kOuter{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
const Ring kHole{{2, 2}, {4, 2}, {4, 4}, {2, 4}};

} // namespace

class ShapeVector : public ShapeTest {};

TEST_F(ShapeVector, IdentityAndFormats) {
  EXPECT_EQ(vector->GetDriverId(), "SHAPE");
  EXPECT_EQ(vector->GetDriverInfo(), "VYR ShapeLib driver v1.1");
  EXPECT_EQ(table->GetDriverId(), "DBase");
  EXPECT_EQ(table->GetDriverInfo(), "VYR DBase driver v1.1");
  EXPECT_TRUE(DIOPlugin::IsSameDll(vector, table));
  EXPECT_STREQ(vector->GetFrmt(0), "SHP");
  EXPECT_EQ(vector->GetFrmt(1), nullptr);
  EXPECT_EQ(vector->GetFrmtName("SHP"), "Shapefile");
  EXPECT_EQ(vector->GetFrmtExtn(0), "*.shp");
  EXPECT_EQ(vector->GetFrmtCaps(0, 0), 1u);
  EXPECT_EQ(vector->GetFrmtCaps(0, 1), 1u);
  EXPECT_EQ(vector->GetFrmtCaps(0, 2), 0u);
  EXPECT_FALSE(vector->GetTBXFrmtCaps(0, 0));
  EXPECT_FALSE(vector->GetTBXFrmtCaps(0, 1));
  EXPECT_STREQ(table->GetFrmt(0), "DBF");
  EXPECT_EQ(table->GetFrmtName("DBF"), "DBase Database File");
  EXPECT_EQ(table->GetFrmtCaps(0, 1), 1u);
  EXPECT_EQ(table->GetFrmtCaps(0, 2), 0u);
  EXPECT_EQ(TBXDrvrMngr::Instance()->GetDrvr("dbf", eFrmtAccessWrite), table);

  auto cmpt = Entry<const char* (*)(const char*)>("GMX_DRVR_GetCmptTBXFormat");
  EXPECT_STREQ(cmpt("shp"), "DBF");
  EXPECT_EQ(cmpt("DBF"), nullptr);
  EXPECT_STREQ(cmpt(nullptr), "");
  auto attr = Entry<const char* (*)(const char*)>("GMX_DRVR_GetAttrString");
  EXPECT_EQ(attr("GMX_Drvr_Id "), nullptr);
  EXPECT_EQ(attr(nullptr), nullptr);
}

// Rings are closed and oriented by containment: outer clockwise, holes
// counter-clockwise, whatever their order in the record.
TEST_F(ShapeVector, PolygonRingsReadBackThroughOgr) {
  struct Case {
    const char* name;
    std::vector<Ring> rings;
    const char* wkt;
    double area;
    int interior;
  };
  const Case cases[] = {
      {"hole", {kOuter, kHole}, "POLYGON ((0 0,0 10,10 10,10 0,0 0),(2 2,4 2,4 4,2 4,2 2))", 96, 1},
      {"hole_first", {kHole, kOuter}, "POLYGON ((0 0,0 10,10 10,10 0,0 0),(2 2,4 2,4 4,2 4,2 2))", 96, 1},
      {"islands", {kOuter, {{20, 0}, {20, 5}, {25, 5}, {25, 0}}}, "MULTIPOLYGON", 125, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = box / (std::string(c.name) + ".shp");
    void* out = vector->CreateFile(path.c_str(), GMX_GEOM_POLYGON, "");
    ASSERT_NE(out, nullptr) << vector->GetLastError();
    Geom g(GMX_GEOM_POLYGON, c.rings, 7);
    EXPECT_EQ(vector->WriteGeomObj(out, g.Get()), 0);
    EXPECT_EQ(g.rec.iNumPoints, 8); // the record stays the caller's
    EXPECT_TRUE(CloseShape(out));

    // The stored object: closed rings, part starts moved by one per ring.
    void* in = vector->OpenFile(NVXMoniker(path.c_str(), nullptr), nullptr);
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(vector->GetNumGeomObj(in), 1);
    EXPECT_EQ(vector->GetGeomType(in), GMX_GEOM_POLYGON);
    GMXGeom read;
    InitGMXGeom(&read);
    ASSERT_TRUE(vector->ReadGeomObj(in, &read, 0));
    ASSERT_EQ(read.iNumPoints, 10);
    ASSERT_EQ(read.iNumParts, 2);
    EXPECT_EQ(read.piPartStart[0], 0);
    EXPECT_EQ(read.piPartStart[1], 5);
    EXPECT_EQ(read.iObjNum, 0); // the index in the file
    for (int part : {0, 5}) {
      EXPECT_EQ(read.pdX[part], read.pdX[part + 4]);
      EXPECT_EQ(read.pdY[part], read.pdY[part + 4]);
    }
    double first = SignedArea(read, 0, 5), second = SignedArea(read, 5, 10);
    if (c.interior == 1) {
      double outer = std::fabs(first) > std::fabs(second) ? first : second;
      double hole = outer == first ? second : first;
      EXPECT_EQ(outer, -200) << "outer ring clockwise";
      EXPECT_EQ(hole, 8) << "hole counter-clockwise";
    } else {
      EXPECT_LT(first, 0);
      EXPECT_LT(second, 0);
    }
    double box[4];
    vector->GetGeomBBox(in, box);
    EXPECT_EQ(box[0], 0.0);
    EXPECT_EQ(box[3], 10.0);
    EXPECT_EQ(read.dMaxX, c.interior ? 10.0 : 25.0); // from the vertices written
    vector->FreeGeomObj(in, &read);
    EXPECT_FALSE(vector->ReadGeomObj(in, &read, 1));
    vector->CloseFile(in);

    EXPECT_NE(OgrInfo(path).find(c.wkt), std::string::npos) << OgrInfo(path);
    Dataset ds = OpenVector(path);
    ASSERT_TRUE(ds);
    OGRLayer* layer = ds->GetLayer(0);
    ASSERT_EQ(layer->GetFeatureCount(), 1);
    std::unique_ptr<OGRFeature> feature(layer->GetNextFeature());
    OGRGeometry* geometry = feature->GetGeometryRef();
    ASSERT_NE(geometry, nullptr);
    EXPECT_DOUBLE_EQ(OGR_G_Area(OGRGeometry::ToHandle(geometry)), c.area);
    if (c.interior == 1) {
      ASSERT_EQ(wkbFlatten(geometry->getGeometryType()), wkbPolygon);
      EXPECT_EQ(geometry->toPolygon()->getNumInteriorRings(), 1);
    }
  }
}

TEST_F(ShapeVector, ProjectionFileAndIndexes) {
  std::string path = box / "objects.shp";
  void* out = vector->CreateFile(path.c_str(), GMX_GEOM_POLYGON, WktOf(kUtm32).c_str());
  ASSERT_NE(out, nullptr);
  for (int i = 0; i < 3; ++i) {
    Geom g(GMX_GEOM_POLYGON, {kOuter}, i);
    EXPECT_EQ(vector->WriteGeomObj(out, g.Get()), i);
  }
  EXPECT_FALSE(PathAccess((box / "objects.shp").c_str(), eAccessExist)) << "the target appears at closing";
  EXPECT_TRUE(CloseShape(out));
  std::string prj = vyrtest::ReadFile(box / "objects.prj");
  EXPECT_EQ(prj.rfind("PROJCS[\"WGS_1984_UTM_Zone_32N\"", 0), 0u) << prj;

  Dataset ds = OpenVector(path);
  ASSERT_TRUE(ds);
  EXPECT_EQ(ds->GetLayer(0)->GetFeatureCount(), 3);
  const OGRSpatialReference* srs = ds->GetLayer(0)->GetSpatialRef();
  ASSERT_NE(srs, nullptr);
  OGRSpatialReference epsg;
  epsg.importFromEPSG(32632);
  const char* criteria[] = {"IGNORE_DATA_AXIS_TO_SRS_AXIS_MAPPING=YES", nullptr};
  EXPECT_TRUE(srs->IsSame(&epsg, criteria));
  ds.reset();

  // Without a projection text no ".prj" is written, and the old one goes.
  out = vector->CreateFile(path.c_str(), GMX_GEOM_POLYGON, "");
  ASSERT_NE(out, nullptr);
  EXPECT_TRUE(CloseShape(out));
  EXPECT_FALSE(PathAccess((box / "objects.prj").c_str(), eAccessExist));
  ds = OpenVector(path);
  ASSERT_TRUE(ds);
  EXPECT_EQ(ds->GetLayer(0)->GetFeatureCount(), 0);
  EXPECT_TRUE(PathAccess((box / "info/objects.shp.no_cache").c_str(), eAccessExist));
  EXPECT_EQ(vyrtest::RunCommand("ls -a '" + box.Path() + "' | grep -c '~' "), "0\n");

  // An index whose header claims more than the file holds does not open.
  std::string shx = vyrtest::ReadFile(box / "objects.shx");
  ASSERT_EQ(shx.size(), 100u);
  void* in = vector->OpenFile(NVXMoniker(path.c_str(), nullptr), nullptr);
  ASSERT_NE(in, nullptr);
  vector->CloseFile(in);
  shx.replace(24, 4, std::string("\x40\0\0\0", 4));
  vyrtest::WriteFile(box / "objects.shx", shx);
  EXPECT_EQ(vector->OpenFile(NVXMoniker(path.c_str(), nullptr), nullptr), nullptr);
  EXPECT_EQ(std::string(vector->GetLastError()), "Can't open shape file '" + path + "'");
}

// Points and lines keep their vertices and parts; the z types write the record's z.
TEST_F(ShapeVector, PointsLinesAndZ) {
  struct Case {
    GMXGeomType type;
    std::vector<Ring> parts;
    std::vector<double> z;
    const char* wkt;
  };
  const Case cases[] = {
      {GMX_GEOM_POINT, {{{1, 2}}}, {}, "POINT (1 2)"},
      {GMX_GEOM_LINE, {{{0, 0}, {1, 1}}, {{5, 5}, {6, 5}, {7, 7}}}, {}, "MULTILINESTRING ((0 0,1 1),(5 5,6 5,7 7))"},
      {GMX_GEOM_POINT_Z, {{{1, 2}}}, {3}, "POINT Z (1 2 3)"},
      {GMX_GEOM_POINT_Z, {{{1, 2}}}, {}, "POINT Z (1 2 0)"},
      {GMX_GEOM_LINE_Z, {{{0, 0}, {1, 1}}}, {4, 5}, "LINESTRING Z (0 0 4,1 1 5)"},
      {GMX_GEOM_POLYGON_Z, {{{0, 0}, {0, 1}, {1, 1}}}, {1, 2, 3}, "POLYGON Z ((0 0 1,0 1 2,1 1 3,0 0 1))"},
  };
  int n = 0;
  for (const Case& c : cases) {
    std::string path = box / ("g" + std::to_string(n++) + ".shp");
    SCOPED_TRACE(path);
    void* out = vector->CreateFile(path.c_str(), c.type, nullptr);
    ASSERT_NE(out, nullptr);
    Geom g(c.type, c.parts);
    if (!c.z.empty()) g.WithZ(c.z);
    EXPECT_EQ(vector->WriteGeomObj(out, g.Get()), 0) << vector->GetLastError();
    EXPECT_TRUE(CloseShape(out));
    EXPECT_NE(OgrInfo(path).find(c.wkt), std::string::npos) << OgrInfo(path);

    void* in = vector->OpenFile(NVXMoniker(path.c_str(), nullptr), nullptr);
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(vector->GetGeomType(in), c.type);
    GMXGeom read;
    InitGMXGeom(&read);
    ASSERT_TRUE(vector->ReadGeomObj(in, &read, 0));
    EXPECT_EQ(read.eType, c.type);
    if (c.type == GMX_GEOM_LINE) {
      ASSERT_EQ(read.iNumParts, 2);
      EXPECT_EQ(read.piPartStart[1], 2);
      EXPECT_EQ(read.iNumPoints, 5);
    }
    vector->FreeGeomObj(in, &read);
    vector->CloseFile(in);
  }
}

TEST_F(ShapeVector, RefusedWritesAndOtherShapeTypes) {
  std::string path = box / "bad.shp";
  void* out = vector->CreateFile(path.c_str(), GMX_GEOM_POLYGON, "not a projection");
  ASSERT_NE(out, nullptr);
  Geom none(GMX_GEOM_NONE, {kOuter});
  EXPECT_EQ(vector->WriteGeomObj(out, none.Get()), -1);
  EXPECT_STREQ(vector->GetLastError(), "Can't write an object of geometry type 0");
  Geom four(static_cast<GMXGeomType>(4), {kOuter});
  EXPECT_EQ(vector->WriteGeomObj(out, four.Get()), -1);
  Geom unsound(GMX_GEOM_POLYGON, {kOuter, kHole});
  unsound.starts[1] = 9; // beyond the vertices
  EXPECT_EQ(vector->WriteGeomObj(out, unsound.Get()), -1);
  EXPECT_STREQ(vector->GetLastError(), "Object 0 has no vertices or unsound part starts");
  EXPECT_EQ(vector->WriteGeomObj(out, nullptr), -1);
  Geom good(GMX_GEOM_POLYGON, {kOuter});
  EXPECT_EQ(vector->WriteGeomObj(out, good.Get()), 0);
  EXPECT_TRUE(CloseShape(out));
  EXPECT_FALSE(PathAccess((box / "bad.prj").c_str(), eAccessExist));

  void* in = vector->OpenFile(NVXMoniker(path.c_str(), nullptr), nullptr);
  ASSERT_NE(in, nullptr);
  EXPECT_EQ(vector->WriteGeomObj(in, good.Get()), -1);
  EXPECT_EQ(std::string(vector->GetLastError()), "Can't write to shape file '" + path + "': it is open for reading");
  vector->CloseFile(in);

  // A multipoint file (made by OGR) reads as geometry type 0.
  std::string multi = box / "multi.shp";
  {
    Dataset ds(GetGDALDriverManager()->GetDriverByName("ESRI Shapefile")->Create(multi.c_str(), 0, 0, 0, GDT_Unknown,
                                                                                  nullptr));
    ASSERT_TRUE(ds);
    OGRLayer* layer = ds->CreateLayer("multi", nullptr, wkbMultiPoint, nullptr);
    OGRFeature feature(layer->GetLayerDefn());
    OGRMultiPoint points;
    OGRPoint first(1, 1), second(2, 2);
    points.addGeometry(&first); // copied
    points.addGeometry(&second);
    feature.SetGeometry(&points);
    ASSERT_EQ(layer->CreateFeature(&feature), OGRERR_NONE);
  }
  in = vector->OpenFile(NVXMoniker(multi.c_str(), nullptr), nullptr);
  ASSERT_NE(in, nullptr);
  EXPECT_EQ(vector->GetGeomType(in), GMX_GEOM_NONE);
  GMXGeom read;
  InitGMXGeom(&read);
  ASSERT_TRUE(vector->ReadGeomObj(in, &read, 0));
  EXPECT_EQ(read.eType, GMX_GEOM_NONE);
  EXPECT_EQ(read.iNumPoints, 2);
  vector->FreeGeomObj(in, &read);
  vector->CloseFile(in);

  // Files that are no shape files, and folders that cannot be written.
  vyrtest::WriteFile(box / "junk.shp", "not a shape file at all, not even close to one.");
  EXPECT_EQ(vector->OpenFile(NVXMoniker((box / "junk.shp").c_str(), nullptr), nullptr), nullptr);
  std::string nowhere = box / "missing/folder/x.shp";
  EXPECT_EQ(vector->CreateFile(nowhere.c_str(), GMX_GEOM_POLYGON, ""), nullptr);
  EXPECT_EQ(std::string(vector->GetLastError()).rfind("Can't create file '" + box / "missing/folder/x.shp':", 0), 0u)
      << vector->GetLastError();
}
