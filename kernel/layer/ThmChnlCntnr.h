// ThmChnlCntnr: the thematic layer container of a map. Declared here with its
// base; its own operations and the layer-state reading come with the map's
// layer containers.
#pragma once

#include "kernel/layer/ChnlCntnr.h"

class ThmChnlCntnr : public ChnlCntnr {
public:
  using ChnlCntnr::ChnlCntnr;
};
