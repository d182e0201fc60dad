// Tile compressors: zlib and JPEG over the system libraries. Call sequence:
// Initialize, Compress or Decompress, CleanUp. Results are byte counts, 0 on failure;
// nothing is ever written beyond the given destination capacity.
#pragma once

class ZLIBCompressor {
public:
  ZLIBCompressor() = default;
  ZLIBCompressor(const ZLIBCompressor&) = delete;
  ZLIBCompressor& operator=(const ZLIBCompressor&) = delete;
  ~ZLIBCompressor() { CleanUp(); }

  bool Initialize(int level = 6);
  long Compress(const char* src, int length, char* dst, int capacity);
  long Decompress(const char* src, int length, char* dst, int capacity);
  void CleanUp() { bReady = false; }

private:
  bool bReady = false;
  int iLevel = 6;
};

class JpegLibCompressor {
public:
  JpegLibCompressor() = default;
  JpegLibCompressor(const JpegLibCompressor&) = delete;
  JpegLibCompressor& operator=(const JpegLibCompressor&) = delete;
  ~JpegLibCompressor() { CleanUp(); }

  bool Initialize(int quality = 90);
  // Compresses width x height pixels of 1 (grey) or 3 (RGB) 8-bit components.
  long Compress(const char* src, int length, char* dst, int capacity, int width, int height, int components);
  // Decodes into dst (rows top to bottom, components interleaved); width, height
  // and components receive the image's layout when given.
  long Decompress(const char* src, int length, char* dst, int capacity, int* width, int* height, int* components);
  void CleanUp() { bReady = false; }

private:
  bool bReady = false;
  int iQuality = 90;
};
