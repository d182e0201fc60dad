// CSV tables: the tbxplug_csv driver reading a file of outside bytes through the
// table driver manager: layout, names and types, row checks, cells read forward
// and backward. The first byte picks the delimiter and decimal separator
// settings and whether the lock test runs; the rest is the file.
#include "fuzz/FuzzSupport.h"

#include "dataif/tbx/TBXDrvrMngr.h"
#include "dataif/tbx/TBXFile.h"
#include "found/cnfg/DSysCnfg.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vyrfuzz::Setup();
  DList<DFile> files;
  files.Add(DFile((std::string(vyrfuzz::BinDir()) + "/drivers/tbxplug_csv.so").c_str()));
  TBXDrvrMngr::Instance()->LoadFromList(files);
  if (!TBXDrvrMngr::Instance()->GetDrvr("CSV")) {
    std::fprintf(stderr, "the CSV driver did not load\n");
    std::abort();
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const int mode = data[0];
  static const char* const delimiters[] = {",", ";", "\t", " "};
  DUserCnfg user("TBX", false, DCnfg::eSttngPrdct);
  user.WriteString("Column Delimeter", delimiters[mode & 3]);
  user.WriteString("Decimal Separator", mode & 4 ? "," : ".");
  std::string path = vyrfuzz::WriteInput("table.csv", data + 1, size - 1);

  TBXFile in(DFile(path.c_str()), "CSV", eFrmtAccessRead, nullptr, mode & 8 ? "-nolock" : nullptr);
  if (in.GetHandle()) {
    const int cols = in.GetNumCol(0);
    for (int c = 0; c < cols && c < 64; ++c) {
      in.GetColName(c, 0);
      in.GetColType(c, 0);
    }
    for (int row = 0; row < 64 && in.IsRowValid(row, 0); ++row)
      for (int c = 0; c <= cols && c < 16; ++c) {
        in.ReadString(row, c, 0);
        in.ReadInt(row, c, 0);
        in.ReadDouble(row, c, 0);
      }
    in.GetNumRow(0);
    in.ReadString(0, 0, 0);
    in.ReadString(-1, cols - 1, 0);
    in.Close();
  }
  in.ClearError();
  return 0;
}
