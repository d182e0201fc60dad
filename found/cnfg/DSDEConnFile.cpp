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

// Fills the key from the setting (64 hex digits), else from the built-in words.
bool BuildKey(DKeyInfo& key) {
  unsigned char bytes[32];
  bool ok = KeyBytesFromSetting(DSDEConnFile::KeySetting(), kKeyWords, 32, bytes, true);
  if (ok) {
    key.SetKey(bytes);
    key.SetIV(bytes + 16);
  }
  explicit_bzero(bytes, sizeof bytes);
  return ok;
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
