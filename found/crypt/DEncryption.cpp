// AES-CBC with PKCS #7 padding and hex encoding (Crypto++), compression with zlib.
#include "found/crypt/DEncryption.h"

#include <cryptopp/aes.h>
#include <cryptopp/filters.h>
#include <cryptopp/hex.h>
#include <cryptopp/modes.h>
#include <zlib.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

DKeyInfo::DKeyInfo(int length) : pKey(nullptr), pIV(nullptr), iLen(length > 0 ? length : 0) {
  if (iLen > 0) {
    pKey = new unsigned char[iLen]();
    pIV = new unsigned char[iLen]();
  }
}

DKeyInfo::~DKeyInfo() {
  if (pKey) std::memset(pKey, 0, iLen);
  delete[] pKey;
  delete[] pIV;
}

void DKeyInfo::SetKey(const unsigned char* source) {
  if (source && pKey) std::memcpy(pKey, source, iLen);
}

void DKeyInfo::SetIV(const unsigned char* source) {
  if (source && pIV) std::memcpy(pIV, source, iLen);
}

DEncryption::~DEncryption() = default;

namespace {
int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
} // namespace

bool KeyBytesFromSetting(const char* setting, const uint32_t* words, int bytes, unsigned char* out, bool allowBlanks) {
  const char* text = setting ? std::getenv(setting) : nullptr;
  if (!text || !*text) {
    for (int i = 0; i < bytes; ++i) out[i] = static_cast<unsigned char>(words[i / 4] >> (24 - 8 * (i % 4)));
    return true;
  }
  int n = 0;
  for (const char* p = text; *p;) {
    if (allowBlanks && (*p == ' ' || *p == '\t')) {
      ++p;
      continue;
    }
    int high = HexDigitValue(p[0]);
    int low = high < 0 || !p[1] ? -1 : HexDigitValue(p[1]);
    if (low < 0 || n == bytes) return false;
    out[n++] = static_cast<unsigned char>(high << 4 | low);
    p += 2;
  }
  return n == bytes;
}

namespace {

// The cipher needs a 16-byte initialisation vector; a shorter holder is padded with zeros.
void MakeIV(const DKeyInfo* key, CryptoPP::byte iv[CryptoPP::AES::BLOCKSIZE]) {
  std::memset(iv, 0, CryptoPP::AES::BLOCKSIZE);
  if (key->GetIV()) {
    size_t n = key->GetKeyLen() < CryptoPP::AES::BLOCKSIZE ? key->GetKeyLen() : CryptoPP::AES::BLOCKSIZE;
    std::memcpy(iv, key->GetIV(), n);
  }
}

void CheckKey(const DKeyInfo* key) {
  if (!key || !key->GetKey()) throw CryptoPP::InvalidArgument("DEncryption: no key");
}

} // namespace

void DEncryption::Encrypt(const char* text, const DKeyInfo* key, DString* out, int* plainLen) {
  CheckKey(key);
  if (!text) text = "";
  size_t n = std::strlen(text);
  std::string plain;
  if (plainLen) *plainLen = 0;
  if (plainLen && n > 0 && n <= static_cast<size_t>(INT_MAX)) {
    std::string packed(n, '\0');
    uLongf packedLen = static_cast<uLongf>(n);
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedLen, reinterpret_cast<const Bytef*>(text),
                  static_cast<uLong>(n), Z_DEFAULT_COMPRESSION) == Z_OK) {
      packed.resize(packedLen);
      plain.swap(packed);
      *plainLen = static_cast<int>(n);
    }
  }
  if (!plainLen || *plainLen == 0) plain.assign(text, n);

  CryptoPP::byte iv[CryptoPP::AES::BLOCKSIZE];
  MakeIV(key, iv);
  CryptoPP::CBC_Mode<CryptoPP::AES>::Encryption cipher;
  cipher.SetKeyWithIV(key->GetKey(), key->GetKeyLen(), iv);
  std::string hex;
  CryptoPP::StringSource source(
      plain, true,
      new CryptoPP::StreamTransformationFilter(cipher, new CryptoPP::HexEncoder(new CryptoPP::StringSink(hex), true),
                                               CryptoPP::StreamTransformationFilter::PKCS_PADDING));
  if (out) *out = hex.c_str();
}

void DEncryption::Decrypt(const char* cipherText, const DKeyInfo* key, DString* out, int plainLen) {
  CheckKey(key);
  CryptoPP::byte iv[CryptoPP::AES::BLOCKSIZE];
  MakeIV(key, iv);
  CryptoPP::CBC_Mode<CryptoPP::AES>::Decryption cipher;
  cipher.SetKeyWithIV(key->GetKey(), key->GetKeyLen(), iv);
  std::string plain;
  CryptoPP::StringSource source(
      std::string(cipherText ? cipherText : ""), true,
      new CryptoPP::HexDecoder(new CryptoPP::StreamTransformationFilter(
          cipher, new CryptoPP::StringSink(plain), CryptoPP::StreamTransformationFilter::PKCS_PADDING)));
  if (!out) return;
  if (plainLen == 0) {
    *out = plain.c_str(); // up to the first zero byte
    return;
  }
  *out = "";
  // zlib expands at most about 1032:1; a larger length cannot be genuine.
  if (plainLen < 0 || static_cast<double>(plainLen) > static_cast<double>(plain.size()) * 1032.0 + 64.0) return;
  std::string unpacked(static_cast<size_t>(plainLen), '\0');
  uLongf unpackedLen = static_cast<uLongf>(plainLen);
  if (uncompress(reinterpret_cast<Bytef*>(unpacked.data()), &unpackedLen,
                 reinterpret_cast<const Bytef*>(plain.data()), static_cast<uLong>(plain.size())) != Z_OK)
    return;
  unpacked.resize(unpackedLen);
  *out = unpacked.c_str();
}
