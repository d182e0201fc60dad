// The instances of the raster map interface.
#include "kernel/raster/IRstrMap.h"

template class IRstrMap<unsigned char>;
template class IRstrMap<unsigned short>;
template class IRstrMap<short>;
template class IRstrMap<unsigned int>;
template class IRstrMap<int>;
template class IRstrMap<float>;
template class IRstrMap<int64_t>;
template class IRstrMap<Hndl32>;
template class IRstrMap<CnvrTblEntry*>;
