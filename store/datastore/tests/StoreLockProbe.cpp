// StoreLockProbe: a second process for the lock tests. It reads commands from
// its standard input, answers on its standard output, and its message device
// asks every question there and takes the answer ("yes" or "no") from the input.
//   open <path>             -> "open <ok> <read-only> <error>"
//   lock <id> <mode>        -> "lock <ok> <mode>"
//   unlock <id>             -> "unlock <ok>"
//   check <id>              -> "check <ok> <mode>"
//   silent                  -> "silent" (no message device from now on)
//   setenv <name> <value>   -> "setenv"
//   quit
// Questions come as "question <text>" with line feeds written as "\n".
#include "store/datastore/Store.h"
#include "store/datastore/StoreConn.h"
#include "store/datastore/StoreSQLite.h"

#include "found/os/DOs.h"
#include "found/report/Report.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

namespace {

std::string Escape(const char* text) {
  std::string out;
  for (const char* p = text ? text : ""; *p; ++p) {
    if (*p == '\n') out += "\\n";
    else out += *p;
  }
  return out;
}

void Answer(const std::string& line) {
  std::cout << line << std::endl;
}

class ScriptDevice : public DMsgDevice {
protected:
  void Write(const DString&) override {}
  bool Question(const DString& text, bool) override {
    Answer("question " + Escape(text.GetStr()));
    std::string reply;
    if (!std::getline(std::cin, reply)) return false;
    return reply == "yes";
  }
};

} // namespace

int main() {
  ScriptDevice device;
  Report::SetDeviceOut(&device);
  Answer("ready " + std::to_string(GetCurProcessId()));
  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream in(line);
    std::string cmd;
    in >> cmd;
    StoreConn* conn = StoreConn::Instance();
    if (cmd == "open") {
      std::string path;
      in >> path;
      DString error;
      bool ok = conn->ConnectStoreSQLite(path.c_str(), error, false);
      auto* store = dynamic_cast<StoreSQLite*>(conn->GetStore());
      Answer("open " + std::to_string(ok) + " " + std::to_string(store && store->IsReadOnly()) + " " +
             Escape(error.GetStr()));
    } else if (cmd == "lock") {
      long long id = 0;
      int mode = 0;
      in >> id >> mode;
      bool ok = conn->GetStore() && conn->GetStore()->LockWksp(id, &mode);
      Answer("lock " + std::to_string(ok) + " " + std::to_string(mode));
    } else if (cmd == "unlock") {
      long long id = 0;
      in >> id;
      bool ok = conn->GetStore() && conn->GetStore()->UnlockWksp(id);
      Answer("unlock " + std::to_string(ok));
    } else if (cmd == "check") {
      long long id = 0;
      in >> id;
      int mode = 1;
      bool ok = conn->GetStore() && conn->GetStore()->CheckLockChange(id, &mode);
      Answer("check " + std::to_string(ok) + " " + std::to_string(mode));
    } else if (cmd == "silent") {
      Report::SetDeviceOut(nullptr);
      Answer("silent");
    } else if (cmd == "setenv") {
      std::string name, value;
      in >> name >> value;
      setenv(name.c_str(), value.c_str(), 1);
      Answer("setenv");
    } else if (cmd == "quit") {
      break;
    }
  }
  StoreConn::DeleteInstance();
  Report::SetDeviceOut(nullptr);
  return 0;
}
