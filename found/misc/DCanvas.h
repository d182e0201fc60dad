// DCanvas: a 24-bit drawing surface in memory (blue, green, red per pixel, rows
// without padding) with pen, points, lines, cut-outs, colour planes and files.
#pragma once

#include "found/base/DString.h"

#include <cstddef>
#include <cstdint>

class DCanvas {
public:
  DCanvas() = default;
  ~DCanvas() { Clear(); }
  DCanvas(const DCanvas&) = delete;
  DCanvas& operator=(const DCanvas&) = delete;

  // Buffer
  bool SetSize(int width, int height);
  bool AllocBuffer();
  void DeleteBuffer();
  void Clear();
  // Takes ownership of a buffer allocated with new unsigned char[].
  void AttachBuffer(unsigned char* buffer, int width, int height);
  int GetWidth() const { return iWidth; }
  int GetHeight() const { return iHeight; }
  size_t GetBufferSize() const { return PixelCount(iWidth, iHeight) * 3; }
  unsigned char* GetBuffer() { return pBuf; }
  const unsigned char* GetBuffer() const { return pBuf; }
  unsigned char* GetDataLine(int row);
  const unsigned char* GetDataLine(int row) const;
  void FillBlack();
  void CopyFromBuffer(const unsigned char* source);

  // Drawing state (colour: red in bits 0-7, green 8-15, blue 16-23)
  unsigned long SetColorFG(unsigned long colour);
  unsigned long SetColorFG(int red, int green, int blue);
  unsigned long GetColorFG() const { return uColor; }
  int SetPenWidth(int width);
  int GetPenWidth() const { return iPenWidth; }

  // Drawing
  void SetPixel(int x, int y, unsigned long colour);
  unsigned long GetPixel(int x, int y) const;
  void MoveTo(int x, int y) {
    iX = x;
    iY = y;
  }
  void LineTo(int x, int y);
  void Line(int x1, int y1, int x2, int y2);
  void DrawPoint(int x, int y);

  // Combining and copying
  bool AddTrans(DCanvas& other);
  void Copy(const DCanvas& other);
  void Copy(const DCanvas& other, int x, int y, int width, int height);
  // Whole canvas: red, green, blue planes.
  void GetChannelData(unsigned char* first, unsigned char* second, unsigned char* third) const;
  // Rectangle in buffer byte order: blue, green, red planes.
  void GetChannelData(int x, int y, int width, int height, unsigned char* first, unsigned char* second,
                      unsigned char* third) const;

  // Files: width and height (32-bit little-endian), then the buffer.
  bool CanvasToFile(const DString& path) const;
  bool CanvasFromFile(const DString& path);

private:
  static size_t PixelCount(int width, int height) {
    return width > 0 && height > 0 ? static_cast<size_t>(width) * static_cast<size_t>(height) : 0;
  }
  void DrawPattern(int major, int minor, bool swapped) {
    if (swapped) DrawPoint(minor, major);
    else DrawPoint(major, minor);
  }

  unsigned char* pBuf = nullptr;
  int iWidth = 0;
  int iHeight = 0;
  uint32_t uColor = 0;
  int iX = 0;
  int iY = 0;
  int iPenWidth = 1;
};
