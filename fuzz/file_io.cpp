// Binary block files: FileIO reads of every item kind over outside bytes. The
// first bytes choose the items read, the rest is the file.
#include "fuzz/FuzzSupport.h"

#include "found/file/FileIO.h"
#include "found/xml/XMLNode.h"

#include <memory>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vyrfuzz::Setup();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  size_t items = data[0] % 32;
  if (size < 1 + items) return 0;
  const uint8_t* plan = data + 1;
  std::string path = vyrfuzz::WriteInput("in.bin", data + 1 + items, size - 1 - items);

  FileIO io((DFile(path.c_str())));
  io.DoRead();
  if (!io.OpenFile()) return 0;
  unsigned char bytes[256];
  for (size_t i = 0; i < items; ++i) {
    switch (plan[i] % 16) {
    case 0: io.LoadBool(); break;
    case 1: io.LoadInt(); break;
    case 2: io.LoadInt64(); break;
    case 3: io.LoadUnsigned(); break;
    case 4: io.LoadUShort(); break;
    case 5: io.LoadDouble(); break;
    case 6: io.LoadChar(); break;
    case 7: io.LoadUChar8(bytes); break;
    case 8: io.LoadBlock(bytes, plan[i] / 16 * 16); break;
    case 9: io.LoadStringA(); break;
    case 10: {
      XMLNode node;
      io.LoadXMLNode(&node, nullptr);
      break;
    }
    case 11: {
      std::unique_ptr<XMLNode> node(io.LoadXMLNode("key"));
      break;
    }
    case 12: {
      DFile file;
      io.LoadFile(&file);
      file.GetPhysFile();
      break;
    }
    case 13: io.SkipBytes(static_cast<int64_t>(plan[i]) - 200); break;
    case 14: io.SetFilePos(plan[i] / 16); break;
    default: io.GetFilePos(); break;
    }
  }
  io.CloseFile();
  return 0;
}
