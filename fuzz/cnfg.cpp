// Configuration files: the system configuration and the user's settings read
// through their holders and the DSysCnfg and DUserCnfg cursors, and the server
// settings taken from them.
#include "fuzz/FuzzSupport.h"

#include "found/cnfg/DAppData.h"
#include "found/cnfg/DSrvSttngs.h"
#include "found/cnfg/DSysCnfg.h"
#include "found/xml/XMLNode.h"

#include <filesystem>

namespace {

const char kSysName[] = "Fuzz.cfg";

void ReadKeys(const DCnfg& cnfg) {
  for (const char* key : {"a", "key", "job scheduler", "local image proxy port", "list"}) {
    cnfg.HasKey(key);
    cnfg.ReadInt(key, 1);
    cnfg.ReadUInt(key, 2);
    cnfg.ReadFloat(key, 3.0);
    cnfg.ReadBool(key, true);
    cnfg.ReadString(key, "x");
    DVectorSafe<DString> list;
    cnfg.ReadStringVec(key, list);
    cnfg.HasGrp(key);
  }
  cnfg.GetCfgChldNode("key");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vyrfuzz::Setup();
  DAppData::Instance()->SetVrsn("9.1");
  DAppData::SetSysCnfgFileName(kSysName);
  std::filesystem::create_directories(vyrfuzz::Folder() + "/common/Morvantis");
  std::filesystem::create_directories(vyrfuzz::Folder() + "/user/Morvantis/9.1");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // The first byte chooses the file: the system configuration or the user's settings.
  bool user = data[0] & 1;
  std::string name = user ? "user/Morvantis/9.1/UserSettings.cfg" : std::string("common/Morvantis/") + kSysName;
  std::string other = user ? std::string("common/Morvantis/") + kSysName : "user/Morvantis/9.1/UserSettings.cfg";
  std::filesystem::remove(vyrfuzz::Folder() + "/" + other);
  vyrfuzz::WriteInput(name.c_str(), data + 1, size - 1);
  DCnfg::Reload();
  DCnfg::SetWriteToFile(false);
  if (user) {
    for (auto type : {DCnfg::eSttngNoApp, DCnfg::eSttngPrdct, DCnfg::eSttngPortal}) {
      DUserCnfg cnfg("View", false, type);
      ReadKeys(cnfg);
    }
  } else {
    DSysCnfg::GetCnfgFilePath();
    for (const char* profile : {"VYRGRID", "general", ""}) {
      DSysCnfg cnfg(profile, "general", "sub");
      ReadKeys(cnfg);
      DSysCnfg top(profile, "general");
      ReadKeys(top);
    }
    GetConnFileDefaultDir();
    GetUseIPS();
    GetIPSUrl();
    GetLocalIPSPort();
  }
  DCnfg::Reload();
  return 0;
}
