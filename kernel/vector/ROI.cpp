// ROI: the region of interest.
#include "kernel/vector/ROI.h"

ROI::~ROI() = default;
