// Version: parsing with fill values and 16-bit parts, writing, checking and comparing.
#include "store/model/Version.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int> Parts(const Version& v) { return {v.GetPart(0), v.GetPart(1), v.GetPart(2), v.GetPart(3)}; }

Version Make(const char* text) {
  Version v;
  v.FromString(text, -1);
  return v;
}

class Tokens : public Version {
public:
  using Version::GetVersionToken;
};

} // namespace

TEST(Version, Parsing) {
  Version v;
  EXPECT_EQ(v.FromString("7.1.2", 0), 3);
  EXPECT_EQ(Parts(v), (std::vector<int>{7, 1, 2, 0}));
  EXPECT_EQ(v.GetCount(), 3);
  EXPECT_STREQ(v.ToString(), "7.1.2");

  EXPECT_EQ(v.FromString("7.x.2", -1), 1);
  EXPECT_EQ(Parts(v), (std::vector<int>{7, -1, -1, -1}));

  EXPECT_EQ(v.FromString("", 5), 0);
  EXPECT_EQ(Parts(v), (std::vector<int>{5, 5, 5, 5}));
  EXPECT_STREQ(v.ToString(), "");

  v.FromString("70000.1", 0);
  EXPECT_EQ(Parts(v), (std::vector<int>{4464, 1, 0, 0}));
  v.FromString("7.65535.3", 9);
  EXPECT_EQ(Parts(v), (std::vector<int>{7, 9, 9, 9}));

  EXPECT_STREQ(Version().ToString(), "-1.-1.-1.-1");
  EXPECT_EQ(Version::ParseVersion("1.2", nullptr, 4, 0), 0);

  DString token;
  EXPECT_TRUE(Tokens::GetVersionToken("7.1.2", 2, token));
  EXPECT_STREQ(token, "2");
  EXPECT_FALSE(Tokens::GetVersionToken("7.1.2", 3, token));
  EXPECT_TRUE(Tokens::GetVersionToken("7..2", 1, token));
  EXPECT_STREQ(token, "");
  EXPECT_FALSE(Tokens::GetVersionToken("", 0, token));
}

TEST(Version, Test) {
  struct Case {
    const char* text;
    int parts;
  } cases[] = {{"7.1.2", 3}, {"7.last", 2}, {"last", 1}, {"0.1", 0}, {"7.last.1", 0},
               {"7.beta", 0}, {"", 0},      {"7.0", 2},   {"7.", 0},   {"1.2.3.4.5", 5}};
  for (const Case& c : cases) EXPECT_EQ(Version::Test(c.text), c.parts) << c.text;
}

TEST(Version, Comparison) {
  EXPECT_TRUE(Make("7.1") < Make("7.2"));
  EXPECT_TRUE(Make("7.2") > Make("7.1"));
  EXPECT_TRUE(Make("7.1") <= Make("8.0"));
  EXPECT_FALSE(Make("8.0") <= Make("7.1"));
  EXPECT_TRUE(Make("7.1.2") == Make("7.1"));
  EXPECT_FALSE(Make("7.1.2") < Make("7.1"));
  EXPECT_FALSE(Make("7.1") < Make("7.1.2"));
  EXPECT_TRUE(Make("7.1") != Make("7.3"));
  EXPECT_EQ(Version::MinLen(Make("7.1.2"), Make("7")), 1);

  Version unset;
  Version v71 = Make("7.1");
  EXPECT_TRUE(unset == v71);
  EXPECT_TRUE(unset != v71);
  EXPECT_TRUE(unset < v71);
  unset.Init(3);
  EXPECT_STREQ(unset.ToString(), "3.3.3.3");
}
