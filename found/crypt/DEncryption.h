// DKeyInfo: a cipher key with its initialisation vector; DEncryption: AES-CBC
// encipherment of texts into upper-case hexadecimal, with optional zlib compression.
#pragma once

#include "found/base/DString.h"

#include <cstdint>

// Key material kept out of the code: the bytes of the hexadecimal text in the
// environment variable `setting`, or when it is unset, of the built-in words
// (most significant byte first). Blanks between digit pairs are skipped only with
// allowBlanks. False when the setting is not exactly `bytes` bytes of hex digits.
bool KeyBytesFromSetting(const char* setting, const uint32_t* words, int bytes, unsigned char* out, bool allowBlanks);

class DKeyInfo {
public:
  DKeyInfo() : DKeyInfo(16) {}
  explicit DKeyInfo(int length);
  ~DKeyInfo();
  DKeyInfo& operator=(const DKeyInfo&) = delete;

  unsigned char* GetKey() { return pKey; }
  unsigned char* GetIV() { return pIV; }
  const unsigned char* GetKey() const { return pKey; }
  const unsigned char* GetIV() const { return pIV; }
  int GetKeyLen() const { return iLen; }
  void SetKey(const unsigned char* source);
  void SetIV(const unsigned char* source);

private:
  // A holder is never copied: a copy is an empty holder.
  DKeyInfo(const DKeyInfo&) : pKey(nullptr), pIV(nullptr), iLen(0) {}

  unsigned char* pKey;
  unsigned char* pIV;
  int iLen;
};

class DEncryption {
public:
  DEncryption() = default;
  DEncryption(const DEncryption&) {}
  DEncryption& operator=(const DEncryption&) { return *this; }
  virtual ~DEncryption();

  // Enciphers the text into out. With plainLen, compression is tried and
  // *plainLen receives the text's length when it was used, else 0.
  // Throws the cipher library's exception for a key of a bad length.
  void Encrypt(const char* text, const DKeyInfo* key, DString* out, int* plainLen = nullptr);
  // Deciphers hexadecimal cipher text (non-hex characters are skipped). A plainLen
  // other than 0 means the deciphered bytes are a zlib stream of that many bytes;
  // a failed decompression leaves out empty. Throws on bad padding or key length.
  void Decrypt(const char* cipher, const DKeyInfo* key, DString* out, int plainLen);
};
