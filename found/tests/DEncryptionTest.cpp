// DEncryption: AES-CBC hex cipher text, compression, known answer, key errors.
#include "found/crypt/DEncryption.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace {

// The AES-128 key and initialisation vector of the CBC example vectors (NIST SP 800-38A F.2.1).
const unsigned char kKey[16] = {0x2b, 0x7e, 0x15, 0x16, 0x28, 0xae, 0xd2, 0xa6,
                                0xab, 0xf7, 0x15, 0x88, 0x09, 0xcf, 0x4f, 0x3c};
const unsigned char kIV[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

void SetTestKey(DKeyInfo& key) {
  key.SetKey(kKey);
  key.SetIV(kIV);
}

bool IsUpperHex(const DString& s) {
  for (int i = 0; i < s.GetLength(); ++i) {
    char c = s.GetAt(i);
    if (!std::isdigit(static_cast<unsigned char>(c)) && (c < 'A' || c > 'F')) return false;
  }
  return true;
}

} // namespace

TEST(DEncryption, KnownAnswerMatchesIndependentAes128Cbc) {
  DKeyInfo key;
  SetTestKey(key);
  // First block: the standard's cipher block for this plain block; second: the PKCS #7
  // padding block (computed independently with openssl enc -aes-128-cbc).
  const char plain[] = "\x6b\xc1\xbe\xe2\x2e\x40\x9f\x96\xe9\x3d\x7e\x11\x73\x93\x17\x2a";
  DString out;
  DEncryption().Encrypt(plain, &key, &out);
  EXPECT_STREQ(out, "7649ABAC8119B246CEE98E9B12E9197D8964E0B149C10B7B682E6E39AAEB731C");
  DEncryption().Encrypt("Hello", &key, &out);
  EXPECT_STREQ(out, "A10259A5C40EBB322684C0843C677BA6");

  DString back;
  DEncryption().Decrypt("7649ABAC8119B246CEE98E9B12E9197D8964E0B149C10B7B682E6E39AAEB731C", &key, &back, 0);
  EXPECT_STREQ(back, plain);
}

TEST(DEncryption, EmptyTextIsOnePaddingBlock) {
  DKeyInfo key;
  SetTestKey(key);
  DString out;
  int zip = -1;
  DEncryption().Encrypt("", &key, &out, &zip);
  EXPECT_EQ(out.GetLength(), 32);
  EXPECT_TRUE(IsUpperHex(out)) << out.GetStr();
  EXPECT_EQ(zip, 0);
  DString back("junk");
  DEncryption().Decrypt(out, &key, &back, 0);
  EXPECT_STREQ(back, "");
}

TEST(DEncryption, CompressionIsUsedWhenItPaysAndRestoresTheLength) {
  DKeyInfo key;
  SetTestKey(key);
  std::string text;
  while (text.size() < 1000) text += "<key name=\"x\" integer=\"12\"></key>";
  text.resize(1000);
  DString out;
  int zip = 0;
  DEncryption().Encrypt(text.c_str(), &key, &out, &zip);
  EXPECT_EQ(zip, 1000);
  EXPECT_LT(out.GetLength(), 2000) << "the compressed form is enciphered";
  DString back;
  DEncryption().Decrypt(out, &key, &back, zip);
  EXPECT_EQ(std::string(back.GetStr()), text);

  // A length smaller than the stream holds fails and leaves the output empty.
  DEncryption().Decrypt(out, &key, &back, 10);
  EXPECT_STREQ(back, "");

  // A short text does not pay: enciphered plain, length 0.
  DEncryption().Encrypt("abc", &key, &out, &zip);
  EXPECT_EQ(zip, 0);
  DEncryption().Decrypt(out, &key, &back, 0);
  EXPECT_STREQ(back, "abc");
  // Taking an uncompressed text as a zlib stream gives the empty text.
  DEncryption().Decrypt(out, &key, &back, 3);
  EXPECT_STREQ(back, "");
}

TEST(DEncryption, HexWithBlanksAndLineBreaksDeciphersTheSame) {
  DKeyInfo key;
  SetTestKey(key);
  DString out;
  DEncryption().Encrypt("some settings", &key, &out);
  std::string spaced;
  for (int i = 0; i < out.GetLength(); ++i) {
    spaced += out.GetAt(i);
    if (i % 7 == 6) spaced += " ";
    if (i % 19 == 18) spaced += "\r\n";
  }
  DString back;
  DEncryption().Decrypt(spaced.c_str(), &key, &back, 0);
  EXPECT_STREQ(back, "some settings");
}

TEST(DEncryption, BadKeysRaiseTheLibraryException) {
  DKeyInfo bad(5);
  DString out;
  EXPECT_ANY_THROW(DEncryption().Encrypt("x", &bad, &out));

  DKeyInfo key;
  SetTestKey(key);
  DEncryption().Encrypt("a secret text", &key, &out);
  DKeyInfo other;
  unsigned char wrong[16] = {1};
  other.SetKey(wrong);
  other.SetIV(kIV);
  // Most wrong keys give invalid padding; this one does.
  EXPECT_ANY_THROW({
    DString back;
    DEncryption().Decrypt(out, &other, &back, 0);
  });
  // A huge claimed length is refused, not allocated.
  int zip = 0;
  std::string text(500, 'a');
  DEncryption().Encrypt(text.c_str(), &key, &out, &zip);
  ASSERT_EQ(zip, 500);
  DString back("x");
  DEncryption().Decrypt(out, &key, &back, 2000000000);
  EXPECT_STREQ(back, "");
  DEncryption().Decrypt(out, &key, &back, -1);
  EXPECT_STREQ(back, "");
}

TEST(DKeyInfo, BuffersAreZeroedAndCopiedByLength) {
  DKeyInfo key(24);
  EXPECT_EQ(key.GetKeyLen(), 24);
  for (int i = 0; i < 24; ++i) EXPECT_EQ(key.GetKey()[i], 0);
  unsigned char src[24];
  for (int i = 0; i < 24; ++i) src[i] = static_cast<unsigned char>(i + 1);
  key.SetKey(src);
  key.SetIV(nullptr);
  EXPECT_EQ(key.GetKey()[23], 24);
  EXPECT_EQ(key.GetIV()[0], 0);
}
