// The default layer that containers answer for a position outside their list:
// the process-wide default raster layer.
#include "kernel/layer/ChnlCntnr.h"
#include "kernel/raster/DfltPXLChnl.h"

Chnl* ChnlCntnr::GetDfltChnl() { return DfltPXLChnl::Instance(); }
