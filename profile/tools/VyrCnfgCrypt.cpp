// VyrCnfgCrypt: enciphers a plain configuration file for the configuration
// loader, or deciphers one for editing, with the loader's key.
#include "profile/cnfg/CnfgLdr.h"

#include "found/crypt/DEncryption.h"
#include "found/file/DFile.h"
#include "found/xml/XMLNode.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

int Usage() {
  std::fprintf(stderr,
               "Usage: VyrCnfgCrypt encrypt <plain.xml> <output>\n"
               "       VyrCnfgCrypt decrypt <enciphered> <plain.xml>\n"
               "The key comes from VYR_CNFG_KEY and VYR_CNFG_IV (32 hexadecimal digits each) when set.\n");
  return 1;
}

int Encrypt(const char* in, const char* out) {
  XMLNode doc;
  if (!doc.Load(DFile(in), nullptr)) {
    std::fprintf(stderr, "Cannot read the XML file %s\n", in);
    return 2;
  }
  if (doc.IsEncrypted()) {
    std::fprintf(stderr, "The file %s is enciphered already\n", in);
    return 2;
  }
  std::unique_ptr<DKeyInfo> key(CnfgLdr::CreateKeyInfo(2));
  if (!key) {
    std::fprintf(stderr, "The key setting VYR_CNFG_KEY or VYR_CNFG_IV is not 32 hexadecimal digits\n");
    return 2;
  }
  try {
    doc.Encrypt(key.get());
  } catch (...) {
  }
  if (!doc.IsEncrypted()) {
    std::fprintf(stderr, "Cannot encipher %s\n", in);
    return 2;
  }
  DFile target(out);
  if (!doc.Save(&target, false)) {
    std::fprintf(stderr, "Cannot write %s\n", out);
    return 2;
  }
  return 0;
}

int Decrypt(const char* in, const char* out) {
  CnfgLdr::ReadResult result;
  std::unique_ptr<XMLNode> doc = CnfgLdr::ReadCnfgFile(in, &result);
  if (!doc) {
    const char* reason = "cannot be read";
    if (result == CnfgLdr::ReadPlain) reason = "is not enciphered";
    else if (result == CnfgLdr::ReadNoKey) reason = "cannot be deciphered: the key setting is malformed";
    else if (result == CnfgLdr::ReadDecipher) reason = "cannot be deciphered with this key";
    else if (result == CnfgLdr::ReadParse) reason = "is missing or not well-formed";
    std::fprintf(stderr, "The file %s %s\n", in, reason);
    return 2;
  }
  DFile target(out);
  if (!doc->Save(&target, false)) {
    std::fprintf(stderr, "Cannot write %s\n", out);
    return 2;
  }
  return 0;
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 4) return Usage();
  if (std::strcmp(argv[1], "encrypt") == 0) return Encrypt(argv[2], argv[3]);
  if (std::strcmp(argv[1], "decrypt") == 0) return Decrypt(argv[2], argv[3]);
  return Usage();
}
