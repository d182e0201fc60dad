// ArcSDE connection files: reading, writing and the connection-file key.
#include "found/cnfg/DSDEConnFile.h"

#include "found/crypt/DEncryption.h"
#include "found/xml/XMLNode.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string.h>

namespace {

// The built-in key: four words for the key and four for the initialisation vector.
const uint32_t kKeyWords[8] = {0x5A3C9E71, 0x0D4B82F6, 0xC1E7305A, 0x9F26B4D8,
                               0x3E8A51C7, 0x72D09B14, 0xA6F3482E, 0x1B5C7D90};

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Fills the key from the setting, else from the built-in words (most significant
// byte first). False when the setting is present but not 64 hex digits.
bool BuildKey(DKeyInfo& key) {
  unsigned char bytes[32];
  const char* setting = std::getenv(DSDEConnFile::KeySetting());
  if (setting && *setting) {
    int n = 0;
    for (const char* p = setting; *p; ++p) {
      if (*p == ' ' || *p == '\t') continue;
      int hi = HexValue(*p);
      int lo = p[1] ? HexValue(p[1]) : -1;
      if (hi < 0 || lo < 0 || n >= 32) return false;
      bytes[n++] = static_cast<unsigned char>(hi * 16 + lo);
      ++p;
    }
    if (n != 32) return false;
  } else {
    for (int w = 0; w < 8; ++w)
      for (int b = 0; b < 4; ++b) bytes[w * 4 + b] = static_cast<unsigned char>(kKeyWords[w] >> (24 - 8 * b));
  }
  key.SetKey(bytes);
  key.SetIV(bytes + 16);
  explicit_bzero(bytes, sizeof bytes);
  return true;
}

DString TextOf(const XMLNode* node) { return node && node->GetText() ? DString(node->GetText()) : DString(); }

} // namespace

DSDEConnFile::DSDEConnFile(const DFile& file) : fFile(file) {}

DSDEConnFile::DSDEConnFile(const DFile& file, DString server, DString instance, DString database, DString user,
                           DString password)
    : fFile(file), sServer(server), sInstance(instance), sUser(user), sPasswd(password), sDatabase(database) {}

bool DSDEConnFile::ReadData() {
  DKeyInfo key(16);
  if (!BuildKey(key)) return false;
  if (!fFile.Exist()) return false;
  sServer = sInstance = sUser = sPasswd = sDatabase = sVersion = DString();

  std::unique_ptr<XMLNode> root(XMLNode::Create(&fFile, nullptr));
  if (!root) return false;
  XMLNode* server = root->GetChldNode("Server", false);
  XMLNode* instance = root->GetChldNode("Service", false);
  XMLNode* database = root->GetChldNode("Database", false);
  XMLNode* user = root->GetChldNode("Username", false);
  XMLNode* password = root->GetChldNode("Password", false);
  XMLNode* version = root->GetChldNode("Version", false);
  if (!server || !instance || !user) return false;
  if (!password) {
    XMLNode* sealed = root->GetChldNode(XMLNode::GetEncryptTagName(), false);
    if (!sealed || !sealed->IsEncrypted()) return false;
    // A password that cannot be deciphered (other key, damaged cipher text) is an error.
    if (!sealed->Decrypt(&key) || !sealed->GetName() || DString(sealed->GetName()) != "Password") return false;
    password = sealed;
  }
  sServer = TextOf(server);
  sInstance = TextOf(instance);
  sUser = TextOf(user);
  sPasswd = TextOf(password);
  sDatabase = TextOf(database);
  sVersion = TextOf(version);
  return true;
}

bool DSDEConnFile::WriteData() {
  DKeyInfo key(16);
  if (!BuildKey(key)) return false;
  XMLNode root("ArcSDE_Connection");
  root.AddAttr("version", "1.0.0");
  root.AddChld("Server")->SetText(sServer);
  root.AddChld("Service")->SetText(sInstance);
  if (!sDatabase.IsEmpty()) root.AddChld("Database")->SetText(sDatabase);
  root.AddChld("Username")->SetText(sUser);
  XMLNode* password = root.AddChld("Password");
  password->SetText(sPasswd);
  try {
    password->Encrypt(&key);
  } catch (...) {
    return false;
  }
  // Never write the password in clear.
  if (!password->IsEncrypted()) return false;
  return root.Save(&fFile, false);
}
