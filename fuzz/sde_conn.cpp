// Connection files: DSDEConnFile reading a file of outside bytes; what it read
// is written and read back unchanged.
#include "fuzz/FuzzSupport.h"

#include "found/cnfg/DSDEConnFile.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vyrfuzz::Setup();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  DFile file(vyrfuzz::WriteInput("conn.sde", data, size).c_str());
  DSDEConnFile conn(file);
  if (!conn.ReadData()) return 0;
  DFile copy((vyrfuzz::Folder() + "/copy.sde").c_str());
  DSDEConnFile out(copy, conn.GetStrServer(), conn.GetStrInstance(), conn.GetStrDatabase(), conn.GetStrUser(),
                   conn.GetStrPasswd());
  if (!out.WriteData()) return 0;
  DSDEConnFile back(copy);
  if (!back.ReadData() || back.GetStrServer() != conn.GetStrServer() || back.GetStrUser() != conn.GetStrUser() ||
      back.GetStrPasswd() != conn.GetStrPasswd() || back.GetStrDatabase() != conn.GetStrDatabase() ||
      back.GetStrInstance() != conn.GetStrInstance()) {
    std::fprintf(stderr, "connection file changed on its way back\n");
    std::abort();
  }
  return 0;
}
