// DUtils: file access through the raster driver that owns the file, or the file itself.
#include "store/model/DUtils.h"

#include "dataif/nvx/NVXMoniker.h"
#include "dataif/pxl/PXLDriverMngr.h"

bool DUtils::CheckFileAccess(const NVXMoniker& file, const char* driverId, int mode) {
  if (driverId && *driverId) {
    // 1 reachable, 2 not; 3: the driver cannot tell.
    int access = PXLDriverMngr::Instance()->CheckFileAccess(file.GetMoniker().GetStr(), driverId, 2);
    if (access != 3) return access == 1;
  }
  return (mode & 2) ? file.CanRead() : file.Exist();
}
