// Canvas files: DCanvas::CanvasFromFile over outside bytes; a canvas that was
// read is written and read back with the same pixels.
#include "fuzz/FuzzSupport.h"

#include "found/misc/DCanvas.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vyrfuzz::Setup();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string path = vyrfuzz::WriteInput("in.cnv", data, size);
  DCanvas canvas;
  if (!canvas.CanvasFromFile(path.c_str())) return 0;
  size_t pixels = static_cast<size_t>(canvas.GetWidth()) * static_cast<size_t>(canvas.GetHeight());
  std::vector<unsigned char> r(pixels), g(pixels), b(pixels);
  canvas.GetChannelData(r.data(), g.data(), b.data());
  std::string copy = vyrfuzz::Folder() + "/copy.cnv";
  if (!canvas.CanvasToFile(copy.c_str())) return 0;
  DCanvas back;
  if (!back.CanvasFromFile(copy.c_str()) || back.GetWidth() != canvas.GetWidth() ||
      back.GetHeight() != canvas.GetHeight() ||
      (canvas.GetBufferSize() && std::memcmp(back.GetBuffer(), canvas.GetBuffer(), canvas.GetBufferSize()) != 0)) {
    std::fprintf(stderr, "canvas changed on its way back\n");
    std::abort();
  }
  return 0;
}
