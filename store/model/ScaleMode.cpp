// The process-wide scale mode and default magnification, until the engine sets them.
#include "store/model/ScaleMode.h"

EScaleMode ScaleMode::st_eMode = eScalePercent;
double ScaleMode::dMagn = 20.0;
