// DUtils: small helpers of the project model.
#pragma once

class NVXMoniker;

class DUtils {
public:
  // Whether the file can be reached: a named raster driver decides when it can;
  // otherwise mode 2 asks whether the file can be read, other modes whether it exists.
  static bool CheckFileAccess(const NVXMoniker& file, const char* driverId, int mode);
};
