// The command-line tool that enciphers and deciphers configuration files.
#include "CnfgTestUtil.h"

#include <cstdlib>
#include <sys/wait.h>

namespace {

int RunTool(const std::string& args) {
  std::string command = std::string(VYR_PROFILE_BIN_DIR) + "/VyrCnfgCrypt " + args + " 2>/dev/null";
  int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

TEST_F(CnfgTest, ToolEnciphersForTheLoaderAndDeciphersBack) {
  std::string plain = dir / "plain.xml";
  vyrtest::WriteFile(plain, "<Product title=\"T&amp;C &#233;\" iconId=\"5\">\n\t<StartupMessage value=\"hi\"/>\n</Product>\n");
  std::string cipher = dir / "product.cfg";
  ASSERT_EQ(RunTool("encrypt '" + plain + "' '" + cipher + "'"), 0);
  ASSERT_TRUE(Ldr().LoadPrdctCnfg(cipher.c_str()));
  EXPECT_STREQ(Ldr().GetPrdctTtl(), "T&C \xC3\xA9");
  EXPECT_EQ(Ldr().GetIconId(), 5);
  EXPECT_STREQ(Ldr().GetStartupMsg(), "hi");

  std::string back = dir / "back.xml";
  ASSERT_EQ(RunTool("decrypt '" + cipher + "' '" + back + "'"), 0);
  XMLNode doc;
  ASSERT_TRUE(doc.Load(DFile(back.c_str()), nullptr));
  EXPECT_FALSE(doc.IsEncrypted());
  EXPECT_STREQ(doc.GetAttrStr("title"), "T&C \xC3\xA9");

  // The tool uses the key setting too.
  {
    vyrtest::EnvGuard k("VYR_CNFG_KEY", "ffeeddccbbaa99887766554433221100");
    EXPECT_EQ(RunTool("decrypt '" + cipher + "' '" + back + "'"), 2);
    EXPECT_EQ(RunTool("encrypt '" + plain + "' '" + cipher + "'"), 0);
  }
  EXPECT_FALSE(Ldr().LoadPrdctCnfg(cipher.c_str()));
}

TEST_F(CnfgTest, ToolRefusesWrongInput) {
  std::string plain = dir / "plain.xml";
  vyrtest::WriteFile(plain, "<P/>");
  std::string out = dir / "out";
  EXPECT_EQ(RunTool(""), 1);
  EXPECT_EQ(RunTool("scramble '" + plain + "' '" + out + "'"), 1);
  EXPECT_EQ(RunTool("decrypt '" + plain + "' '" + out + "'"), 2);  // not enciphered
  EXPECT_EQ(RunTool("encrypt '" + dir / "missing.xml" + "' '" + out + "'"), 2);
  ASSERT_EQ(RunTool("encrypt '" + plain + "' '" + out + "'"), 0);
  EXPECT_EQ(RunTool("encrypt '" + out + "' '" + dir / "twice" + "'"), 2); // enciphered already
  {
    vyrtest::EnvGuard k("VYR_CNFG_IV", "not hex");
    EXPECT_EQ(RunTool("encrypt '" + plain + "' '" + dir / "bad" + "'"), 2);
  }
}
