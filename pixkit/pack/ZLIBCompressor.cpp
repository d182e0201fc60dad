// zlib tile compressor.
#include "pixkit/pack/VyrPack.h"

#include <zlib.h>

bool ZLIBCompressor::Initialize(int level) {
  iLevel = level < 0 || level > 9 ? Z_DEFAULT_COMPRESSION : level;
  bReady = true;
  return true;
}

long ZLIBCompressor::Compress(const char* src, int length, char* dst, int capacity) {
  if (!bReady || !src || length < 1 || !dst || capacity < 1) return 0;
  uLongf out = static_cast<uLongf>(capacity);
  if (compress2(reinterpret_cast<Bytef*>(dst), &out, reinterpret_cast<const Bytef*>(src), static_cast<uLong>(length),
                iLevel) != Z_OK)
    return 0;
  return static_cast<long>(out);
}

long ZLIBCompressor::Decompress(const char* src, int length, char* dst, int capacity) {
  if (!bReady || !src || length < 1 || !dst || capacity < 1) return 0;
  uLongf out = static_cast<uLongf>(capacity);
  // uncompress stops at the capacity and reports a stream that does not fit.
  if (uncompress(reinterpret_cast<Bytef*>(dst), &out, reinterpret_cast<const Bytef*>(src), static_cast<uLong>(length)) !=
      Z_OK)
    return 0;
  return static_cast<long>(out);
}
