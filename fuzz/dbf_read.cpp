// dBase tables: the gmxplug_shape driver, loaded through the table driver manager,
// reading a ".dbf" file made of outside bytes: counts, column names and types,
// then the cells as integers, doubles and texts.
#include "fuzz/FuzzSupport.h"

#include "dataif/nvx/NVXMoniker.h"
#include "dataif/tbx/TBXDrvrMngr.h"

#include <cstring>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vyrfuzz::Setup();
  vyrfuzz::LoadDriver(TBXDrvrMngr::Instance(), "gmxplug_shape.so", "DBase");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string path = vyrfuzz::WriteInput("in.dbf", data, size);
  TBXDrvr* driver = nullptr;
  void* table = nullptr;
  if (!TBXDrvrMngr::Instance()->OpenFile(NVXMoniker(DFile(path.c_str())), &driver, &table, nullptr, nullptr, "DBase"))
    return 0;
  int rows = driver->GetNumRow(table, 0);
  int cols = driver->GetNumCol(table, 0);
  size_t sum = 0;
  for (int c = -1; c <= cols && c < 256; ++c) {
    if (const char* name = driver->GetColName(table, c, 0)) sum += std::strlen(name);
    sum += static_cast<size_t>(driver->GetColType(table, c, 0));
  }
  for (int r = -1; r <= rows && r < 500; ++r)
    for (int c = -1; c <= cols && c < 64; ++c) {
      sum += static_cast<size_t>(driver->ReadInt(table, r, c, 0));
      sum += static_cast<size_t>(driver->ReadDouble(table, r, c, 0) != 0);
      if (const char* text = driver->ReadString(table, r, c, 0)) sum += std::strlen(text);
    }
  driver->CloseFile(table);
  volatile size_t keep = sum;
  (void)keep;
  return 0;
}
