// Helpers of the table interface tests: the fake table drivers, loaded directly or
// through the real manager, and table files.
#pragma once

#include "dataif/tbx/TBXDrvrMngr.h"
#include "dataif/tbx/tests/TbxModules.h"
#include "found/os/DOs.h"
#include "testsupport/TestSupport.h"

#include <initializer_list>
#include <string>

namespace tbxtest {

inline std::string Fixture(const std::string& name) { return std::string(TBX_FIXTURE_DIR) + "/" + name + ".so"; }

using Sandbox = vyrtest::Sandbox;

// Loads the named fake drivers, in order, into the singleton manager; deletes it at the end.
class Drivers : public TbxModules {
public:
  Drivers(std::initializer_list<const char*> names) : TbxModules(TBX_FIXTURE_DIR, names) {}
  static DList<DFile> Files(std::initializer_list<const char*> names) {
    DList<DFile> files;
    for (const char* name : names) files.Add(DFile(Fixture(name).c_str()));
    return files;
  }
};

// The number of table handles a fake driver holds open.
inline int OpenHandles(TBXDrvr* drvr) {
  auto fn = TbxModules::Entry<int (*)()>(drvr, "TBLFIX_Open");
  return fn ? fn() : -1;
}

// Header "id:i;name:s;area:d" and two rows.
inline const char* SmallTable() { return "id:i;name:s;area:d\n7;seven;1.5\n200;two hundred;-3.25\n"; }

} // namespace tbxtest
