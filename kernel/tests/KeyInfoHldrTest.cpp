// The engine's key holder: one key for every purpose, settings that replace it,
// and an empty holder with a warning for a malformed setting.
#include "kernel/core/KeyInfoHldr.h"

#include "found/crypt/DEncryption.h"
#include "testsupport/MsgCapture.h"
#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(KeyInfoHldr, EveryPurposeGivesTheSameKeyAndWhatOneEnciphersTheOtherDeciphers) {
  vyrtest::EnvGuard key(KeyInfoHldr::kKeySetting, nullptr);
  vyrtest::EnvGuard iv(KeyInfoHldr::kIVSetting, nullptr);
  KeyInfoHldr one(1), two(2);
  ASSERT_NE(one.Get(), nullptr);
  ASSERT_NE(two.Get(), nullptr);
  EXPECT_EQ(one.Get()->GetKeyLen(), 16);
  EXPECT_EQ(std::memcmp(one.Get()->GetKey(), two.Get()->GetKey(), 16), 0);
  EXPECT_EQ(std::memcmp(one.Get()->GetIV(), two.Get()->GetIV(), 16), 0);
  EXPECT_NE(std::memcmp(one.Get()->GetKey(), one.Get()->GetIV(), 16), 0);

  DEncryption cipher;
  DString enciphered, back;
  const char* text = "<Ruleset><Process name=\"segmentation\"/></Ruleset>";
  cipher.Encrypt(text, one.Get(), &enciphered);
  EXPECT_EQ(std::string(enciphered).find("segmentation"), std::string::npos);
  cipher.Decrypt(enciphered, two.Get(), &back, 0);
  EXPECT_STREQ(back, text);
}

TEST(KeyInfoHldr, SettingsReplaceTheBuiltInWordsAndMalformedOnesLeaveItEmpty) {
  const char* hexKey = "00112233445566778899aabbccddeeff";
  const char* hexIV = "ffeeddccbbaa99887766554433221100";
  {
    vyrtest::EnvGuard key(KeyInfoHldr::kKeySetting, hexKey);
    vyrtest::EnvGuard iv(KeyInfoHldr::kIVSetting, hexIV);
    KeyInfoHldr holder(1);
    ASSERT_NE(holder.Get(), nullptr);
    EXPECT_EQ(holder.Get()->GetKey()[0], 0x00);
    EXPECT_EQ(holder.Get()->GetKey()[15], 0xff);
    EXPECT_EQ(holder.Get()->GetIV()[0], 0xff);
  }
  struct Case {
    const char* key;
    const char* iv;
    const char* named;
  } cases[] = {
      {"0011", nullptr, KeyInfoHldr::kKeySetting},                   // too short
      {nullptr, "zz112233445566778899aabbccddeeff", KeyInfoHldr::kIVSetting}, // no hex digits
  };
  for (const Case& c : cases) {
    vyrtest::EnvGuard key(KeyInfoHldr::kKeySetting, c.key);
    vyrtest::EnvGuard iv(KeyInfoHldr::kIVSetting, c.iv);
    vyrtest::MsgCapture capture;
    KeyInfoHldr holder(2);
    EXPECT_EQ(holder.Get(), nullptr) << c.named;
    ASSERT_EQ(capture.warnings.size(), 1u);
    EXPECT_NE(capture.warnings[0].find(c.named), std::string::npos) << capture.warnings[0];
    const char* value = c.key ? c.key : c.iv;
    EXPECT_EQ(capture.text.find(value), std::string::npos) << "the setting's value is never shown";
  }
}
