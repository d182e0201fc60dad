// Product configuration: CnfgLdr reading product, feature definition and
// application files, plain (as they come) or enciphered (the bytes are a plain
// document that the target enciphers with the loader's key first).
#include "fuzz/FuzzSupport.h"

#include "found/crypt/DEncryption.h"
#include "found/file/DFile.h"
#include "found/report/Report.h"
#include "found/xml/XMLNode.h"
#include "profile/cnfg/CnfgLdr.h"

#include <memory>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vyrfuzz::Setup();
  // A broken file is a fatal error of the loader; here it throws instead of ending the process.
  Report::SetExitType(Report::eErrorExitThrow);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  int mode = data[0] % 2;
  std::string path;
  if (mode == 0) {
    path = vyrfuzz::WriteInput("in.cfg", data + 1, size - 1);
  } else {
    XMLNode doc;
    std::string text = vyrfuzz::Text(data + 1, size - 1);
    if (!doc.Load(text.c_str(), nullptr) || doc.IsEncrypted()) return 0;
    std::unique_ptr<DKeyInfo> key(CnfgLdr::CreateKeyInfo(2));
    doc.Encrypt(key.get());
    path = vyrfuzz::Folder() + "/in.cfg";
    DFile file(path.c_str());
    if (!doc.Save(&file, false)) return 0;
  }
  CnfgLdr::ReadResult result;
  CnfgLdr::ReadCnfgFile(path.c_str(), &result);
  try {
    CnfgLdr::Instance()->LoadPrdctCnfg(path.c_str());
  } catch (const CtiticalExcpt&) {
  }
  CnfgLdr::DeleteInstance();
  try {
    CnfgLdr::Instance()->LoadAppCnfg(path.c_str(), path.c_str());
  } catch (const CtiticalExcpt&) {
  }
  CnfgLdr::DeleteInstance();
  return 0;
}
