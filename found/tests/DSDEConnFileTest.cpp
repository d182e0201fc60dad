// ArcSDE connection files: round trip with an enciphered password, plain passwords,
// missing elements, the key setting and undecipherable passwords.
#include "found/cnfg/DSDEConnFile.h"

#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {
const char* kDefaultKeyHex = "5A3C9E710D4B82F6C1E7305A9F26B4D83E8A51C772D09B14A6F3482E1B5C7D90";

void ExpectEmpty(const DSDEConnFile& f) {
  EXPECT_EQ(f.GetStrServer(), "");
  EXPECT_EQ(f.GetStrInstance(), "");
  EXPECT_EQ(f.GetStrUser(), "");
  EXPECT_EQ(f.GetStrPasswd(), "");
  EXPECT_EQ(f.GetStrDatabase(), "");
  EXPECT_EQ(f.GetStrVersion(), "");
}
} // namespace

TEST(DSDEConnFile, RoundTripKeepsThePasswordOutOfTheFile) {
  vyrtest::EnvGuard key(DSDEConnFile::KeySetting(), nullptr);
  vyrtest::TempDir dir;
  std::string path = dir / "gis.vas";
  vyrtest::WriteFile(path, "old");
  DSDEConnFile out(DFile(path.c_str()), "sde.example", "5151", "gisdb", "reader", "S3cret&<pw>");
  ASSERT_TRUE(out.WriteData());

  std::string text = vyrtest::ReadFile(path);
  EXPECT_NE(text.find("<ArcSDE_Connection version=\"1.0.0\">"), std::string::npos) << text;
  EXPECT_NE(text.find("<Server>sde.example</Server>"), std::string::npos);
  EXPECT_LT(text.find("<Database>"), text.find("<Username>"));
  EXPECT_NE(text.find("<EncryptedData>"), std::string::npos);
  EXPECT_EQ(text.find("S3cret"), std::string::npos);
  EXPECT_EQ(text.find("<Password>"), std::string::npos);

  DSDEConnFile in{DFile(path.c_str())};
  ASSERT_TRUE(in.ReadData());
  EXPECT_EQ(in.GetStrServer(), "sde.example");
  EXPECT_EQ(in.GetStrInstance(), "5151");
  EXPECT_EQ(in.GetStrDatabase(), "gisdb");
  EXPECT_EQ(in.GetStrUser(), "reader");
  EXPECT_EQ(in.GetStrPasswd(), "S3cret&<pw>");
  EXPECT_EQ(in.GetStrVersion(), "");

  // The built-in key, given explicitly as the setting, reads the same file.
  vyrtest::EnvGuard same(DSDEConnFile::KeySetting(), kDefaultKeyHex);
  DSDEConnFile again{DFile(path.c_str())};
  ASSERT_TRUE(again.ReadData());
  EXPECT_EQ(again.GetStrPasswd(), "S3cret&<pw>");

  // Without a database the element is left out.
  DSDEConnFile noDb(DFile(path.c_str()), "s", "i", "", "u", "p");
  ASSERT_TRUE(noDb.WriteData());
  EXPECT_EQ(vyrtest::ReadFile(path).find("Database"), std::string::npos);

  DSDEConnFile nowhere(DFile((dir / "missing/x.vas").c_str()), "s", "i", "", "u", "p");
  EXPECT_FALSE(nowhere.WriteData());
}

TEST(DSDEConnFile, PlainPasswordsAndMissingElements) {
  vyrtest::EnvGuard key(DSDEConnFile::KeySetting(), nullptr);
  vyrtest::TempDir dir;
  std::string plain = dir / "plain.vas";
  vyrtest::WriteFile(plain, "<?xml version=\"1.0\"?>\n<Conn><Server>srv</Server><Service>svc</Service>"
                            "<Username>u</Username><Password>pw</Password><Version>9.2</Version></Conn>\n");
  DSDEConnFile f{DFile(plain.c_str())};
  ASSERT_TRUE(f.ReadData());
  EXPECT_EQ(f.GetStrPasswd(), "pw");
  EXPECT_EQ(f.GetStrDatabase(), "");
  EXPECT_EQ(f.GetStrVersion(), "9.2");

  std::string noUser = dir / "nouser.vas";
  vyrtest::WriteFile(noUser, "<?xml version=\"1.0\"?>\n<Conn><Server>srv</Server><Service>svc</Service>"
                             "<Password>pw</Password></Conn>\n");
  DSDEConnFile g(DFile(noUser.c_str()), "a", "b", "c", "d", "e");
  EXPECT_FALSE(g.ReadData());
  ExpectEmpty(g);

  std::string noPassword = dir / "nopw.vas";
  vyrtest::WriteFile(noPassword, "<?xml version=\"1.0\"?>\n<Conn><Server>s</Server><Service>v</Service>"
                                 "<Username>u</Username></Conn>\n");
  EXPECT_FALSE(DSDEConnFile(DFile(noPassword.c_str())).ReadData());

  vyrtest::WriteFile(dir / "broken.vas", "<Conn><Server>");
  EXPECT_FALSE(DSDEConnFile(DFile((dir / "broken.vas").c_str())).ReadData());

  DSDEConnFile missing(DFile((dir / "none.vas").c_str()), "a", "b", "c", "d", "e");
  EXPECT_FALSE(missing.ReadData());
  EXPECT_EQ(missing.GetStrServer(), "a");
  EXPECT_EQ(missing.GetStrPasswd(), "e");
}

TEST(DSDEConnFile, PasswordUnderAnotherKeyIsAnError) {
  vyrtest::TempDir dir;
  std::string path = dir / "other.vas";
  {
    vyrtest::EnvGuard key(DSDEConnFile::KeySetting(),
                          "00112233445566778899AABBCCDDEEFF00112233445566778899AABBCCDDEEFF");
    ASSERT_TRUE(DSDEConnFile(DFile(path.c_str()), "s", "i", "d", "u", "secret").WriteData());
    DSDEConnFile same{DFile(path.c_str())};
    ASSERT_TRUE(same.ReadData());
    EXPECT_EQ(same.GetStrPasswd(), "secret");
  }
  vyrtest::EnvGuard key(DSDEConnFile::KeySetting(), nullptr);
  DSDEConnFile f{DFile(path.c_str())};
  EXPECT_FALSE(f.ReadData()) << "not read as an empty password";
  EXPECT_EQ(f.GetStrPasswd(), "");

  vyrtest::EnvGuard bad(DSDEConnFile::KeySetting(), "not hex");
  EXPECT_FALSE(DSDEConnFile(DFile(path.c_str())).ReadData());
  EXPECT_FALSE(DSDEConnFile(DFile(path.c_str()), "s", "i", "d", "u", "p").WriteData());
}
