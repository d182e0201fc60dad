// ImgChnlCntnr: the image layer container of a map. Declared here with its
// base; its own operations come with the driver-backed image layers.
#pragma once

#include "kernel/layer/ChnlCntnr.h"

class ImgChnlCntnr : public ChnlCntnr {
public:
  using ChnlCntnr::ChnlCntnr;
};
