// Helpers of the table interface tests: the fake table drivers, loaded directly or
// through the real manager, and table files.
#pragma once

#include "dataif/tbx/TBXDrvrMngr.h"
#include "found/os/DOs.h"
#include "testsupport/TestSupport.h"

#include <initializer_list>
#include <string>

namespace tbxtest {

inline std::string Fixture(const std::string& name) { return std::string(TBX_FIXTURE_DIR) + "/" + name + ".so"; }

// A temporary folder for the test's files, with the user folders pointed into it.
class Sandbox {
public:
  Sandbox()
      : common("VYR_COMMON_APPDATA", dir.Path().c_str()), user("XDG_DATA_HOME", (dir / "user").c_str()),
        temp("TMPDIR", dir.Path().c_str()) {}
  std::string operator/(const std::string& name) const { return dir / name; }
  const std::string& Path() const { return dir.Path(); }

private:
  vyrtest::TempDir dir;
  vyrtest::EnvGuard common, user, temp;
};

// Loads the named fake drivers, in order, into the singleton manager; deletes it at the end.
class Drivers {
public:
  Drivers(std::initializer_list<const char*> names) {
    TBXDrvrMngr* mngr = TBXDrvrMngr::Instance();
    mngr->SetAddinPath(TBX_FIXTURE_DIR);
    mngr->LoadFromList(Files(names));
  }
  static DList<DFile> Files(std::initializer_list<const char*> names) {
    DList<DFile> files;
    for (const char* name : names) files.Add(DFile(Fixture(name).c_str()));
    return files;
  }
  ~Drivers() { TBXDrvrMngr::DeleteInstance(); }
  Drivers(const Drivers&) = delete;
  Drivers& operator=(const Drivers&) = delete;

  TBXDrvrMngr* operator->() const { return TBXDrvrMngr::Instance(); }
  TBXDrvr* Get(const char* id) const { return TBXDrvrMngr::Instance()->GetDrvr(id); }
};

// The number of table handles a fake driver holds open.
inline int OpenHandles(TBXDrvr* drvr) {
  auto fn = reinterpret_cast<int (*)()>(GetDynLibProc(drvr->GetInstH(), "TBLFIX_Open"));
  return fn ? fn() : -1;
}

// Header "id:i;name:s;area:d" and two rows.
inline const char* SmallTable() { return "id:i;name:s;area:d\n7;seven;1.5\n200;two hundred;-3.25\n"; }

} // namespace tbxtest
