// The default layer that containers answer for a position outside their list:
// the default raster layer of the image layer container.
#include "kernel/layer/ChnlCntnr.h"
#include "kernel/raster/ImgChnlCntnr.h"
#include "kernel/layer/PXLChnl.h"

Chnl* ChnlCntnr::GetDfltChnl() { return ImgChnlCntnr::GetDfltChnl(); }
