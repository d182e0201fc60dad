// Types that cross the vector driver entry points: geometry types, access
// types and the geometry record.
#pragma once

enum GMXGeomType : int {
  GMX_GEOM_NONE = 0,
  GMX_GEOM_POINT = 1,
  GMX_GEOM_LINE = 2,
  GMX_GEOM_POLYGON = 3,
  GMX_GEOM_POINT_Z = 5,
  GMX_GEOM_LINE_Z = 6,
  GMX_GEOM_POLYGON_Z = 7
};

enum GMXAccess : int { GMX_ACCESS_READ = 0, GMX_ACCESS_WRITE = 1 };

// One geometry object. Part k runs from piPartStart[k] to the start of part k + 1
// (the last part to the last vertex); polygon rings are the outline, then holes.
// Arrays filled by a driver's read are released by the same driver.
struct GMXGeom {
  int iObjNum;
  GMXGeomType eType;
  int iNumParts;
  int iNumPoints;
  int* piPartStart;
  double* pdX;
  double* pdY;
  double* pdZ; // null without z
  double dMinX;
  double dMinY;
  double dMinZ;
  double dMaxX;
  double dMaxY;
  double dMaxZ;
};

// Zeroes every field; a null record is ignored.
void InitGMXGeom(GMXGeom* geom);
