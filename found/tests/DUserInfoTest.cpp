// DUserInfo: defaults, XML attributes and configuration keys.
#include "found/sys/DUserInfo.h"

#include "found/cnfg/DCnfg.h"
#include "found/os/DOs.h"
#include "found/xml/XMLNode.h"
#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

namespace {
// A cursor on a document of its own (or on none).
class TestCnfg : public DCnfg {
public:
  explicit TestCnfg(XMLNode* root) : DCnfg(root) {}
  ~TestCnfg() override = default;
  void SetDrty() override { ++iDirty; }
  int iDirty = 0;
};
} // namespace

TEST(DUserInfo, DefaultsComeFromTheSystem) {
  vyrtest::EnvGuard org("VYR_REGISTERED_ORG", "Acme Imaging");
  DUserInfo info;
  EXPECT_EQ(info.GetUserNameA(), GetOSUserName());
  EXPECT_EQ(info.GetCompany(), "Acme Imaging");
  EXPECT_EQ(info.GetCopyright(), "");

  DUserInfo given("ann", "Lab", "(c) Lab");
  given.Dflt();
  EXPECT_EQ(given.GetUserNameA(), GetOSUserName());
  EXPECT_EQ(given.GetCopyright(), "(c) Lab") << "Dflt keeps the copyright";
  DUserInfo nulls(nullptr, nullptr, nullptr);
  EXPECT_EQ(nulls.GetUserNameA(), "");
}

TEST(DUserInfo, XMLAttributesRoundTripAndMissingOnesAreEmpty) {
  DUserInfo info("ann", "Lab One", "(c) 2026 Lab One");
  XMLNode node("RuleSet");
  info.ToXMLNode(&node);
  EXPECT_EQ(node.GetAttrStr("UserName"), "ann");
  EXPECT_EQ(node.GetAttrStr("Company"), "Lab One");
  EXPECT_EQ(node.GetAttrStr("Copyright"), "(c) 2026 Lab One");

  DUserInfo back("x", "y", "z");
  back.FromXMLNode(&node);
  EXPECT_EQ(back.GetUserNameA(), "ann");
  EXPECT_EQ(back.GetCopyright(), "(c) 2026 Lab One");

  XMLNode bare("RuleSet");
  back.FromXMLNode(&bare);
  EXPECT_EQ(back.GetUserNameA(), "");
  EXPECT_EQ(back.GetCompany(), "");
  EXPECT_EQ(back.GetCopyright(), "");
}

TEST(DUserInfo, ConfigKeysWithDefaults) {
  vyrtest::EnvGuard org("VYR_REGISTERED_ORG", "Acme Imaging");
  XMLNode root("Options");
  TestCnfg cfg(&root);
  DUserInfo empty("x", "y", "z");
  empty.FromConfig(&cfg);
  EXPECT_EQ(empty.GetUserNameA(), GetOSUserName());
  EXPECT_EQ(empty.GetCompany(), "Acme Imaging");
  EXPECT_EQ(empty.GetCopyright(), "");

  DUserInfo info("ann", "Lab", "(c) Lab");
  EXPECT_TRUE(info.ToConfig(&cfg));
  EXPECT_GT(cfg.iDirty, 0);
  EXPECT_EQ(cfg.ReadString("user-name", ""), "ann");
  DUserInfo back;
  back.FromConfig(&cfg);
  EXPECT_EQ(back.GetCompany(), "Lab");
  EXPECT_EQ(back.GetCopyright(), "(c) Lab");

  TestCnfg none(nullptr);
  EXPECT_FALSE(info.ToConfig(&none));
  EXPECT_EQ(none.iDirty, 0) << "nothing written without a document";
}
