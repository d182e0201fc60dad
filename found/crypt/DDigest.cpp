// Message digests through Crypto++.
#include "found/crypt/DDigest.h"

#include <cryptopp/sha.h>

DString Sha1Hex(const void* data, size_t size) {
  CryptoPP::SHA1 sha;
  unsigned char digest[CryptoPP::SHA1::DIGESTSIZE];
  sha.CalculateDigest(digest, static_cast<const CryptoPP::byte*>(data), size);
  static const char kDigits[] = "0123456789abcdef";
  char text[2 * CryptoPP::SHA1::DIGESTSIZE + 1];
  for (unsigned i = 0; i < CryptoPP::SHA1::DIGESTSIZE; ++i) {
    text[2 * i] = kDigits[digest[i] >> 4];
    text[2 * i + 1] = kDigits[digest[i] & 15];
  }
  text[2 * CryptoPP::SHA1::DIGESTSIZE] = 0;
  return DString(text);
}
