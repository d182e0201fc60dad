// JPEG tile compressor over libjpeg; library errors return to the caller instead of exiting.
#include "pixkit/pack/VyrPack.h"

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace {

struct ErrorMgr {
  jpeg_error_mgr pub;
  jmp_buf jump;
};

void OnError(j_common_ptr info) { longjmp(reinterpret_cast<ErrorMgr*>(info->err)->jump, 1); }
void OnMessage(j_common_ptr) {}

// The libjpeg calls live in plain C-style functions, so longjmp skips no destructor.
long DecodeJpeg(const unsigned char* src, unsigned long length, unsigned char* dst, long capacity, int* width,
                int* height, int* components) {
  jpeg_decompress_struct info;
  ErrorMgr err;
  info.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = OnError;
  err.pub.output_message = OnMessage;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&info);
    return 0;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, src, length);
  if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
    jpeg_destroy_decompress(&info);
    return 0;
  }
  jpeg_start_decompress(&info);
  int64_t rowBytes = static_cast<int64_t>(info.output_width) * info.output_components;
  int64_t total = rowBytes * info.output_height;
  if (width) *width = static_cast<int>(info.output_width);
  if (height) *height = static_cast<int>(info.output_height);
  if (components) *components = info.output_components;
  if (total <= 0 || total > capacity) {
    jpeg_destroy_decompress(&info);
    return 0;
  }
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = dst + rowBytes * info.output_scanline;
    if (jpeg_read_scanlines(&info, &row, 1) != 1) break;
  }
  bool complete = info.output_scanline == info.output_height;
  if (complete) jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return complete ? static_cast<long>(total) : 0;
}

long EncodeJpeg(const unsigned char* src, int width, int height, int components, int quality, unsigned char* dst,
                long capacity) {
  jpeg_compress_struct info;
  ErrorMgr err;
  unsigned char* out = nullptr;
  unsigned long outSize = 0;
  info.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = OnError;
  err.pub.output_message = OnMessage;
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&info);
    std::free(out);
    return 0;
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, &out, &outSize);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = components;
  info.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  int64_t rowBytes = static_cast<int64_t>(width) * components;
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<unsigned char*>(src) + rowBytes * info.next_scanline;
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  long result = 0;
  if (out && outSize > 0 && static_cast<long>(outSize) <= capacity) {
    for (unsigned long i = 0; i < outSize; ++i) dst[i] = out[i];
    result = static_cast<long>(outSize);
  }
  std::free(out);
  return result;
}

} // namespace

bool JpegLibCompressor::Initialize(int quality) {
  iQuality = quality < 1 || quality > 100 ? 90 : quality;
  bReady = true;
  return true;
}

long JpegLibCompressor::Compress(const char* src, int length, char* dst, int capacity, int width, int height,
                                 int components) {
  if (!bReady || !src || !dst || capacity < 1 || width < 1 || height < 1 || (components != 1 && components != 3))
    return 0;
  if (static_cast<int64_t>(width) * height * components > length) return 0;
  return EncodeJpeg(reinterpret_cast<const unsigned char*>(src), width, height, components, iQuality,
                    reinterpret_cast<unsigned char*>(dst), capacity);
}

long JpegLibCompressor::Decompress(const char* src, int length, char* dst, int capacity, int* width, int* height,
                                   int* components) {
  if (!bReady || !src || length < 1 || !dst || capacity < 1) return 0;
  return DecodeJpeg(reinterpret_cast<const unsigned char*>(src), static_cast<unsigned long>(length),
                    reinterpret_cast<unsigned char*>(dst), capacity, width, height, components);
}
