// A user configuration of the test's own: the user folders point into a fresh
// temporary folder, the documents are read anew and writing to the file is on.
#pragma once

#include "found/cnfg/DSysCnfg.h"
#include "testsupport/TestSupport.h"

namespace vyrtest {

class UserCnfgSandbox {
public:
  UserCnfgSandbox() {
    DCnfg::Reload();
    DCnfg::SetWriteToFile(true);
  }
  ~UserCnfgSandbox() { DCnfg::Reload(); }
  UserCnfgSandbox(const UserCnfgSandbox&) = delete;
  UserCnfgSandbox& operator=(const UserCnfgSandbox&) = delete;
  const std::string& Path() const { return box.Path(); }

private:
  Sandbox box;
};

} // namespace vyrtest
