// Key holder: key and vector from the settings, else from the built-in words.
#include "kernel/core/KeyInfoHldr.h"

#include "found/crypt/DEncryption.h"
#include "found/report/Report.h"

#include <cstdint>
#include <new>

namespace {

constexpr int kKeyLen = 16;
// The built-in key and vector, four 32-bit words each (most significant byte first).
constexpr uint32_t kKeyWords[4] = {0x8C2F4A71u, 0x1D9E63B5u, 0xE6057FC2u, 0x43B8D91Au};
constexpr uint32_t kIVWords[4] = {0x27D1E48Fu, 0xA9634C0Bu, 0x5FB2906Du, 0xC04E7A35u};

bool Fill(const char* setting, const uint32_t* words, unsigned char* out) {
  if (KeyBytesFromSetting(setting, words, kKeyLen, out, false)) return true;
  Report::UserWarning("The setting %s is not 32 hexadecimal digits: enciphered data can be neither read nor written.",
                      setting);
  return false;
}

} // namespace

KeyInfoHldr::KeyInfoHldr(unsigned /*purpose*/) {
  auto* key = new (std::nothrow) DKeyInfo(kKeyLen);
  if (!key || !key->GetKey() || !key->GetIV()) {
    delete key;
    return;
  }
  bool keyOk = Fill(kKeySetting, kKeyWords, key->GetKey());
  bool ivOk = Fill(kIVSetting, kIVWords, key->GetIV());
  if (!keyOk || !ivOk) {
    delete key; // the record's destructor clears the key bytes
    return;
  }
  pKeyInfo = key;
}

KeyInfoHldr::~KeyInfoHldr() { delete pKeyInfo; }
